// The audio engine stand-in's shared-audio capture: the wrapper's
// StartAudioSharing runs a capture of the computer's audio into the sharing
// channel, apart from the microphone and its channels; the sharing mute
// silences it, and the engine asks the registered sender the time
// difference of every packet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInSendSupport.h"
#include "tavaudioengine/AudioSampleHelpers.h"
#include "tavaudioengine/AudioSyncInterface.h"

namespace {

namespace tt = tavaudioengine::testing;
using tavaudioengine::SignalSource;
using zeqtest::RecordingTransport;

// Answers every question with `answer`, writing `diff` on 0.
class AnsweringSync : public AudioSyncInterface {
public:
    // Stands in for the sender that the engine asks about each packet. On success the difference
    // is derived from the timestamp, for example 5120 gives 120, so a test can work out the
    // expected value itself.
    int32_t DecideTimeDiff(uint32_t timestamp, int32_t& diff) override
    {
        // Noted before the answer is chosen, so refused questions count as well.
        timestamps.push_back(timestamp);
        if (answer == 0)
            diff = static_cast<int32_t>(timestamp % 1000);
        return answer;
    }
    // Any value but 0 makes the object refuse and leave the caller's diff untouched. Tests change
    // it between two advances.
    int32_t answer = 0;
    std::vector<uint32_t> timestamps;
};

// Sets up a microphone channel and a sharing channel with a transport each, so what reaches one
// can be told from what reaches the other.
class StandInAudioSharingCapture : public zeqtest::StandInSendTest {
protected:
    // u-law carries one byte per sample at 8000 Hz, so the number of decoded samples gives the
    // captured time directly.
    static constexpr int32_t kPcmu = 0;

    void SetUp() override
    {
        // Chosen before the base set-up, so that tests move the audio on by hand with AdvanceAudio
        // and packet counts do not depend on real time.
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        StandInSendTest::SetUp();
        manager = AudioChannelManagerInterface::GetChannelManagerInterfaceV11(engine);
        ASSERT_TRUE(manager);
        microphone = MakeChannel(kPcmu);
        sharingChannel = manager->CreateSharingChannel(0);
        ASSERT_GE(sharingChannel, 0);
        ASSERT_EQ(engine->RegisterAudioTransport(sharingChannel, &shared), 0);
        // The call names no channel: it applies to the sharing channel the manager created above,
        // which therefore has to exist first.
        ASSERT_EQ(manager->SetSharingCodec(zeqtest::EngineCodec(*engine, kPcmu)), 0);
    }
    // A sync object is a local of the test and is already destroyed here. Unregistering it first
    // covers a test that stopped at a failed assertion, which would otherwise leave the manager
    // with a dangling pointer.
    void TearDown() override
    {
        (void)manager->SetAudioSyncInterface(nullptr);
        // The manager was made from the engine, so it is let go before the base takes the engine
        // down.
        manager.reset();
        StandInSendTest::TearDown();
    }
    // The strongest frequency of what a transport was handed (G.711 u-law).
    static double Frequency(RecordingTransport& transport)
    {
        // The search runs from 300 to 1200 Hz; a new test tone has to lie inside that band to be
        // found.
        return zeqtest::StrongestFrequency(Samples(transport), 8000.0, 300.0, 1200.0);
    }
    static float PowerDb(const std::vector<int16_t>& samples)
    {
        // The level is relative to 32768, the full scale of 16-bit samples.
        return GetPowerdBShort(samples.data(), static_cast<unsigned>(samples.size()), 32768.0f);
    }
    static std::vector<int16_t> Samples(RecordingTransport& transport)
    {
        // Joins the packets in the order they were sent into one signal, since a single packet is
        // too short to place a frequency within a few hertz. The false picks u-law.
        std::vector<int16_t> samples;
        for (const auto& packet : transport.Packets()) {
            const std::vector<int16_t> pcm = zeqtest::DecodeG711(packet.payload, false);
            samples.insert(samples.end(), pcm.begin(), pcm.end());
        }
        return samples;
    }

