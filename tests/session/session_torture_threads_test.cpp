// A gamestate session under torture: application threads bind and unbind
// the remote track, bind it twice and replace the whole session (whose last
// holder then releases it) while RTP packets arrive for the track, and the
// track's observers ask the session about another track from inside each
// delivery. A call that never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "TortureSupport.h"
#include "fakes/GamestateTestSupport.h"
#include "fakes/RtpTestSupport.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

using zeqtest::CallingObserver;
using zeqtest::ForwardingTransport;
using zeqtest::Torture;
using SessionRef = std::shared_ptr<zeq::IZeqMediaSession>;

SessionRef Hold(zeq::IZeqMediaSession* session)
{
    return SessionRef(session, [](zeq::IZeqMediaSession* s) { s->Release(); });
}

class MediaSessionTortureThreads : public zeqtest::GamestateLoopbackTest {
protected:
    void SetUp() override
    {
        GamestateLoopbackTest::SetUp();
        forwarding.forward = [this](uint8_t* data, uint32_t size) {
            if (const SessionRef session = Current())
                (void)session->ReceiveRTPPacket(remote, data, size, false);
        };
        ASSERT_NO_FATAL_FAILURE(Connect(true, &forwarding));
        ASSERT_EQ(remote->RemoveObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(remote->RemoveObserver(&second), ZEQ_S_OK);
        ASSERT_EQ(engineB->CreateRemoteGamestateTrack(&unbound), ZEQ_S_OK);
        sessionB->AddRef();
        std::atomic_store(&slot, Hold(sessionB));
        ASSERT_EQ(remote->AddObserver(&asking), ZEQ_S_OK);
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the sessions", [this] {
            (void)remote->RemoveObserver(&asking);
            std::atomic_store(&slot, SessionRef());
        });
        if (unbound)
            unbound->Release();
        GamestateLoopbackTest::TearDown();
    }
    SessionRef Current() const { return std::atomic_load(&slot); }
    void Send(uint32_t round)
    {
        std::vector<uint8_t> payload(16, static_cast<uint8_t>(round));
        (void)local->SendMediaData(payload.data(), static_cast<uint32_t>(payload.size()), round);
    }
    // A new session of engine B takes the remote track over; the one it
    // replaces goes with its last holder, on whichever thread that is.
    void ReplaceSession()
    {
        zeq::IZeqMediaSession* made = nullptr;
        ASSERT_EQ(engineB->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &made), ZEQ_S_OK);
        MapFromCodecList(engineB, made);
        const SessionRef next = Hold(made);
        (void)next->AddTrack(remote);
        const SessionRef old = std::atomic_exchange(&slot, next);
        if (old)
            (void)old->RemoveTrack(remote);
    }

    ForwardingTransport forwarding;
    zeq::IZeqGamestateTrack* unbound = nullptr;
    SessionRef slot;
    // From inside a delivery: the session's track lock, for a track it
    // does not hold.
    CallingObserver asking{[this] {
        if (const SessionRef session = Current())
            (void)session->RemoveTrack(unbound);
    }};
};

TEST_F(MediaSessionTortureThreads, TracksAreBoundAndSessionsReplacedWhilePacketsArrive)
{
    Torture torture({
        {"SendMediaData", [&](uint32_t round) { Send(round); }},
        {"RemoveTrack/AddTrack",
         [&](uint32_t) {
             const SessionRef session = Current();
             (void)session->RemoveTrack(remote);
             (void)session->AddTrack(remote);
         }},
        {"SendMediaData", [&](uint32_t round) { Send(round + 1); }},
        {"AddTrack twice",
         [&](uint32_t) {
             const SessionRef session = Current();
             (void)session->AddTrack(remote);
             (void)session->AddTrack(remote);
         }},
        {"Uninit of a replaced session", [&](uint32_t) { ReplaceSession(); }},
    });
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
