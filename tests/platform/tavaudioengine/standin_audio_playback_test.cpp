#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInPlaybackSupport.h"
#include "corekit/testing.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;
using zeqtest::TonePackets;

// The samples the packets decode to with G.711, one after another.
std::vector<int16_t> DecodedG711(const std::vector<TestPacket>& packets)
{
    std::vector<int16_t> out;
    for (const TestPacket& p : packets) {
        // Whatever is not A-law is decoded as u-law, so callers pass voice packets only and leave
        // comfort noise out.
        const std::vector<int16_t> pcm = zeqtest::DecodeG711(p.payload, p.payloadType == TAVAE_G711_ALAW);
        out.insert(out.end(), pcm.begin(), pcm.end());
    }
    return out;
}

// A G.711 u-law frame of `samples` equal codes.
TestPacket ConstantFrame(uint16_t sequence, uint8_t code, uint32_t ssrc = 0x1234, uint32_t csi = 0,
                         uint32_t samples = 160)
{
    TestPacket p;
    p.sequence = sequence;
    // The timestamp follows from the sequence number, so frames of one size form a gapless stream:
    // sequence 7 with 160 samples gives 1120. A sequence number left out is then a true gap of one
    // frame.
    p.timestamp = uint32_t{sequence} * samples;
    p.payload.assign(samples, code);
    p.ssrc = ssrc;
    p.csi = csi;
    return p;
}

std::vector<TestPacket> ConstantFrames(uint16_t count, uint8_t code, uint32_t ssrc = 0x1234, uint32_t csi = 0)
{
    std::vector<TestPacket> packets;
    for (uint16_t k = 0; k < count; ++k)
        packets.push_back(ConstantFrame(k, code, ssrc, csi));
    return packets;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& samples, size_t from, size_t count)
{
    // A range that starts past the end gives an empty vector and one that runs over it is cut
    // short, so a recording that is too short fails the comparison instead of being read out of
    // bounds.
    if (from >= samples.size())
        return {};
    return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), from + count)));
}

class StandInAudioPlayback : public zeqtest::StandInPlaybackTest {};

// ---------------------------------------------------------------------------
// Decoding

TEST_F(StandInAudioPlayback, G711FramesPlayAsTheLawTablesDecodeThem)
{
    // 8 kHz is the rate of G.711 itself, so nothing is resampled and the samples must match
    // exactly.
    MakeEngine(8000);
    for (int32_t type : {TAVAE_G711_ULAW, TAVAE_G711_ALAW}) {
        SCOPED_TRACE(type);
        const int32_t ch = engine->CreatePlaybackChannel();
        ASSERT_GE(ch, 0);
        const std::vector<TestPacket> packets = TonePackets(type, 0, 5);
        PushAll(ch, packets);
        EXPECT_EQ(Play(100), DecodedG711(packets));
        // The channel goes before the next codec's turn, so that its audio cannot be mixed into
        // the next comparison.
        ASSERT_EQ(engine->DeletePlaybackChannel(ch), 0);
    }
}

TEST_F(StandInAudioPlayback, G711AtOtherEngineRatesKeepsTheTone)
{
    for (int32_t rate : {16000, 48000}) {
        SCOPED_TRACE(rate);
        MakeEngine(rate);
        const int32_t ch = MakeChannel();
        // 25 packets of 20 ms fill the 500 ms played. After a change of rate the samples no longer
        // equal the decoded ones, so the length and the strongest frequency are checked instead.
        PushAll(ch, TonePackets(TAVAE_G711_ULAW, 0, 25, 1000.0));
        const std::vector<int16_t> played = Play(500);
        ASSERT_EQ(played.size(), static_cast<size_t>(rate) / 2);
        EXPECT_NEAR(zeqtest::StrongestFrequency(played, rate, 900, 1100), 1000.0, 2.0);
    }
}

TEST_F(StandInAudioPlayback, AnOpusFrameLostIsConcealedByTheCodec)
{
    // 30 frames are made but 25 are played, so real audio follows the gap at frame 10 and packets
    // are still waiting when the play ends.
    std::vector<TestPacket> packets = TonePackets(TAVAE_OPUS, 0, 30);
    const TestPacket lost = packets[10];
    packets.erase(packets.begin() + 10);
    const int32_t ch = MakeChannel();
    PushAll(ch, packets);
    const std::vector<int16_t> played = Play(500);

    // What a decoder of its own makes of the packets, with the codec's
    // concealment in the gap.
    std::vector<int16_t> expected;
    {
        int error = 0;
        OpusDecoder* decoder = opus_decoder_create(48000, 1, &error);
        std::vector<int16_t> pcm(960);
        // Here k counts frames, not packets. Since packet 10 was erased, frame 11 is at index 10,
        // hence k - 1 after the gap. One decoder handles all frames in order, because an Opus
        // decoder carries state from one to the next; null data asks it to conceal 960 samples,
        // the 20 ms that are missing.
        for (size_t k = 0; k < 25; ++k) {
            const int n = k == 10 ? opus_decode(decoder, nullptr, 0, pcm.data(), 960, 0)
                                  : opus_decode(decoder, packets[k < 10 ? k : k - 1].payload.data(),
                                                static_cast<opus_int32>(packets[k < 10 ? k : k - 1].payload.size()),
                                                pcm.data(), 960, 0);
            ASSERT_EQ(n, 960);
            expected.insert(expected.end(), pcm.begin(), pcm.end());
        }
        opus_decoder_destroy(decoder);
    }
    EXPECT_EQ(played, expected);
    // The window is samples 9600 to 10559, just the concealed frame.
    EXPECT_GT(zeqtest::Rms(played, 10 * 960, 960), 300.0) << "the gap is concealed, not silent";
    EXPECT_NEAR(zeqtest::StrongestFrequency(played, 48000, 400, 480), 440.0, 2.0);

    TavAEConcealmentMetrics m;
    // The caller sizes this list. An entry's index is the run's length in 10 ms blocks less one,
    // which is why one lost 20 ms frame is found at index 1.
    m.concealRuns.assign(11, 0);
    ASSERT_EQ(engine->GetConcealmentMetrics(ch, m), 0);
    EXPECT_EQ(m.uPacketsLost, 1u);
    EXPECT_EQ(m.uLossConcealedMs, 20u);
    EXPECT_EQ(m.uConcealedMs, 20u);
    EXPECT_EQ(m.uMaxConcealedMs, 20u);
    EXPECT_EQ(m.uInterruptCount, 1u);
    EXPECT_EQ(m.uCodecConcealedFrames, 1u);
    EXPECT_EQ(m.uSilenceConcealedFrames, 0u);
    EXPECT_EQ(m.concealRuns[1], 1u) << "20 ms is a run of two blocks";
    EXPECT_EQ(m.aLossBursts[0], 1u);
    EXPECT_EQ(engine->GetPlayChannelConcealmentStat(ch).uHeader, 0xC0 | kTavAEConcealCodec << 4);
    // The lost packet coming now is after its playout time.
    EXPECT_EQ(Push(ch, lost), kTavAEPacketRefused);
}