    std::shared_ptr<AudioChannelManagerInterface> manager;
    int32_t microphone = -1;
    int32_t sharingChannel = -1;
    RecordingTransport shared;
};

TEST_F(StandInAudioSharingCapture, TheSharedAudioAndTheMicrophoneGoToTheirOwnChannels)
{
    ASSERT_EQ(wrapper->StartAudioSharing(), 0);
    EXPECT_TRUE(tt::SharingCaptureRunning(engine.get()));
    tt::EngineSendState send;
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), send));
    EXPECT_FALSE(send.bCaptureRunning) << "the sharing channel does not run the microphone";
    // Audio moves in blocks of 10 ms, so 500 ms are 50 blocks.
    EXPECT_EQ(tt::AdvanceAudio(500), 50);
    EXPECT_EQ(transport.Count(), 0u) << "the microphone channel does not capture";
    ASSERT_GE(shared.Count(), 20u);
    EXPECT_NEAR(Frequency(shared), tavaudioengine::kDefaultSystemAudioToneHz, 3.0);

    ASSERT_EQ(wrapper->StartCapture(microphone), 0);
    // Drops the first half second so that the sample count below covers just the time when both
    // captures run. The microphone's transport needs no clearing, as it was empty until now.
    shared.packets.clear();
    (void)tt::AdvanceAudio(500);
    EXPECT_NEAR(Frequency(transport), tavaudioengine::kDefaultCaptureToneHz, 3.0)
        << "the microphone channel never takes the shared audio";
    EXPECT_NEAR(Frequency(shared), tavaudioengine::kDefaultSystemAudioToneHz, 3.0);
    // 0.5 s * 8000 Hz = 4000 samples. A microphone block that strayed into this channel would add
    // to the sum even if the stronger tone hid it from the frequency check.
    EXPECT_EQ(Samples(shared).size(), 4000u) << "half a second at 8000 Hz: no microphone block in the sharing channel";
    tt::RecordChannelState state;
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), sharingChannel, state));
    EXPECT_TRUE(state.bCapturing);

    ASSERT_EQ(wrapper->StopAudioSharing(), 0);
    EXPECT_FALSE(tt::SharingCaptureRunning(engine.get()));
    // Both counts are taken after the stop: the shared one must stand still while the microphone's
    // keeps growing.
    const size_t sent = shared.Count();
    const size_t spoken = transport.Count();
    (void)tt::AdvanceAudio(300);
    EXPECT_EQ(shared.Count(), sent);
    EXPECT_GT(transport.Count(), spoken) << "the microphone goes on";
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), sharingChannel, state));
    EXPECT_FALSE(state.bCapturing);
    ASSERT_EQ(wrapper->StopCapture(microphone), 0);
    EXPECT_NE(wrapper->StopAudioSharing(), 0) << "not started";
}

// Switches the source of the shared audio while the capture runs, without a restart between the
// cases.
TEST_F(StandInAudioSharingCapture, TheSystemAudioSourceTakesAToneAFileOrPushedSamples)
{
    const struct {
        const char* name;
        std::function<int32_t()> set;
        double hz;
    } cases[] = {
        {"tone", [] { return tavaudioengine::SetCaptureTone(SignalSource::SystemAudio, 600.0, 0.3); }, 600.0},
        {"wav",
         [] {
             // One second at 16000 Hz, twice the codec's rate, so the 500 Hz must also survive the
             // conversion to 8000 Hz.
             tavaudioengine::WavAudio audio{16000, 1, std::vector<int16_t>(16000)};
             for (size_t i = 0; i < audio.samples.size(); ++i)
                 audio.samples[i] = static_cast<int16_t>(9000.0 * std::sin(2.0 * M_PI * 500.0 * i / 16000.0));
             return tavaudioengine::SetCaptureWav(SignalSource::SystemAudio, audio);
         },
         500.0},
        {"pushed",
         [] {
             // One second is pushed but a case uses 100 + 500 = 600 ms, so the source does not run
             // dry. The rest is still waiting when the reset below has to discard it.
             std::vector<int16_t> pcm(16000);
             for (size_t i = 0; i < pcm.size(); ++i)
                 pcm[i] = static_cast<int16_t>(9000.0 * std::sin(2.0 * M_PI * 800.0 * i / 16000.0));
             tavaudioengine::SetCapturePushed(SignalSource::SystemAudio);
             return tavaudioengine::PushCapturePcm(SignalSource::SystemAudio, pcm.data(), pcm.size(), 16000);
         },
         800.0},
    };
    ASSERT_EQ(wrapper->StartAudioSharing(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.set(), 0);
        (void)tt::AdvanceAudio(100);
        // The 100 ms before this let audio of the previous source run out, so the measured half
        // second holds the new signal alone.
        shared.packets.clear();
        (void)tt::AdvanceAudio(500);
        EXPECT_NEAR(Frequency(shared), c.hz, 3.0);
        // Without an argument CaptureSignal answers for the microphone, which stays on its tone
        // whatever the system audio source does.
        EXPECT_EQ(tavaudioengine::CaptureSignal(), tavaudioengine::CaptureSignalKind::Tone)
            << "the microphone keeps its own signal";
    }
    // The reset also reaches the system audio source: it returns to a tone and loses its pushed
    // samples.
    tavaudioengine::ResetCaptureSignal();
    EXPECT_EQ(tavaudioengine::CaptureSignal(SignalSource::SystemAudio), tavaudioengine::CaptureSignalKind::Tone);
    EXPECT_EQ(tavaudioengine::PushedCapturePending(SignalSource::SystemAudio), 0u);
    ASSERT_EQ(wrapper->StopAudioSharing(), 0);
}

