// The audio engine stand-in's playback tuning calls (journaled, with the
// injected answers) and what its playback channels measure: the jitter
// words, the capture-to-playout delay on the playout clock, the frame SNR
// and energy of the decoded frames and the levels of the played blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "StandInPlaybackSupport.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/TAV_RtpMediaData.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;

// The fixture drives playback on a clock the tests step themselves: a test pushes packets, plays a
// set number of milliseconds and then reads what the engine measured through its getters.
// PushAndPlay keeps arrival and playout in lock step, one packet per 20 ms, so the expected delays
// can be worked out on paper.
class StandInPlaybackMeasures : public zeqtest::StandInPlaybackClockTest {
protected:
    void TearDown() override
    {
        StandInPlaybackClockTest::TearDown();
        // The injected answers are set through free functions rather than on the engine, so one
        // left unused by a test that ended early would otherwise answer a call in a later test.
        tt::ClearEngineCallFailures();
    }
    // Pushes the packet with its capture time, then plays one frame.
    void PushAndPlay(int32_t channel, const TestPacket& packet, uint64_t captureUs)
    {
        TavAERecvPacket record = zeqtest::RecordOf(packet);
        TavAERtpEngineData carried{};
        carried.SetCaptureTimeUs(captureUs);
        // The capture time travels inside the packet as raw bytes. The copy takes its size from
        // the source, so the packet's field must be at least as large as carried.bytes.
        std::memcpy(record.aSenderEngineData, carried.bytes, sizeof carried.bytes);
        // A failed ASSERT returns from this helper only: the 20 ms are then not played, but the
        // calling test goes on with its next packet.
        ASSERT_EQ(engine->PushReceivedPacket(channel, record, 0, TavAERecvNetworkInfo{}), 0);
        (void)Play(20);
    }
    std::vector<uint32_t> Delays(int32_t channel)
    {
        // Starting at 9 tells a getter that wrote zeros from one that wrote nothing.
        uint32_t last = 9, mean = 9, smallest = 9, largest = 9;
        EXPECT_EQ(engine->GetPlayChannelE2EDelay(channel, &last, &mean, &smallest, &largest), 0);
        return {last, mean, smallest, largest};
    }
};

TEST_F(StandInPlaybackMeasures, CaptureToPlayoutDelayAndJitterOnThePlayoutClock)
{
    const int32_t channel = engine->CreatePlaybackChannel();
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Delays(channel), std::vector<uint32_t>(4, 0)) << "nothing played yet";
    EXPECT_EQ(Jitter(channel).Word(kTavAEJitterTargetDelayMs), static_cast<uint32_t>(tt::kDefaultPlayBufferTargetMs));
    const auto packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 50);
    // Each frame was captured 30 ms before the step that takes it; the
    // channel starts once it holds its 40 ms, a step after its first frame.
    for (size_t k = 0; k < packets.size(); ++k)
        PushAndPlay(channel, packets[k], kStartUs + 20'000ull * k - 30'000ull);
    // Frame 0 is captured at start - 30 ms and is heard one 20 ms step after its push, from start
    // + 20 ms: 50 ms in all. Later frames shift both ends by the same 20 ms, so last, mean,
    // smallest and largest agree.
    const std::vector<uint32_t> delays = Delays(channel);
    // And the 8 kHz stream comes out of the converter to the device's
    // 48 kHz its filter's delay later.
    CtavResample converter;
    ASSERT_EQ(converter.init(8000, 48000), 0);
    // The converter's delay is divided as frames at 48 kHz, 48 to a millisecond: a delay of 24
    // frames would add 0.5 ms.
    const double converterMs = converter.delayFrames() / 48.0;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(delays[i], 50.0 + converterMs, 2.0);
    }
    const TavAEPlayChannelJitter steady = Jitter(channel);
    EXPECT_EQ(steady.Word(kTavAEJitterInterarrivalMs), 0u) << "a packet every 20 ms";
    EXPECT_EQ(steady.Word(kTavAEJitterPacketsReceived), 50u);
    EXPECT_EQ(steady.Word(kTavAEJitterPacketsLost), 0u);
    EXPECT_EQ(steady.Word(kTavAEJitterPacketsLate), 0u);
    EXPECT_EQ(steady.Word(kTavAEJitterFrameMs), 20u);
    // Accepts 0 to 40 ms, the range between an empty buffer and the full 40 ms target, because the
    // level swings with each push and each step.
    EXPECT_NEAR(steady.Word(kTavAEJitterCurrentDelayMs), 20.0, 20.0);
    // These words are checked by index; an undisturbed stream must leave each of them at 0.
    for (size_t word : {7, 8, 9, 10, 11, 13, 20, 25})
        EXPECT_EQ(steady.Word(word), 0u) << word;

    // Two packets at once, the first 10 ms late: the arrival moves against
    // the timestamps.
    const auto later = zeqtest::TonePackets(TAVAE_G711_ULAW, 50, 2);
    (void)Play(10);
    // The first 50 packets fill 1000 ms, so packet 50 was due at 1000 ms but comes at 1010. Packet
    // 51 comes at the same moment, 10 ms ahead of its own time, although its timestamp is a whole
    // frame further on.
    for (const TestPacket& p : later)
        ASSERT_EQ(Push(channel, p), 0);
    EXPECT_GT(Jitter(channel).Word(kTavAEJitterInterarrivalMs), 0u);
}

