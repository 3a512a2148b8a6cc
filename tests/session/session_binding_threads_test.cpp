// Two AddTrack calls of one track at once: the second comes while the first
// is handing the channel over. Whatever the first gets, the second answers
// 0 only for a track that is bound when it returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "ProcessDefaults.h"
#include "ThreadProgress.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/RecordingSessionClient.h"
#include "fakes/RtpTestSupport.h"

namespace {

using zeqtest::FakeMediaTrack;

// A track whose first label read, the one of its first binding, holds
// until the test lets it go.
class HeldBindingTrack : public FakeMediaTrack {
public:
    using FakeMediaTrack::FakeMediaTrack;
    ZEQRESULT GetTrackLabel(uint32_t& label) override
    {
        if (!m_bHeld.exchange(true)) {
            binding.Tick();
            release.WaitFor(1);
        }
        return FakeMediaTrack::GetTrackLabel(label);
    }
    zeqtest::ThreadProgress binding;
    zeqtest::ThreadProgress release;

private:
    std::atomic<bool> m_bHeld{false};
};

// A watchdog rather than a time limit: a wait that never ends fails.
template <class Condition>
bool WaitUntil(Condition condition)
{
    for (int i = 0; i < 24000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

class MediaSessionBindingThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 7);
        session->AddRef();
        ASSERT_EQ(session->Init(), ZEQ_S_OK);
    }
    void TearDown() override { session->Release(); }

    zeqtest::RecordingSessionClient client;
    zeqtest::RecordedClientRequest request;
    zeqtest::RecordingVeloHookScope hook{&client, &request};
    zeqtest::FakeRTPChannel channel;
    corekit::testing::TraceCapture capture;
    zeq::CZeqMediaSession* session = nullptr;
};

TEST_F(MediaSessionBindingThreads, ASecondAddTrackWaitsForTheFirstAndAnswersWhatItFinds)
{
    struct Case {
        const char* name;
        bool channelGiven;
        ZEQRESULT first;
        ZEQRESULT second;
        int channelsAsked;
        bool bound;
    };
    const Case cases[] = {
        {"the first binding fails: the second tries itself", false, ZEQ_E_FAIL, ZEQ_E_FAIL, 2, false},
        {"the first binding holds: the second finds it bound", true, ZEQ_S_OK, ZEQ_S_OK, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        client.channel = c.channelGiven ? &channel : nullptr;
        const int asked = client.Count("CreateRTPChannel");
        HeldBindingTrack track(zeq::ZeqTrackType_Audio, 2);
        track.AddRef();

        ZEQRESULT first = ZEQ_E_NOTIMPL;
        ZEQRESULT second = ZEQ_E_NOTIMPL;
        std::atomic<bool> secondDone{false};
        std::thread firstCall([&] { first = session->AddTrack(&track); });
        track.binding.WaitFor(1);
        std::thread secondCall([&] {
            second = session->AddTrack(&track);
            secondDone.store(true);
        });
        // The second call either waits for the first or has answered.
        EXPECT_TRUE(WaitUntil([&] {
            return secondDone.load() || capture.Contains("CZeqMediaSession::AddTrack, wait for the track's binding in "
                                                         "progress, m_eSessionType = 0, track type = 1");
        }));
        track.release.Tick();
        firstCall.join();
        secondCall.join();

        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second) << "a second AddTrack answers 0 only for a bound track";
        EXPECT_EQ(client.Count("CreateRTPChannel") - asked, c.channelsAsked);
        EXPECT_EQ(zeqtest::HeldChannel(track), c.bound ? &channel : nullptr);
        EXPECT_EQ(track.GetRefCount(), c.bound ? 2u : 1u);
        EXPECT_EQ(session->RemoveTrack(&track), c.bound ? ZEQ_S_OK : ZEQ_E_INVALIDARG);
        EXPECT_EQ(track.GetRefCount(), 1u);
    }
}

} // namespace
