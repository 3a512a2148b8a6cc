// The audio engine stand-in's playback channels under a real network, on
// manual pacing: the interarrival jitter from the packets' arrival, copies
// dropped, late packets counted apart from lost ones, a delay that grows
// to hold late packets and shrinks again, and the codec's look-ahead in the
// capture-to-playout delay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "StandInPlaybackSupport.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/TAV_RtpMediaData.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;

using StandInPlaybackAdapt = zeqtest::StandInPlaybackClockTest;

// One packet of a pattern: its frame and when it reaches the engine.
struct Arrival {
    uint16_t frame;
    uint32_t atMs;
};

TEST_F(StandInPlaybackAdapt, JitterIsTheRfcFigureOfTheArrivalTimes)
{
    // Frame 5 comes after frame 6 has played (late), frame 3 twice (the
    // copy is left out).
    const std::vector<Arrival> pattern = {
        {0, 0},    {1, 20},   {2, 47},  {3, 60},   {4, 75},   {3, 100},  {6, 122},  {7, 149},  {8, 160},  {9, 186},
        {10, 200}, {11, 226}, {5, 230}, {12, 240}, {13, 268}, {14, 280}, {15, 307}, {16, 320}, {17, 342}, {18, 360},
    };
    const struct {
        const char* name;
        int32_t payloadType;
        uint32_t clock;
    } codecs[] = {{"u-law", TAVAE_G711_ULAW, 8000}, {"Opus", TAVAE_OPUS, 48000}};
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec.name);
        const auto packets = zeqtest::TonePackets(codec.payloadType, 0, 20);
        const int32_t channel = engine->CreatePlaybackChannel();
        // The figure of RFC 3550, section 6.4.1, on the same numbers: the
        // transit of each packet but the copy, J += (|D| - J) / 16.
        double jitter = 0.0;
        double lastTransit = 0.0;
        bool first = true;
        uint32_t now = 0;
        std::vector<bool> seen(packets.size(), false);
        for (const Arrival& a : pattern) {
            ASSERT_GE(a.atMs, now);
            (void)Play(a.atMs - now);
            now = a.atMs;
            (void)Push(channel, packets[a.frame]);
            if (seen[a.frame])
                continue;
            seen[a.frame] = true;
            const double transit = now * (codec.clock / 1000.0) - packets[a.frame].timestamp;
            if (!first)
                jitter += (std::fabs(transit - lastTransit) - jitter) / 16.0;
            first = false;
            lastTransit = transit;
        }
        const double expectedMs = jitter * 1000.0 / codec.clock;
        ASSERT_GT(std::fabs(expectedMs - std::floor(expectedMs) - 0.5), 0.1) << "a figure that rounds one way";
        const TavAEPlayChannelJitter words = Jitter(channel);
        EXPECT_EQ(words.Word(kTavAEJitterInterarrivalMs), static_cast<uint32_t>(std::lround(expectedMs))) << expectedMs;
        EXPECT_EQ(words.Word(kTavAEJitterPacketsLate), 1u) << "frame 5";
        EXPECT_EQ(words.Word(kTavAEJitterPacketsDuplicate), 1u) << "frame 3";
        EXPECT_EQ(words.Word(kTavAEJitterPacketsLost), 0u) << "the late frame is not lost as well";
        EXPECT_EQ(words.Word(kTavAEJitterPacketsReceived), 18u);
        ASSERT_EQ(engine->DeletePlaybackChannel(channel), 0);
    }
}

TEST_F(StandInPlaybackAdapt, CopiesAreDroppedAndCounted)
{
    const auto packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 20);
    const int32_t channel = engine->CreatePlaybackChannel();
    for (const TestPacket& p : packets) {
        ASSERT_EQ(Push(channel, p), 0);
        EXPECT_EQ(Push(channel, p), kTavAEPacketRefused) << "a copy of a buffered packet";
        (void)Play(20);
        EXPECT_EQ(Push(channel, p), kTavAEPacketRefused) << "a copy of a played packet";
    }
    const TavAEPlayChannelJitter words = Jitter(channel);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsDuplicate), 40u);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsReceived), 20u);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsLate), 0u);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsLost), 0u);
    EXPECT_EQ(words.Word(kTavAEJitterConcealedMs), 0u);
}