TEST_F(StandInAudioPlayback, ComfortNoisePlaysSilenceWithoutConcealment)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 3);
    TestPacket cn;
    cn.sequence = 3;
    // Three voice frames of 160 samples end at 480, so the comfort noise follows without a gap.
    // The next voice has timestamp 1600 but sequence 4, directly after the noise's 3, so the pause
    // is not taken for lost packets.
    cn.timestamp = 480;
    cn.payloadType = TAVAE_CN;
    cn.payload = {40};
    packets.push_back(cn);
    std::vector<TestPacket> after = TonePackets(TAVAE_G711_ULAW, 10, 3);
    for (TestPacket& p : after)
        p.sequence = static_cast<uint16_t>(p.sequence - 6); // sequence 4 on, the timestamps 140 ms later
    PushAll(ch, packets);
    PushAll(ch, after);
    // 260 ms are 2080 samples: 480 of voice, 1120 of silence and 480 of voice, which are the three
    // slices below.
    const std::vector<int16_t> played = Play(260);
    EXPECT_EQ(Slice(played, 0, 480), DecodedG711({packets[0], packets[1], packets[2]}));
    EXPECT_EQ(Slice(played, 480, 1120), std::vector<int16_t>(1120, 0)) << "comfort noise up to the next voice";
    EXPECT_EQ(Slice(played, 1600, 480), DecodedG711(after));
    TavAEConcealmentMetrics m;
    ASSERT_EQ(engine->GetConcealmentMetrics(ch, m), 0);
    EXPECT_EQ(m.uConcealedMs, 0u);
    // Six voice frames of 20 ms; the 140 ms of comfort noise are left out.
    EXPECT_EQ(m.uActiveSpeechMs, 120u);
    EXPECT_EQ(ChannelState(ch).iPayloadType, TAVAE_G711_ULAW);
}

// ---------------------------------------------------------------------------
// The jitter buffer

TEST_F(StandInAudioPlayback, PacketsPlayInSequenceOrderWhateverOrderTheyCameIn)
{
    MakeEngine(8000);
    const std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 6);
    const int32_t ch = engine->CreatePlaybackChannel();
    // All six are pushed before any time passes. Were audio played in between, an early packet
    // arriving late could be past its playout time and be refused.
    for (size_t k : {2, 0, 1, 5, 3, 4})
        ASSERT_EQ(Push(ch, packets[k]), 0) << k;
    EXPECT_EQ(ChannelState(ch).uBuffered, 6u);
    EXPECT_EQ(Play(120), DecodedG711(packets));
    EXPECT_EQ(ChannelState(ch).uPacketsPlayed, 6u);
}

TEST_F(StandInAudioPlayback, SequenceNumbersWrapInOrder)
{
    MakeEngine(8000);
    std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 4);
    // The cast wraps the numbers to 65534, 65535, 0 and 1 while the timestamps still start at 0.
    // They are pushed as 65535, 65534, 1, 0, so ordering by plain value would play the last two
    // first.
    for (size_t k = 0; k < packets.size(); ++k)
        packets[k].sequence = static_cast<uint16_t>(65534 + k);
    const int32_t ch = engine->CreatePlaybackChannel();
    for (size_t k : {1, 0, 3, 2})
        ASSERT_EQ(Push(ch, packets[k]), 0) << k;
    EXPECT_EQ(Play(80), DecodedG711(packets));
}

TestPacket Frame(int32_t type, std::vector<uint8_t> payload, uint16_t sequence = 0, uint32_t timestamp = 0)
{
    TestPacket p;
    p.payloadType = type;
    p.payload = std::move(payload);
    p.sequence = sequence;
    p.timestamp = timestamp;
    return p;
}

TEST_F(StandInAudioPlayback, PacketsTheChannelCannotTakeAreRefused)
{
    MakeEngine(8000);
    const std::vector<uint8_t> g711(160, 0xFF);
    struct Case {
        const char* name;
        // Pushes that prepare a case are checked inside it; only the last one, whose answer is
        // returned, should be refused. The number in taken counts the preparing pushes that were
        // accepted.
        std::function<int32_t(int32_t ch)> run; // answers the push that is refused
        uint32_t taken;
    };
    const std::vector<Case> cases = {
        {"a codec it cannot decode", [&](int32_t ch) { return Push(ch, Frame(TAVAE_G729_AB, g711)); }, 0},
        {"an unknown codec", [&](int32_t ch) { return Push(ch, Frame(0xFF, g711)); }, 0},
        {"an Opus packet that does not parse", [&](int32_t ch) { return Push(ch, Frame(TAVAE_OPUS, {0xFF})); }, 0},
        {"an empty G.711 frame", [&](int32_t ch) { return Push(ch, Frame(TAVAE_G711_ULAW, {})); }, 0},
        {"a payload larger than a slot",
         [&](int32_t ch) { return Push(ch, Frame(TAVAE_G711_ULAW, std::vector<uint8_t>(1501, 0xFF))); }, 0},
        {"a duplicate of a buffered packet",
         [&](int32_t ch) {
             EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, 7, 0)), 0);
             return Push(ch, Frame(TAVAE_G711_ULAW, g711, 7, 0));
         },
         1},
        {"a duplicate of a played packet",
         [&](int32_t ch) {
             for (uint16_t k = 0; k < 3; ++k)
                 EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, k, k * 160u)), 0);
             // 60 ms plays out all three frames, so sequence 1 is no longer in the buffer and has
             // to be known as already played.
             Play(60);
             return Push(ch, Frame(TAVAE_G711_ULAW, g711, 1, 160));
         },
         3},
        {"one after its playout time",
         [&](int32_t ch) {
             // Sequence 2 is left out. Playing 100 ms covers all five frame times, the gap
             // included, so its place at 40 to 60 ms has passed when it finally comes.
             for (uint16_t k : {0, 1, 3, 4})
                 EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, k, k * 160u)), 0);
             Play(100);
             return Push(ch, Frame(TAVAE_G711_ULAW, g711, 2, 320));
         },
         4},
        {"one more than the buffer holds",
         [&](int32_t ch) {
             // Short frames make the number of slots the limit that is reached: 64 frames of 5 ms
             // are 320 ms, while the same number of 20 ms frames would be 1280 ms and could run
             // into the buffer time first.
             const std::vector<uint8_t> shortFrame(40, 0xFF); // 5 ms
             for (uint16_t k = 0; k < tt::kPlayBufferSlots; ++k)
                 EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, shortFrame, k, k * 40u)), 0) << k;
             return Push(ch, Frame(TAVAE_G711_ULAW, shortFrame, 64, 64 * 40u));
         },
         static_cast<uint32_t>(tt::kPlayBufferSlots)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a channel of its own, so its counters start at zero and exactly one
        // refusal is expected.
        const int32_t ch = engine->CreatePlaybackChannel();
        EXPECT_EQ(c.run(ch), kTavAEPacketRefused);
        const tt::PlaybackChannelState state = ChannelState(ch);
        EXPECT_EQ(state.uPacketsRefused, 1u);
        EXPECT_EQ(state.uPacketsTaken, c.taken);
        ASSERT_EQ(engine->DeletePlaybackChannel(ch), 0);
    }
}