TEST_F(StandInPlaybackMeasures, PacketsWithoutCaptureTimeLeaveTheDelaysAt0)
{
    const int32_t channel = engine->CreatePlaybackChannel();
    // Push, unlike PushAndPlay, is given no capture time here. The frames are played all the same,
    // but there is nothing to measure a delay from, and the getter still succeeds with zeros.
    for (const TestPacket& p : zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 10)) {
        ASSERT_EQ(Push(channel, p), 0);
        (void)Play(20);
    }
    EXPECT_EQ(Delays(channel), std::vector<uint32_t>(4, 0));
    uint32_t a = 0;
    // Only the return value matters here, so one variable serves as all four outputs.
    EXPECT_EQ(engine->GetPlayChannelE2EDelay(99, &a, &a, &a, &a), -1) << "no such channel";
}

TEST_F(StandInPlaybackMeasures, FrameSNREnergyAndLevels)
{
    const int32_t channel = engine->CreatePlaybackChannel();
    double snr = 0.0;
    uint32_t energy = 9;
    ASSERT_EQ(engine->GetFrameSNR(channel, &snr), 0);
    // -127 is the answer while there is nothing to measure, for the SNR as for the levels below;
    // the energy uses 0 instead.
    EXPECT_EQ(snr, -127.0) << "no frame decoded yet";
    ASSERT_EQ(engine->GetPlaybackEnergy(channel, &energy), 0);
    EXPECT_EQ(energy, 0u);
    float level = 0.0f;
    // Channel -1 asks for the level of the whole mix, not of one channel.
    ASSERT_EQ(engine->GetPlaybackVoiceDBLevel(&level, -1), 0);
    EXPECT_EQ(level, -127.0f);
    for (const TestPacket& p : zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 25)) {
        ASSERT_EQ(Push(channel, p), 0);
        (void)Play(20);
    }
    ASSERT_EQ(engine->GetFrameSNR(channel, &snr), 0);
    EXPECT_GE(snr, 0.0);
    EXPECT_LT(snr, 3.0) << "a steady tone: its frames are alike";
    ASSERT_EQ(engine->GetPlaybackEnergy(channel, &energy), 0);
    // The tone's peak is a quarter of full scale, 0.25 * 32767 = about 8192, and a sine's mean
    // square is half its peak squared: about 33.6 million. The energy is thus in squared 16-bit
    // sample units, not in dB.
    const double toneEnergy = std::pow(0.25 * 32767.0, 2) / 2.0; // mean square of the tone
    EXPECT_NEAR(static_cast<double>(energy), toneEnergy, toneEnergy * 0.1);
    // The same tone relative to full scale: 0.25 / 1.414 = 0.177, which is about -15.05 dB.
    const double toneDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
    ASSERT_EQ(engine->GetPlaybackVoiceDBLevel(&level, channel), 0);
    EXPECT_NEAR(level, toneDb, 1.0);
    ASSERT_EQ(engine->GetPlaybackVoiceDBLevel(&level, -1), 0);
    EXPECT_NEAR(level, toneDb, 1.0) << "the only channel is the whole mix";
    // The levels come from blocks already played, so the new volume shows only after another step
    // is played.
    ASSERT_EQ(engine->SetPlayChannelVolume(0, 1, channel), 0);
    (void)Play(20);
    ASSERT_EQ(engine->GetPlaybackVoiceDBLevel(&level, -1), 0);
    EXPECT_EQ(level, -127.0f) << "the mix is silent";
    ASSERT_EQ(engine->GetPlaybackVoiceDBLevel(&level, channel), 0);
    EXPECT_NEAR(level, toneDb, 1.0) << "the channel's own audio, before its volume";
}

