// The capture path's echo canceller, heard in what a record channel sends:
// an 8 kHz engine plays a far-end noise it receives over G.711 while its
// capture device hears that playback 100 ms later at -6 dB (and nothing
// else), with echo cancelling off and on. The devices are stepped a block
// at a time under manual pacing, so the echo path and the canceller's
// reference see the playback as real devices would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInPlaybackSupport.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;

constexpr uint32_t kRate = 8000;
constexpr uint32_t kEchoDelayMs = 100;
constexpr double kEchoDb = -6.0;
constexpr double kSeconds = 10.0;
constexpr size_t kWindow = kRate / 4; // the echo's level every 250 ms

// What the capture path did to the echo: the level it sent against the
// echo the device recorded, window by window (dB of fall, 0 for none).
struct EchoFall {
    std::vector<double> windows;
    double Last(size_t n) const
    {
        double sum = 0.0;
        for (size_t i = windows.size() - n; i < windows.size(); ++i)
            sum += windows[i];
        return sum / static_cast<double>(n);
    }
    // Seconds until the fall reached `db` and stayed there.
    double ConvergedAfter(double db) const
    {
        size_t i = windows.size();
        while (i > 0 && windows[i - 1] >= db)
            --i;
        return static_cast<double>(i * kWindow) / kRate;
    }
};

class StandInEchoCancelling : public zeqtest::StandInPlaybackClockTest {
protected:
    void SetUp() override
    {
        StandInPlaybackClockTest::SetUp();
        tavaudioengine::SetCaptureSilence();
    }
    void TearDown() override
    {
        if (engine)
            tt::CaptureDeviceEchoOff(engine.get());
        tavaudioengine::ResetCaptureSignal();
        StandInPlaybackClockTest::TearDown();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
    }

    // Plays the far-end noise on a new engine while a record channel sends
    // what the device captures, and answers how far the echo fell in what
    // was sent. (The devices of one engine start together on the test's
    // clock, which stands still.)
    EchoFall Run(bool cancel, uint32_t delayMs = kEchoDelayMs, bool longTail = false)
    {
        MakeEngine(static_cast<int32_t>(kRate));
        EXPECT_EQ(tt::SetCaptureDeviceEcho(engine.get(), delayMs, kEchoDb), 0);
        EXPECT_EQ(engine->SetECStatus(cancel, 0), 0);
        EXPECT_EQ(engine->SetDelayEstEx(longTail), 0);
        const int32_t playback = MakeChannel();
        const int32_t record = engine->CreateRecordChannel(0);
        EXPECT_EQ(engine->RegisterAudioTransport(record, &transport), 0);
        EXPECT_EQ(engine->SetSendCodec(record, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
        EXPECT_EQ(wrapper->StartCapture(record), 0);
        (void)Played();
        transport.packets.clear();
        const auto packets = zeqtest::NoisePackets(static_cast<size_t>(kSeconds * 50), kRate);
        for (const TestPacket& p : packets) {
            EXPECT_EQ(Push(playback, p), 0);
            tt::AdvanceAudio(10);
            tt::AdvanceAudio(10);
        }
        EXPECT_EQ(wrapper->StopCapture(record), 0);
        EXPECT_EQ(engine->DeleteRecordChannel(record), 0);
        EXPECT_EQ(engine->DeletePlaybackChannel(playback), 0);
        const std::vector<int16_t> sent = transport.DecodedULaw();
        const std::vector<int16_t> played = Played();
        EXPECT_EQ(sent.size(), played.size());
        // The echo the device recorded at sample i is what was played
        // kEchoDelayMs earlier, kEchoDb down.
        const size_t delay = kRate * delayMs / 1000;
        const double gain = std::pow(10.0, kEchoDb / 20.0);
        EchoFall fall;
        for (size_t from = delay; from + kWindow <= std::min(sent.size(), played.size()); from += kWindow) {
            const double echo = gain * zeqtest::Rms(played, from - delay, kWindow);
            const double left = std::max(zeqtest::Rms(sent, from, kWindow), 1e-3);
            if (echo > 0.0)
                fall.windows.push_back(20.0 * std::log10(echo / left));
        }
        return fall;
    }

    zeqtest::RecordingTransport transport;
};

TEST_F(StandInEchoCancelling, TheEchoFallsByTwentyDecibelsOnlyWithTheCanceller)
{
    const EchoFall off = Run(false);
    const EchoFall on = Run(true);
    ASSERT_GE(off.windows.size(), 8u);
    ASSERT_GE(on.windows.size(), 8u);
    const double erleOff = off.Last(8);
    const double erleOn = on.Last(8);
    RecordProperty("erle_off_dB", std::to_string(erleOff));
    RecordProperty("erle_on_dB", std::to_string(erleOn));
    RecordProperty("converged_after_s", std::to_string(on.ConvergedAfter(20.0)));
    std::string trail;
    for (double w : on.windows)
        trail += std::to_string(static_cast<int>(w)) + " ";
    RecordProperty("erle_on_windows_dB", trail);
    EXPECT_NEAR(erleOff, 0.0, 1.0) << "without the canceller the whole echo is sent";
    EXPECT_GE(erleOn, 20.0);
    EXPECT_LE(on.ConvergedAfter(20.0), 5.0);
    bool enabled = false;
    int32_t mode = -1;
    ASSERT_EQ(engine->GetECStatus(&enabled, &mode), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(mode, 0);
}

// An echo 300 ms late is past the canceller's tail; the extended delay
// estimation's longer tail reaches it.
TEST_F(StandInEchoCancelling, ALongerTailReachesALateEcho)
{
    const double shortTail = Run(true, 300, false).Last(8);
    const double longTail = Run(true, 300, true).Last(8);
    RecordProperty("late_echo_fall_short_tail_dB", std::to_string(shortTail));
    RecordProperty("late_echo_fall_long_tail_dB", std::to_string(longTail));
    EXPECT_LT(shortTail, 3.0);
    EXPECT_GE(longTail, 15.0);
}

} // namespace