TEST_F(StandInAudioPlayback, TheBufferTimesBoundWhatIsTaken)
{
    MakeEngine(8000);
    const std::vector<uint8_t> g711(160, 0xFF);
    const int32_t ch = engine->CreatePlaybackChannel();
    EXPECT_EQ(engine->SetPlayChannelBufferTime(ch, -1, 1000), 0) << "-1 keeps the default smallest time";
    EXPECT_EQ(ChannelState(ch).iBufferMinMs, -1);
    EXPECT_EQ(ChannelState(ch).iBufferMaxMs, 1000);
    EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, 0, 0)), 0);
    // Timestamps count samples at 8 kHz, so 8 * 900 lies 900 ms after the first packet, inside the
    // 1000 ms allowed.
    EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, 1, 8 * 900)), 0);
    TavAEPlayChannelJitter words{};
    ASSERT_EQ(engine->GetPlayChannelJitter(ch, &words), 0);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsDiscarded), 0u) << "within the largest buffer time";
    // Further ahead, the stream has left the playout behind: the oldest
    // goes, so that the newest plays after the target delay.
    EXPECT_EQ(Push(ch, Frame(TAVAE_G711_ULAW, g711, 2, 8 * 1001)), 0);
    // The packet at 1001 ms goes past the limit, and it is accepted at the price of the older
    // ones. The packet at 900 ms goes as well, being 101 ms older than the newest. Two frames of
    // 20 ms make the 40 ms counted as discarded, which is kept apart from loss and from refusal.
    ASSERT_EQ(engine->GetPlayChannelJitter(ch, &words), 0);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsDiscarded), 2u) << "both more than the target before the newest";
    EXPECT_EQ(words.Word(kTavAEJitterDiscardedMs), 40u);
    EXPECT_EQ(words.Word(kTavAEJitterPacketsLost), 0u);
    EXPECT_EQ(ChannelState(ch).uBuffered, 1u);
    EXPECT_EQ(ChannelState(ch).uPacketsRefused, 0u);
    // A smallest time above the largest is refused, and so is -2, since -1 alone stands for a
    // default. The limits are compared after defaults are filled in, so 500 fails against the
    // default largest time.
    EXPECT_EQ(engine->SetPlayChannelBufferTime(ch, 300, 200), -1);
    EXPECT_EQ(engine->SetPlayChannelBufferTime(ch, -2, 200), -1);
    EXPECT_EQ(engine->SetPlayChannelBufferTime(ch, 500, -1), -1) << "above the default largest time";
    EXPECT_EQ(engine->SetPlayChannelBufferTime(99, 20, 200), -1);
}

// ---------------------------------------------------------------------------
// The playback device

TEST_F(StandInAudioPlayback, TheDevicePlaysTenMillisecondBlocksWhileThePathRuns)
{
    tt::EnginePlaybackState state;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_TRUE(state.bDeviceRunning);
    // AdvanceAudio answers how many whole 10 ms blocks were played; at the fixture's 48 kHz one
    // block is 480 samples.
    EXPECT_EQ(tt::AdvanceAudio(10), 1);
    EXPECT_EQ(tavaudioengine::PlayedAudioPending(*engine), 480u);
    // 25 ms give two blocks and leave 5 ms over; the next 5 ms complete a third. With the first
    // block that makes the four expected below.
    EXPECT_EQ(tt::AdvanceAudio(25), 2);
    EXPECT_EQ(tt::AdvanceAudio(5), 1) << "time below a block is kept";
    EXPECT_EQ(Played(), std::vector<int16_t>(4 * 480, 0)) << "nothing to play is silence";
    EXPECT_EQ(tavaudioengine::PlayedAudioPending(*engine), 0u);

    // The fixture has already started playback once, so this makes two starts, and the first stop
    // leaves the device running.
    ASSERT_EQ(wrapper->StartPlayback(), 0);
    ASSERT_EQ(wrapper->StopPlayback(), 0);
    EXPECT_EQ(tt::AdvanceAudio(10), 1) << "one start is still counted";
    ASSERT_EQ(wrapper->StopPlayback(), 0);
    // The second stop gave back the fixture's own start, so its flag is cleared to match.
    started = false;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_FALSE(state.bDeviceRunning);
    EXPECT_EQ(tt::AdvanceAudio(100), 0);
    // The state was read before the last AdvanceAudio: four blocks from the first part and one
    // between the two stops.
    EXPECT_EQ(state.uBlocksPlayed, 5u);
    EXPECT_EQ(wrapper->StopPlayback(), -1);
}

TEST_F(StandInAudioPlayback, WhatWasPlayedGoesIntoAWavFile)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    const std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 3);
    PushAll(ch, packets);
    // AdvanceAudio is used instead of Play because Play would take the samples away, and there
    // would be none left for the file.
    tt::AdvanceAudio(60);
    const std::string path = ::testing::TempDir() + "standin_played.wav";
    ASSERT_EQ(tavaudioengine::TakePlayedAudioToWavFile(*engine, path), 0);
    tavaudioengine::WavAudio back;
    ASSERT_EQ(tavaudioengine::ReadWavFile(path, back), 0);
    std::remove(path.c_str());
    EXPECT_EQ(back.sampleRate, 8000u);
    EXPECT_EQ(back.channels, 1);
    EXPECT_EQ(back.samples, DecodedG711(packets));
    // An engine of another class keeps no played audio to take, so both functions answer -1.
    zeqtest::RecordingAudioEngine other(8000);
    tavaudioengine::WavAudio none;
    EXPECT_EQ(tavaudioengine::TakePlayedAudio(other, none), -1);
    EXPECT_EQ(tavaudioengine::TakePlayedAudioToWavFile(other, path), -1);
}

