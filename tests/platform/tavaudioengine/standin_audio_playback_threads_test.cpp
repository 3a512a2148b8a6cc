/*
 * Runs playback on the device's own thread while other threads push packets, query statistics,
 * swap channels, restart the path or destroy the engine. Real-time pacing is set for each test, so
 * progress is awaited by polling the counts of packets or blocks played, not by stepping the
 * device. Failures inside the helper threads of the channel-swapping test are tallied in atomics
 * and checked once those threads have joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AudioSignalChecks.h"
#include "Eventually.h"
#include "StandInPlaybackSupport.h"

namespace {

namespace tt = tavaudioengine::testing;
using namespace std::chrono_literals;

using zeqtest::Eventually;

// The playback device's own thread plays while the engine is used from
// others.
class StandInAudioPlaybackThreads : public zeqtest::StandInPlaybackTest {
protected:
    void SetUp() override
    {
        zeqtest::StandInPlaybackTest::SetUp();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
    }
};

TEST_F(StandInAudioPlaybackThreads, TheDeviceThreadPlaysWhatArrives)
{
    const int32_t ch = MakeChannel();
    PushAll(ch, zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 50, 500.0));
    // Waits for 30 of the 50 packets, so the path is stopped without needing the whole tone to be
    // played.
    ASSERT_TRUE(Eventually([&] { return ChannelState(ch).uPacketsPlayed >= 30; }));
    ASSERT_EQ(wrapper->StopPlayback(), 0);
    started = false;
    const std::vector<int16_t> played = Played();
    // Skips leading silence. If every sample is zero, this equals played.size() and the size check
    // below fails before any iterator past the end is formed.
    const size_t sound = static_cast<size_t>(
        std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; }) - played.begin());
    ASSERT_GT(played.size(), sound + 9600);
    // At 48000 samples a second, 9600 samples are 200 ms, or 100 full cycles of the 500 Hz tone.
    const std::vector<int16_t> tone(played.begin() + static_cast<std::ptrdiff_t>(sound),
                                    played.begin() + static_cast<std::ptrdiff_t>(sound + 9600));
    EXPECT_NEAR(zeqtest::StrongestFrequency(tone, 48000, 400, 600), 500.0, 2.0);
    const uint32_t blocks = ChannelState(ch).uBlocksPlayed;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ChannelState(ch).uBlocksPlayed, blocks) << "nothing plays once the path stopped";
}

TEST_F(StandInAudioPlaybackThreads, ChannelsComeAndGoWhilePacketsArriveAndTheDevicePlays)
{
    // The channel id shared by all three threads; it is replaced while they run, so each reader
    // loads it afresh.
    std::atomic<int32_t> current{engine->CreatePlaybackChannel()};
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::atomic<int> unexpected{0};

    std::thread pusher([&] {
        uint16_t seq = 0;
        while (!stop.load()) {
            TavAERecvPacket record{};
            std::vector<uint8_t> frame(160, 0x9F);
            record.uPayloadType = TAVAE_G711_ULAW;
            record.pPayload = frame.data();
            record.uPayloadLength = 160;
            record.uSequence = seq;
            // The timestamp advances by the payload length, one sample per u-law byte: sequence 3
            // gives 480.
            record.uRtpTimestamp = uint32_t{seq} * 160;
            record.uCsi = seq % 3;
            ++seq;
            // The channel may be deleted between the load and the call, so -1 is accepted here as
            // well as a refusal; any other nonzero result counts as unexpected.
            const int32_t r = engine->PushReceivedPacket(current.load(), record, 1, TavAERecvNetworkInfo{});
            if (r == 0)
                ++taken;
            else if (r != kTavAEPacketRefused && r != -1)
                ++unexpected;
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread asker([&] {
        uint32_t csi = 1;
        while (!stop.load()) {
            // One load serves the whole pass, so a channel can vanish halfway through it. The
            // results are dropped because any of these calls may then fail.
            const int32_t ch = current.load();
            TavAEChannelStatistics stats{};
            uint32_t ts = 0;
            int32_t missing = 0;
            uint32_t ssrc = 0;
            TavAEConcealmentMetrics metrics;
            (void)engine->GetPlayChannelStatistics(ch, stats);
            (void)engine->GetPlayChannelInfo(ch);
            (void)engine->GetPlayChannelConcealmentStat(ch);
            (void)engine->GetConcealmentMetrics(ch, metrics);
            (void)engine->GetPlayoutTimestamp(ch, ts);
            (void)engine->GetRTXStartingSeq(ch, 20, missing, ssrc);
            (void)engine->SetAvSyncAction(ch, 3, 1, static_cast<int32_t>(ts % 40));
            (void)engine->SetPlayChannelVolume(ts % 65536, 1, ch);
            (void)engine->TickPlayChannel(ch);
            (void)engine->SetCsi4Playback(&csi, 1, (ts & 1) != 0);
            (void)engine->PausePlayback((ts & 2) != 0);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 40; ++round) {
        // The new channel is created and configured before it is published, and the old one
        // deleted only after the exchange, so a fresh load finds an id not yet deleted.
        const int32_t next = engine->CreatePlaybackChannel();
        ASSERT_GE(next, 0);
        ASSERT_EQ(engine->SetPlayChannelBufferTime(next, -1, 200), 0);
        const int32_t old = current.exchange(next);
        ASSERT_EQ(engine->DeletePlaybackChannel(old), 0);
        // Restarts the path in rounds 0, 10, 20 and 30, with both helper threads still running.
        if (round % 10 == 0) {
            ASSERT_EQ(wrapper->StopPlayback(), 0);
            ASSERT_EQ(wrapper->StartPlayback(), 0);
        }
        std::this_thread::sleep_for(5ms);
    }
    stop.store(true);
    pusher.join();
    asker.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(taken.load(), 0);
    // Each round adds one channel and deletes one, so only the last one published remains.
    EXPECT_EQ(tt::PlaybackChannelCount(engine.get()), 1);
    // The asker's last pass may have left playback paused or a CSI set, depending on the low bits
    // of its timestamp, so both are reset here.
    ASSERT_EQ(engine->PausePlayback(false), 0);
    ASSERT_EQ(engine->ResetCsiStatus4Playback(), 0);
}

TEST_F(StandInAudioPlaybackThreads, AnEngineGoesWhileItsDevicePlays)
{
    for (int round = 0; round < 5; ++round) {
        const int32_t ch = MakeChannel();
        PushAll(ch, zeqtest::TonePackets(TAVAE_OPUS, 0, 10));
        // Makes sure the device is really playing before the engine is replaced.
        ASSERT_TRUE(Eventually([&] { return ChannelState(ch).uBlocksPlayed > 0; }));
        // A weak reference does not keep the engine alive, so its expiry shows that no owner, the
        // playing device included, still holds it.
        std::weak_ptr<ITavAudioEngine> weak = engine;
        MakeEngine(48000); // the old engine and its playing device go
        EXPECT_TRUE(weak.expired());
    }
}

} // namespace

namespace {

// A starved playback thread: after the stall is set no more than the block
// under way plays until the stall's time has passed, then the device plays
// on, while packets are pushed from another thread; a stopped path ends a
// stall.
TEST_F(StandInAudioPlaybackThreads, AStalledPlaybackThreadPlaysOnAfterItsStall)
{
    const int32_t ch = MakeChannel(200);
    const auto packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 40);
    // Uses EXPECT_TRUE because ASSERT macros return void and cannot stand in a lambda that returns
    // a value.
    const auto blocks = [&] {
        tt::EnginePlaybackState state;
        EXPECT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
        return state.uBlocksPlayed;
    };
    ASSERT_TRUE(Eventually([&] { return blocks() >= 1; }));
    // Taken before the stall is set, so the measured span cannot come out shorter than the stall
    // itself.
    const auto stalledAt = std::chrono::steady_clock::now();
    ASSERT_EQ(tt::StallPlayback(engine.get(), 300), 0);
    const uint32_t before = blocks();
    std::thread pusher([&] { PushAll(ch, packets); });
    // Two more blocks are needed because one may already be under way: from 7, the eighth may
    // finish during the stall, but the ninth has to wait for its end.
    ASSERT_TRUE(Eventually([&] { return blocks() >= before + 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - stalledAt, 300ms) << "the block under way at most, then the stall";
    pusher.join();
    const tt::PlaybackChannelState state = ChannelState(ch);
    // Each pushed packet must be counted as taken or refused, even those that arrived during the
    // stall.
    EXPECT_EQ(state.uPacketsTaken + state.uPacketsRefused, packets.size());
    // The limit is inclusive: one millisecond more is rejected, the limit itself accepted.
    EXPECT_EQ(tt::StallPlayback(engine.get(), tt::kLongestPlaybackStallMs + 1), -1);
    ASSERT_EQ(tt::StallPlayback(engine.get(), tt::kLongestPlaybackStallMs), 0);
    ASSERT_EQ(wrapper->StopPlayback(), 0) << "a stopped device ends its stall";
    started = false;
}

} // namespace
