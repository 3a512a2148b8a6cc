// The remote audio track while packets arrive on a receiving thread: the
// application stops, parks and restores the track, the sync box swaps its
// controller and "low-pri-stat" releases the channel that went idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "RemoteAudioTrackSupport.h"
#include "TortureSupport.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeExternalRenderer.h"
#include "velo/RtpHeader.h"
#include "velo/velo.h"
#include "zeq/ZeqAudioConcealmentMetrics.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqtest::RecordingSyncController;

// An audio session of the stack stand-in with `track` bound to it and
// PCMU on payload type 0; null (and a failure) when it cannot be had.
zeq::CZeqMediaSession* BoundSession(zeq::CZeqRemoteAudioTrack& track)
{
    auto* session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 3);
    session->AddRef();
    zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
    const bool bound = session->Init() == ZEQ_S_OK && track.SetTrackLabel(20) == ZEQ_S_OK &&
                       session->AddTrack(&track) == ZEQ_S_OK &&
                       session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK;
    EXPECT_TRUE(bound);
    return session;
}

// One PCMU packet of 20 ms into the session for the track.
void ReceiveThrough(zeq::CZeqMediaSession& session, zeq::CZeqRemoteAudioTrack& track, uint16_t sequence)
{
    std::vector<uint8_t> packet(12 + 160, 0xFF);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, sequence, sequence * 160u, 0x1234);
    (void)session.ReceiveRTPPacket(&track, packet.data(), static_cast<uint32_t>(packet.size()), false);
}

