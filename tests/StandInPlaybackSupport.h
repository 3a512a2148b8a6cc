#pragma once
// Fixtures over the audio engine stand-in's receive side: an engine made
// through its wrapper with its playback path started, manual pacing, and
// packets of a tone in G.711 and Opus to push into its playback channels.
#include <gtest/gtest.h>
#include <opus.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ProcessDefaults.h"
#include "StandInSendSupport.h"
#include "corekit/testing.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace zeqtest {

// A tone at `rate`, `count` samples from sample `first` on.
inline std::vector<int16_t> Tone(double hz, uint32_t rate, size_t first, size_t count, double amplitude = 0.25)
{
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(first + i) / rate)));
    return out;
}

// Encodes 20 ms Opus frames of mono 48 kHz PCM.
class OpusFrameEncoder {
public:
    explicit OpusFrameEncoder(bool inBandFEC = false)
    {
        int error = 0;
        m_pEncoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(m_pEncoder, OPUS_SET_BITRATE(32000));
        if (inBandFEC) {
            opus_encoder_ctl(m_pEncoder, OPUS_SET_INBAND_FEC(1));
            opus_encoder_ctl(m_pEncoder, OPUS_SET_PACKET_LOSS_PERC(20));
            opus_encoder_ctl(m_pEncoder, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_WIDEBAND));
        }
    }
    ~OpusFrameEncoder() { opus_encoder_destroy(m_pEncoder); }
    OpusFrameEncoder(const OpusFrameEncoder&) = delete;
    OpusFrameEncoder& operator=(const OpusFrameEncoder&) = delete;

    std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm)
    {
        std::vector<uint8_t> out(1500);
        const int n = opus_encode(
            m_pEncoder, pcm.data(), static_cast<int>(pcm.size()), out.data(), static_cast<opus_int32>(out.size()));
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }

private:
    OpusEncoder* m_pEncoder = nullptr;
};

// One packet to push: its frame and header values.
struct TestPacket {
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    int32_t payloadType = TAVAE_G711_ULAW;
    std::vector<uint8_t> payload;
    uint32_t ssrc = 0x1234;
    uint32_t csi = 0;
};

// The packets of a tone: 20 ms frames from frame `first` on, sequence
// numbers and timestamps counting from 0 at frame 0.
inline std::vector<TestPacket> TonePackets(int32_t payloadType, size_t first, size_t count, double hz = 440.0)
{
    std::vector<TestPacket> packets;
    const bool opus = payloadType == TAVAE_OPUS;
    const uint32_t rate = opus ? 48000 : 8000;
    const uint32_t frame = rate / 50;
    OpusFrameEncoder encoder;
    const size_t from = opus ? 0 : first; // the encoder runs from the stream's start
    for (size_t k = from; k < first + count; ++k) {
        const std::vector<int16_t> pcm = Tone(hz, rate, k * frame, frame);
        TestPacket packet;
        packet.sequence = static_cast<uint16_t>(k);
        packet.timestamp = static_cast<uint32_t>(k * frame);
        packet.payloadType = payloadType;
        if (opus) {
            packet.payload = encoder.Encode(pcm);
        } else {
            packet.payload.resize(frame);
            if (payloadType == TAVAE_G711_ALAW)
                G711EncodeALawBlock(pcm.data(), packet.payload.data(), frame);
            else
                G711EncodeULawBlock(pcm.data(), packet.payload.data(), frame);
        }
        if (k >= first)
            packets.push_back(std::move(packet));
    }
    return packets;
}

// White noise 20 dB below full scale at `rate`, in 20 ms G.711 u-law
// packets, the same for every call.
inline std::vector<TestPacket> NoisePackets(size_t count, uint32_t rate)
{
    std::mt19937 random(83);
    std::normal_distribution<double> noise(0.0, 0.1 * 32767.0);
    const size_t frame = rate / 50;
    std::vector<TestPacket> packets(count);
    std::vector<int16_t> pcm(frame);
    for (size_t k = 0; k < count; ++k) {
        for (auto& sample : pcm)
            sample = static_cast<int16_t>(std::lround(std::clamp(noise(random), -32767.0, 32767.0)));
        TestPacket& p = packets[k];
        p.sequence = static_cast<uint16_t>(k);
        p.timestamp = static_cast<uint32_t>(k * frame);
        p.payload.resize(frame);
        G711EncodeULawBlock(pcm.data(), p.payload.data(), frame);
    }
    return packets;
}

