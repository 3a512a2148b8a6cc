// The listen channel's reorder window on the real clock while packets come
// on one thread and the application reads the statistics on another: in
// thread mode 0 the channel's own thread releases what the window held
// once its time passes, in mode 1 the decode thread. How many packets the
// window found out of order, repeated and lost does not depend on when the
// threads ran: a swapped packet that comes after its window passed counts
// as late instead of reordered, and its sequence as lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "RemoteVideoTrackSupport.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeqtest {
namespace {

class ListenReorderThreads : public RemoteVideoTrackTest, public ::testing::WithParamInterface<int32_t> {
protected:
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(GetParam()); }
};

TEST_P(ListenReorderThreads, TheWindowsFiguresAddUpWhateverTheTiming)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 30;
    options.idrPeriod = 5;
    options.maxPayload = 150;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 30u);
    // Every 10th packet from 5 swapped with the one after it, every 10th
    // from 2 sent twice, every 10th from 8 lost. (The very first packet is
    // not swapped: the window starts at the first sequence it sees.)
    std::vector<size_t> order;
    uint64_t swaps = 0;
    uint64_t repeats = 0;
    uint64_t drops = 0;
    for (size_t i = 0; i < stream.packets.size(); ++i) {
        if (i % 10 == 5 && i + 1 < stream.packets.size()) {
            order.push_back(i + 1);
            order.push_back(i);
            ++swaps;
            ++i;
        } else if (i % 10 == 2) {
            order.push_back(i);
            order.push_back(i);
            ++repeats;
        } else if (i % 10 == 8) {
            // Lost only once a later packet shows the gap.
            if (i + 1 < stream.packets.size())
                ++drops;
        } else {
            order.push_back(i);
        }
    }
    GoLive();
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (size_t i : order) {
            std::vector<uint8_t> bytes = stream.packets[i].rtp;
            (void)session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
        fed.store(true);
    });
    while (!fed.load()) {
        zeq::_tagVideoStatistics statistics{};
        (void)track->GetStatistics(statistics, false);
        kodo::testing::TickListenChannels();
    }
    feeder.join();
    kodo::testing::WaitForListenQueues();
    // No packet follows the last gap: the window's time lets it go.
    ASSERT_TRUE(Eventually([] { return OnlyChannel().packetsHeld == 0; }));
    const kodo::testing::ListenChannelReport channel = OnlyChannel();
    EXPECT_EQ(channel.packetsReordered + channel.packetsLate, swaps);
    EXPECT_EQ(channel.packetsDuplicate, repeats);
    EXPECT_EQ(channel.packetsLost - channel.packetsLate, drops);
    EXPECT_GT(channel.keyFrameLostReports, 0u);
    EXPECT_GT(channel.picturesDecoded, 0u);
    EXPECT_LT(channel.picturesDecoded, 30u);
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, ListenReorderThreads, ::testing::Values(0, 1), ThreadModeName);

} // namespace
} // namespace zeqtest
