#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInSendSupport.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::SentPacket;

struct G711Case {
    int16_t sample;
    uint8_t ulaw;
    int16_t ulawBack;
    uint8_t alaw;
    int16_t alawBack;
};

TEST(StandInG711, SamplesRoundTripThroughBothLaws)
{
    const std::vector<G711Case> cases = {
        {0, 0xFF, 0, 0xD5, 8},          {-1, 0x7F, 0, 0x55, -8},           {100, 0xF2, 104, 0xD3, 104},
        {-100, 0x73, -96, 0x53, -104},  {1000, 0xCE, 988, 0xFA, 1008},     {-1000, 0x4E, -988, 0x7A, -1008},
        {8192, 0x9F, 8316, 0xB5, 8448}, {32767, 0x80, 32124, 0xAA, 32256}, {-32768, 0x00, -32124, 0x2A, -32256},
    };
    for (const G711Case& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(G711EncodeULaw(c.sample), c.ulaw);
        EXPECT_EQ(G711DecodeULaw(c.ulaw), c.ulawBack);
        EXPECT_EQ(G711EncodeALaw(c.sample), c.alaw);
        EXPECT_EQ(G711DecodeALaw(c.alaw), c.alawBack);
    }
}

TEST(StandInG711, EveryCodeDecodesToAValueThatEncodesBackToIt)
{
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto u = static_cast<uint8_t>(code);
        if (u != 0x7F) { // u-law's negative zero encodes as positive zero
            EXPECT_EQ(G711EncodeULaw(G711DecodeULaw(u)), u);
        }
        EXPECT_EQ(G711EncodeALaw(G711DecodeALaw(u)), u);
    }
    for (int sample = -32768; sample <= 32767; sample += 7) {
        const auto s = static_cast<int16_t>(sample);
        // Within one quantisation step: 1/16 of the segment, at least 16.
        const int bound = std::max(16, std::abs(sample) / 16);
        ASSERT_LE(std::abs(G711DecodeULaw(G711EncodeULaw(s)) - sample), bound) << sample;
        ASSERT_LE(std::abs(G711DecodeALaw(G711EncodeALaw(s)) - sample), bound) << sample;
    }
}

class StandInAudioCapture : public zeqtest::StandInSendTest {
protected:
    void SetUp() override
    {
        zeqtest::StandInSendTest::SetUp();
        tt::SetAudioPacing(tt::AudioPacing::Manual);
    }
    // Captures `ms` of the signal on a new channel of the codec.
    std::vector<SentPacket> Capture(int32_t payloadType, uint32_t ms)
    {
        const int32_t ch = MakeChannel(payloadType);
        EXPECT_EQ(wrapper->StartCapture(ch), 0);
        tt::AdvanceAudio(ms);
        EXPECT_EQ(wrapper->StopCapture(ch), 0);
        return transport.Packets();
    }
    static std::vector<int16_t> Decode(const std::vector<SentPacket>& packets, int32_t payloadType)
    {
        std::vector<int16_t> pcm;
        zeqtest::OpusFrames opus;
        for (const SentPacket& p : packets) {
            const auto frame = payloadType == TAVAE_OPUS
                                   ? opus.Decode(p.payload)
                                   : zeqtest::DecodeG711(p.payload, payloadType == TAVAE_G711_ALAW);
            EXPECT_FALSE(frame.empty());
            pcm.insert(pcm.end(), frame.begin(), frame.end());
        }
        return pcm;
    }
};

struct PacingCase {
    int32_t engineRate;
    int32_t payloadType;
    uint32_t rtpStep;
    uint32_t payloadBytes; // 0: any
    uint8_t rtpPayloadType;
    uint32_t filterUs; // the rate converter's delay, which the capture time counts
};