TEST_F(StandInAudioPlayback, ChannelsAreMixedAtTheirVolumesAndLimited)
{
    MakeEngine(8000);
    const int32_t a = engine->CreatePlaybackChannel();
    const int32_t b = engine->CreatePlaybackChannel();
    // The two levels are far apart, so a sum shows which channel is in it: 988 + 8316 = 9304 with
    // both, or one value alone when the other is silent.
    const int16_t va = G711DecodeULaw(0xCE); // 988
    const int16_t vb = G711DecodeULaw(0x9F); // 8316
    struct Case {
        const char* name;
        uint8_t codeA;
        uint32_t volumeA;
        uint8_t codeB;
        uint32_t volumeB;
        int expected;
    };
    // Volume 65535 is unity and 32768 about half, so the second case expects 4158 + 988 = 5146.
    // Codes 0x80 and 0x00 are the u-law extremes, 32124 and -32124; two of them add up to 64248
    // either way, beyond 16 bits, so the mix must stop at the limit and not wrap.
    const std::vector<Case> cases = {
        {"summed at unity", 0xCE, 65535, 0x9F, 65535, va + vb},
        {"one channel at half", 0x9F, 32768, 0xCE, 65535, (vb + 1) / 2 + va},
        {"one channel muted", 0xCE, 0, 0x9F, 65535, vb},
        {"limited at full scale", 0x80, 65535, 0x80, 65535, 32767},
        {"limited below", 0x00, 65535, 0x00, 65535, -32768},
    };
    // The channels live through all cases, so the sequence runs on; starting again at 0 would make
    // the frames look like old ones. Three frames per case match the 60 ms played.
    uint16_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(engine->SetPlayChannelVolume(c.volumeA, 1, a), 0);
        ASSERT_EQ(engine->SetPlayChannelVolume(c.volumeB, 1, b), 0);
        for (int k = 0; k < 3; ++k, ++sequence) {
            ASSERT_EQ(Push(a, ConstantFrame(sequence, c.codeA)), 0);
            ASSERT_EQ(Push(b, ConstantFrame(sequence, c.codeB)), 0);
        }
        const std::vector<int16_t> played = Play(60);
        ASSERT_EQ(played.size(), 480u);
        // One step of tolerance leaves room for the rounding of a scaled sample.
        for (int16_t s : played)
            ASSERT_NEAR(s, c.expected, 1);
    }
    EXPECT_EQ(engine->SetPlayChannelVolume(65536, 1, a), -1);
    EXPECT_EQ(engine->SetPlayChannelVolume(100, 2, a), -1) << "type 1 is the channel's volume";
    EXPECT_EQ(engine->SetPlayChannelVolume(100, 1, 99), -1);
    // The last case set 65535, and the refused calls must not have changed it.
    EXPECT_EQ(ChannelState(a).uVolume, 65535u);
}

TEST_F(StandInAudioPlayback, APausedPlaybackPlaysSilenceAndHoldsTheChannels)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    const std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 6);
    PushAll(ch, packets);
    EXPECT_EQ(Play(40), DecodedG711({packets[0], packets[1]}));
    ASSERT_EQ(engine->PausePlayback(true), 0);
    tt::EnginePlaybackState state;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_TRUE(state.bPaused);
    // Taken while four packets wait. Time passes for the device during the pause, which plays 800
    // zero samples, but neither the buffer nor the channel's block count may move.
    const tt::PlaybackChannelState held = ChannelState(ch);
    EXPECT_EQ(Play(100), std::vector<int16_t>(800, 0));
    EXPECT_EQ(ChannelState(ch).uBuffered, held.uBuffered);
    EXPECT_EQ(ChannelState(ch).uBlocksPlayed, held.uBlocksPlayed);
    ASSERT_EQ(engine->PausePlayback(false), 0);
    EXPECT_EQ(Play(40), DecodedG711({packets[2], packets[3]})) << "it goes on where it was held";
}

TEST_F(StandInAudioPlayback, ADeletedChannelTakesAndPlaysNothing)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    PushAll(ch, ConstantFrames(5, 0x9F));
    EXPECT_EQ(tt::PlaybackChannelCount(engine.get()), 1);
    ASSERT_EQ(engine->DeletePlaybackChannel(ch), 0);
    EXPECT_EQ(tt::PlaybackChannelCount(engine.get()), 0);
    EXPECT_EQ(engine->DeletePlaybackChannel(ch), -1);
    // The push answers -1, the code for an unknown channel, and not kTavAEPacketRefused, which is
    // what a living channel gives for a packet it will not take.
    EXPECT_EQ(Push(ch, ConstantFrame(5, 0x9F)), -1);
    EXPECT_EQ(Play(40), std::vector<int16_t>(320, 0));
    EXPECT_NE(engine->CreatePlaybackChannel(), ch) << "ids are not given out again";
}

// ---------------------------------------------------------------------------
// What a channel measured

TEST_F(StandInAudioPlayback, ThePlayoutTimestampIsThatOfTheAudioBeingPlayed)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    // An arbitrary value that a failing call has to leave alone.
    uint32_t ts = 77;
    EXPECT_EQ(engine->GetPlayoutTimestamp(ch, ts), -1) << "nothing plays yet";
    EXPECT_EQ(ts, 77u);
    std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 10);
    // The offset keeps the stream's timestamps apart from the count of samples played, so an
    // answer that started from zero would be noticed.
    for (TestPacket& p : packets)
        p.timestamp += 100000;
    // One packet holds 20 ms, less than the target delay, so playout has not begun. With the other
    // nine there are 200 ms and the first timestamp becomes valid before anything is played.
    ASSERT_EQ(Push(ch, packets[0]), 0);
    EXPECT_EQ(engine->GetPlayoutTimestamp(ch, ts), -1) << "still buffering";
    PushAll(ch, {packets.begin() + 1, packets.end()});
    ASSERT_EQ(engine->GetPlayoutTimestamp(ch, ts), 0);
    EXPECT_EQ(ts, 100000u);
    Play(30);
    ASSERT_EQ(engine->GetPlayoutTimestamp(ch, ts), 0);
    // 30 ms at 8 kHz are 240 samples, counted from 100000.
    EXPECT_NEAR(static_cast<double>(ts), 100240.0, 1.0);
    EXPECT_EQ(engine->GetPlayoutTimestamp(99, ts), -1);
}

TEST_F(StandInAudioPlayback, TheRetransmissionStartIsTheFirstMissingPacketStillInTime)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    // Both start with values the call must overwrite: with nothing missing it succeeds and reports
    // -1 and 0.
    int32_t seq = 5;
    uint32_t ssrc = 9;
    ASSERT_EQ(engine->GetRTXStartingSeq(ch, 0, seq, ssrc), 0);
    EXPECT_EQ(seq, -1);
    EXPECT_EQ(ssrc, 0u);
    const std::vector<TestPacket> packets = TonePackets(TAVAE_G711_ULAW, 0, 7);
    // Packets 3 and 4 are held back.
    for (size_t k : {0, 1, 2, 5, 6})
        ASSERT_EQ(Push(ch, packets[k]), 0);
    struct Case {
        uint32_t rtt;
        int32_t sequence;
    };
    // Packet 3 is due 60 ms from the play position, packet 4 at 80 ms.
    for (const Case& c : std::vector<Case>{{0, 3}, {60, 3}, {70, 4}, {80, 4}, {90, -1}, {1000, -1}}) {
        SCOPED_TRACE(c.rtt);
        // A packet counts as still in time while its due time is not below the round trip. At 60
        // ms packet 3 just qualifies; at 70 only packet 4, due at 80, does; at 90 neither can
        // arrive in time and the answer is -1.
        ASSERT_EQ(engine->GetRTXStartingSeq(ch, c.rtt, seq, ssrc), 0);
        EXPECT_EQ(seq, c.sequence);
        EXPECT_EQ(ssrc, 0x1234u);
    }
    // After 50 ms packet 3 is due in 10 ms. Another 20 ms puts the play position at 70, inside its
    // frame of 60 to 80 ms, so the search moves on to packet 4 until that one arrives.
    Play(50);
    ASSERT_EQ(engine->GetRTXStartingSeq(ch, 0, seq, ssrc), 0);
    EXPECT_EQ(seq, 3) << "still ahead of the play position";
    Play(20);
    ASSERT_EQ(engine->GetRTXStartingSeq(ch, 0, seq, ssrc), 0);
    EXPECT_EQ(seq, 4) << "packet 3 is being concealed";
    ASSERT_EQ(Push(ch, packets[4]), 0);
    ASSERT_EQ(engine->GetRTXStartingSeq(ch, 0, seq, ssrc), 0);
    EXPECT_EQ(seq, -1) << "nothing missing any more";
    EXPECT_EQ(engine->GetRTXStartingSeq(99, 0, seq, ssrc), -1);
}

