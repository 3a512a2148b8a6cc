// Echo cancelling when the application pulls the playback through its own
// platform and writes the capture through its own platform: the room gives
// back what the application played 100 ms later at -6 dB, and the engine's
// canceller takes what was pulled as its reference. The same path shows the
// external capture's processing switch and the hold on pulled playback.
// Everything runs on the test's thread, 10 ms at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "StandInPlayPlatform.h"
#include "StandInPlaybackSupport.h"
#include "tavaudioengine/ITavAeAudioCapturePlatform.h"
#include "tavaudioengine/ITavAeAudioPlayPlatform.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::TestPacket;

constexpr uint32_t kRate = 8000;
constexpr size_t kBlock = kRate / 100;
constexpr size_t kEchoDelayBlocks = 10; // 100 ms
constexpr double kEchoGain = 0.5;       // -6 dB
constexpr size_t kSeconds = 10;
constexpr size_t kWindow = kRate / 4;

TavWaveFormat MonoFormat()
{
    TavWaveFormat format{};
    format.wFormatTag = 1;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.nAvgBytesPerSec = kRate * 2;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    return format;
}

// The application's speaker: it pulls from the engine's sink.
class PullingPlatform : public zeqtest::RecordingPlayPlatform {
public:
    PullingPlatform() { format = MonoFormat(); }

    std::vector<int16_t> Pull()
    {
        std::vector<int16_t> block(kBlock, 0);
        if (sink) {
            EXPECT_EQ(sink->ReadPlaybackData(reinterpret_cast<uint8_t*>(block.data()), kBlock * 2, 0),
                      static_cast<int32_t>(kBlock * 2));
        }
        return block;
    }
};

// The application's microphone: it writes what the test gives it.
class WritingPlatform : public ITavAeAudioCapturePlatform {
public:
    int32_t IsFormatSupport(const TavWaveFormat&) override { return 0; }
    int32_t GetDefaultFormat(TavWaveFormat* out) override
    {
        *out = MonoFormat();
        return 0;
    }
    int32_t OpenDevice(TavWaveFormat*) override { return 0; }
    int32_t CloseDevice() override { return 0; }
    int32_t StartCapture() override { return 0; }
    int32_t StopCapture() override { return 0; }
    int32_t SetDevice(const TavAEdeviceID*) override { return 0; }
    int32_t IsDeviceSet(const TavAEdeviceID*) override { return 0; }
    int32_t SetSink(ITavAeAudioDataSink* s) override
    {
        sink = s;
        return 0;
    }

    void Write(const std::vector<int16_t>& block)
    {
        ASSERT_TRUE(sink);
        EXPECT_EQ(sink->WriteCaptureData(block.data(), static_cast<uint32_t>(block.size() * 2)), 0);
    }

    ITavAeAudioDataSink* sink = nullptr;
};

class StandInPulledPlayback : public zeqtest::StandInPlaybackClockTest {
protected:
    void SetUp() override
    {
        StandInPlaybackClockTest::SetUp();
        MakeEngine(static_cast<int32_t>(kRate));
    }
    void TearDown() override
    {
        if (engine) {
            (void)engine->SetExternalCapturePlatform(nullptr);
            (void)engine->SetPlaybackDataPlatform(nullptr);
        }
        StandInPlaybackClockTest::TearDown();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
    }