TEST_F(StandInAudioCapture, FramesOf20msLeaveFiftyTimesASecond)
{
    const std::vector<PacingCase> cases = {
        {48000, TAVAE_G711_ULAW, 160, 160, 0, 5000}, {16000, TAVAE_G711_ALAW, 160, 160, 8, 5000},
        {8000, TAVAE_G711_ULAW, 160, 160, 0, 0},     {48000, TAVAE_OPUS, 960, 0, 101, 0},
        {16000, TAVAE_OPUS, 960, 0, 101, 2500},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.engineRate) + " Hz, payload type " + std::to_string(c.payloadType));
        MakeEngine(c.engineRate);
        transport.packets.clear();
        corekit::testing::SetMockTime(7000000);
        const auto packets = Capture(c.payloadType, 1000);
        ASSERT_EQ(packets.size(), 50u);
        const TAV_RtpMediaData& first = packets[0].data;
        EXPECT_EQ(first.uPacketTimeMs, 7000u);
        EXPECT_EQ(first.engine.CaptureTimeUs(), 7000000u - c.filterUs);
        EXPECT_EQ(first.bTalkSpurtStart, 1);
        EXPECT_NE(first.uSsrc, 0u);
        for (size_t i = 0; i < packets.size(); ++i) {
            const TAV_RtpMediaData& d = packets[i].data;
            SCOPED_TRACE(i);
            EXPECT_EQ(d.uRtpTimestamp, first.uRtpTimestamp + i * c.rtpStep);
            EXPECT_EQ(d.uPacketTimeMs, 7000u + 20 * i);
            EXPECT_EQ(d.engine.CaptureTimeUs(), 7000000u - c.filterUs + 20000 * i);
            EXPECT_EQ(d.engine.FrameNumber(), i);
            EXPECT_EQ(d.engine.FrameDurationMs(), 20u);
            EXPECT_EQ(d.ePayloadType, c.payloadType);
            EXPECT_EQ(d.uRtpPayloadType, c.rtpPayloadType);
            EXPECT_EQ(d.uFrameSamples, c.rtpStep);
            EXPECT_EQ(d.uSsrc, first.uSsrc);
            EXPECT_EQ(d.uPayloadLength, packets[i].payload.size());
            if (c.payloadBytes) {
                EXPECT_EQ(d.uPayloadLength, c.payloadBytes);
            }
            if (i > 0) {
                EXPECT_EQ(d.bTalkSpurtStart, 0);
            }
            EXPECT_EQ(d.bVoiceActive, 1);
            EXPECT_NEAR(d.uAudioLevel, 15, 2) << "a sine at a quarter of full scale is 15 dB down";
        }
    }
}

struct ToneCase {
    int32_t payloadType;
    double rate;
};

TEST_F(StandInAudioCapture, EncodedFramesDecodeToTheCaptureTone)
{
    const std::vector<ToneCase> cases = {{TAVAE_G711_ULAW, 8000}, {TAVAE_G711_ALAW, 8000}, {TAVAE_OPUS, 48000}};
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.payloadType);
        transport.packets.clear();
        auto pcm = Decode(Capture(c.payloadType, 1200), c.payloadType);
        // The encoder's first frames settle; a second of what follows.
        const size_t skip = static_cast<size_t>(c.rate / 10);
        ASSERT_GT(pcm.size(), skip + static_cast<size_t>(c.rate));
        pcm = std::vector<int16_t>(pcm.begin() + static_cast<std::ptrdiff_t>(skip),
                                   pcm.begin() + static_cast<std::ptrdiff_t>(skip + static_cast<size_t>(c.rate)));
        EXPECT_NEAR(zeqtest::StrongestFrequency(pcm, c.rate, 300, 600), 440.0, 3.0);
    }
}