TEST_F(StandInPlaybackMeasures, TuningCallsAreJournaledRefusedOrTakenAndCanBeAnswered)
{
    // The journal has to exist before the calls it is to show, so it is created ahead of the
    // channel and the tuning calls.
    corekit::testing::CallJournal journal;
    const int32_t channel = engine->CreatePlaybackChannel();
    const std::string ch = std::to_string(channel);
    uint32_t volume = 0;
    ASSERT_EQ(engine->SetPlayChannelVolume(3000, 1, channel), 0);
    ASSERT_EQ(engine->GetPlayChannelVolume(&volume, 1, channel), 0);
    EXPECT_EQ(volume, 3000u) << "read back as set";
    // The volume was set with 1 as the second argument; reading with 2 is refused even though the
    // channel exists.
    EXPECT_EQ(engine->GetPlayChannelVolume(&volume, 2, channel), -1);
    EXPECT_EQ(engine->GetPlayChannelVolume(&volume, 1, 99), -1);

    bool flag = false;
    // The playback is mixed mono: spatial switches are refused.
    EXPECT_EQ(engine->SetHRTFStatus(true), -1);
    ASSERT_EQ(engine->GetHRTFStatus(&flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(engine->SetPlaybackAngle(45, 3), -1);
    EXPECT_EQ(engine->SetPlaybackAngle(181, 0), -1) << "beyond half a turn";
    TavAECodecInst row{};
    // The payload type is set because the journal entry checked at the end names it:
    // SetPlaybackCodecInst(0,101).
    row.pltype = 101;
    EXPECT_EQ(engine->SetPlaybackCodecInst(0, &row), 0);
    EXPECT_EQ(engine->SetPlaybackCodecInst(0, nullptr), -1);
    uint8_t dagc[8];
    // Filled with a non-zero pattern, so the zeros checked below must have been written by the
    // call.
    std::memset(dagc, 0xEE, sizeof dagc);
    EXPECT_EQ(engine->GetDAGCStatistics(1, dagc, 8), 0) << "the playback side";
    EXPECT_EQ(std::vector<uint8_t>(dagc, dagc + 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(engine->GetDAGCStatistics(2, dagc, 8), -1);
    uint8_t f1 = 9, f2 = 9;
    uint32_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(engine->GetRxSpeechEnhancementsStats(channel, &f1, &f2, &v[0], &v[1], &v[2], &v[3]), 0);
    // All six values start at 9 and are unsigned, so none can cancel another out: a sum of 0 means
    // each was cleared.
    EXPECT_EQ(f1 + f2 + v[0] + v[1] + v[2] + v[3], 0u);

    const auto manager = AudioChannelManagerInterface::GetChannelManagerInterfaceV11(engine);
    ASSERT_TRUE(manager);
    // Nor does it enhance what it plays.
    EXPECT_EQ(manager->SetPlaybackNREnable(true), -1);
    ASSERT_EQ(manager->GetPlaybackNREnable(&flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(manager->EnableSELMO(true), -1);
    // Set to true before each getter, so that a false afterwards is the getter's own answer.
    flag = true;
    ASSERT_EQ(manager->GetSELMOStatus(&flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(manager->UpdateBNRVersion(true, 0), -1);
    flag = true;
    ASSERT_EQ(manager->GetBNRVersion(&flag, 0), 0);
    EXPECT_FALSE(flag);

    // The next call of a name answers what the test says and does nothing.
    tt::FailNextEngineCall("GetHRTFStatus", 77);
    tt::FailNextEngineCall("GetSELMOStatus", 78);
    tt::FailNextEngineCall("GetPlayChannelJitter", 79);
    flag = false;
    // The three injected codes differ, so each check also shows that the answer went to the call
    // it was meant for.
    EXPECT_EQ(engine->GetHRTFStatus(&flag), 77);
    EXPECT_FALSE(flag);
    EXPECT_EQ(manager->GetSELMOStatus(&flag), 78);
    EXPECT_FALSE(flag);
    TavAEPlayChannelJitter jitter{};
    // A marker value: the answered call must return 79 without filling in the structure.
    jitter.SetWord(3, 5);
    EXPECT_EQ(engine->GetPlayChannelJitter(channel, &jitter), 79);
    EXPECT_EQ(jitter.Word(3), 5u) << "untouched";

    // Only presence is checked, not order or completeness. Refused calls are in the list too, and
    // so is GetPlayChannelJitter, whose one call here got an injected answer: a call is journaled
    // whether or not it takes effect.
    const std::vector<std::string> expected = {
        "ITavAudioEngine::GetPlayChannelVolume(1," + ch + ")",
        "ITavAudioEngine::SetHRTFStatus(1)",
        "ITavAudioEngine::GetHRTFStatus",
        "ITavAudioEngine::SetPlaybackAngle(45,3)",
        "ITavAudioEngine::SetPlaybackCodecInst(0,101)",
        "ITavAudioEngine::GetDAGCStatistics(1,8)",
        "ITavAudioEngine::GetRxSpeechEnhancementsStats(" + ch + ")",
        "AudioChannelManagerInterface::SetPlaybackNREnable(1)",
        "AudioChannelManagerInterface::EnableSELMO(1)",
        "ITavAudioEngine::GetPlayChannelJitter(" + ch + ")",
    };
    const std::vector<std::string> calls = journal.Calls();
    for (const std::string& entry : expected)
        EXPECT_NE(std::find(calls.begin(), calls.end(), entry), calls.end()) << entry;
}

} // namespace
