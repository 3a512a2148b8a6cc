// What engine B plays of what engine A's microphone captured, judged by its
// spectrum: every rate change on the way (a pushed signal to the capture
// device, the device to the codec, the decoder to the playback device) is
// band-limited, so a tone neither folds back into the voice band nor leaves
// images above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "SpectrumChecks.h"

namespace {

constexpr double kFullScale = 32767.0;
constexpr size_t kWindow = 32768; // 0.68 s at 48 kHz

std::vector<int16_t> Sine(double hz, uint32_t rate, double seconds, double amplitude)
{
    std::vector<int16_t> out(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(
            std::lround(amplitude * kFullScale * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    return out;
}

struct CodecCase {
    const char* name;
    zeq::ZeqCodecType type;
    uint8_t payloadType;
    uint32_t clock;
};
const CodecCase kPcmu{"u-law", zeq::ZeqCodecType_PCMU, 0, 8000};
const CodecCase kOpus{"Opus", zeq::ZeqCodecType_OPUS, 111, 48000};

class RemoteAudioTrackResampling : public zeqtest::AudioLoopbackTest {
protected:
    // Sends `signal`, PCM at `rate`, as the microphone over `codec` for
    // `ms` and answers what engine B played in that time.
    std::vector<int16_t> PlayThrough(const CodecCase& codec, const std::vector<int16_t>& signal, uint32_t rate,
                                     uint32_t ms)
    {
        tavaudioengine::ResetCaptureSignal();
        tavaudioengine::SetCapturePushed();
        EXPECT_EQ(tavaudioengine::PushCapturePcm(signal.data(), signal.size(), rate), 0);
        Codec(codec.type, codec.payloadType, codec.clock);
        EXPECT_EQ(remote->Start(true), ZEQ_S_OK);
        EXPECT_EQ(microphone->Start(true), ZEQ_S_OK);
        (void)TakePlayed();
        Run(ms);
        std::vector<int16_t> played = TakePlayed();
        EXPECT_EQ(remote->Stop(), ZEQ_S_OK);
        EXPECT_EQ(microphone->Stop(), ZEQ_S_OK);
        transport.rtp.clear();
        return played;
    }
    double Rate() const { return static_cast<double>(playback->GetSampleRate()); }
    // The buffer's delay, the filters' and the decoder's start lie before.
    size_t Settled() const { return static_cast<size_t>(Rate() * 0.5); }
};

TEST_F(RemoteAudioTrackResampling, ASixKilohertzToneOverPcmuLeavesNothingInTheVoiceBand)
{
    // A quiet 1 kHz pilot beside the tone shows that the voice band is
    // carried; the tone itself must not fold into it (to 2 kHz).
    const double amplitude = 0.5;
    const double pilot = 0.05;
    std::vector<int16_t> signal = Sine(6000.0, 48000, 2.0, amplitude);
    const std::vector<int16_t> quiet = Sine(1000.0, 48000, 2.0, pilot);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<int16_t>(signal[i] + quiet[i]);
    const auto played = PlayThrough(kPcmu, signal, 48000, 1400);
    const zeqtest::Spectrum spectrum(played, Settled(), kWindow, Rate());
    ASSERT_FALSE(spectrum.Empty());
    EXPECT_NEAR(spectrum.PeakDb(950.0, 1050.0, pilot * kFullScale), 0.0, 2.0) << "the pilot plays";
    const double reference = amplitude * kFullScale;
    const double worst = std::max(spectrum.PeakDb(0.0, 900.0, reference), spectrum.PeakDb(1100.0, 4000.0, reference));
    RecordProperty("worst_dBc", std::to_string(worst));
    EXPECT_LE(worst, -50.0) << "the tone folds back into the voice band";
}

TEST_F(RemoteAudioTrackResampling, G711IsFlatUpToThreePointFourKilohertz)
{
    const double amplitude = 0.25;
    // Multiples of 2 Hz: whole periods in the half second measured.
    for (double hz : {200.0, 500.0, 1000.0, 2000.0, 3000.0, 3400.0}) {
        SCOPED_TRACE(hz);
        const auto played = PlayThrough(kPcmu, Sine(hz, 48000, 1.5, amplitude), 48000, 1200);
        const auto half = static_cast<size_t>(Rate() / 2);
        ASSERT_GE(played.size(), Settled() + half);
        const double level = zeqtest::ToneAmplitude(played, Settled(), half, Rate(), hz);
        const double db = 20.0 * std::log10(level / (amplitude * kFullScale));
        RecordProperty("dB_at_" + std::to_string(static_cast<int>(hz)), std::to_string(db));
        EXPECT_NEAR(db, 0.0, 1.0);
    }
}

TEST_F(RemoteAudioTrackResampling, AToneAtSixteenKilohertzPlaysAtFortyEightWithoutImages)
{
    // G.711's own quantising lies below 4 kHz: above it only images could be.
    const struct {
        CodecCase codec;
        double imagesFrom;
    } cases[] = {{kOpus, 1500.0}, {kPcmu, 4200.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec.name);
        const auto played = PlayThrough(c.codec, Sine(1000.0, 16000, 2.0, 0.5), 16000, 1400);
        const zeqtest::Spectrum spectrum(played, Settled(), kWindow, Rate());
        ASSERT_FALSE(spectrum.Empty());
        const double carrier = spectrum.Peak(900.0, 1100.0);
        EXPECT_GT(carrier, 0.5 * kFullScale * 0.5);
        const double images = spectrum.PeakDb(c.imagesFrom, Rate() / 2, carrier);
        RecordProperty(std::string(c.codec.name) + "_images_dBc", std::to_string(images));
        EXPECT_LE(images, -60.0);
    }
}

TEST_F(RemoteAudioTrackResampling, TheOpusCaptureToneStaysClean)
{
    // The fixture's capture tone, 440 Hz at a quarter of full scale, made at
    // the device's own rate.
    Codec(kOpus.type, kOpus.payloadType, kOpus.clock);
    ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
    ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
    Run(1400);
    const auto played = TakePlayed();
    const zeqtest::Spectrum spectrum(played, Settled(), kWindow, Rate());
    ASSERT_FALSE(spectrum.Empty());
    const double carrier = spectrum.Peak(400.0, 480.0);
    EXPECT_GT(carrier, 0.25 * kFullScale * 0.5);
    const double spurs = spectrum.PeakDb(1000.0, Rate() / 2, carrier);
    RecordProperty("spurs_dBc", std::to_string(spurs));
    EXPECT_LE(spurs, -90.0);
}

} // namespace
