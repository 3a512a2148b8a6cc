/*
 * Checks the layer shared by media tracks: default answers, label and flag, the codec slot, the
 * RTP channel binding, receiving and the config helper, and finally the gamestate layer's fixed
 * answers. The fake codec and channel expose their reference counts, so the tests can follow when
 * the track takes and drops a reference. A received packet goes from the track's packet part to
 * the bound channel, whose result comes back unchanged. The channel's lock guards both binding and
 * receiving, so a failed lock stops either one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ProcessDefaults.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeMediaCodec.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/TestTracks.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace {

using zeqtest::FakeMediaCodec;
using zeqtest::FakeRTPChannel;
using zeqtest::TestGamestateTrack;
using zeqtest::TestMediaTrack;
using MediaLayer = zeq::CZeqMediaTrack<zeq::IZeqMediaTrack>;

// Built with the trace macro itself, so pointers in the expected texts are formatted exactly as in
// the logged ones.
std::string Self(const void* object) { return ZEQ_TRACE_TEXT(zeq::self(object)); }
std::string Pointer(const void* p) { return ZEQ_TRACE_TEXT(p); }

// One track with the application's reference.
class MediaTrackTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { track->AddRef(); }
    void TearDown() override
    {
        // A test that releases the track itself must set the pointer to null; otherwise the last
        // reference would be given back twice.
        if (track) {
            EXPECT_EQ(track->Release(), 0u);
        }
    }
    // The "[this=...]" of the layer's own lines.
    std::string TrackSelf() const { return Self(static_cast<MediaLayer*>(track)); }
    std::string BindLine(const void* from, const void* to) const
    {
        // The spelling and the literal %d are compared character by character and have to match
        // the logged text.
        return "CZeqMediaTrack::SetRTPChanne oldchannel = %d" + Pointer(from) + " newchannel=" + Pointer(to) +
               TrackSelf();
    }

    TestMediaTrack* track = new TestMediaTrack();
    // A member that starts with no references. The track is released in TearDown, before the
    // members are destroyed, so the channel outlives its binding.
    FakeRTPChannel channel;
};

TEST_F(MediaTrackTest, NewTrackAnswersTheLayerDefaults)
{
    // Out values start away from the expected answer where possible, such as label 99 before an
    // expected 0, so a getter that writes nothing is caught.
    zeq::ZeqTrackState state = zeq::ZeqTrackState_Error;
    EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Init);
    uint32_t label = 99;
    EXPECT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 0u);
    bool enabled = false;
    EXPECT_EQ(track->GetTrackEnabled(enabled), ZEQ_S_OK);
    EXPECT_TRUE(enabled);
    // Not a usable pointer, just a non-null value that GetCodec has to overwrite.
    zeq::IZeqMediaCodec* codec = reinterpret_cast<zeq::IZeqMediaCodec*>(1);
    EXPECT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    EXPECT_EQ(codec, nullptr);
    auto role = zeq::ZeqTrackRole_Remote;
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(role), 0);
    velo::IRTPChannel* held = &channel;
    EXPECT_EQ(track->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(track->GetRTPChannel(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetCodec(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SwitchCodec(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->UpdateIdentityToInstances(), ZEQ_E_FAIL); // the test track's own answer
    // The qualified name bypasses the virtual call and reaches the layer's own answer, which
    // differs from the test track's override above.
    EXPECT_EQ(track->MediaLayer::UpdateIdentityToInstances(), ZEQ_E_NOTIMPL);

    EXPECT_EQ(track->CallId(), 0u);
    EXPECT_EQ(track->SessionType(), 15u);
    EXPECT_FALSE(track->DataTerminatedAtRTP());
    // The config helper's call id is separate from the CallId above: unset, one is kNoCallId and
    // the other 0.
    EXPECT_EQ(track->ConfigCallId(), zeqStore::kNoCallId);
}

TEST_F(MediaTrackTest, LabelAndFlagAreKeptAsGiven)
{
    ASSERT_EQ(track->SetTrackLabel(0xCAFE), ZEQ_S_OK);
    ASSERT_EQ(track->SetTrackEnabled(false), ZEQ_S_OK);
    uint32_t label = 0;
    bool enabled = true;
    ASSERT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
    ASSERT_EQ(track->GetTrackEnabled(enabled), ZEQ_S_OK);
    EXPECT_EQ(label, 0xCAFEu);
    EXPECT_FALSE(enabled);
}

// The codec slot holds exactly one reference, taken before the old one goes.
TEST_F(MediaTrackTest, CodecSlotHoldsOneReference)
{
    // The flags live outside the codecs, so they can still be read after a codec has been
    // destroyed.
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new FakeMediaCodec(&firstGone);
    auto* second = new FakeMediaCodec(&secondGone);
    first->AddRef();
    second->AddRef();

    EXPECT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(track->SetCodec(first), ZEQ_S_OK);
    EXPECT_EQ(first->Release(), 1u); // only the track's reference is left
    // Setting the same codec while the track holds the only reference goes from 1 to 2 and back to
    // 1. Releasing first would reach 0 and destroy the codec being set.
    ASSERT_EQ(track->SetCodec(first), ZEQ_S_OK);
    ASSERT_FALSE(firstGone);
    EXPECT_EQ(first->GetRefCount(), 1u);

    zeq::IZeqMediaCodec* out = nullptr;
    ASSERT_EQ(track->GetCodec(&out), ZEQ_S_OK);
    EXPECT_EQ(out, first);
    // GetCodec adds a reference for the caller, who has to release it.
    EXPECT_EQ(first->GetRefCount(), 2u);
    out->Release();

    ASSERT_EQ(track->SetCodec(second), ZEQ_S_OK);
    EXPECT_TRUE(firstGone);
    // One reference is the test's and one the track's. Releasing the track drops the second, and
    // the codec survives until the test lets go.
    EXPECT_EQ(second->GetRefCount(), 2u);
    track->Release();
    track = nullptr;
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_TRUE(secondGone);
}

// Walks the binding through null, one channel, the same channel again, another channel and back to
// null, checking the counts on the way.
TEST_F(MediaTrackTest, RebindingKeepsOneReferenceAndLogsEachBinding)
{
    FakeRTPChannel other;
    other.AddRef(); // the stack's own reference
    corekit::testing::TraceCapture capture;

    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    // Binding the same channel twice still leaves one reference, so the second call released as
    // much as it took.
    EXPECT_EQ(channel.Refs(), 1u);
    ASSERT_EQ(track->SetRTPChannel(&other), ZEQ_S_OK);
    EXPECT_EQ(channel.Refs(), 0u);
    EXPECT_EQ(other.Refs(), 2u);
    velo::IRTPChannel* held = nullptr;
    ASSERT_EQ(track->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, &other);
    // GetRTPChannel only lends the pointer: the count stays at 2, and the caller must not release
    // it, unlike a codec from GetCodec.
    EXPECT_EQ(other.Refs(), 2u);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(other.Refs(), 1u); // as before the track bound it

    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.level, 2u);
        EXPECT_EQ(line.module, "ZEQ");
        lines.push_back(line.text);
    }
    // Five calls give five lines; binding null over null and a channel over itself are logged as
    // well.
    EXPECT_EQ(lines, (std::vector<std::string>{BindLine(nullptr, nullptr), BindLine(nullptr, &channel),
                                               BindLine(&channel, &channel), BindLine(&channel, &other),
                                               BindLine(&other, nullptr)}));
    other.Release();
}

// The interface, the packet view and AttachRTPChannel all reach the
// concrete track's SetRTPChannel.
TEST_F(MediaTrackTest, EveryBindingRoadReachesTheTracksOverride)
{
    zeq::IZeqMediaTrack* asTrack = track;
    zeq::IZeqRTPPackObject* asPacket = track->PacketPart();
    ASSERT_EQ(asTrack->AttachRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(asPacket->SetRTPChannel(nullptr), ZEQ_S_OK);
    ASSERT_EQ(asPacket->SetRTPChannel(&channel), ZEQ_S_OK);
    // One attach and two sets through the packet view; the GetRTPChannel that follows does not
    // count.
    EXPECT_EQ(track->setChannelCalls.load(), 3);
    velo::IRTPChannel* held = nullptr;
    ASSERT_EQ(asPacket->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, &channel);
    EXPECT_EQ(channel.Refs(), 1u);
}

// A track that goes while it holds a channel removes the channel's data
// hook while its reference still keeps the channel, then lets it go.
TEST_F(MediaTrackTest, ReleaseCleansUpAndLetsTheChannelGo)
{
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty());
    EXPECT_EQ(track->Release(), 0u);
    track = nullptr;
    // One entry means the hook was removed once, and its value 1 means the track still held its
    // reference at that moment. Releasing first would have recorded 0.
    EXPECT_EQ(channel.refsDuringHookRemoval, std::vector<uint32_t>{1});
    EXPECT_EQ(channel.Refs(), 0u);
}

TEST_F(MediaTrackTest, UnboundTrackGoesWithoutCallingAChannel)
{
    // Unbinding in good time leaves the track with no channel to clean up, so the final release
    // makes no hook call.
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(track->Release(), 0u);
    track = nullptr;
    EXPECT_TRUE(channel.refsDuringHookRemoval.empty());
}

// The session hands packets to the track through its packet view (see also
// the session-side contract of every track); that road logs nothing, not
// even without a channel.
TEST_F(MediaTrackTest, ReceivingLogsNothing)
{
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    zeq::IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, 16, &package), ZEQ_S_OK);
    uint8_t bytes[12] = {0x80, 0x60};
    zeq::IZeqRTPPackObject* view = track->PacketPart();

    corekit::set_external_trace_mask(4);
    corekit::testing::TraceCapture capture;
    // Without a channel both receive calls answer ZEQ_E_POINTER, and the package's count stays at
    // 1, so a refused package is not kept.
    EXPECT_EQ(view->ReceiveRTPPacket(package), ZEQ_E_POINTER);
    EXPECT_EQ(view->ReceiveRTPPacket(bytes, sizeof bytes, true), ZEQ_E_POINTER);
    EXPECT_EQ(package->GetRefCount(), 1u);
    EXPECT_TRUE(capture.Lines().empty());

    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    // Binding the channel logged a line; it is cleared so that the emptiness check covers
    // receiving alone.
    capture.Clear();
    // An arbitrary, easily recognised value that has to come back unchanged through the track.
    channel.receiveResult = 0x46014101;
    EXPECT_EQ(view->ReceiveRTPPacket(package), 0x46014101);
    EXPECT_EQ(view->ReceiveRTPPacket(bytes, sizeof bytes, false), 0x46014101);
    EXPECT_TRUE(capture.Lines().empty());
    // One package and one raw buffer: each form of the call reached its own counterpart on the
    // channel.
    EXPECT_EQ(channel.packages.size(), 1u);
    EXPECT_EQ(channel.raw.size(), 1u);

    package->Release();
    allocator->Release();
}

// A channel mutex that cannot be taken leaves the binding as it was.
TEST_F(MediaTrackTest, FailedChannelLockChangesNothing)
{
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    corekit::testing::TraceCapture capture;
    corekit::testing::FailNextLocks(1);
    // The unbinding fails before it touches anything, so the channel keeps the track's reference.
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("CZeqMediaTrack::SetRTPChannel, lock fail" + TrackSelf()));
    EXPECT_EQ(channel.Refs(), 1u);
    corekit::testing::FailNextLocks(1);
    uint8_t byte = 0;
    // ZEQ_E_FAIL tells a failed lock apart from a missing channel, which answers ZEQ_E_POINTER.
    // The packet is dropped and does not reach the channel.
    EXPECT_EQ(track->ReceiveRTPPacket(&byte, 1, false), ZEQ_E_FAIL);
    EXPECT_TRUE(channel.raw.empty());
    // The lock failure was for one call only, so unbinding works now.
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
}

TEST_F(MediaTrackTest, InitZeqConfigBindsTheHelperAndKeepsTheSessionType)
{
    corekit::testing::TraceCapture capture;
    for (zeq::ZeqDirection direction : {0, 1, 7}) {
        // Cleared in each round, so the line found below belongs to this direction and not to an
        // earlier one.
        capture.Clear();
        ASSERT_EQ(track->InitZeqConfig(4711, zeq::ZeqSessionType_ScreenShare, direction), ZEQ_S_OK);
        EXPECT_EQ(track->ConfigCallId(), 4711u);
        EXPECT_EQ(track->SessionType(), 2u);
        EXPECT_EQ(track->CallId(), 0u); // the identity's call id comes from the identity option
        EXPECT_TRUE(capture.Has("zeq::CZeqMediaTrack<T>::InitZeqConfig, callId=4711, sessionType=2" + TrackSelf()));
    }

    // The helper refuses the unbound call id; the session type is kept anyway.
    const ZEQRESULT refused = track->InitZeqConfig(zeqStore::kNoCallId, zeq::ZeqSessionType_Gamestate, 0);
    EXPECT_NE(refused, ZEQ_S_OK);
    // After the refusal the session type has moved on to 5 while the helper still holds call id
    // 4711, so a failed call is not a full rollback.
    EXPECT_EQ(track->SessionType(), 5u);
    EXPECT_EQ(track->ConfigCallId(), 4711u);
    // The line is logged for a refused call too; kNoCallId prints as 4294967295, the largest 32
    // bit unsigned value.
    EXPECT_TRUE(capture.Has("zeq::CZeqMediaTrack<T>::InitZeqConfig, callId=4294967295, sessionType=5" + TrackSelf()));
}

// The gamestate layer accepts events without acting on a payload, and its remaining operations
// answer ZEQ_E_NOTIMPL until a concrete track overrides them.
TEST(GamestateTrackLayer, AnswersItsKindAndLeavesItsOperationsOpen)
{
    auto* track = new TestGamestateTrack();
    track->AddRef();
    // Starts as another kind, so the check fails if GetMediaType writes nothing.
    zeq::ZeqTrackType type = zeq::ZeqTrackType_Audio;
    EXPECT_EQ(track->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Gamestate);
    // Includes -1, since the answer is meant to be the same whatever the event value.
    for (int event : {0, 1, 11, 15, 16, -1}) {
        EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), nullptr, 0), ZEQ_S_OK) << event;
    }
    // Plain aligned storage gives the reference something to bind to; the call is expected to
    // answer ZEQ_E_NOTIMPL.
    alignas(8) unsigned char statistics[256] = {};
    EXPECT_EQ(track->GetStatistics(*reinterpret_cast<zeq::_tagVideoStatistics*>(statistics), false), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->AddEffect(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->RemoveEffect(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->UnusedGamestateSlot(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->Release(), 0u);
}

} // namespace