// 300 ms of the stream (frames 50 to 64) disturbed in four ways, 4 s in
// all, a 20 ms step a frame. The late discards stop within 2 s of the
// disturbance, and the stream's last second plays the tone whole.
TEST_F(StandInPlaybackAdapt, TheDelayAdaptsSoThatLateDiscardsStop)
{
    constexpr uint32_t kFrames = 200;
    constexpr uint32_t kFrom = 50;
    constexpr uint32_t kTo = 65; // the first frame after the disturbance
    const auto disturbed = [](uint32_t k) { return k >= kFrom && k < kTo; };
    const struct {
        const char* name;
        std::function<uint32_t(uint32_t)> step; // the step that hands frame k over
        bool playbackHeld;                      // no audio played during the disturbance, then all of it at once
        bool late;                              // some packets are discarded late
        bool grows;                             // the target delay ends above the default
    } cases[] = {
        {"the network's delay grows by 300 ms", [](uint32_t k) { return k < kFrom ? k : k + (kTo - kFrom); }, false,
         false, true},
        {"300 ms held, then in time again", [&](uint32_t k) { return disturbed(k) ? kTo : k; }, false, false, true},
        {"every other packet held 300 ms", [&](uint32_t k) { return disturbed(k) && k % 2 == 1 ? kTo : k; }, false,
         true, true},
        {"the playback thread starved for 300 ms", [](uint32_t k) { return k; }, true, false, false},
    };
    const double toneRms = 0.25 * 32767.0 / std::sqrt(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, kFrames);
        const int32_t channel = engine->CreatePlaybackChannel();
        std::vector<int16_t> lastSecond;
        uint32_t lateAfterTwoSeconds = 0;
        uint32_t largestTarget = 0;
        uint32_t concealedBeforeEnd = 0; // afterwards the stream has ended
        const uint32_t steps = kFrames + (kTo - kFrom);
        for (uint32_t s = 0; s < steps; ++s) {
            for (uint32_t k = 0; k < kFrames; ++k) {
                if (c.step(k) == s)
                    (void)Push(channel, packets[k]);
            }
            uint32_t ms = 20;
            if (c.playbackHeld && disturbed(s))
                ms = 0;
            else if (c.playbackHeld && s == kTo)
                ms += 20 * (kTo - kFrom);
            const std::vector<int16_t> played = Play(ms);
            if (s + 55 >= kFrames && s + 5 < kFrames)
                lastSecond.insert(lastSecond.end(), played.begin(), played.end());
            const TavAEPlayChannelJitter words = Jitter(channel);
            largestTarget = std::max(largestTarget, words.Word(kTavAEJitterTargetDelayMs));
            if (s + 5 == kFrames)
                concealedBeforeEnd = words.Word(kTavAEJitterConcealedMs);
            if (s == kTo + 100)
                lateAfterTwoSeconds = words.Word(kTavAEJitterPacketsLate);
        }
        const TavAEPlayChannelJitter words = Jitter(channel);
        const uint32_t late = words.Word(kTavAEJitterPacketsLate);
        EXPECT_EQ(late, lateAfterTwoSeconds) << "none late more than 2 s after";
        EXPECT_EQ(late > 0, c.late) << late;
        EXPECT_EQ(ChannelState(channel).uPacketsRefused, late) << "every refusal a late one";
        EXPECT_EQ(words.Word(kTavAEJitterPacketsLost), 0u) << "every packet came";
        EXPECT_EQ(words.Word(kTavAEJitterPacketsReceived), kFrames - late);
        if (c.grows) {
            EXPECT_GE(largestTarget, 250u);
            EXPECT_GE(concealedBeforeEnd, 200u) << "the gap played";
        } else {
            EXPECT_EQ(largestTarget, static_cast<uint32_t>(tt::kDefaultPlayBufferTargetMs));
            EXPECT_EQ(concealedBeforeEnd, 0u);
        }
        // The second before the stream's end is the tone, every 10 ms of it.
        ASSERT_GE(lastSecond.size(), 48000u);
        for (size_t at = 0; at + 480 <= 48000; at += 480) {
            SCOPED_TRACE(at);
            EXPECT_NEAR(zeqtest::Rms(lastSecond, at, 480), toneRms, toneRms * 0.2);
        }
        ASSERT_EQ(engine->DeletePlaybackChannel(channel), 0);
    }
}

