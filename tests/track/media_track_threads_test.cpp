#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>

#include "TortureSupport.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::FakeRTPChannel;
using zeqtest::TestMediaTrack;

// A session rebinds the track while the application hands it packets: a
// channel is never used after the track let go of its last reference (the
// stack deletes it then), and every packet reaches a live channel.
TEST(MediaTrackThreads, RebindingWhileReceivingNeverTouchesAReleasedChannel)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    zeq::IZeqRTPPackObject* view = track->PacketPart();
    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    std::thread receiver([&] {
        uint8_t bytes[12] = {0x80};
        while (!done.load()) {
            const ZEQRESULT res = view->ReceiveRTPPacket(bytes, sizeof bytes, false);
            if (res == ZEQ_S_OK)
                ++delivered;
            else
                EXPECT_EQ(res, ZEQ_E_POINTER);
            (void)track->CheckRTPChannel();
        }
    });
    for (int i = 0; i < 300 || delivered.load() == 0; ++i) {
        auto* next = new FakeRTPChannel(true);
        next->AddRef();
        ASSERT_EQ(view->SetRTPChannel(next), ZEQ_S_OK);
        next->Release(); // from here the track's reference keeps it alive
        if (i % 5 == 0) {
            ASSERT_EQ(track->AttachRTPChannel(nullptr), ZEQ_S_OK);
        }
    }
    done = true;
    receiver.join();
    EXPECT_GT(delivered.load(), 0);
    ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->Release(), 0u);
}

// The application asks for the bound channel, which takes no lock, while
// the session binds and unbinds the track: every answer is a channel that
// was bound, or none.
TEST(MediaTrackThreads, ChannelQueriesWhileTheSessionRebinds)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    zeq::IZeqRTPPackObject* view = track->PacketPart();
    FakeRTPChannel first, second;
    std::atomic<bool> done{false};
    std::thread application([&] {
        while (!done.load()) {
            velo::IRTPChannel* bound = reinterpret_cast<velo::IRTPChannel*>(uintptr_t{1});
            ASSERT_EQ(view->GetRTPChannel(&bound), ZEQ_S_OK);
            EXPECT_TRUE(bound == nullptr || bound == &first || bound == &second);
        }
    });
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(view->SetRTPChannel(i % 3 == 0 ? nullptr : i % 3 == 1 ? &first : &second), ZEQ_S_OK);
    }
    done = true;
    application.join();
    velo::IRTPChannel* bound = nullptr;
    ASSERT_EQ(view->GetRTPChannel(&bound), ZEQ_S_OK);
    EXPECT_EQ(bound, &second) << "the last binding of the loop";
    ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(first.Refs(), 0u);
    EXPECT_EQ(second.Refs(), 0u);
    EXPECT_EQ(track->Release(), 0u);
}

// A channel whose receive stays inside the delivery until the test lets it
// go, as a channel does while its sink or data hook works.
class HoldingRTPChannel : public FakeRTPChannel {
public:
    int32_t ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) override
    {
        entered.set_value();
        leave.get_future().wait();
        return FakeRTPChannel::ReceiveRTPPacket(data, size, discard);
    }
    std::promise<void> entered;
    std::promise<void> leave;
};

// The session unbinds the track while a packet is being delivered into its
// channel on the receiving thread: the unbinding does not wait for the
// delivery, and the delivery finishes on a channel that is still alive.
TEST(MediaTrackThreads, AnUnbindingDoesNotWaitForADeliveryInProgress)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    zeq::IZeqRTPPackObject* view = track->PacketPart();
    HoldingRTPChannel channel;
    ASSERT_EQ(view->SetRTPChannel(&channel), ZEQ_S_OK);
    std::thread receiver([&] {
        uint8_t bytes[12] = {0x80};
        EXPECT_EQ(view->ReceiveRTPPacket(bytes, sizeof bytes, false), ZEQ_S_OK);
    });
    channel.entered.get_future().wait();
    zeqtest::Torture torture({});
    torture.Watched("SetRTPChannel(nullptr) during a delivery",
                    [&] { EXPECT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK); });
    EXPECT_EQ(channel.Refs(), 1u) << "the delivery holds the channel";
    channel.leave.set_value();
    torture.Watched("join the receiver", [&] { receiver.join(); });
    EXPECT_EQ(track->Release(), 0u);
}

} // namespace
