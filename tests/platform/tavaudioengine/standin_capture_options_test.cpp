// The stand-in engine's capture-path switches that change what it sends:
// the Opus encoder's bandwidth and bit-rate mode, and VAD.
#include <gtest/gtest.h>

#include <set>

#include "StandInSendSupport.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;

class StandInCaptureOptions : public zeqtest::StandInSendTest {
protected:
    void SetUp() override
    {
        StandInSendTest::SetUp();
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        channel = MakeChannel(TAVAE_OPUS);
    }
    // One second of capture; the Opus packets sent in it.
    std::vector<zeqtest::SentPacket> OneSecond()
    {
        transport.packets.clear();
        EXPECT_EQ(wrapper->StartCapture(channel), 0);
        EXPECT_EQ(tt::AdvanceAudio(1000), 100);
        EXPECT_EQ(wrapper->StopCapture(channel), 0);
        return transport.Packets();
    }
    // The audio bandwidths the packets' TOC bytes name: 0 narrow, 1 medium,
    // 2 wide, 3 super-wide, 4 full band.
    static std::set<int> Bandwidths(const std::vector<zeqtest::SentPacket>& packets)
    {
        std::set<int> out;
        for (const auto& packet : packets) {
            const int config = packet.payload.at(0) >> 3;
            if (config < 12)
                out.insert(config / 4);
            else if (config < 16)
                out.insert(config < 14 ? 3 : 4);
            else
                out.insert(config < 20 ? 0 : config < 24 ? 2 : config < 28 ? 3 : 4);
        }
        return out;
    }

    int32_t channel = -1;
};

TEST_F(StandInCaptureOptions, TheEncodedBandwidthLimitsTheOpusAudioBandwidth)
{
    EXPECT_EQ(Bandwidths(OneSecond()), std::set<int>{4}) << "full band at 48000 Hz";
    ASSERT_EQ(engine->SetEncodedBandwidth(channel, 8000), 0);
    EXPECT_EQ(Bandwidths(OneSecond()), std::set<int>{0});
    ASSERT_EQ(engine->SetEncodedBandwidth(channel, 16000), 0);
    EXPECT_EQ(Bandwidths(OneSecond()), std::set<int>{2});
    EXPECT_EQ(engine->SetEncodedBandwidth(channel, 0), -1);
    EXPECT_EQ(engine->SetEncodedBandwidth(channel + 100, 8000), -1);
}

TEST_F(StandInCaptureOptions, WithoutVBREveryPacketHasTheSameSize)
{
    ASSERT_EQ(engine->SetOpusVBR(channel, false), 0);
    const auto packets = OneSecond();
    ASSERT_EQ(packets.size(), 50u);
    std::set<size_t> sizes;
    for (const auto& packet : packets)
        sizes.insert(packet.payload.size());
    EXPECT_EQ(sizes.size(), 1u);
    bool fec = true;
    EXPECT_EQ(engine->GetFECStatus(channel, &fec), 0);
    EXPECT_FALSE(fec);
}

TEST_F(StandInCaptureOptions, VADLeavesSilentFramesOut)
{
    tavaudioengine::SetCaptureSilence();
    EXPECT_EQ(OneSecond().size(), 50u);
    ASSERT_EQ(engine->SetVADStatus(channel, true, 0), 0);
    EXPECT_TRUE(OneSecond().empty());
    ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
    EXPECT_EQ(OneSecond().size(), 50u);
}

// In-band FEC is the encoder's: Opus takes it, with the loss it is to
// cover, and reads back what it runs with; G.711 has none and its refusal
// is the answer.
TEST_F(StandInCaptureOptions, InBandFECIsWhatTheEncoderTakes)
{
    tt::RecordChannelState state;
    ASSERT_EQ(engine->SetFECStatus(channel, true), 0);
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), channel, state));
    EXPECT_EQ(state.iEncoderFEC, 1);
    EXPECT_EQ(state.iEncoderExpectedLoss, 10);
    bool fec = false;
    EXPECT_EQ(engine->GetFECStatus(channel, &fec), 0);
    EXPECT_TRUE(fec);
    ASSERT_EQ(engine->SetFECStatus(channel, false), 0);
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), channel, state));
    EXPECT_EQ(state.iEncoderFEC, 0);
    EXPECT_EQ(state.iEncoderExpectedLoss, 0);

    const int32_t g711 = MakeChannel(TAVAE_G711_ULAW);
    EXPECT_EQ(engine->SetFECStatus(g711, true), -1);
    fec = true;
    EXPECT_EQ(engine->GetFECStatus(g711, &fec), 0);
    EXPECT_FALSE(fec);
    EXPECT_EQ(engine->SetFECStatus(g711, false), 0) << "off is what it is";
    ASSERT_TRUE(tt::FindRecordChannel(engine.get(), g711, state));
    EXPECT_EQ(state.iEncoderFEC, -1);

    // Wanted on Opus, FEC does not survive a switch to G.711.
    ASSERT_EQ(engine->SetFECStatus(channel, true), 0);
    ASSERT_EQ(engine->SetSendCodec(channel, zeqtest::EngineCodec(*engine, TAVAE_G711_ULAW), false), 0);
    EXPECT_EQ(engine->GetFECStatus(channel, &fec), 0);
    EXPECT_FALSE(fec);
}

} // namespace
