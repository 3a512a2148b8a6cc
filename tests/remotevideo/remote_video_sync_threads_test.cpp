// Play decisions and jitter reports on the listen channel's decode thread
// while the application sets, replaces and clears the sync controller and
// adds and removes observers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RemoteVideoTrackSupport.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "fakes/VideoSyncController.h"
#include "zeq/IZeqMediaSyncObject.h"

namespace zeqtest {
namespace {

// Feeds forty pictures from one thread while another keeps swapping two sync controllers and one
// observer on the same track. The final checks do not depend on how the threads interleaved: no
// controller is still referenced and every decoded picture is accounted for.
class RemoteVideoSyncThreads : public RemoteVideoTrackTest {};

TEST_F(RemoteVideoSyncThreads, DecisionsWhileTheControllerAndObserversChange)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 40;
    options.maxPayload = 400;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_FALSE(stream.packets.empty());
    void* view = nullptr;
    // This view holds a reference of its own, given back by the Release at the end.
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, &view), ZEQ_S_OK);
    auto* member = static_cast<zeq::IZeqMediaSyncObject*>(view);
    VideoSyncController first;
    VideoSyncController second;
    second.mode = 0;
    RecordingRemoteVideoObserver observer;
    GoLive();

    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (const auto& packet : stream.packets) {
            std::vector<uint8_t> bytes = packet.rtp;
            (void)session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
        kodo::testing::WaitForListenChannels();
        fed = true;
    });
    int rounds = 0;
    while (!fed.load() || rounds < 20) {
        EXPECT_EQ(member->SetSyncController(&first), ZEQ_S_OK);
        EXPECT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
        // The second controller replaces the first directly, without a null in between, so both
        // replacing and clearing run in each round.
        EXPECT_EQ(member->SetSyncController(&second), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
        EXPECT_EQ(member->SetSyncController(nullptr), ZEQ_S_OK);
        ++rounds;
    }
    feeder.join();

    // Both controllers live on the stack, so a reference still held here would outlive its object.
    EXPECT_EQ(first.GetRefCount(), 0u);
    EXPECT_EQ(second.GetRefCount(), 0u);
    const kodo::testing::ListenChannelReport report = OnlyChannel();
    EXPECT_EQ(report.picturesDecoded, stream.pictures.size());
    // Which pictures are dropped varies with timing, so the sum is checked and not either count
    // alone.
    EXPECT_EQ(report.picturesDelivered + report.picturesDropped, report.picturesDecoded);
    member->Release();
}

} // namespace
} // namespace zeqtest
