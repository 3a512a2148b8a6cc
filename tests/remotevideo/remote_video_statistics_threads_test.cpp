// Receive statistics read by the application while the listen channel
// receives on one thread and decodes on its own, and while render windows
// come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "RemoteVideoTrackSupport.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeqtest {
namespace {

// Streams thirty pictures from a feeder thread while the test thread loops over GetStatistics and
// a render window that it adds and removes. An atomic flag tells the loop when the feeder has
// finished. After the join, the final counts are compared with what the stream was built from.
class RemoteVideoStatisticsThreads : public RemoteVideoTrackTest {};

TEST_F(RemoteVideoStatisticsThreads, ReadsWhileTheStreamIsReceivedAndDecoded)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 30;
    options.maxPayload = 400;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 30u);
    GoLive();

    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (const auto& packet : stream.packets) {
            std::vector<uint8_t> bytes = packet.rtp;
            (void)session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
        // The flag goes up only after this wait, so the loop below overlaps the decoding as well
        // as the receiving.
        kodo::testing::WaitForListenChannels();
        fed = true;
    });
    int windows[2] = {};
    int rounds = 0;
    uint32_t lastUnits = 0;
    // A fast feeder could finish before the first read; the second condition still guarantees
    // twenty rounds.
    while (!fed.load() || rounds < 20) {
        zeq::_tagVideoStatistics statistics{};
        const ZEQRESULT result = track->GetStatistics(statistics, rounds % 2 == 0);
        // Nothing received yet, or a record whose counts only grow.
        EXPECT_TRUE(result == ZEQ_S_OK || result == ZEQ_E_FAIL) << result;
        if (result == ZEQ_S_OK) {
            EXPECT_GE(statistics.stRecvStatistics.uAccessUnits, lastUnits);
            lastUnits = statistics.stRecvStatistics.uAccessUnits;
        }
        // Two handles alternate by round; the test uses just the addresses of these ints, not
        // their values.
        int* window = &windows[rounds % 2];
        EXPECT_EQ(track->AddRenderWindow(window), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveRenderWindow(window), ZEQ_S_OK);
        ++rounds;
    }
    // The loop uses EXPECT rather than ASSERT, so a failure still reaches this join; destroying a
    // joinable std::thread would end the process.
    feeder.join();

    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    EXPECT_EQ(statistics.stRecvStatistics.uPacketsReceived, stream.packets.size());
    EXPECT_EQ(statistics.stRecvStatistics.uPacketsLost, 0u);
    EXPECT_EQ(statistics.stRecvStatistics.uAccessUnits, stream.pictures.size());
    EXPECT_EQ(statistics.stRecvStatistics.uPicturesDecoded, stream.pictures.size());
    EXPECT_EQ(statistics.stRecvStatistics.uDecodeWidth, stream.width);
}

} // namespace
} // namespace zeqtest
