// Re-entry rows of a session's simulcast observers: the RTP stack hands an
// announcement or a subscription of the remote side to the session, which
// tells its observers on the stack's thread. The stand-in stack carries no
// simulcast signalling, so the recording session client of the tests
// delivers them as the stack would.
#include <gtest/gtest.h>

#include <atomic>

#include "ZeqMediaSession.h"
#include "corekit/trace.h"
#include "fakes/RecordingSessionClient.h"
#include "reentry/ReentrySessionAction.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqSimulcastRequester.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActOnSession;
using zeqtest::reentry::kSessionMissing;
using zeqtest::reentry::Probe;

// Delivers a simulcast announcement or subscription to a real session and takes the row's action
// inside the observer callback that follows. RunSimulcast sets up the session over a recording
// client, and its template argument picks which of the observer's two interfaces is registered.
// The deliver function then calls the handler the client recorded, and the session passes the call
// on to the observer. The row's single reference lives in the observer's atomic session pointer,
// so whoever takes it out of there has to release it.
class ActingSimulcastObserver : public zeq::IZeqSimulcastRequestObserver, public zeq::IZeqSimulcastResponseObserver {
public:
    explicit ActingSimulcastObserver(Action action) : m_acting(action) {}
    ZEQRESULT OnAnnounce(const zeq::ZeqSimulcastAnnounce*) override
    {
        Called([this](zeq::IZeqMediaSession& held) {
            EXPECT_EQ(held.RemoveObserver(static_cast<zeq::IZeqSimulcastRequestObserver*>(this)), ZEQ_S_OK);
        });
        return ZEQ_S_OK;
    }
    ZEQRESULT OnSubscribe(const zeq::ZeqSimulcastRequest*, uint8_t) override
    {
        Called([this](zeq::IZeqMediaSession& held) {
            EXPECT_EQ(held.RemoveObserver(static_cast<zeq::IZeqSimulcastResponseObserver*>(this)), ZEQ_S_OK);
        });
        return ZEQ_S_OK;
    }

    Probe& probe() { return m_acting.probe(); }
    std::atomic<zeq::IZeqMediaSession*> session{nullptr};

private:
    template <class RemoveSelf>
    void Called(RemoveSelf removeSelf)
    {
        // The lambda holds removeSelf by reference, so it has to run before Called returns.
        m_acting.Deliver([&](Action action) { ActOnSession(action, session, removeSelf); });
    }

    zeqtest::reentry::ActingCallback m_acting;
};

// A session over the recording client, with the observer added as `O`;
// `deliver` makes the client call the session back.
template <class O, class Deliver>
void RunSimulcast(Action action, Deliver deliver)
{
    // The trace mask is process-wide, so the old value is kept and put back once the session and
    // hook are done.
    const int mask = corekit::get_external_trace_mask();
    corekit::set_external_trace_mask(4);
    zeqtest::RecordingSessionClient client;
    zeqtest::RecordedClientRequest request;
    {
        // In place before the session is made, and in an inner block so that it ends before the
        // client and request it points to are destroyed.
        zeqtest::RecordingVeloHookScope hook(&client, &request);
        auto* made = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Video, 7);
        // This is the reference the action may drop; otherwise the Release below gives it back.
        made->AddRef();
        ASSERT_EQ(made->Init(), ZEQ_S_OK);
        ActingSimulcastObserver observer(action);
        observer.session.store(made);
        // The observer has two observer bases, so the cast to O decides which registration is
        // under test.
        ASSERT_EQ(made->AddObserver(static_cast<O*>(&observer)), ZEQ_S_OK);
        deliver(client);
        ASSERT_TRUE(observer.probe().WaitActedAndReturned());
        // Exchange takes the pointer out, so the reference is released here only if the callback
        // left it. The removal's answer is ignored, because after RemoveSelf the observer is
        // already off.
        if (zeq::IZeqMediaSession* held = observer.session.exchange(nullptr)) {
            (void)held->RemoveObserver(static_cast<O*>(&observer));
            held->Release();
        }
    }
    corekit::set_external_trace_mask(mask);
}

void RunAnnounce(Action action)
{
    RunSimulcast<zeq::IZeqSimulcastRequestObserver>(action, [](zeqtest::RecordingSessionClient& client) {
        // A failed assertion leaves just this lambda; RunSimulcast still goes on to wait for the
        // probe.
        ASSERT_NE(client.simulcastRequest, nullptr);
        client.simulcastRequest->OnAnnounce(velo::SubsessionChannelAnnounce{});
    });
}

void RunSubscribe(Action action)
{
    RunSimulcast<zeq::IZeqSimulcastResponseObserver>(action, [](zeqtest::RecordingSessionClient& client) {
        ASSERT_NE(client.simulcastResponse, nullptr);
        // One request, matching the count of 1 passed with its address.
        velo::SubsessionChannelRequest one = velo::MakeSubsessionChannelRequest();
        (void)client.simulcastResponse->OnSubscribe(&one, 1);
    });
}

ZEQ_REENTRY_ROW({"IZeqSimulcastRequestObserver",
                 "OnAnnounce",
                 "session simulcast",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kSessionMissing,
                 RunAnnounce});

ZEQ_REENTRY_ROW({"IZeqSimulcastResponseObserver",
                 "OnSubscribe",
                 "session simulcast",
                 {Action::DropLastReference, Action::RemoveSelf, Action::Getter, Action::Setter},
                 kSessionMissing,
                 RunSubscribe});

} // namespace