// A delay the stream no longer needs goes again: the buffer's delay is
// back within 20 ms of what it was before the packets were held, for a
// tone (frames played 5 % faster) at the latest 2 s plus 20 ms for every
// ms it grew by after they came, for silence (frames left out) within 2 s;
// and the target with it.
TEST_F(StandInPlaybackAdapt, AGrownDelayShrinksWhenNoLongerNeeded)
{
    constexpr uint32_t kSteps = 600;
    const struct {
        const char* name;
        bool silent;
    } cases[] = {{"a tone", false}, {"silence", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, kSteps);
        if (c.silent) {
            for (TestPacket& p : packets)
                p.payload.assign(p.payload.size(), 0xFF); // u-law 0
        }
        const int32_t channel = engine->CreatePlaybackChannel();
        uint32_t peak = 0;
        uint32_t before = 0;
        uint32_t lastOff = 0; // the last step with the delay more than 20 ms off
        for (uint32_t s = 0; s < kSteps; ++s) {
            if (s < 10 || s >= 25) {
                (void)Push(channel, packets[s]);
                if (s == 25) {
                    for (uint32_t k = 10; k < 25; ++k)
                        (void)Push(channel, packets[k]);
                }
            }
            (void)Play(20);
            const uint32_t delay = Jitter(channel).Word(kTavAEJitterCurrentDelayMs);
            if (s == 9)
                before = delay;
            if (s >= 25) {
                peak = std::max(peak, delay);
                if (delay > before + 20)
                    lastOff = s;
            }
        }
        const TavAEPlayChannelJitter words = Jitter(channel);
        EXPECT_GE(peak, before + 280);
        const uint32_t boundMs = c.silent ? 2000 : 2000 + 20 * (peak - before);
        EXPECT_LE(lastOff, 25 + boundMs / 20) << "before " << before << " ms, peak " << peak;
        EXPECT_LT(lastOff, kSteps - 50) << "and stays";
        EXPECT_EQ(words.Word(kTavAEJitterTargetDelayMs), static_cast<uint32_t>(tt::kDefaultPlayBufferTargetMs));
        EXPECT_EQ(words.Word(kTavAEJitterPacketsLate), 0u);
        EXPECT_EQ(words.Word(kTavAEJitterPacketsDiscarded), 0u);
        ASSERT_EQ(engine->DeletePlaybackChannel(channel), 0);
    }
}

// The delay from capture to playout counts the codec's look-ahead: the
// 312 samples an Opus decoder lags its encoder's input (6.5 ms), none for
// G.711; and the rate converter's filter delay, none for Opus at the
// device's 48 kHz, that of 8 kHz to 48 kHz for G.711.
TEST_F(StandInPlaybackAdapt, TheCaptureToPlayoutDelayCountsTheCodecsLookahead)
{
    CtavResample converter;
    ASSERT_EQ(converter.init(8000, 48000), 0);
    const double g711ConverterMs = converter.delayFrames() / 48.0;
    ASSERT_GT(g711ConverterMs, 1.0);
    const struct {
        const char* name;
        int32_t payloadType;
        double lookaheadMs;
    } cases[] = {{"u-law", TAVAE_G711_ULAW, 0.0}, {"Opus", TAVAE_OPUS, 6.5}};
    std::vector<double> means;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine(48000);
        const auto packets = zeqtest::TonePackets(c.payloadType, 0, 50);
        const int32_t channel = engine->CreatePlaybackChannel();
        const uint64_t startUs = corekit::get_mock_time();
        for (size_t k = 0; k < packets.size(); ++k) {
            TavAERecvPacket record = zeqtest::RecordOf(packets[k]);
            TavAERtpEngineData carried{};
            carried.SetCaptureTimeUs(startUs + 20'000ull * k - 30'000ull);
            std::memcpy(record.aSenderEngineData, carried.bytes, sizeof carried.bytes);
            ASSERT_EQ(engine->PushReceivedPacket(channel, record, 0, TavAERecvNetworkInfo{}), 0);
            (void)Play(20);
        }
        uint32_t last = 0, mean = 0, smallest = 0, largest = 0;
        ASSERT_EQ(engine->GetPlayChannelE2EDelay(channel, &last, &mean, &smallest, &largest), 0);
        means.push_back(mean);
        EXPECT_LE(largest - smallest, 1u) << "a steady stream";
    }
    EXPECT_NEAR(means[1] - means[0], 6.5 - g711ConverterMs, 0.5)
        << "the same stream, one with the pre-skip, the other through the converter";
}

} // namespace