TEST_F(StandInAudioPlayback, TheSyncActionMovesTheDelayWithinTheBufferTimes)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    struct Case {
        int8_t action;
        int8_t direction;
        int32_t value;
        uint32_t target;
        int32_t offset;
    };
    // The target starts from 40 ms and is held between 20 and 400: +30 gives 70, -10 gives 30,
    // +1000 stops at 400 and -500 at 20. The offset is kept as it was asked for, without the
    // limit. Action 0 ignores its value and returns to 40 with offset 0.
    const std::vector<Case> cases = {
        {3, 1, 30, 70, 30}, {3, 2, -10, 30, -10}, {3, 1, 1000, 400, 1000}, {2, 0, -500, 20, -500}, {0, 1, 30, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(engine->SetAvSyncAction(ch, c.action, c.direction, c.value), 0);
        EXPECT_EQ(ChannelState(ch).uTargetDelayMs, c.target);
        EXPECT_EQ(ChannelState(ch).iSyncOffsetMs, c.offset);
    }
    EXPECT_EQ(engine->SetAvSyncAction(99, 0, 0, 0), -1);

    // While playing, a longer delay is filled before the next audio.
    PushAll(ch, ConstantFrames(10, 0x9F));
    // The last case left the delay at 40 ms with no offset, so playing starts from the default
    // before 30 ms are added.
    Play(20);
    ASSERT_EQ(engine->SetAvSyncAction(ch, 3, 1, 30), 0);
    const std::vector<int16_t> played = Play(60);
    // Code 0x9F decodes to 8316 and never to zero, so counting zeros counts the inserted samples:
    // 30 ms at 8 kHz are 240.
    EXPECT_EQ(std::count(played.begin(), played.end(), 0), 240) << "30 ms inserted";
    TavAEConcealmentMetrics m;
    ASSERT_EQ(engine->GetConcealmentMetrics(ch, m), 0);
    EXPECT_EQ(m.uBufferConcealedMs, 30u);
    EXPECT_EQ(m.uLossConcealedMs, 0u);
    // And a shorter one drops audio.
    ASSERT_EQ(engine->SetAvSyncAction(ch, 0, 0, 0), 0);
    uint32_t before = 0;
    uint32_t after = 0;
    ASSERT_EQ(engine->GetPlayoutTimestamp(ch, before), 0);
    Play(10);
    ASSERT_EQ(engine->GetPlayoutTimestamp(ch, after), 0);
    // Playing 10 ms moves the timestamp by 80 samples; taking back the 30 ms of delay skips
    // another 240, so it moves by 320 in all.
    EXPECT_NEAR(static_cast<double>(after - before), 80.0 + 240.0, 1.0);
}

TEST_F(StandInAudioPlayback, StatisticsStartWithTheFirstPacket)
{
    const int32_t ch = engine->CreatePlaybackChannel();
    TavAEChannelStatistics stats{};
    // A marker showing that the call leaves the record alone when it has no statistics to give. An
    // unknown channel answers -1, a different code from that of a channel which has not had a
    // packet yet.
    stats.iPayloadType = -1;
    EXPECT_EQ(engine->GetPlayChannelStatistics(ch, stats), kTavAENoPlayStatistics);
    EXPECT_EQ(stats.iPayloadType, -1);
    EXPECT_EQ(stats.uPacketsSent, 0u);
    EXPECT_EQ(engine->GetPlayChannelStatistics(99, stats), -1);

    const std::vector<TestPacket> plain = TonePackets(TAVAE_OPUS, 0, 5);
    PushAll(ch, plain);
    ASSERT_EQ(engine->GetPlayChannelStatistics(ch, stats), 0);
    // The record's fields are named for sending, but here they describe what was received and
    // played: five packets pushed and, after 100 ms, ten blocks of 10 ms.
    EXPECT_EQ(stats.bSending, 1) << "it plays";
    EXPECT_EQ(stats.bInBandFEC, 0);
    EXPECT_EQ(stats.uPacketsSent, 5u);
    EXPECT_EQ(stats.iPayloadType, TAVAE_OPUS);
    size_t bytes = 0;
    for (const TestPacket& p : plain)
        bytes += p.payload.size();
    EXPECT_EQ(stats.uBytesSent, bytes);
    Play(100);
    ASSERT_EQ(engine->GetPlayChannelStatistics(ch, stats), 0);
    EXPECT_EQ(stats.uBlocksCaptured, 10u);
    EXPECT_NEAR(stats.dSecondsSent, 0.1, 1e-9);

    // A stream with in-band FEC says so in the second byte.
    zeqtest::OpusFrameEncoder fec(true);
    const int32_t other = engine->CreatePlaybackChannel();
    for (uint16_t k = 0; k < 10; ++k) {
        TestPacket p;
        p.sequence = k;
        p.timestamp = k * 960u;
        p.payloadType = TAVAE_OPUS;
        // One encoder makes all ten frames, and the tone's start moves on by 960 samples each time
        // so that it continues smoothly. Several frames are needed because in-band FEC carries
        // data of an earlier frame, which the first packet cannot have.
        p.payload = fec.Encode(zeqtest::Tone(440, 48000, k * 960u, 960));
        ASSERT_EQ(Push(other, p), 0);
    }
    ASSERT_EQ(engine->GetPlayChannelStatistics(other, stats), 0);
    EXPECT_EQ(stats.bInBandFEC, 1);
}

