#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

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

} // namespace