TEST_F(StandInAudioCapture, ToneFrequencyAndLevelFollowTheSignal)
{
    ASSERT_EQ(tavaudioengine::SetCaptureTone(1000.0, 0.5), 0);
    EXPECT_EQ(tavaudioengine::SetCaptureTone(0.0, 0.5), -1);
    EXPECT_EQ(tavaudioengine::SetCaptureTone(5000.0, 0.5), -1);
    EXPECT_EQ(tavaudioengine::SetCaptureTone(1000.0, 1.5), -1);
    const auto packets = Capture(TAVAE_G711_ULAW, 1000);
    const auto pcm = Decode(packets, TAVAE_G711_ULAW);
    EXPECT_NEAR(zeqtest::StrongestFrequency(pcm, 8000, 800, 1200), 1000.0, 3.0);
    EXPECT_NEAR(packets.back().data.uAudioLevel, 9, 1);
    uint32_t peak = 0;
    float db = 0.0f;
    ASSERT_EQ(engine->GetCaptureVoiceLevel(peak), 0);
    ASSERT_EQ(engine->GetCaptureVoiceDBLevel(db), 0);
    EXPECT_NEAR(peak, 16384, 40);
    EXPECT_NEAR(db, -9.03, 0.2);
}

TEST_F(StandInAudioCapture, LevelsAndCountsAreMeasured)
{
    uint32_t blocks = 99;
    ASSERT_EQ(engine->GetAudioStatus(&blocks, 4, 0), 0);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(engine->GetAudioStatus(&blocks, 2, 0), -1);
    EXPECT_EQ(engine->GetAudioStatus(&blocks, 4, 1), -1);
    EXPECT_EQ(engine->GetAudioStatus(nullptr, 4, 0), -1);
    float db = 0.0f;
    ASSERT_EQ(engine->GetCaptureVoiceDBLevel(db), 0);
    EXPECT_EQ(db, -127.0f) << "nothing captured yet";

    const int32_t ch = MakeChannel(TAVAE_OPUS);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    EXPECT_EQ(tt::AdvanceAudio(505), 50);
    EXPECT_EQ(tt::AdvanceAudio(5), 1) << "the 5 ms left over make a block with these";
    ASSERT_EQ(engine->GetAudioStatus(&blocks, 4, 0), 0);
    EXPECT_EQ(blocks, 51u);
    uint32_t peak = 0;
    float noise = 0.0f;
    ASSERT_EQ(engine->GetCaptureVoiceLevel(peak), 0);
    ASSERT_EQ(engine->GetCaptureVoiceDBLevel(db), 0);
    ASSERT_EQ(engine->GetNoiseLevel(noise), 0);
    EXPECT_NEAR(peak, 8192, 20);
    EXPECT_NEAR(db, -15.05, 0.2);
    EXPECT_NEAR(noise, -15.05, 0.5) << "a steady tone is its own floor";

    tavaudioengine::SetCaptureSilence();
    tt::AdvanceAudio(100);
    ASSERT_EQ(engine->GetCaptureVoiceLevel(peak), 0);
    ASSERT_EQ(engine->GetCaptureVoiceDBLevel(db), 0);
    ASSERT_EQ(engine->GetNoiseLevel(noise), 0);
    EXPECT_EQ(peak, 0u);
    EXPECT_EQ(db, -127.0f);
    EXPECT_EQ(noise, -127.0f);
    EXPECT_EQ(transport.Packets().back().data.bVoiceActive, 0);
    EXPECT_EQ(transport.Packets().back().data.uAudioLevel, 127);

    TavAEChannelStatistics stats{};
    stats.iPayloadType = -1;
    ASSERT_EQ(engine->GetSendStatistics(ch, stats), 0);
    const auto packets = transport.Packets();
    uint32_t bytes = 0;
    for (const auto& p : packets)
        bytes += p.data.uPayloadLength;
    EXPECT_EQ(stats.bSending, 1);
    EXPECT_EQ(stats.uPacketsSent, packets.size());
    EXPECT_EQ(stats.uBytesSent, bytes);
    EXPECT_EQ(stats.iPayloadType, TAVAE_OPUS);
    EXPECT_DOUBLE_EQ(stats.dSecondsSent, 0.02 * static_cast<double>(packets.size()));
    EXPECT_EQ(stats.uBlocksCaptured, 61u);
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    ASSERT_EQ(engine->GetSendStatistics(ch, stats), 0);
    EXPECT_EQ(stats.bSending, 0);
    EXPECT_EQ(tt::AdvanceAudio(100), 0) << "the device stops with its last channel";
    ASSERT_EQ(engine->GetAudioStatus(&blocks, 4, 0), 0);
    EXPECT_EQ(blocks, 61u);
}

