// The capture path's noise suppression and gain control, heard in what a
// record channel sends: a tone in white noise and a quiet tone captured by
// an 8 kHz engine over G.711 with each switch off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "AudioSignalChecks.h"
#include "SpectrumChecks.h"
#include "StandInSendSupport.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;

constexpr uint32_t kRate = 8000;
constexpr double kFullScale = 32767.0;
constexpr size_t kWindow = 16384; // the last 2 s of what was sent

// A 1 kHz tone of `amplitude` in bursts as speech comes (400 ms on, 200 ms
// off: a steady tone would be taken for noise), with white noise of
// `noiseRms` throughout (both of full scale), `seconds` long.
std::vector<int16_t> ToneInNoise(double amplitude, double noiseRms, double seconds)
{
    std::mt19937 random(83);
    std::normal_distribution<double> noise(0.0, noiseRms);
    std::vector<int16_t> out(static_cast<size_t>(kRate * seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const bool on = i % (kRate * 6 / 10) < kRate * 4 / 10;
        const double tone = on ? amplitude * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / kRate) : 0.0;
        const double v = tone + noise(random);
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * kFullScale));
    }
    return out;
}

class StandInCaptureProcessing : public zeqtest::StandInSendTest {
protected:
    void SetUp() override
    {
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        MakeEngine(static_cast<int32_t>(kRate));
    }
    // Captures `signal` over PCMU on a new channel and answers what was
    // sent, decoded.
    std::vector<int16_t> Capture(const std::vector<int16_t>& signal)
    {
        tavaudioengine::ResetCaptureSignal();
        tavaudioengine::SetCapturePushed();
        EXPECT_EQ(tavaudioengine::PushCapturePcm(signal.data(), signal.size(), kRate), 0);
        transport.packets.clear();
        const int32_t channel = MakeChannel(TAVAE_G711_ULAW);
        EXPECT_EQ(wrapper->StartCapture(channel), 0);
        tt::AdvanceAudio(static_cast<uint32_t>(signal.size() * 1000 / kRate));
        EXPECT_EQ(wrapper->StopCapture(channel), 0);
        EXPECT_EQ(engine->DeleteRecordChannel(channel), 0);
        return transport.DecodedULaw();
    }
};

TEST_F(StandInCaptureProcessing, NoiseSuppressionLowersTheFloorAndKeepsTheTone)
{
    // The tone 10 dB above the noise.
    const double amplitude = 0.1;
    const auto signal = ToneInNoise(amplitude, amplitude / std::sqrt(2.0) / std::sqrt(10.0), 6.0);
    struct Heard {
        double tone, floor;
    };
    auto hear = [&](bool suppress) {
        EXPECT_EQ(engine->SetNSStatus(suppress, 1), 0);
        const auto pcm = Capture(signal);
        const zeqtest::Spectrum spectrum(pcm, pcm.size() - kWindow, kWindow, kRate);
        EXPECT_FALSE(spectrum.Empty());
        return Heard{spectrum.Peak(950.0, 1050.0), spectrum.Median(1500.0, 3500.0)};
    };
    const Heard off = hear(false);
    const Heard on = hear(true);
    const double reduction = 20.0 * std::log10(off.floor / on.floor);
    const double toneChange = 20.0 * std::log10(on.tone / off.tone);
    RecordProperty("noise_reduction_dB", std::to_string(reduction));
    RecordProperty("tone_change_dB", std::to_string(toneChange));
    EXPECT_GE(reduction, 10.0);
    EXPECT_NEAR(toneChange, 0.0, 3.0);
    bool enabled = false;
    int32_t mode = 0;
    ASSERT_EQ(engine->GetNSStatus(&enabled, &mode), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(mode, 1);
}

TEST_F(StandInCaptureProcessing, GainControlBringsAQuietToneToItsTarget)
{
    const double amplitude = std::pow(10.0, -30.0 / 20.0);
    const double seconds = 20.0;
    const auto signal = ToneInNoise(amplitude, 0.0, seconds);
    const double target = 20.0 * std::log10(tavaudioengine::kCaptureGainTarget / kFullScale);
    // The RMS level of the burst from 19.2 s on, its middle 0.3 s.
    auto levelDb = [&](bool control) {
        EXPECT_EQ(engine->SetAGCStatus(control, 2, 0), 0);
        const auto pcm = Capture(signal);
        const auto from = static_cast<size_t>(kRate * 19.25);
        const auto n = static_cast<size_t>(kRate * 0.3);
        EXPECT_GE(pcm.size(), from + n);
        return 20.0 * std::log10(zeqtest::ToneAmplitude(pcm, from, n, kRate, 1000.0) / std::sqrt(2.0) / kFullScale);
    };
    const double off = levelDb(false);
    const double on = levelDb(true);
    RecordProperty("level_off_dBFS", std::to_string(off));
    RecordProperty("level_on_dBFS", std::to_string(on));
    RecordProperty("target_dBFS", std::to_string(target));
    EXPECT_NEAR(off, -33.0, 1.0) << "a sine's RMS is 3 dB below its peak";
    EXPECT_NEAR(on, target, 6.0);
    bool enabled = false;
    ASSERT_EQ(engine->GetAGCStatus(&enabled, 2, 0), 0);
    EXPECT_TRUE(enabled);
}

} // namespace

