// The audio engine stand-in's playback channel taking packets: what it
// refuses while it is still buffering.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ProcessDefaults.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/TavAERecvPacket.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;

class StandInPlaybackChannel : public zeqtest::ProcessDefaultsTest {
protected:
    static constexpr uint32_t kCallId = 61;

    void SetUp() override
    {
        wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
        int32_t rate = 48000;
        int32_t status = -1;
        ASSERT_EQ(wrapper->Init(&rate, 0, false, false, &status), 0);
        engine = wrapper->GetAudioEngine().lock();
        ASSERT_TRUE(engine);
        channel = engine->CreatePlaybackChannel();
        ASSERT_GE(channel, 0);
    }
    void TearDown() override
    {
        if (engine && channel >= 0) {
            EXPECT_EQ(engine->DeletePlaybackChannel(channel), 0);
        }
        engine.reset();
        wrapper.reset();
        (void)CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
    int32_t Push(uint16_t sequence, uint32_t rtpTimestamp)
    {
        TavAERecvPacket packet{};
        packet.uRtpTimestamp = rtpTimestamp;
        packet.uPayloadLength = sizeof payload;
        packet.pPayload = payload;
        packet.uPayloadType = TAVAE_G711_ULAW;
        packet.uSequence = sequence;
        packet.uSsrc = 0x1234;
        TavAERecvNetworkInfo network{};
        return engine->PushReceivedPacket(channel, packet, 0, network);
    }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    int32_t channel = -1;
    uint8_t payload[160] = {};
};

// A timestamp exactly half the clock's range before the buffering start is
// as far behind as a timestamp can be: refused as late, not taken as the new
// start (the distance has no positive 32-bit value).
TEST_F(StandInPlaybackChannel, APacketHalfTheTimestampRangeBehindIsRefused)
{
    const struct {
        const char* name;
        uint32_t first;
        uint32_t second;
    } cases[] = {{"half the range behind", 0x80000000u + 160u, 160u},
                 {"half the range behind, wrapping", 160u, 0x80000000u + 160u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (channel >= 0) {
            ASSERT_EQ(engine->DeletePlaybackChannel(channel), 0);
        }
        channel = engine->CreatePlaybackChannel();
        ASSERT_GE(channel, 0);
        ASSERT_EQ(Push(1, c.first), 0);
        EXPECT_EQ(Push(2, c.second), -100);
        tt::PlaybackChannelState state;
        ASSERT_TRUE(tt::FindPlaybackChannel(engine.get(), channel, state));
        EXPECT_EQ(state.uPacketsTaken, 1u);
        EXPECT_EQ(state.uPacketsRefused, 1u);
    }
}

} // namespace