TEST_F(StandInAudioCapture, WithoutCodecTransportOrCaptureNothingIsSent)
{
    const int32_t bare = MakeChannel(-1);
    ASSERT_EQ(wrapper->StartCapture(bare), 0);
    EXPECT_EQ(tt::AdvanceAudio(200), 20) << "the device records";
    EXPECT_EQ(transport.Count(), 0u) << "a channel without a send codec encodes nothing";

    zeqtest::RecordingTransport other;
    const int32_t idle = engine->CreateRecordChannel(0);
    ASSERT_EQ(engine->RegisterAudioTransport(idle, &other), 0);
    ASSERT_EQ(engine->SetSendCodec(idle, zeqtest::EngineCodec(*engine, TAVAE_G711_ALAW), false), 0);
    tt::AdvanceAudio(200);
    EXPECT_EQ(other.Count(), 0u) << "a channel that does not capture takes no audio";

    ASSERT_EQ(wrapper->StartCapture(idle), 0);
    tt::AdvanceAudio(200);
    EXPECT_EQ(other.Count(), 10u);
    ASSERT_EQ(engine->UnregisterAudioTransport(idle, &other), 0);
    tt::AdvanceAudio(200);
    EXPECT_EQ(other.Count(), 10u);
    TavAEChannelStatistics stats{};
    ASSERT_EQ(engine->GetSendStatistics(idle, stats), 0);
    EXPECT_EQ(stats.uPacketsSent, 10u) << "packets without a transport are not sent";
}

TEST_F(StandInAudioCapture, ACodecSwitchStartsANewFrameAndTheTimestampGoesOn)
{
    const int32_t ch = MakeChannel(TAVAE_G711_ULAW);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    tt::AdvanceAudio(100);
    ASSERT_EQ(engine->SetSendCodec(ch, zeqtest::EngineCodec(*engine, TAVAE_OPUS), false), 0);
    tt::AdvanceAudio(100);
    const auto packets = transport.Packets();
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_EQ(packets[4].data.ePayloadType, TAVAE_G711_ULAW);
    EXPECT_EQ(packets[5].data.ePayloadType, TAVAE_OPUS);
    EXPECT_EQ(packets[5].data.uRtpTimestamp, packets[4].data.uRtpTimestamp + 160);
    EXPECT_EQ(packets[6].data.uRtpTimestamp, packets[5].data.uRtpTimestamp + 960);
    EXPECT_EQ(packets[5].data.uPacketTimeMs, packets[4].data.uPacketTimeMs + 20);
}

// Switches its channel to Opus from inside its third packet.
class SwitchingTransport : public zeqtest::RecordingTransport {
public:
    int32_t SendPacket(int32_t channelId, TAV_RtpMediaData* data) override
    {
        zeqtest::RecordingTransport::SendPacket(channelId, data);
        if (Count() == 3) {
            EXPECT_EQ(engine->SetSendCodec(channelId, zeqtest::EngineCodec(*engine, TAVAE_OPUS), false), 0);
        }
        return 0;
    }
    ITavAudioEngine* engine = nullptr;
};

