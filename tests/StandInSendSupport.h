#pragma once
// Fixtures over the audio engine stand-in's send side: an engine made
// through its wrapper, and a transport that records what the engine hands
// it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "AudioSignalChecks.h"
#include "corekit/testing.h"
#include "tavaudioengine/ITavAeTransport.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace zeqtest {

// One packet as the transport saw it, payload copied.
struct SentPacket {
    TAV_RtpMediaData data{};
    std::vector<uint8_t> payload;
};

struct SentDTMF {
    zeq::ZeqDTMFEvent event;
    int16_t volume;
    int16_t duration;
};

class RecordingTransport : public ITavAeTransport {
public:
    int32_t SendPacket(int32_t /*channelId*/, TAV_RtpMediaData* data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        SentPacket packet;
        packet.data = *data;
        packet.payload.assign(data->pPayload, data->pPayload + data->uPayloadLength);
        packet.data.pPayload = nullptr;
        packets.push_back(std::move(packet));
        return result;
    }
    int32_t SendRTCPPacket(int32_t, const void*, int32_t) override { return 0; }
    int32_t SendDTMFPacket(zeq::ZeqDTMFEvent event, int16_t volume, int16_t duration) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        dtmf.push_back({event, volume, duration});
        return result;
    }
    std::vector<SentPacket> Packets()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }
    // The u-law packets sent, decoded one after the other.
    std::vector<int16_t> DecodedULaw()
    {
        std::vector<int16_t> pcm;
        for (const SentPacket& p : Packets()) {
            const auto frame = DecodeG711(p.payload, false);
            pcm.insert(pcm.end(), frame.begin(), frame.end());
        }
        return pcm;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.size();
    }

    std::mutex mutex;
    std::vector<SentPacket> packets;
    std::vector<SentDTMF> dtmf;
    int32_t result = 0;
};

// The codec record the engine lists for a payload type.
inline TavAECodecInst EngineCodec(ITavAudioEngine& engine, int32_t payloadType)
{
    TavAECodecInst codec{};
    for (int32_t i = 0; i < engine.GetCodecCount(); ++i) {
        if (engine.GetCodecByIndex(i, codec) == 0 && codec.pltype == payloadType)
            return codec;
    }
    ADD_FAILURE() << "no codec " << payloadType;
    return codec;
}

// Replaces `engine` and `wrapper` by a new engine of the stand-in at `rate`
// for the call.
inline void MakeStandInEngine(uint32_t callId, int32_t rate, std::shared_ptr<ITavAudioEngineWrapper>& wrapper,
                              std::shared_ptr<ITavAudioEngine>& engine)
{
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(callId);
    wrapper = CTavAudioEngineWrapperManager::CreateInstance(callId);
    int32_t status = -1;
    ASSERT_EQ(wrapper->Init(&rate, 0, false, false, &status), 0);
    engine = wrapper->GetAudioEngine().lock();
    ASSERT_TRUE(engine);
}

// An engine of the stand-in at `rate`, its wrapper, and the process-wide
// controls restored afterwards.
class StandInSendTest : public ::testing::Test {
protected:
    static constexpr uint32_t kCallId = 4711;

    void SetUp() override { MakeEngine(48000); }
    void TearDown() override
    {
        engine.reset();
        wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
        tavaudioengine::testing::ClearEngineCallFailures();
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        tavaudioengine::ResetCaptureSignal();
        corekit::testing::ClearMockTime();
    }
    void MakeEngine(int32_t rate) { MakeStandInEngine(kCallId, rate, wrapper, engine); }
    // A record channel with the transport and the codec of a payload type.
    int32_t MakeChannel(int32_t payloadType)
    {
        const int32_t channel = engine->CreateRecordChannel(0);
        EXPECT_GE(channel, 0);
        EXPECT_EQ(engine->RegisterAudioTransport(channel, &transport), 0);
        if (payloadType >= 0) {
            EXPECT_EQ(engine->SetSendCodec(channel, EngineCodec(*engine, payloadType), false), 0);
        }
        return channel;
    }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    RecordingTransport transport;
};

} // namespace zeqtest