class RemoteAudioTrackThreads : public zeqtest::RemoteAudioTrackTest {
protected:
    void TearDown() override
    {
        StopReceiving();
        RemoteAudioTrackTest::TearDown();
    }
    // The stack's receiving thread: one packet after another until told to
    // stop, sequence and timestamps moving on as a real stream's do.
    void StartReceiving(std::function<void(uint16_t)> receive)
    {
        m_receiver = std::thread([this, receive] {
            for (uint16_t sequence = 1; !m_bStop.load(); ++sequence) {
                receive(sequence);
                m_received.fetch_add(1);
                std::this_thread::yield();
            }
        });
    }
    // Packets handed to the track as the RTP channel's sink.
    void StartReceivingAsTheSink()
    {
        StartReceiving([this](uint16_t sequence) {
            auto data = Packet(zeq::ZeqCodecType_PCMU, sequence, sequence * 160u, 1000u + sequence * 20u);
            (void)Receive(data);
        });
    }
    // The application's operations of one round, packets arriving all along.
    void PlayRounds(int rounds);
    void StopReceiving()
    {
        m_bStop.store(true);
        if (m_receiver.joinable())
            m_receiver.join();
    }
    void WaitForPackets(int count)
    {
        const int target = m_received.load() + count;
        for (int spin = 0; spin < 100000 && m_received.load() < target; ++spin)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_received{0};
    std::thread m_receiver;
};

void RemoteAudioTrackThreads::PlayRounds(int rounds)
{
    RecordingSyncController* controllers[2] = {new RecordingSyncController(), new RecordingSyncController()};
    for (auto* controller : controllers)
        controller->AddRef();
    ASSERT_EQ(track->SetSyncSource(true), ZEQ_S_OK);
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        (void)RunStatThread();
        ASSERT_EQ(track->SetSyncController(controllers[round % 2]), ZEQ_S_OK);
        WaitForPackets(5);
        ASSERT_EQ(track->Pending(), ZEQ_S_OK);
        WaitForPackets(3);
        ASSERT_EQ(track->Restore(), ZEQ_S_OK);
        ASSERT_EQ(track->SetSyncController(controllers[(round + 1) % 2]), ZEQ_S_OK);
        WaitForPackets(5);
        // Half a minute passes: the tick may find the channel idle and
        // release it while the next packet is being pushed.
        AdvanceClockMs(31'000);
        (void)RunStatThread();
        (void)track->GetChannelId();
        WaitForPackets(3);
        if (round % 3 == 2) {
            ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
        }
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
        (void)RunStatThread();
        WaitForPackets(2);
    }
    StopReceiving();
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    for (auto* controller : controllers)
        controller->Release();
    EXPECT_FALSE(engine->deletedUnderPush.load()) << "no channel deleted under a push";
    EXPECT_GT(CountCallsStartingWith("play.PushReceivedPacket"), 0);
    EXPECT_EQ(zeqtest::ExternalCount(externalRef), 0u) << "the reference stayed balanced";
}

TEST_F(RemoteAudioTrackThreads, StopPendingRestoreSwapsAndIdleReleaseWhilePacketsArrive)
{
    StartReceivingAsTheSink();
    PlayRounds(40);
}

// The same while a thread pushes RTP packets into an audio session the track
// is bound to, through the RTP stack stand-in's channel.
TEST_F(RemoteAudioTrackThreads, TheSameWhilePacketsArriveThroughTheSession)
{
    ASSERT_EQ(velo::VELOInit(), 0);
    zeq::CZeqMediaSession* const session = BoundSession(*track);
    StartReceiving([this, session](uint16_t sequence) { ReceiveThrough(*session, *track, sequence); });
    PlayRounds(40);
    EXPECT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
    session->Release();
    EXPECT_EQ(velo::VELOUninit(), 0);
}

// The stack's receiving thread and a thread that keeps taking the channel
// guard (asking the concealment figures), so that the receiver is
// often past the live test and waiting for the guard when the application
// stops or parks the track. Once Stop or Pending has returned and the
// receiver rests between packets, no playback channel may be left: nothing
// would release it.
class RemoteAudioTrackChannelThreads : public zeqtest::RemoteAudioTrackTest {
protected:
    void TearDown() override
    {
        m_bStop.store(true);
        for (std::thread& thread : m_threads)
            thread.join();
        RemoteAudioTrackTest::TearDown();
    }
    void StartThreads()
    {
        m_threads.emplace_back([this] {
            for (uint16_t sequence = 1; !m_bStop.load(); ++sequence) {
                if (m_bPaused.load()) {
                    Rest();
                    continue;
                }
                auto data = Packet(zeq::ZeqCodecType_PCMU, sequence, sequence * 160u, 1000u + sequence * 20u);
                (void)Receive(data);
            }
        });
        m_threads.emplace_back([this] {
            zeq::_tagAudioConcealmentMetrics metrics{};
            while (!m_bStop.load())
                (void)track->GetOption(
                    zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow, &metrics, sizeof metrics);
        });
    }
    // Until the receiver rests between packets.
    void Pause()
    {
        m_bPaused.store(true);
        while (!m_bResting.load())
            std::this_thread::yield();
    }
    void Resume()
    {
        m_bPaused.store(false);
        while (m_bResting.load())
            std::this_thread::yield();
    }
    void WaitForChannel()
    {
        while (track->GetChannelId() < 0)
            std::this_thread::yield();
    }

private:
    void Rest()
    {
        m_bResting.store(true);
        while (m_bPaused.load() && !m_bStop.load())
            std::this_thread::yield();
        m_bResting.store(false);
    }

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bResting{false};
    std::vector<std::thread> m_threads;
};

TEST_F(RemoteAudioTrackChannelThreads, NoChannelOutlivesStopOrPending)
{
    const struct {
        const char* name;
        std::function<ZEQRESULT(zeq::CZeqRemoteAudioTrack&)> leave;
    } leaves[] = {
        {"Stop", [](zeq::CZeqRemoteAudioTrack& t) { return t.Stop(); }},
        {"Pending", [](zeq::CZeqRemoteAudioTrack& t) { return t.Pending(); }},
    };
    StartThreads();
    int left = 0;
    for (int round = 0; round < 300; ++round) {
        const auto& leave = leaves[round % 2];
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        WaitForChannel();
        ASSERT_EQ(leave.leave(*track), ZEQ_S_OK);
        Pause();
        if (track->GetChannelId() >= 0) {
            ++left;
            ADD_FAILURE() << "round " << round << ": a channel made after " << leave.name << " released it";
            (void)track->Stop();
        }
        Resume();
        if (left > 3)
            break;
    }
    EXPECT_EQ(left, 0);
}

// The application's RTP data hook runs on the receiving thread while the
// track lets go of its channel, and from inside that call takes the hook
// off or asks after the channel: both need the track's channel mutex, and
// the unbinding waits for the delivery in progress. Neither may hang.
struct HookUnbindCase {
    const char* name;
    bool byUnInit;          // the track's UnInit, else the session's RemoveTrack
    bool hookRemovesItself; // else the hook checks the channel
};

void PrintTo(const HookUnbindCase& c, std::ostream* os) { *os << c.name; }

class ActingRtpHook : public zeqtest::FakeExternalRenderer {
public:
    ActingRtpHook(zeq::CZeqRemoteAudioTrack& track, bool removeItself)
        : FakeExternalRenderer(6), m_track(track), m_bRemoveItself(removeItself)
    {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        if (entered.exchange(true))
            return ZEQ_S_OK;
        WaitForUnbinding();
        (void)(m_bRemoveItself ? m_track.RemoveExternalRenderer(this) : m_track.CheckRTPChannel());
        returned.store(true);
        return ZEQ_S_OK;
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> unbinding{false};

private:
    // Until the track has let go of the channel, so that the call below
    // meets the unbinding in progress (bounded: a track that never lets go
    // is the watchdog's to report).
    void WaitForUnbinding()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        velo::IRTPChannel* channel = nullptr;
        while (std::chrono::steady_clock::now() < until) {
            (void)m_track.GetRTPChannel(&channel);
            if (unbinding.load() && !channel)
                return;
            std::this_thread::yield();
        }
    }