    struct Heard {
        std::vector<int16_t> pulled; // what the application played
        std::vector<int16_t> sent;   // what the engine sent of the capture
    };
    // Plays the far-end noise through the pulling platform while the
    // writing platform hears its echo; `configure` runs before the start.
    Heard Run(const std::function<void()>& configure)
    {
        EXPECT_EQ(engine->SetPlaybackDataPlatform(&speaker), 0);
        EXPECT_EQ(engine->SetExternalCapturePlatform(&microphone), 0);
        configure();
        transport.packets.clear();
        const int32_t playback = MakeChannel();
        const int32_t record = engine->CreateRecordChannel(0);
        EXPECT_EQ(engine->RegisterAudioTransport(record, &transport), 0);
        EXPECT_EQ(engine->SetSendCodec(record, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
        EXPECT_EQ(engine->StartRecord(), 0);
        Heard heard;
        std::deque<std::vector<int16_t>> room(kEchoDelayBlocks, std::vector<int16_t>(kBlock, 0));
        const auto packets = zeqtest::NoisePackets(kSeconds * 50, kRate);
        for (const TestPacket& p : packets) {
            EXPECT_EQ(Push(playback, p), 0);
            for (int half = 0; half < 2; ++half) {
                std::vector<int16_t> played = speaker.Pull();
                heard.pulled.insert(heard.pulled.end(), played.begin(), played.end());
                room.push_back(std::move(played));
                std::vector<int16_t> echo = room.front();
                room.pop_front();
                for (auto& s : echo)
                    s = static_cast<int16_t>(std::lround(s * kEchoGain));
                microphone.Write(echo);
                tt::AdvanceAudio(10);
            }
        }
        EXPECT_EQ(engine->StopRecord(), 0);
        EXPECT_EQ(engine->DeleteRecordChannel(record), 0);
        EXPECT_EQ(engine->DeletePlaybackChannel(playback), 0);
        heard.sent = transport.DecodedULaw();
        return heard;
    }
    // How far the echo fell in what was sent over the last two seconds, dB.
    static double EchoFall(const Heard& h)
    {
        const size_t delay = kEchoDelayBlocks * kBlock;
        const size_t end = std::min(h.sent.size(), h.pulled.size());
        double fall = 0.0;
        int windows = 0;
        for (size_t from = end - 2 * kRate; from + kWindow <= end; from += kWindow, ++windows) {
            const double echo = kEchoGain * zeqtest::Rms(h.pulled, from - delay, kWindow);
            const double left = std::max(zeqtest::Rms(h.sent, from, kWindow), 1e-3);
            fall += 20.0 * std::log10(std::max(echo, 1e-3) / left);
        }
        return windows ? fall / windows : 0.0;
    }

    PullingPlatform speaker;
    WritingPlatform microphone;
    zeqtest::RecordingTransport transport;
};

TEST_F(StandInPulledPlayback, TheCancellerTakesWhatWasPulledAsItsReference)
{
    const Heard off = Run([&] { EXPECT_EQ(engine->SetECStatus(false, 0), 0); });
    const Heard on = Run([&] { EXPECT_EQ(engine->SetECStatus(true, 0), 0); });
    ASSERT_GE(on.sent.size(), kSeconds * kRate / 2);
    ASSERT_GT(zeqtest::Rms(on.pulled, 0, on.pulled.size()), 1000.0) << "the noise was played";
    RecordProperty("echo_fall_off_dB", std::to_string(EchoFall(off)));
    RecordProperty("echo_fall_on_dB", std::to_string(EchoFall(on)));
    EXPECT_NEAR(EchoFall(off), 0.0, 1.5);
    EXPECT_GE(EchoFall(on), 15.0);
}

// Told to leave an external capture alone, the engine sends the echo as it
// came, canceller on or not.
TEST_F(StandInPulledPlayback, AnExternalCaptureLeftUnprocessedKeepsItsEcho)
{
    bool processed = false;
    ASSERT_EQ(engine->GetAcousticProcessingForExternalCapture(&processed), 0);
    EXPECT_TRUE(processed) << "processed until told otherwise";
    const Heard h = Run([&] {
        EXPECT_EQ(engine->SetECStatus(true, 0), 0);
        EXPECT_EQ(engine->SetAcousticProcessingForExternalCapture(false), 0);
    });
    ASSERT_EQ(engine->GetAcousticProcessingForExternalCapture(&processed), 0);
    EXPECT_FALSE(processed);
    EXPECT_NEAR(EchoFall(h), 0.0, 1.5);
}

// On hold the application pulls silence and nothing is sent.
TEST_F(StandInPulledPlayback, OnHoldThePulledPlaybackIsSilentAndNothingIsSent)
{
    const Heard h = Run([&] { EXPECT_EQ(engine->SetOnHoldStatus(true), 0); });
    EXPECT_TRUE(std::all_of(h.pulled.begin(), h.pulled.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(h.sent.empty());
}

} // namespace