TEST_F(StandInAudioCapture, ATransportMaySwitchTheCodecInsideAPacket)
{
    SwitchingTransport switching;
    switching.engine = engine.get();
    const int32_t ch = engine->CreateRecordChannel(0);
    ASSERT_EQ(engine->RegisterAudioTransport(ch, &switching), 0);
    ASSERT_EQ(engine->SetSendCodec(ch, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    tt::AdvanceAudio(200);
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    const auto packets = switching.Packets();
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_EQ(packets[2].data.ePayloadType, TAVAE_G711_ULAW);
    EXPECT_EQ(packets[3].data.ePayloadType, TAVAE_OPUS);
    EXPECT_EQ(packets[3].data.uRtpTimestamp, packets[2].data.uRtpTimestamp + 160);
    EXPECT_EQ(packets[3].data.uRtpPayloadType, 101);
    EXPECT_EQ(packets[4].data.uRtpTimestamp, packets[3].data.uRtpTimestamp + 960);
}

TEST_F(StandInAudioCapture, TheCaptureUnitHeldOnRecordsForNoChannel)
{
    ASSERT_EQ(wrapper->MandatoryStartOrStopCaptureUnit(true), 0);
    EXPECT_EQ(tt::AdvanceAudio(100), 10);
    ASSERT_EQ(wrapper->MandatoryStartOrStopCaptureUnit(false), 0);
    EXPECT_EQ(tt::AdvanceAudio(100), 0);
}

TEST_F(StandInAudioCapture, RealTimePacingDeliversNothingToAdvance)
{
    tt::SetAudioPacing(tt::AudioPacing::RealTime);
    EXPECT_EQ(tt::GetAudioPacing(), tt::AudioPacing::RealTime);
    EXPECT_EQ(tt::AdvanceAudio(100), 0);
}

// A WAV image in memory: the canonical header, then the given chunks.
std::vector<uint8_t> Image(const tavaudioengine::WavAudio& audio)
{
    std::vector<uint8_t> bytes;
    EXPECT_EQ(tavaudioengine::MakeWav(audio, bytes), 0);
    return bytes;
}

tavaudioengine::WavAudio Tone(uint32_t rate, uint16_t channels, double hz, double seconds)
{
    tavaudioengine::WavAudio audio;
    audio.sampleRate = rate;
    audio.channels = channels;
    const auto frames = static_cast<size_t>(rate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * i / rate)));
        for (uint16_t c = 0; c < channels; ++c)
            audio.samples.push_back(v);
    }
    return audio;
}

TEST(StandInWav, ImagesRoundTrip)
{
    tavaudioengine::WavAudio audio = Tone(16000, 2, 600.0, 0.01);
    audio.samples[1] = -32768;
    audio.samples[2] = 32767;
    const auto bytes = Image(audio);
    ASSERT_EQ(bytes.size(), 44u + audio.samples.size() * 2);
    tavaudioengine::WavAudio back;
    ASSERT_EQ(tavaudioengine::ParseWav(bytes.data(), bytes.size(), back), 0);
    EXPECT_EQ(back.sampleRate, 16000u);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, audio.samples);
    EXPECT_EQ(back.Frames(), 160u);

    const std::string path = ::testing::TempDir() + "standin_wav_round_trip.wav";
    ASSERT_EQ(tavaudioengine::WriteWavFile(path, audio), 0);
    ASSERT_EQ(tavaudioengine::ReadWavFile(path, back), 0);
    EXPECT_EQ(back.samples, audio.samples);
    std::remove(path.c_str());
    EXPECT_EQ(tavaudioengine::ReadWavFile(path, back), -1);
    EXPECT_TRUE(back.samples.empty());

    tavaudioengine::WavAudio bad = audio;
    bad.samples.pop_back();
    std::vector<uint8_t> out;
    EXPECT_EQ(tavaudioengine::MakeWav(bad, out), -1) << "not whole frames";
    bad = audio;
    bad.channels = 0;
    EXPECT_EQ(tavaudioengine::MakeWav(bad, out), -1);
    bad = audio;
    bad.sampleRate = 0;
    EXPECT_EQ(tavaudioengine::MakeWav(bad, out), -1);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct MalformedCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