TEST_F(StandInAudioPlayback, TheChannelInformationMarksWhatIsNotMeasured)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    // Applied to a fresh channel, to an unknown one and to one that has played, because these
    // fields must read 127 in all three cases and not turn into a number once audio has run.
    const auto unmeasured = [](const TavAEPlayChannelInfo& info) {
        EXPECT_EQ(info.uSignalLevel, 127);
        EXPECT_EQ(info.uNoiseLevel, 127);
        EXPECT_EQ(info.uResidualEchoLoss, 127);
        EXPECT_EQ(info.uRFactor, 127);
        EXPECT_EQ(info.uExtRFactor, 127);
        EXPECT_EQ(info.uMosLq, 127);
        EXPECT_EQ(info.uMosCq, 127);
    };
    TavAEPlayChannelInfo info = engine->GetPlayChannelInfo(ch);
    unmeasured(info);
    EXPECT_EQ(info.uJbNominalMs, tt::kDefaultPlayBufferTargetMs);
    EXPECT_EQ(info.uJbMaximumMs, 0);
    EXPECT_EQ(info.uJbAbsMaximumMs, tt::kDefaultPlayBufferMaxMs);
    unmeasured(engine->GetPlayChannelInfo(99));

    // The smallest time of 60 ms is above the default target, so it lifts the nominal delay to 60.
    ASSERT_EQ(engine->SetPlayChannelBufferTime(ch, 60, 300), 0);
    std::vector<TestPacket> packets = ConstantFrames(8, 0x9F);
    // Seven packets are left, but they span eight frame times, 160 ms, because the gap at frame 5
    // counts as buffered time.
    packets.erase(packets.begin() + 5);
    PushAll(ch, packets);
    // This duplicate makes eight packets offered with one refused. Loss is also one frame in
    // eight, and as both rates are in parts of 256, each is 32.
    EXPECT_EQ(Push(ch, packets[0]), kTavAEPacketRefused);
    Play(160);
    info = engine->GetPlayChannelInfo(ch);
    unmeasured(info);
    EXPECT_EQ(info.uJbNominalMs, 60) << "the target within the smallest time";
    EXPECT_EQ(info.uJbMaximumMs, 160) << "all eight frames were buffered at once";
    EXPECT_EQ(info.uJbAbsMaximumMs, 300);
    EXPECT_EQ(info.uLossRate, 256 / 8) << "one in eight";
    EXPECT_EQ(info.uDiscardRate, 256 / 8) << "one refused of eight offered";
    EXPECT_EQ(info.uRxConfig, kTavAEConcealSilence << 6 | 3 << 4) << "an adaptive buffer";
}

TEST_F(StandInAudioPlayback, ConcealmentIsCountedPerSecondAndInRuns)
{
    MakeEngine(8000);
    const int32_t ch = engine->CreatePlaybackChannel();
    // 60 frames are 1200 ms pushed at once, which the default largest time would not hold without
    // discarding.
    ASSERT_EQ(engine->SetPlayChannelBufferTime(ch, -1, 2000), 0);
    std::vector<TestPacket> first = ConstantFrames(60, 0x9F);
    // Erased from the back, so the lower indexes still point at the intended frames. Frame 10 is
    // lost alone, frames 20 and 21 together.
    for (size_t k : {21, 20, 10})
        first.erase(first.begin() + static_cast<std::ptrdiff_t>(k));
    PushAll(ch, first);
    Play(1000);
    // Each tick closes one second. The first second plays frames 0 to 49 and has all three gaps,
    // 60 ms of concealment; the second has none.
    ASSERT_EQ(engine->TickPlayChannel(ch), 0);
    std::vector<TestPacket> second;
    // Sequence 60 continues the first batch, of which frames 50 to 59 are still waiting, so the
    // join is not a gap.
    for (uint16_t k = 60; k < 110; ++k)
        second.push_back(ConstantFrame(k, 0x9F));
    PushAll(ch, second);
    Play(1000);
    ASSERT_EQ(engine->TickPlayChannel(ch), 0);
    ASSERT_EQ(engine->PausePlayback(true), 0);
    ASSERT_EQ(engine->TickPlayChannel(ch), 0) << "a second without playing counts nothing";
    EXPECT_EQ(engine->TickPlayChannel(99), -1);

    const TavAEPlayConcealmentStat stat = engine->GetPlayChannelConcealmentStat(ch);
    EXPECT_EQ(stat.uLossConcealedMs, 60u);
    EXPECT_EQ(stat.uBufferConcealedMs, 0u);
    EXPECT_EQ(stat.uInterruptMs, 60u);
    EXPECT_EQ(stat.uInterruptCount, 2);
    // The first second is counted both as concealed and as severely concealed, so these figures
    // overlap and do not add up to the seconds played.
    EXPECT_EQ(stat.uUnimpairedSeconds, 1u);
    EXPECT_EQ(stat.uConcealedSeconds, 1u);
    EXPECT_EQ(stat.uSeverelyConcealedSeconds, 1) << "60 ms is above the threshold";
    EXPECT_EQ(stat.uScsThreshold, tt::kSevereConcealmentMsPerSecond);
    EXPECT_EQ(stat.uHeader, 0xC0 | kTavAEConcealSilence << 4);

    TavAEConcealmentMetrics m;
    // Filled with 99 to show that all entries are written, the twelfth included, which comes back
    // as 0.
    m.concealRuns.assign(12, 99);
    ASSERT_EQ(engine->GetConcealmentMetrics(ch, m), 0);
    EXPECT_EQ(m.uConcealedMs, 60u);
    EXPECT_EQ(m.uMaxConcealedMs, 40u);
    EXPECT_EQ(m.uInterruptCount, 2u);
    EXPECT_EQ(m.uPacketsLost, 3u);
    EXPECT_EQ(m.uOnTimePlayedMs, m.uPacketsPlayed * 20);
    EXPECT_EQ(m.uActiveSpeechMs, m.uOnTimePlayedMs);
    EXPECT_EQ(m.uSilenceConcealedFrames, 3u) << "a frame at a time";
    EXPECT_EQ(m.uCodecConcealedFrames, 0u);
    const std::vector<uint32_t> runs = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(m.concealRuns, runs) << "runs of two and four blocks; the twelfth entry is not kept";
    // Bursts are counted in packets, the index being the length less one: one burst of a single
    // packet and one of two, against runs of two and four blocks above.
    EXPECT_EQ(m.aLossBursts[0], 1);
    EXPECT_EQ(m.aLossBursts[1], 1);
    EXPECT_EQ(m.uUnimpairedSeconds, 1u);
    EXPECT_EQ(m.uConcealedSeconds, 1u);
    EXPECT_EQ(m.uSeverelyConcealedSeconds, 1u);
    const TavAEPlayConcealmentStat none = engine->GetPlayChannelConcealmentStat(99);
    EXPECT_EQ(none.uInterruptCount, 0);
    EXPECT_EQ(engine->GetConcealmentMetrics(99, m), -1);
}

