#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "fakes/FakeMediaTrack.h"
#include "fakes/FakeRTPChannel.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqRTPPackObject.h"

namespace {

using zeq::IZeqMediaTrack;
using zeq::IZeqRTPPackObject;
using zeqtest::FakeMediaTrack;
using zeqtest::FakeRTPChannel;

static_assert(zeq::ZeqTrackType_Audio == 1 && zeq::ZeqTrackType_Video == 2 && zeq::ZeqTrackType_Gamestate == 4,
              "track kinds as GetMediaType answers them");
static_assert(zeq::ZeqTrackOption_MaxPayloadSize == 90, "maximum payload size option");

IZeqRTPPackObject* PacketViewOf(IZeqMediaTrack* track)
{
    void* view = nullptr;
    if (track->QueryInterface(zeq::IID_IZeqRTPPackObject, &view) != ZEQ_S_OK)
        return nullptr;
    return static_cast<IZeqRTPPackObject*>(view);
}

// A session-side view of one track, reached only through its interfaces.
class TrackInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = new FakeMediaTrack(zeq::ZeqTrackType_Audio, zeq::ZeqTrackRole_Local);
        track = fake;
        track->AddRef();
    }
    void TearDown() override { EXPECT_EQ(track->Release(), 0u); }

    FakeMediaTrack* fake = nullptr;
    IZeqMediaTrack* track = nullptr;
    FakeRTPChannel channel;
};

TEST_F(TrackInterfacesTest, PacketViewIsTheSameObjectWithOneCount)
{
    IZeqRTPPackObject* view = PacketViewOf(track);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, static_cast<IZeqRTPPackObject*>(fake));
    EXPECT_EQ(track->GetRefCount(), 2u);
    EXPECT_EQ(view->GetRefCount(), 2u);

    // Every id found from one view is found from the other.
    void* back = nullptr;
    ASSERT_EQ(view->QueryInterface(zeq::IID_IZeqUnknown, &back), ZEQ_S_OK);
    EXPECT_EQ(back, static_cast<zeq::IZeqUnknown*>(track));
    static_cast<zeq::IZeqUnknown*>(back)->Release();
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqRTPPackObject, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    back = reinterpret_cast<void*>(1);
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaSession, &back), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(view->Release(), 1u);
}

TEST(TrackInterfaces, TrackWithoutPacketViewIsRefused)
{
    auto* preview = new FakeMediaTrack(zeq::ZeqTrackType_Video, zeq::ZeqTrackRole_Preview, false);
    preview->AddRef();
    void* view = reinterpret_cast<void*>(1);
    EXPECT_EQ(preview->QueryInterface(zeq::IID_IZeqRTPPackObject, &view), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(preview->GetRefCount(), 1u);
    preview->Release();
}

// The order in which a session binds a track, then unbinds it.
TEST_F(TrackInterfacesTest, BindingAsTheSessionDoes)
{
    ASSERT_EQ(track->SetTrackLabel(0x1234), ZEQ_S_OK);
    zeq::ZeqTrackType type{};
    ASSERT_EQ(track->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Audio);
    IZeqRTPPackObject* view = PacketViewOf(track);
    ASSERT_NE(view, nullptr);
    uint32_t label = 0;
    ASSERT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 0x1234u);
    ASSERT_EQ(view->SetRTPChannel(&channel), ZEQ_S_OK);
    view->Release();
    track->AddRef();
    zeq::ZeqTrackRole role{};
    ASSERT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    ASSERT_EQ(role, zeq::ZeqTrackRole_Local);
    uint32_t maxPayload = 1184;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_MaxPayloadSize, &maxPayload, sizeof maxPayload), ZEQ_S_OK);
    ASSERT_EQ(fake->options.size(), 1u);
    EXPECT_EQ(fake->options[0].value, 1184u);
    EXPECT_EQ(fake->options[0].size, 4u);

    EXPECT_EQ(channel.Refs(), 1u);
    velo::IRTPChannel* held = nullptr;
    ASSERT_EQ(fake->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, &channel);
    EXPECT_EQ(channel.Refs(), 1u);

    view = PacketViewOf(track);
    ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
    view->Release();
    EXPECT_EQ(channel.Refs(), 0u);
    track->Release();
}