// The received-packet record of a test packet.
inline TavAERecvPacket RecordOf(const TestPacket& p)
{
    TavAERecvPacket record{};
    record.uRtpTimestamp = p.timestamp;
    record.uPayloadLength = static_cast<uint32_t>(p.payload.size());
    record.pPayload = p.payload.data();
    record.uPayloadType = static_cast<uint8_t>(p.payloadType);
    record.uSequence = p.sequence;
    record.uSsrc = p.ssrc;
    record.uCsi = p.csi;
    return record;
}

// An engine of the stand-in at `rate` with its playback path started and
// manual pacing; everything put back at the end.
class StandInPlaybackTest : public ProcessDefaultsTest {
protected:
    static constexpr uint32_t kCallId = 4712;

    void SetUp() override
    {
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        MakeEngine(48000);
    }
    void TearDown() override
    {
        if (wrapper && started)
            wrapper->StopPlayback();
        engine.reset();
        wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
    void MakeEngine(int32_t rate)
    {
        if (wrapper && started)
            wrapper->StopPlayback();
        started = false;
        MakeStandInEngine(kCallId, rate, wrapper, engine);
        ASSERT_TRUE(engine);
        ASSERT_EQ(wrapper->StartPlayback(), 0);
        started = true;
    }
    // A playback channel that buffers up to `maxMs`, so that a test may
    // push a long stretch at once.
    int32_t MakeChannel(int32_t maxMs = 2000)
    {
        const int32_t channel = engine->CreatePlaybackChannel();
        EXPECT_GE(channel, 0);
        EXPECT_EQ(engine->SetPlayChannelBufferTime(channel, -1, maxMs), 0);
        return channel;
    }
    int32_t Push(int32_t channel, const TestPacket& packet, uint8_t flag = 0)
    {
        TavAERecvPacket record = RecordOf(packet);
        return engine->PushReceivedPacket(channel, record, flag, TavAERecvNetworkInfo{});
    }
    void PushAll(int32_t channel, const std::vector<TestPacket>& packets)
    {
        for (const TestPacket& p : packets)
            ASSERT_EQ(Push(channel, p), 0) << p.sequence;
    }
    // Plays `ms` and answers what the device played.
    std::vector<int16_t> Play(uint32_t ms)
    {
        tavaudioengine::testing::AdvanceAudio(ms);
        return Played();
    }
    std::vector<int16_t> Played()
    {
        tavaudioengine::WavAudio audio;
        EXPECT_EQ(tavaudioengine::TakePlayedAudio(*engine, audio), 0);
        return audio.samples;
    }
    tavaudioengine::testing::PlaybackChannelState ChannelState(int32_t channel)
    {
        tavaudioengine::testing::PlaybackChannelState state;
        EXPECT_TRUE(tavaudioengine::testing::FindPlaybackChannel(engine.get(), channel, state));
        return state;
    }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    bool started = false;
};

// The same on the mock clock, from a fixed start, with the channels' jitter
// words at hand.
class StandInPlaybackClockTest : public StandInPlaybackTest {
protected:
    static constexpr unsigned long long kStartUs = 7'000'000'000ULL;

    void SetUp() override
    {
        corekit::testing::SetMockTime(kStartUs);
        StandInPlaybackTest::SetUp();
    }
    void TearDown() override
    {
        StandInPlaybackTest::TearDown();
        corekit::testing::ClearMockTime();
    }
    TavAEPlayChannelJitter Jitter(int32_t channel)
    {
        TavAEPlayChannelJitter jitter{};
        EXPECT_EQ(engine->GetPlayChannelJitter(channel, &jitter), 0);
        return jitter;
    }
};

// The samples from the first one that is not 0 on (the start-up buffering
// plays silence).
inline std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& samples)
{
    auto it = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    return std::vector<int16_t>(it, samples.end());
}

inline double Rms(const std::vector<int16_t>& samples, size_t from, size_t count)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i, ++n)
        sum += static_cast<double>(samples[i]) * samples[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

} // namespace zeqtest