TEST_F(StandInAudioSharingCapture, TheSharingMuteSilencesTheCapture)
{
    ASSERT_EQ(wrapper->StartAudioSharing(), 0);
    ASSERT_EQ(manager->SetSharingMute(true), 0);
    (void)tt::AdvanceAudio(500);
    // A muted capture keeps sending packets; they carry silence. Without this check an empty
    // signal could be mistaken for a quiet one.
    ASSERT_GE(shared.Count(), 20u);
    EXPECT_LT(PowerDb(Samples(shared)), -80.0f);
    ASSERT_EQ(manager->SetSharingMute(false), 0);
    shared.packets.clear();
    (void)tt::AdvanceAudio(500);
    EXPECT_GT(PowerDb(Samples(shared)), -18.0f) << "the tone at its level (about -15 dB)";
    ASSERT_EQ(wrapper->StopAudioSharing(), 0);
}

TEST_F(StandInAudioSharingCapture, EveryPacketAsksTheRegisteredSender)
{
    const unsigned long long startUs = 5'000'000ULL;
    // Fixes the clock before the capture starts, so packet times do not come from the real clock.
    corekit::testing::SetMockTime(startUs);
    ASSERT_EQ(wrapper->StartAudioSharing(), 0);
    (void)tt::AdvanceAudio(100);
    EXPECT_EQ(tt::SharingTimeDiffsOf(engine.get()).uAsked, 0u) << "nobody to ask";

    AnsweringSync sync;
    ASSERT_EQ(manager->SetAudioSyncInterface(&sync), 0);
    const size_t before = shared.Count();
    (void)tt::AdvanceAudio(200);
    const size_t packets = shared.Count() - before;
    ASSERT_GT(packets, 0u);
    // One question for each packet sent since the registration, no more and no fewer.
    ASSERT_EQ(sync.timestamps.size(), packets);
    const auto sent = shared.Packets();
    EXPECT_EQ(sync.timestamps.back(), sent.back().data.uPacketTimeMs) << "the packet's capture time";
    tt::SharingTimeDiffs diffs = tt::SharingTimeDiffsOf(engine.get());
    EXPECT_EQ(diffs.uAsked, packets);
    EXPECT_EQ(diffs.uLastTimestamp, sync.timestamps.back());
    EXPECT_EQ(diffs.iLastAnswer, 0);
    EXPECT_EQ(diffs.iLastDiff, static_cast<int32_t>(sync.timestamps.back() % 1000));

    // From here the sender refuses. The engine must report the code with a difference of 0, not
    // repeat the last good one.
    sync.answer = 0x46004128;
    (void)tt::AdvanceAudio(100);
    diffs = tt::SharingTimeDiffsOf(engine.get());
    EXPECT_EQ(diffs.iLastAnswer, 0x46004128);
    EXPECT_EQ(diffs.iLastDiff, 0) << "the sender wrote none";
    // Answers are counted by code, so the refusals leave the count of the zero answers as it was.
    EXPECT_EQ(diffs.answers.at(0), static_cast<uint32_t>(packets));

    ASSERT_EQ(manager->SetAudioSyncInterface(nullptr), 0);
    // With the sender removed, packets go on but the number of questions must not grow.
    const size_t asked = sync.timestamps.size();
    (void)tt::AdvanceAudio(100);
    EXPECT_EQ(sync.timestamps.size(), asked);
    ASSERT_EQ(wrapper->StopAudioSharing(), 0);
}

} // namespace
