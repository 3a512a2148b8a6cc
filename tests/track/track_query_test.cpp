#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/TestTracks.h"

namespace {

using zeqtest::TestGamestateTrack;
using zeqtest::TestMediaTrack;

struct Row {
    const _tagUUID* iid;
    void* part; // null: the id is not answered
};

// Walks a track's interface table from one of its parts: every listed id
// hands out its part with one more reference (a null out-pointer is
// ZEQ_E_INVALIDARG), IZeqUnknown the primary part (a null out-pointer is
// ZEQ_E_POINTER), every id the track does not answer ZEQ_E_NOINTERFACE with
// the out-pointer cleared (a null out-pointer ZEQ_E_POINTER).
void ExpectTable(zeq::IZeqUnknown* from, zeq::IZeqUnknown* primary, const std::vector<Row>& rows)
{
    const uint32_t before = from->GetRefCount();
    for (const Row& row : rows) {
        void* out = reinterpret_cast<void*>(1);
        if (row.part) {
            EXPECT_EQ(from->QueryInterface(*row.iid, nullptr), ZEQ_E_INVALIDARG);
            ASSERT_EQ(from->QueryInterface(*row.iid, &out), ZEQ_S_OK);
            EXPECT_EQ(out, row.part);
            EXPECT_EQ(from->GetRefCount(), before + 1);
            primary->Release();
        } else {
            EXPECT_EQ(from->QueryInterface(*row.iid, nullptr), ZEQ_E_POINTER);
            EXPECT_EQ(from->QueryInterface(*row.iid, &out), ZEQ_E_NOINTERFACE);
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(from->GetRefCount(), before);
    }
    void* out = nullptr;
    EXPECT_EQ(from->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(from->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(primary));
    EXPECT_EQ(from->GetRefCount(), before + 1);
    primary->Release();
}

TEST(TrackInterfaceTable, EveryPartAnswersTheSameTable)
{
    auto* track = new TestMediaTrack();
    track->AddRef();
    zeq::IZeqUnknown* primary = track->PrimaryPart();
    const std::vector<Row> rows = {
        {&zeq::IID_IZeqMediaEventNotifier, track->PrimaryPart()},
        {&zeq::IID_IZeqMediaSyncObject, track->SyncPart()},
        {&zeq::IID_IZeqRTPPackObject, track->PacketPart()},
        {&zeq::IID_IZeqRemoteAudioTrack, nullptr},
        {&zeq::IID_IZeqExternalInputter, nullptr},
        {&zeq::IID_IZeqGamestateTrack, nullptr},
    };
    // Three parts at three addresses, one count.
    EXPECT_NE(static_cast<void*>(track->SyncPart()), static_cast<void*>(track->PrimaryPart()));
    EXPECT_NE(static_cast<void*>(track->PacketPart()), static_cast<void*>(track->PrimaryPart()));
    ExpectTable(primary, primary, rows);
    ExpectTable(track->SyncPart(), primary, rows);
    ExpectTable(track->PacketPart(), primary, rows);
    EXPECT_EQ(track->PacketPart()->Release(), 0u);
}

// Like the mixed-audio and preview tracks: no packet interface, so a media
// session cannot take the track.
TEST(TrackInterfaceTable, TrackWithoutPacketInterfaceRefusesIt)
{
    auto* track = new TestMediaTrack(false);
    track->AddRef();
    zeq::IZeqUnknown* primary = track->PrimaryPart();
    ExpectTable(primary, primary,
                {{&zeq::IID_IZeqMediaEventNotifier, track->PrimaryPart()},
                 {&zeq::IID_IZeqRTPPackObject, nullptr},
                 {&zeq::IID_IZeqMediaSyncObject, nullptr}});
    EXPECT_EQ(track->Release(), 0u);
}

TEST(TrackInterfaceTable, GamestateTrackAnswersItsInterfaceFirst)
{
    auto* track = new TestGamestateTrack();
    track->AddRef();
    zeq::IZeqUnknown* primary = track->PrimaryPart();
    const std::vector<Row> rows = {
        {&zeq::IID_IZeqGamestateTrack, track->PrimaryPart()},
        {&zeq::IID_IZeqMediaEventNotifier, track->PrimaryPart()},
        {&zeq::IID_IZeqRTPPackObject, track->PacketPart()},
        {&zeq::IID_IZeqMediaSyncObject, nullptr},
    };
    ExpectTable(primary, primary, rows);
    ExpectTable(track->PacketPart(), primary, rows);
    EXPECT_EQ(track->Release(), 0u);
}

} // namespace
