// The audio engine stand-in's playout under a starved processor, on manual
// pacing: the playback thread or the sender held up for a set time. What
// the channel reports as damage (concealed, discarded and late audio) is
// what the played samples show, and the delay comes back to what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "StandInPlaybackSupport.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;

constexpr uint32_t kRate = 8000; // the device at the codec's rate: samples arrive as decoded
constexpr uint32_t kFrameSamples = kRate / 50;
constexpr uint32_t kSamplesPerMs = kRate / 1000;
constexpr int kFrameMs = 20;

// Values u-law codes exactly, well away from silence: frame k holds value
// k % count throughout, so that every played sample tells its frame.
std::vector<int16_t> FrameValues()
{
    std::set<int16_t> values;
    for (int code = 0; code < 256; ++code) {
        const int16_t v = G711DecodeULaw(static_cast<uint8_t>(code));
        if (std::abs(v) >= 64)
            values.insert(v);
    }
    return {values.begin(), values.end()};
}

std::vector<TestPacket> MarkedPackets(const std::vector<int16_t>& values, uint32_t count)
{
    std::vector<TestPacket> packets(count);
    for (uint32_t k = 0; k < count; ++k) {
        const std::vector<int16_t> pcm(kFrameSamples, values[k % values.size()]);
        packets[k].sequence = static_cast<uint16_t>(k);
        packets[k].timestamp = k * kFrameSamples;
        packets[k].payload.resize(kFrameSamples);
        G711EncodeULawBlock(pcm.data(), packets[k].payload.data(), kFrameSamples);
    }
    return packets;
}

// What the played samples show: the first sample of each frame heard, and
// the silence and the frames not heard between the first and the last
// frame heard.
struct PlayedDamage {
    std::map<uint32_t, size_t> firstSample; // frame -> sample of the device
    uint64_t silentSamples = 0;
    uint32_t framesMissing = 0;
    uint32_t lastFrame = 0;

    double DamageMs() const { return silentSamples / double{kSamplesPerMs} + framesMissing * double{kFrameMs}; }
    // Device time of the frame's first sample less the time it was sent.
    double LatencyMs(uint32_t frame) const
    {
        return static_cast<double>(firstSample.at(frame)) / kSamplesPerMs - static_cast<double>(frame) * kFrameMs;
    }
};

PlayedDamage Measure(const std::vector<int16_t>& played, const std::vector<int16_t>& values)
{
    std::map<int16_t, uint32_t> index;
    for (size_t i = 0; i < values.size(); ++i)
        index[values[i]] = static_cast<uint32_t>(i);
    PlayedDamage out;
    bool heard = false;
    uint32_t frame = 0;
    int16_t last = 0;
    uint64_t silentSinceSound = 0;
    for (size_t at = 0; at < played.size(); ++at) {
        const int16_t v = played[at];
        if (v == 0) {
            silentSinceSound += heard ? 1 : 0;
            last = 0;
            continue;
        }
        const auto it = index.find(v);
        EXPECT_NE(it, index.end()) << "sample " << at << " is neither silence nor a frame: " << v;
        if (it == index.end())
            continue;
        if (v != last) {
            // The next frame of that value after the one heard last.
            uint32_t next = heard ? frame + 1 : 0;
            while (next % values.size() != it->second)
                ++next;
            out.framesMissing += heard ? next - frame - 1 : 0;
            frame = next;
            out.firstSample[frame] = at;
            heard = true;
        }
        out.silentSamples += silentSinceSound;
        silentSinceSound = 0;
        last = v;
    }
    out.lastFrame = frame;
    return out;
}

using StandInPlaybackStall = zeqtest::StandInPlaybackClockTest;