TEST_F(StandInAudioPlayback, TheCsiFiltersDecideWhichChannelsAreHeard)
{
    MakeEngine(8000);
    const int32_t a = engine->CreatePlaybackChannel();
    const int32_t b = engine->CreatePlaybackChannel();
    const int16_t va = G711DecodeULaw(0xCE);
    const int16_t vb = G711DecodeULaw(0x9F);
    uint32_t five = 5;
    uint32_t six = 6;
    uint32_t both[] = {5, 6};
    struct Case {
        const char* name;
        std::function<int32_t()> change;
        int expected;
    };
    // The filters stay in force from one case to the next, so the order matters. With stream 0xA
    // limited to CSI 6, channel a, which sends CSI 5, stays silent while the filter for 0xB is
    // added; lifting the one for 0xA brings it back although the one for 0xB remains, since
    // channel b does send CSI 6.
    const std::vector<Case> cases = {
        {"no filter", [] { return 0; }, va + vb},
        {"CSI 5 alone", [&] { return engine->SetCsi4Playback(&five, 1, true); }, va},
        {"both listed", [&] { return engine->SetCsi4Playback(both, 2, true); }, va + vb},
        {"lifted by enable false", [&] { return engine->SetCsi4Playback(&six, 1, false); }, va + vb},
        {"CSI 6 alone", [&] { return engine->SetCsi4Playback(&six, 1, true); }, vb},
        {"reset", [&] { return engine->ResetCsiStatus4Playback(); }, va + vb},
        {"stream of a hears CSI 6 only", [&] { return engine->SetCsi4Stream(&six, 1, true, 0xA); }, vb},
        {"stream of b hears CSI 6", [&] { return engine->SetCsi4Stream(&six, 1, true, 0xB); }, vb},
        {"stream of a lifted", [&] { return engine->SetCsi4Stream(&six, 1, false, 0xA); }, va + vb},
        {"streams reset", [&] { return engine->ResetCsiStatus4Stream(); }, va + vb},
    };
    uint16_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change comes before the pushes, and both the first and the last sample are compared,
        // so a filter has to take hold from the first block and last through all 60 ms.
        ASSERT_EQ(c.change(), 0);
        for (int k = 0; k < 3; ++k, ++sequence) {
            ASSERT_EQ(Push(a, ConstantFrame(sequence, 0xCE, 0xA, 5)), 0);
            ASSERT_EQ(Push(b, ConstantFrame(sequence, 0x9F, 0xB, 6)), 0);
        }
        const std::vector<int16_t> played = Play(60);
        ASSERT_EQ(played.size(), 480u);
        EXPECT_EQ(played.front(), c.expected);
        EXPECT_EQ(played.back(), c.expected);
    }
    EXPECT_EQ(engine->SetCsi4Playback(nullptr, 1, true), -1);
    EXPECT_EQ(engine->SetCsi4Playback(&five, 0, true), -1);
    EXPECT_EQ(engine->SetCsi4Stream(nullptr, 1, true, 0xA), -1);
    // The two kinds of filter are set together. Channel a passes the playback filter with CSI 5
    // but not its stream's, which is enough to silence it: a channel must pass both to be heard.
    ASSERT_EQ(engine->SetCsi4Playback(both, 2, true), 0);
    ASSERT_EQ(engine->SetCsi4Stream(&six, 1, true, 0xA), 0);
    tt::EnginePlaybackState state;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_TRUE(state.bCsiFilter);
    EXPECT_EQ(state.csiFilter, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(state.streamFilterSsrcs, std::vector<uint32_t>{0xA});
    EXPECT_FALSE(ChannelState(a).bHeard) << "its stream hears CSI 6 only";
    EXPECT_TRUE(ChannelState(b).bHeard);
}

// ---------------------------------------------------------------------------
// Journal and failures

