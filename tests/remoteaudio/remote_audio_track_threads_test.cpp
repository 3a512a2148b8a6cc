// The remote audio track while packets arrive on a receiving thread: the
// application stops, parks and restores the track, the sync box swaps its
// controller and "low-pri-stat" releases the channel that went idle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "RemoteAudioTrackSupport.h"
#include "ZeqMediaSession.h"
#include "velo/RtpHeader.h"
#include "velo/velo.h"
#include "zeq/ZeqAudioConcealmentMetrics.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqtest::RecordingSyncController;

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
    auto* session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 3);
    session->AddRef();
    ASSERT_EQ(session->Init(), ZEQ_S_OK);
    ASSERT_EQ(track->SetTrackLabel(20), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
    ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
    StartReceiving([this, session](uint16_t sequence) {
        std::vector<uint8_t> packet(12 + 160, 0xFF);
        reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, sequence, sequence * 160u, 0x1234);
        (void)session->ReceiveRTPPacket(track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    });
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
                (void)track->GetOption(zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow,
                                       &metrics, sizeof metrics);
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

} // namespace