TEST(StandInWav, MalformedImagesAreRefused)
{
    const auto good = Image(Tone(8000, 1, 440.0, 0.01));
    const std::vector<MalformedCase> cases = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(11); }},
        {"no RIFF", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"no WAVE", [](std::vector<uint8_t>& b) { b[8] = 'X'; }},
        {"format cut", [](std::vector<uint8_t>& b) { b.resize(30); }},
        {"float samples", [](std::vector<uint8_t>& b) { Put16(b, 20, 3); }},
        {"8-bit samples", [](std::vector<uint8_t>& b) { Put16(b, 34, 8); }},
        {"no channels", [](std::vector<uint8_t>& b) { Put16(b, 22, 0); }},
        {"nine channels", [](std::vector<uint8_t>& b) { Put16(b, 22, 9); }},
        {"rate 0", [](std::vector<uint8_t>& b) { Put32(b, 24, 0); }},
        {"block align wrong", [](std::vector<uint8_t>& b) { Put16(b, 32, 4); }},
        {"format chunk short", [](std::vector<uint8_t>& b) { Put32(b, 16, 14); }},
        {"no data chunk", [](std::vector<uint8_t>& b) { b[36] = 'X'; }},
        {"no format chunk", [](std::vector<uint8_t>& b) { b[12] = 'X'; }},
        {"second format chunk",
         [](std::vector<uint8_t>& b) {
             std::vector<uint8_t> fmt(b.begin() + 12, b.begin() + 36);
             b.insert(b.begin() + 36, fmt.begin(), fmt.end());
         }},
        {"extensible, not PCM",
         [](std::vector<uint8_t>& b) {
             Put16(b, 20, 0xFFFE);
             Put32(b, 16, 40);
             std::vector<uint8_t> ext(24, 0);
             ext[0] = 22;
             ext[8] = 3; // float subformat
             b.insert(b.begin() + 36, ext.begin(), ext.end());
         }},
        {"huge format chunk", [](std::vector<uint8_t>& b) { Put32(b, 16, 0xFFFFFFF0u); }},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.spoil(bytes);
        tavaudioengine::WavAudio out;
        out.channels = 3;
        EXPECT_EQ(tavaudioengine::ParseWav(bytes.data(), bytes.size(), out), -1);
        EXPECT_TRUE(out.samples.empty());
        EXPECT_EQ(out.channels, 0);
    }
    tavaudioengine::WavAudio out;
    EXPECT_EQ(tavaudioengine::ParseWav(nullptr, 100, out), -1);
}

