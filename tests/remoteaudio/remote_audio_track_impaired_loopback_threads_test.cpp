// The microphone track of one engine into the remote audio track of another
// over an impairing network, its packets delivered on the network's own
// thread while the audio is paced by hand: the receiving session counts
// what arrived, and the tone still plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioLoopbackSupport.h"
#include "ImpairedRoadSupport.h"
#include "zeq/ZeqSessionStatistics.h"

namespace {

class RemoteAudioTrackImpairedLoopbackThreads : public zeqtest::AudioLoopbackTest {
protected:
    void TearDown() override
    {
        if (road)
            road->Stop();
        AudioLoopbackTest::TearDown();
    }

    std::unique_ptr<zeqtest::ImpairedRoad> road;
    std::atomic<uint32_t> refused{0};
};

TEST_F(RemoteAudioTrackImpairedLoopbackThreads, TheSessionCountsWhatTheNetworkDeliveredAndTheTonePlays)
{
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    road = std::make_unique<zeqtest::ImpairedRoad>(
        transport, zeqcall::ImpairmentFigures{10, 5, 5, 0, 0, 1}, [this](uint8_t* data, uint32_t size, bool) {
            if (receiver->ReceiveRTPPacket(remote, data, size, false) != ZEQ_S_OK)
                refused.fetch_add(1);
        });
    ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
    ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
    Run(3000);
    ASSERT_EQ(microphone->Stop(), ZEQ_S_OK);
    ASSERT_TRUE(road->Drain());
    road->Stop();

    const zeqcall::ImpairmentCounts counts = road->Counts();
    ASSERT_EQ(counts.offered, transport.rtp.size());
    EXPECT_GE(counts.offered, 140u) << "a 20 ms packet at a time";
    EXPECT_GT(counts.lost, 0u);
    EXPECT_GT(counts.duplicated, 0u);
    EXPECT_EQ(road->Delivered(), counts.offered - counts.lost + counts.duplicated);
    zeq::_tagSessionStatistics sending{};
    zeq::_tagSessionStatistics receiving{};
    const ZEQRESULT sent = sender->GetStatistics(sending);
    const ZEQRESULT received = receiver->GetStatistics(receiving);
    ASSERT_TRUE(sent == ZEQ_S_OK || sent == ZEQ_S_FALSE) << sent;
    ASSERT_TRUE(received == ZEQ_S_OK || received == ZEQ_S_FALSE) << received;
    EXPECT_EQ(sending.uSendPackets, counts.offered);
    EXPECT_EQ(receiving.uRecvPackets, road->Delivered() - refused.load());

    (void)tavaudioengine::testing::AdvanceAudio(200);
    EXPECT_GT(zeqtest::Rms(TakePlayed()), 1000.0) << "the tone plays through the losses";
}

} // namespace