    zeq::CZeqRemoteAudioTrack& m_track;
    const bool m_bRemoveItself;
};

class RemoteAudioTrackHookThreads : public zeqtest::RemoteAudioTrackTest,
                                    public ::testing::WithParamInterface<HookUnbindCase> {};

TEST_P(RemoteAudioTrackHookThreads, UnbindingWhileTheHookCallsTheTrack)
{
    const HookUnbindCase& unbind = GetParam();
    ASSERT_EQ(velo::VELOInit(), 0);
    zeq::CZeqMediaSession* const session = BoundSession(*track);
    ActingRtpHook hook(*track, unbind.hookRemovesItself);
    ASSERT_EQ(track->AddExternalRenderer(&hook, nullptr), ZEQ_S_OK);

    std::thread receiver([session, this] { ReceiveThrough(*session, *track, 1); });
    while (!hook.entered.load())
        std::this_thread::yield();
    zeqtest::Torture watchdog({});
    watchdog.Watched(unbind.name, [&] {
        hook.unbinding.store(true);
        EXPECT_EQ(unbind.byUnInit ? track->UnInit() : session->RemoveTrack(track), ZEQ_S_OK);
        receiver.join();
    });
    EXPECT_TRUE(hook.returned.load());
    if (unbind.byUnInit) {
        EXPECT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
    }
    session->Release();
    DropTrack();
    EXPECT_EQ(velo::VELOUninit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteAudioTrackHookThreads,
                         ::testing::Values(HookUnbindCase{"UnInitHookRemovesItself", true, true},
                                           HookUnbindCase{"UnInitHookChecksChannel", true, false},
                                           HookUnbindCase{"RemoveTrackHookRemovesItself", false, true},
                                           HookUnbindCase{"RemoveTrackHookChecksChannel", false, false}),
                         [](const ::testing::TestParamInfo<HookUnbindCase>& info) { return info.param.name; });

} // namespace