// 16 s of a stream, a frame every 20 ms step, disturbed from 2 s on:
// - the playback thread starved (StallPlayback) while packets keep coming:
//   its device then plays all it owes at once, and the buffer keeps what
//   it will play, up to its 64 slots (1.28 s of 20 ms frames);
// - the sender starved: its packets held, then handed over at once;
// - both at once.
// Each time the report's concealed, discarded and late audio is the
// damage the played samples show, within 20 ms; and the delay from a
// frame's sending to its first played sample is back within 20 ms of what
// it was before, at the latest 2 s plus 20 ms for every ms it had grown by
// (shortening plays 5 % faster) after the disturbance.
TEST_F(StandInPlaybackStall, ReportedDamageIsWhatWasPlayedAndTheDelayComesBack)
{
    constexpr uint32_t kFrames = 800;
    constexpr uint32_t kFrom = 100;
    const struct {
        const char* name;
        uint32_t playbackStallMs;
        uint32_t senderStallMs;
        bool damaged;
    } cases[] = {
        {"the playback thread starved for 1 s", 1000, 0, false},
        {"the playback thread starved for 2 s", 2000, 0, true},
        {"the sender starved for 300 ms", 0, 300, true},
        {"the sender starved for 1 s", 0, 1000, true},
        {"the sender starved for 3 s", 0, 3000, true},
        // The playback thread gets the processor back just after the sender.
        {"sender and playback thread starved for 1 s", 1020, 1000, false},
    };
    const std::vector<int16_t> values = FrameValues();
    ASSERT_GE(values.size(), 200u);
    const auto packets = MarkedPackets(values, kFrames);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine(kRate);
        const int32_t channel = engine->CreatePlaybackChannel();
        ASSERT_GE(channel, 0);
        const uint32_t heldTo = kFrom + c.senderStallMs / kFrameMs; // the step that hands the held packets over
        const uint32_t disturbedTo = kFrom + std::max(c.playbackStallMs, c.senderStallMs) / kFrameMs;
        std::vector<int16_t> played;
        for (uint32_t s = 0; s < kFrames; ++s) {
            if (s == kFrom && c.playbackStallMs > 0) {
                ASSERT_EQ(tt::StallPlayback(engine.get(), c.playbackStallMs), 0);
            }
            if (s < kFrom || s >= heldTo) {
                for (uint32_t k = s == heldTo ? kFrom : s; k <= s; ++k)
                    (void)Push(channel, packets[k]);
            }
            const std::vector<int16_t> step = Play(kFrameMs);
            played.insert(played.end(), step.begin(), step.end());
        }
        const TavAEPlayChannelJitter words = Jitter(channel);
        const PlayedDamage damage = Measure(played, values);
        ASSERT_GT(damage.lastFrame, kFrames - 10) << "the stream played to its end";

        const double reportedMs = static_cast<double>(words.Word(kTavAEJitterConcealedMs)) +
                                  words.Word(kTavAEJitterDiscardedMs) + words.Word(kTavAEJitterLateMs);
        EXPECT_NEAR(reportedMs, damage.DamageMs(), 20.0)
            << "concealed " << words.Word(kTavAEJitterConcealedMs) << ", discarded "
            << words.Word(kTavAEJitterDiscardedMs) << ", late " << words.Word(kTavAEJitterLateMs)
            << "; played: silence " << damage.silentSamples / kSamplesPerMs << " ms, frames missing "
            << damage.framesMissing;
        EXPECT_EQ(damage.DamageMs() > 0.0, c.damaged) << damage.DamageMs();
        EXPECT_EQ(words.Word(kTavAEJitterPacketsLost), 0u) << "every packet came";
        // Every packet was played or counted as not.
        const tt::PlaybackChannelState state = ChannelState(channel);
        EXPECT_EQ(state.uPacketsPlayed + state.uBuffered + words.Word(kTavAEJitterPacketsLate) +
                      words.Word(kTavAEJitterPacketsDiscarded) + words.Word(kTavAEJitterPacketsBeyond),
                  kFrames);

        // The delay before and after.
        const double before = damage.LatencyMs(kFrom - 10);
        double grown = 0.0;
        uint32_t lastOff = 0; // the last frame heard more than 20 ms off
        for (const auto& [frame, sample] : damage.firstSample) {
            if (frame < disturbedTo)
                continue;
            const double off = damage.LatencyMs(frame) - before;
            grown = std::max(grown, off);
            if (std::abs(off) > 20.0)
                lastOff = frame;
        }
        const double boundMs = 2000.0 + 20.0 * grown;
        EXPECT_LT(lastOff, disturbedTo + boundMs / kFrameMs)
            << "delay before " << before << " ms, grown by " << grown << " ms, back by frame " << lastOff + 1;
        EXPECT_LT(lastOff, kFrames - 100) << "and stays";
        ASSERT_EQ(engine->DeletePlaybackChannel(channel), 0);
    }
}

} // namespace