namespace {

// A processing the engine does not have is refused and reads back as it
// was; switching it off is no refusal, nothing of it runs.
TEST_F(StandInCaptureProcessing, SettingsTheEngineHasNotAreRefusedAndNotKept)
{
    struct Case {
        const char* name;
        std::function<int32_t()> set;
        std::function<bool()> readBack;
        int32_t result;
        const char* warning; // nullptr: none
    };
    const int mask = corekit::get_external_trace_mask();
    corekit::set_external_trace_mask(4);
    corekit::testing::TraceCapture trace;
    bool on = false;
    int32_t mode = -1;
    auto agc = [&](int32_t m) {
        EXPECT_EQ(engine->GetAGCStatus(&on, m, 0), 0);
        return on;
    };
    auto ec = [&] {
        EXPECT_EQ(engine->GetECStatus(&on, &mode), 0);
        return on || mode != 0;
    };
    const Case cases[] = {
        {"another gain control on", [&] { return engine->SetAGCStatus(true, 1, 0); }, [&] { return agc(1); }, -1,
         "CTavAudioEngine::SetAGCStatus, unsupported gain control mode 1"},
        {"another gain control off", [&] { return engine->SetAGCStatus(false, 3, 0); }, [&] { return agc(3); }, 0,
         nullptr},
        {"another echo canceller on", [&] { return engine->SetECStatus(true, 3); }, ec, -1,
         "CTavAudioEngine::SetECStatus, unsupported echo canceller mode 3"},
        {"another echo canceller off", [&] { return engine->SetECStatus(false, 3); }, ec, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        EXPECT_EQ(c.set(), c.result);
        EXPECT_FALSE(c.readBack());
        if (c.warning) {
            EXPECT_TRUE(trace.Has(c.warning));
        } else {
            EXPECT_FALSE(trace.Contains("unsupported"));
        }
    }
    corekit::set_external_trace_mask(mask);
}

// Music mode leaves the noise to the music: the floor stays as it was with
// noise suppression on.
TEST_F(StandInCaptureProcessing, MusicModeLeavesTheNoiseSuppressionOut)
{
    const double amplitude = 0.1;
    const auto signal = ToneInNoise(amplitude, amplitude / std::sqrt(2.0) / std::sqrt(10.0), 4.0);
    auto floor = [&](bool suppress, bool music) {
        EXPECT_EQ(engine->SetNSStatus(suppress, 1), 0);
        EXPECT_EQ(engine->SetMusicMode(music), 0);
        const auto pcm = Capture(signal);
        const zeqtest::Spectrum spectrum(pcm, pcm.size() - kWindow, kWindow, kRate);
        return spectrum.Median(1500.0, 3500.0);
    };
    const double off = floor(false, false);
    const double music = floor(true, true);
    const double suppressed = floor(true, false);
    EXPECT_NEAR(20.0 * std::log10(music / off), 0.0, 1.0);
    EXPECT_GE(20.0 * std::log10(off / suppressed), 10.0);
}

} // namespace