TEST(StandInWav, OddChunksAndCutDataAreRead)
{
    const auto audio = Tone(8000, 1, 440.0, 0.01);
    auto bytes = Image(audio);
    // A list chunk of odd size with its pad byte before the data.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    tavaudioengine::WavAudio out;
    ASSERT_EQ(tavaudioengine::ParseWav(bytes.data(), bytes.size(), out), 0);
    EXPECT_EQ(out.samples, audio.samples);

    bytes.resize(bytes.size() - 11); // the data chunk promises more than there is
    ASSERT_EQ(tavaudioengine::ParseWav(bytes.data(), bytes.size(), out), 0);
    EXPECT_EQ(out.samples.size(), audio.samples.size() - 6) << "whole samples only";

    auto ext = Image(audio);
    Put16(ext, 20, 0xFFFE);
    Put32(ext, 16, 40);
    std::vector<uint8_t> tail = {
        22, 0, 16, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    ext.insert(ext.begin() + 36, tail.begin(), tail.end());
    ASSERT_EQ(tavaudioengine::ParseWav(ext.data(), ext.size(), out), 0) << "extensible PCM";
    EXPECT_EQ(out.samples, audio.samples);
}

TEST_F(StandInAudioCapture, AWavFileIsLoopedAndResampled)
{
    const std::string path = ::testing::TempDir() + "standin_capture_600.wav";
    ASSERT_EQ(tavaudioengine::WriteWavFile(path, Tone(16000, 2, 600.0, 0.25)), 0);
    ASSERT_EQ(tavaudioengine::SetCaptureWavFile(path), 0);
    std::remove(path.c_str());
    EXPECT_EQ(tavaudioengine::CaptureSignal(), tavaudioengine::CaptureSignalKind::WavFile);
    EXPECT_EQ(tavaudioengine::SetCaptureWavFile(path), -1) << "gone";
    EXPECT_EQ(tavaudioengine::CaptureSignal(), tavaudioengine::CaptureSignalKind::WavFile);
    const auto pcm = Decode(Capture(TAVAE_G711_ALAW, 1000), TAVAE_G711_ALAW);
    ASSERT_GE(pcm.size(), 7800u) << "a second from a quarter-second file";
    EXPECT_NEAR(zeqtest::StrongestFrequency(pcm, 8000, 400, 800), 600.0, 3.0);
}

// RFC 3550 asks for a random first timestamp, RFC 3551 for the marker on
// the first packet of each talk spurt: the first of a capture and the first
// after voice activity detection left frames out.
TEST_F(StandInAudioCapture, ATalkSpurtStartsTheCaptureAndFollowsEachSilenceFromARandomTimestamp)
{
    tavaudioengine::SetCapturePushed();
    const auto tone = Tone(8000, 1, 1000.0, 0.5);
    const auto samples = static_cast<uint32_t>(tone.samples.size());
    ASSERT_EQ(tavaudioengine::PushCapturePcm(tone.samples.data(), samples, 8000), 0);
    const int32_t ch = MakeChannel(TAVAE_G711_ULAW);
    ASSERT_EQ(engine->SetVADStatus(ch, true, 0), 0);
    ASSERT_EQ(wrapper->StartCapture(ch), 0);
    tt::AdvanceAudio(1000);
    ASSERT_EQ(tavaudioengine::PushCapturePcm(tone.samples.data(), samples, 8000), 0);
    tt::AdvanceAudio(1000);
    ASSERT_EQ(wrapper->StopCapture(ch), 0);
    const auto packets = transport.Packets();
    ASSERT_GE(packets.size(), 2u);
    EXPECT_NE(packets[0].data.uRtpTimestamp, 0u);
    std::vector<size_t> starts;
    for (size_t i = 0; i < packets.size(); ++i) {
        const bool gap = i > 0 && packets[i].data.uRtpTimestamp != packets[i - 1].data.uRtpTimestamp + 160;
        EXPECT_EQ(packets[i].data.bTalkSpurtStart, i == 0 || gap ? 1 : 0) << i;
        if (packets[i].data.bTalkSpurtStart)
            starts.push_back(i);
    }
    EXPECT_EQ(starts.size(), 2u) << "the capture's start and the tone after the silence";

    // Another stream starts from a timestamp of its own.
    transport.packets.clear();
    const auto other = Capture(TAVAE_G711_ULAW, 100);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other[0].data.uRtpTimestamp, 0u);
    EXPECT_NE(other[0].data.uRtpTimestamp, packets[0].data.uRtpTimestamp);
}

TEST_F(StandInAudioCapture, PushedPcmIsRecordedThenSilence)
{
    tavaudioengine::SetCapturePushed();
    const auto tone = Tone(8000, 1, 1000.0, 0.5);
    EXPECT_EQ(tavaudioengine::PushCapturePcm(nullptr, 10, 8000), -1);
    EXPECT_EQ(tavaudioengine::PushCapturePcm(tone.samples.data(), tone.samples.size(), 500), -1);
    ASSERT_EQ(tavaudioengine::PushCapturePcm(tone.samples.data(), tone.samples.size(), 8000), 0);
    EXPECT_EQ(tavaudioengine::PushedCapturePending(), 4000u);
    const auto packets = Capture(TAVAE_G711_ULAW, 1000);
    ASSERT_EQ(packets.size(), 50u);
    const std::vector<SentPacket> first(packets.begin(), packets.begin() + 24);
    EXPECT_NEAR(zeqtest::StrongestFrequency(Decode(first, TAVAE_G711_ULAW), 8000, 800, 1200), 1000.0, 3.0);
    EXPECT_EQ(packets.back().data.bVoiceActive, 0) << "silence once the pushed PCM is used up";
    EXPECT_LE(tavaudioengine::PushedCapturePending(), 1u);
    tavaudioengine::ResetCaptureSignal();
    EXPECT_EQ(tavaudioengine::CaptureSignal(), tavaudioengine::CaptureSignalKind::Tone);
    EXPECT_EQ(tavaudioengine::PushedCapturePending(), 0u);
}

} // namespace