TEST_F(StandInAudioPlayback, EveryReceiveCallIsJournaledWithItsValues)
{
    corekit::testing::CallJournal journal;
    TavAEChannelStatistics stats{};
    TavAEConcealmentMetrics metrics;
    uint32_t ts = 0;
    int32_t seq = 0;
    uint32_t ssrc = 0;
    uint32_t csi[] = {5, 6};
    const TestPacket packet = ConstantFrame(7, 0x9F);
    struct Case {
        std::function<int32_t()> call;
        std::string entry;
        int32_t result;
    };
    // Run in this order: the first call creates channel 1, which the others name, and the last
    // deletes it. The identity shows that 64 bits are written out, as 3 * 4294967296 + 99 is
    // 12884901987. The playout timestamp answers -1 because a single packet is still buffering.
    // Calls that return a record are reduced to one field.
    const std::vector<Case> cases = {
        {[&] { return engine->CreatePlaybackChannel(); }, "CreatePlaybackChannel", 1},
        {[&] { return engine->SetPlayChannelBufferTime(1, 20, 200); }, "SetPlayChannelBufferTime(1,20,200)", 0},
        {[&] { return engine->SetPlayChannelVolume(65535, 1, 1); }, "SetPlayChannelVolume(65535,1,1)", 0},
        {[&] { return engine->SetPlayChannelIdentity(1, (uint64_t{3} << 32) | 99); },
         "SetPlayChannelIdentity(1,12884901987)", 0},
        {[&] { return Push(1, packet, 1); }, "PushReceivedPacket(1,7,0,1)", 0},
        {[&] { return engine->GetPlayoutTimestamp(1, ts); }, "GetPlayoutTimestamp(1)", -1},
        {[&] { return engine->GetRTXStartingSeq(1, 30, seq, ssrc); }, "GetRTXStartingSeq(1,30)", 0},
        {[&] { return engine->SetAvSyncAction(1, 3, 1, -20); }, "SetAvSyncAction(1,3,1,-20)", 0},
        {[&] { return engine->GetPlayChannelStatistics(1, stats); }, "GetPlayChannelStatistics(1)", 0},
        {[&] { return static_cast<int32_t>(engine->GetPlayChannelInfo(1).uMosLq); }, "GetPlayChannelInfo(1)", 127},
        {[&] { return static_cast<int32_t>(engine->GetPlayChannelConcealmentStat(1).uScsThreshold); },
         "GetPlayChannelConcealmentStat(1)", 50},
        {[&] { return engine->GetConcealmentMetrics(1, metrics); }, "GetConcealmentMetrics(1)", 0},
        {[&] { return engine->TickPlayChannel(1); }, "TickPlayChannel(1)", 0},
        {[&] { return engine->PausePlayback(true); }, "PausePlayback(1)", 0},
        {[&] { return engine->SetCsi4Playback(csi, 2, true); }, "SetCsi4Playback(2,1)", 0},
        {[&] { return engine->ResetCsiStatus4Playback(); }, "ResetCsiStatus4Playback", 0},
        {[&] { return engine->SetCsi4Stream(csi, 1, true, 77); }, "SetCsi4Stream(1,1,77)", 0},
        {[&] { return engine->ResetCsiStatus4Stream(); }, "ResetCsiStatus4Stream", 0},
        {[&] { return engine->InitCallConfig(kCallId, 0, 2); }, "InitCallConfig(4712,0,2)", 0},
        {[&] { return engine->DeletePlaybackChannel(1); }, "DeletePlaybackChannel(1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared before each call and compared as a whole list, so a call that journals nothing,
        // or journals a second entry, fails.
        journal.Clear();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(journal.Calls(), std::vector<std::string>{"ITavAudioEngine::" + c.entry});
    }
    ITAVDeviceEnumerator* enumerator = nullptr;
    ASSERT_EQ(engine->GetDeviceEnumerator(&enumerator), 0);
    // Getting the enumerator is a journaled call of its own, so it is cleared away before the
    // enumerator's call is checked.
    journal.Clear();
    EXPECT_EQ(enumerator->GetPlaybackDeviceCount(), 3);
    EXPECT_EQ(journal.Calls(), std::vector<std::string>{"ITAVDeviceEnumerator::GetPlaybackDeviceCount"});
    enumerator->Release();
}

TEST_F(StandInAudioPlayback, ANamedReceiveCallCanBeMadeToAnswerACode)
{
    const int32_t ch = engine->CreatePlaybackChannel();
    tt::FailNextEngineCall("PushReceivedPacket", -7);
    EXPECT_EQ(Push(ch, ConstantFrame(0, 0x9F)), -7);
    EXPECT_EQ(ChannelState(ch).uPacketsTaken, 0u) << "a failed call does nothing";
    // The same sequence number is pushed again. Had the failed call stored the packet, this one
    // would be refused as a duplicate.
    EXPECT_EQ(Push(ch, ConstantFrame(0, 0x9F)), 0) << "only the next call";
    // The third argument asks for two failures in a row; the channel count afterwards is still the
    // one created at the start.
    tt::FailNextEngineCall("CreatePlaybackChannel", -1, 2);
    EXPECT_EQ(engine->CreatePlaybackChannel(), -1);
    EXPECT_EQ(engine->CreatePlaybackChannel(), -1);
    EXPECT_EQ(tt::PlaybackChannelCount(engine.get()), 1);
    // The channel has had a packet, so without the injected code this call would answer 0.
    tt::FailNextEngineCall("GetPlayChannelStatistics", kTavAENoPlayStatistics);
    TavAEChannelStatistics stats{};
    EXPECT_EQ(engine->GetPlayChannelStatistics(ch, stats), kTavAENoPlayStatistics);
    EXPECT_EQ(stats.uPacketsSent, 0u) << "out-values stay as they were";
    tt::FailNextEngineCall("PausePlayback", 5);
    EXPECT_EQ(engine->PausePlayback(true), 5);
    tt::EnginePlaybackState state;
    ASSERT_TRUE(tt::GetEnginePlaybackState(engine.get(), state));
    EXPECT_FALSE(state.bPaused);
}

TEST_F(StandInAudioPlayback, AnEngineWithoutAReceiveSideRefusesEveryReceiveCall)
{
    zeqtest::RecordingAudioEngine fake(48000);
    ITavAudioEngine& e = fake;
    TavAERecvPacket packet{};
    TavAEChannelStatistics stats{};
    TavAEConcealmentMetrics metrics;
    uint32_t ts = 0;
    int32_t seq = 0;
    uint32_t ssrc = 0;
    EXPECT_EQ(e.CreatePlaybackChannel(), -1);
    EXPECT_EQ(e.DeletePlaybackChannel(1), -1);
    EXPECT_EQ(e.SetPlayChannelBufferTime(1, -1, -1), -1);
    EXPECT_EQ(e.SetPlayChannelVolume(65535, 1, 1), -1);
    EXPECT_EQ(e.SetPlayChannelIdentity(1, 1), -1);
    EXPECT_EQ(e.PushReceivedPacket(1, packet, 0, TavAERecvNetworkInfo{}), -1);
    EXPECT_EQ(e.GetPlayoutTimestamp(1, ts), -1);
    EXPECT_EQ(e.GetRTXStartingSeq(1, 0, seq, ssrc), -1);
    EXPECT_EQ(e.SetAvSyncAction(1, 0, 0, 0), -1);
    EXPECT_EQ(e.GetPlayChannelStatistics(1, stats), -1);
    EXPECT_EQ(e.GetPlayChannelInfo(1).uJbAbsMaximumMs, 0);
    EXPECT_EQ(e.GetPlayChannelConcealmentStat(1).uHeader, 0);
    EXPECT_EQ(e.GetConcealmentMetrics(1, metrics), -1);
    EXPECT_EQ(e.TickPlayChannel(1), -1);
    EXPECT_EQ(e.PausePlayback(true), -1);
    EXPECT_EQ(e.SetCsi4Playback(nullptr, 0, false), -1);
    EXPECT_EQ(e.ResetCsiStatus4Playback(), -1);
    EXPECT_EQ(e.SetCsi4Stream(nullptr, 0, false, 0), -1);
    EXPECT_EQ(e.ResetCsiStatus4Stream(), -1);
    EXPECT_FALSE(tt::FindPlaybackChannel(&e, 1, *std::make_unique<tt::PlaybackChannelState>()));
    EXPECT_EQ(tt::PlaybackChannelCount(&e), 0);
    tt::EnginePlaybackState state;
    EXPECT_FALSE(tt::GetEnginePlaybackState(&e, state));
}

TEST_F(StandInAudioPlayback, TheEnginesSlotOfAPacketStaysEmpty)
{
    const int32_t ch = engine->CreatePlaybackChannel();
    TestPacket p = ConstantFrame(0, 0x9F);
    TavAERecvPacket record = zeqtest::RecordOf(p);
    // Both pointers are null before the push and must be null after it, so the engine leaves
    // nothing of its own in the caller's record.
    record.engine.pObject = nullptr;
    record.engine.pControl = nullptr;
    ASSERT_EQ(engine->PushReceivedPacket(ch, record, 1, TavAERecvNetworkInfo{}), 0);
    EXPECT_EQ(record.engine.pObject, nullptr);
    EXPECT_EQ(record.engine.pControl, nullptr);
    const tt::PlaybackChannelState state = ChannelState(ch);
    EXPECT_EQ(state.uSsrc, 0x1234u);
    // The value is 3 in the upper 32 bits and 99 in the lower, so an identity cut to 32 bits would
    // come back as 99.
    ASSERT_EQ(engine->SetPlayChannelIdentity(ch, 0x300000063), 0);
    EXPECT_EQ(ChannelState(ch).uIdentity, 0x300000063u);
}

} // namespace

namespace {

TEST_F(StandInAudioPlayback, TheMetricsSinkKeepsTheTracksBitRateRecords)
{
    auto sink = CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(engine);
    ASSERT_TRUE(sink);
    const uint32_t record[4] = {2, 0, 0, 32000}; // kind, two zeros, value
    // Four 32-bit words, so 16 bytes; the size is handed over by pointer.
    uint32_t size = sizeof(record);
    ASSERT_EQ(sink->PushMetricsData(15, record, &size), 0);
    const std::vector<tt::PushedMetric> pushed = tt::PushedMetrics(engine.get());
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].metricId, 15);
    // The record is compared byte by byte with the caller's memory, so it must be kept whole and
    // unchanged, in the machine's own byte order, and be found on the engine from which the sink
    // was made.
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    EXPECT_EQ(pushed[0].record, std::vector<uint8_t>(bytes, bytes + sizeof(record)));
}

} // namespace