TEST_F(TrackInterfacesTest, RebindingKeepsOneReferenceOnTheHeldChannel)
{
    FakeRTPChannel other;
    ASSERT_EQ(fake->SetRTPChannel(nullptr), ZEQ_S_OK); // nothing held: nothing changes
    ASSERT_EQ(fake->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(fake->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(channel.Refs(), 1u);
    ASSERT_EQ(track->AttachRTPChannel(&other), ZEQ_S_OK);
    EXPECT_EQ(channel.Refs(), 0u);
    EXPECT_EQ(other.Refs(), 1u);
    ASSERT_EQ(fake->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(other.Refs(), 0u);
}

TEST_F(TrackInterfacesTest, ReceivedPacketsReachTheChannelUnchanged)
{
    IZeqRTPPackObject* view = PacketViewOf(track);
    uint8_t bytes[12] = {0x80};
    EXPECT_EQ(view->ReceiveRTPPacket(bytes, sizeof bytes, false), ZEQ_E_POINTER);

    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    zeq::IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 12, &package), ZEQ_S_OK);
    EXPECT_EQ(view->ReceiveRTPPacket(package), ZEQ_E_POINTER);
    EXPECT_EQ(package->GetRefCount(), 1u);

    ASSERT_EQ(view->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(view->ReceiveRTPPacket(package), ZEQ_S_OK);
    EXPECT_EQ(view->ReceiveRTPPacket(bytes, sizeof bytes, true), ZEQ_S_OK);
    channel.receiveResult = 0x123;
    EXPECT_EQ(view->ReceiveRTPPacket(bytes, 5, false), 0x123);

    ASSERT_EQ(channel.packages.size(), 1u);
    EXPECT_EQ(channel.packages[0], package);
    EXPECT_EQ(channel.refsDuringPackage[0], 2u); // the track's own reference for the call
    ASSERT_EQ(channel.raw.size(), 2u);
    EXPECT_EQ(channel.raw[0].data, bytes);
    EXPECT_EQ(channel.raw[0].size, 12u);
    EXPECT_TRUE(channel.raw[0].discard);
    EXPECT_EQ(channel.raw[0].refsDuringCall, 2u);
    EXPECT_FALSE(channel.raw[1].discard);
    EXPECT_EQ(channel.Refs(), 1u);

    ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
    view->Release();
    package->Release();
    allocator->Release();
}

TEST_F(TrackInterfacesTest, CheckRTPChannelMapsTheChannelAnswer)
{
    EXPECT_EQ(track->CheckRTPChannel(), ZEQ_E_POINTER);
    ASSERT_EQ(track->AttachRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_EQ(track->CheckRTPChannel(), ZEQ_S_OK);
    channel.checkResult = 7;
    EXPECT_EQ(track->CheckRTPChannel(), ZEQ_E_FAIL);
    ASSERT_EQ(track->AttachRTPChannel(nullptr), ZEQ_S_OK);
}

// A channel replaced while packets arrive is never used after its last
// reference is gone (the stack deletes it then).
TEST_F(TrackInterfacesTest, RebindingWhileReceivingNeverTouchesAReleasedChannel)
{
    IZeqRTPPackObject* view = PacketViewOf(track);
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        uint8_t bytes[4] = {};
        while (!done.load()) {
            const ZEQRESULT res = view->ReceiveRTPPacket(bytes, sizeof bytes, false);
            EXPECT_TRUE(res == ZEQ_S_OK || res == ZEQ_E_POINTER);
        }
    });
    for (int i = 0; i < 500; ++i) {
        auto* next = new FakeRTPChannel(true);
        next->AddRef();
        ASSERT_EQ(view->SetRTPChannel(next), ZEQ_S_OK);
        next->Release(); // the track's reference keeps it alive
        if (i % 7 == 0) {
            ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
        }
    }
    done = true;
    receiver.join();
    ASSERT_EQ(view->SetRTPChannel(nullptr), ZEQ_S_OK);
    view->Release();
}

} // namespace
