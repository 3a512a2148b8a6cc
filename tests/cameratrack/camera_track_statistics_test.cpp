// The camera track's statistics record, its statistics entity and the
// identity it hands to the source channel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "zeq/ZeqVideoStatistics.h"

namespace {

using zeqtest::TestCameraTrack;

// Byte k of the processor's statistics record, and of the portrait
// filter's: two patterns that differ everywhere.
uint8_t PByte(size_t k) { return static_cast<uint8_t>(k + 1); }
// For k from 0 to 135 this runs from 0xF0 down to 0x69, while PByte runs from 0x01 up to 0x88.
// Neither gives 0 in that range, so a zero in the result can't be a copied byte. At the same k
// they would meet only if 2k were 239, which no integer satisfies, so a piece taken from the wrong
// record shows at its first byte.
uint8_t FByte(size_t k) { return static_cast<uint8_t>(0xF0 - k); }

// Positive on purpose: the track reports the larger of the entity's figure and this one, so
// against the entity's 0 the 77 must come through.
constexpr int32_t kParam30 = 77;

// The reference count and the empty interface query of the pattern objects.
template <class Interface>
class Counted : public Interface {
public:
    // The count starts at 1, so a newly created object already carries the reference its creator
    // hands out, and the factories below need no AddRef.
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        // The decision rests on the value this decrement returned. Reading m_refs again could see
        // another thread's change, and after the last release the object is gone, which is also
        // why the return uses the local copy.
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // The out pointer is cleared before the refusal, so a caller that ignores the result finds
    // null and not a stale pointer.
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }

protected:
    // Being protected, it keeps code outside from deleting through Counted. The override compiles
    // only because the interface's destructor is virtual, so the delete in Release also runs the
    // derived class's destructor.
    ~Counted() override = default;

private:
    std::atomic<uint32_t> m_refs{1};
};

// A processor that answers its statistics with the P pattern and
// parameter 30 with kParam30, and takes every other parameter.
class PatternProcessing : public Counted<kodo::IVyrVideoProcessing> {
public:
    int32_t SetOption(int32_t, void*, uint32_t) override { return kodo::VYR_OK; }
    int32_t GetOption(int32_t option, void* value, uint32_t size) override
    {
        // Both the id and the exact size must match. A track asking for the record with another
        // size would get VYR_E_FAIL and none of the P bytes, and the piece comparison would then
        // fail.
        if (option == 14 && size == 136) {
            for (size_t k = 0; k < 136; ++k)
                static_cast<uint8_t*>(value)[k] = PByte(k);
            return kodo::VYR_OK;
        }
        if (option == 30 && size == 4) {
            std::memcpy(value, &kParam30, 4);
            return kodo::VYR_OK;
        }
        return kodo::VYR_E_FAIL;
    }
    int32_t SetNotifySink(kodo::IVyrVideoProcessingNotifySink*) override { return kodo::VYR_OK; }
};

// A portrait filter that answers its statistics with the F pattern.
class PatternPortraitFilter : public Counted<kodo::IVyrPortraitFilter> {
public:
    int32_t SetBackground(const void*, uint64_t, uint32_t, kodo::video_frame_stride_struct_) override { return 0; }
    int32_t SetBlurSigma(float, float) override { return 0; }
    int32_t SetGamma(float) override { return 0; }
    int32_t Shutdown() override { return 0; }
    int32_t GetParam(int32_t id, void* buffer, int32_t size) override
    {
        // The same id and size as the processor's record, but with the F bytes, so that the two
        // sources can be told apart after the track has merged them.
        if (id != 14 || size != 136 || !buffer)
            return kodo::VYR_E_FAIL;
        for (size_t k = 0; k < 136; ++k)
            static_cast<uint8_t*>(buffer)[k] = FByte(k);
        return kodo::VYR_OK;
    }
    int32_t SetParam(int32_t, const void*, int32_t) override { return 0; }
    int32_t SetMLEngineSink(kodo::IVyrMLEngineSink*) override { return 0; }
    int32_t Prepare() override { return 0; }
    int32_t SetFilterSink(kodo::IVyrFerunFilterSink*) override { return 0; }
};

// The camera track's hook with the pattern objects in place of the
// stand-in's processor and system-framework portrait filter.
class PatternKodoHook : public zeqtest::CameraTrackKodoHook {
public:
    // The caller receives the object with its count at 1 and ends its life with Release; the hook
    // keeps no pointer to it.
    int32_t KodoVyrCreateVideoProcessing(int32_t, void*, kodo::IVyrVideoProcessing** processing, uint32_t) override
    {
        *processing = new PatternProcessing();
        return 0;
    }
    int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t) override
    {
        *filter = new PatternPortraitFilter();
        return 0;
    }
};

// One run of bytes the track copies: `width` bytes starting at offset `from` of a 136-byte source
// record land at offset `at` of _tagVideoStatistics.
struct Piece {
    size_t at;
    size_t width;
    bool processing; // P, or else F
    size_t from;
};
// Read {1636, 36, true, 12} as: bytes 1636 to 1671 of the result hold P bytes 12 to 47, that is
// the values 13 to 48. The pieces don't overlap, and the highest source byte used is 131, within
// the 136. A change to the layout of _tagVideoStatistics has to be carried over here by hand.
const Piece kPieces[] = {{1624, 8, true, 0},   {1632, 4, true, 8},   {1636, 36, true, 12}, {1728, 4, false, 0},
                         {1748, 4, false, 48}, {1756, 4, true, 72},  {1816, 1, false, 60}, {1817, 1, false, 61},
                         {1820, 8, false, 52}, {1828, 4, false, 64}, {1832, 4, false, 68}, {1836, 8, false, 80},
                         {1844, 4, false, 88}, {1928, 4, false, 76}, {1944, 8, true, 96},  {1952, 8, true, 104},
                         {1964, 8, true, 116}, {1972, 8, true, 124}};

const uint8_t* Bytes(const zeq::_tagVideoStatistics& statistics)
{
    return reinterpret_cast<const uint8_t*>(&statistics);
}

class CameraTrackStatistics : public zeqtest::CameraTrackEffectsTest {
protected:
    // Whether byte `at` of the record lies in one of the pieces.
    static bool InPiece(size_t at)
    {
        for (const Piece& piece : kPieces) {
            if (at >= piece.at && at < piece.at + piece.width)
                return true;
        }
        // These four bytes hold iProcessing30. They are not in the table because the track
        // computes them as a maximum and doesn't copy them, yet they must count as written, or the
        // checks on untouched bytes would trip over the 77.
        return at >= 1752 && at < 1756;
    }
};

TEST_F(CameraTrackStatistics, WithoutAnEntityNothingIsWritten)
{
    TestCameraTrack* track = MakeCamera();
    zeq::_tagVideoStatistics statistics;
    // A fill that is neither 0 nor a likely figure makes an untouched byte distinguishable from
    // one that was written as zero.
    std::memset(&statistics, 0xAB, sizeof statistics);
    EXPECT_EQ(track->GetStatistics(statistics, false), ZEQ_E_FAIL);
    for (size_t k = 0; k < sizeof statistics; ++k)
        ASSERT_EQ(Bytes(statistics)[k], 0xAB) << k;
}

TEST_F(CameraTrackStatistics, EveryPieceOfTheProcessorAndFilterRecordsLandsInPlace)
{
    // The exchange comes before MakeCamera because the track obtains its processor and its
    // portrait filter through the hook's factories; a later exchange would leave it with the
    // fixture's processor.
    zeq::setKodoHook(nullptr);
    hook = new PatternKodoHook();
    zeq::setKodoHook(hook);
    TestCameraTrack* track = MakeCamera();
    // Type 3 is the portrait effect. The F bytes depend on it: once it is removed further down,
    // those pieces read zero.
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeq::_tagVideoStatistics statistics;
    std::memset(&statistics, 0xAB, sizeof statistics);
    ASSERT_EQ(track->GetStatistics(statistics, true), ZEQ_S_OK);
    for (const Piece& piece : kPieces) {
        for (size_t k = 0; k < piece.width; ++k) {
            // For the piece {1748, 4, false, 48} and k = 0, byte 1748 must be FByte(48), which is
            // 240 - 48 = 192.
            const uint8_t expected = piece.processing ? PByte(piece.from + k) : FByte(piece.from + k);
            EXPECT_EQ(Bytes(statistics)[piece.at + k], expected) << piece.at << "+" << k;
        }
    }
    EXPECT_EQ(statistics.iProcessing30, kParam30) << "the larger of the entity's 0 and the processor's";
    for (size_t k = 0; k < sizeof statistics; ++k) {
        // These bytes were 0xAB before the call, so their zeros show that the entity's answer
        // fills the whole record and that the pieces are laid over it without spilling into their
        // neighbours.
        if (!InPiece(k)) {
            ASSERT_EQ(Bytes(statistics)[k], 0) << "the entity's zeros stay at " << k;
        }
    }
    // The record is not refilled before the second query. It still holds the nonzero F bytes of
    // the first, so a zero afterwards means the call really replaced them.
    ASSERT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    for (const Piece& piece : kPieces) {
        if (!piece.processing) {
            EXPECT_EQ(Bytes(statistics)[piece.at], 0) << "no portrait effect: F is zero at " << piece.at;
        }
    }
}

TEST_F(CameraTrackStatistics, WithoutProcessorAndEffectThePiecesAreZero)
{
    auto* track = new TestCameraTrack(); // never initialised: no processor
    track->AddRef();
    tracks.push_back(track);
    // One value on each side of zero. With no processor the figure to compare with is 0, so 50
    // stays 50 and -5 is raised to 0.
    for (int32_t entityValue : {50, -5}) {
        zeq::_tagVideoStatistics statistics;
        std::memset(&statistics, 0xAB, sizeof statistics);
        statistics.iProcessing30 = entityValue;
        // Called directly, without the entity's part of GetStatistics before it. The bytes outside
        // the pieces must therefore keep their 0xAB here, where the full query turned them to
        // zero.
        EXPECT_EQ(track->GetStatisticsOthers(statistics), ZEQ_S_OK);
        for (const Piece& piece : kPieces) {
            for (size_t k = 0; k < piece.width; ++k)
                EXPECT_EQ(Bytes(statistics)[piece.at + k], 0) << piece.at << "+" << k;
        }
        EXPECT_EQ(statistics.iProcessing30, entityValue < 0 ? 0 : entityValue);
        for (size_t k = 0; k < sizeof statistics; ++k) {
            if (!InPiece(k)) {
                ASSERT_EQ(Bytes(statistics)[k], 0xAB) << k;
            }
        }
    }
}

TEST_F(CameraTrackStatistics, RenderersAndTheCameraAddTheirFigures)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    void* const first = reinterpret_cast<void*>(0x7001);
    void* const second = reinterpret_cast<void*>(0x7002);
    ASSERT_EQ(track->AddRenderWindow(first), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    // The second window joins after two pictures. It sees 5 of them and the first sees 2 + 5 = 7,
    // so the sum is 12; with both attached from the start it would be 14, and a swapped or doubled
    // count would be harder to notice.
    ASSERT_EQ(track->AddRenderWindow(second), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 5), 5u);
    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    EXPECT_EQ(statistics.uRendererStatistic, 12u) << "7 and 5 pictures drawn";
    EXPECT_EQ(statistics.fCaptureFrameRate, Engine().format.fFrameRate);
    // Guards the equality above, which would also hold if both rates were zero.
    EXPECT_GT(statistics.fCaptureFrameRate, 0.0f);
    uint64_t pictures = 0;
    // The figure sits at the start of a raw byte area, so it is copied out; reading it through a
    // cast pointer would depend on alignment and aliasing.
    std::memcpy(&pictures, statistics.aCaptureInfo, sizeof pictures);
    EXPECT_EQ(pictures, 7u) << "the camera's own figures";
    uint64_t processed = 0;
    std::memcpy(&processed, statistics.aProcessing0, sizeof processed);
    EXPECT_EQ(processed, 7u) << "the stand-in processor's pictures in";
}

// ---- the entity and the identity ----

TEST_F(CameraTrackStatistics, OneEntityPerCallId)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    ASSERT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    zeqStore::ITrackvaultEntity* first = zeqStore::testing::LiveEntities()[0];
    zeqStore::testing::EntityRecord record;
    ASSERT_TRUE(zeqStore::testing::ReadEntity(first, record));
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.callId, kCallId);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::CreateTrackvaultEntity, same CallId to create. Do nothing", track)));
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    zeq::_tagVideoStatistics statistics{};
    // The entity's result is set to a success code other than ZEQ_S_OK, so that the query below
    // can tell a passed-on answer from a fixed one.
    zeqStore::testing::SetStatisticsAnswer(ZEQ_S_FALSE);
    EXPECT_EQ(track->GetStatistics(statistics, true), ZEQ_S_FALSE) << "the entity's answer";
    ASSERT_TRUE(zeqStore::testing::ReadEntity(first, record));
    // Exactly one entry: the track asked the entity once and handed the reset flag through
    // unchanged.
    EXPECT_EQ(record.statisticsResets, std::vector<bool>{true});
}

TEST_F(CameraTrackStatistics, AFailedCreationKeepsNoneAndAPartialOneKeepsIt)
{
    TestCameraTrack* track = MakeCamera();
    zeqStore::testing::SetNextEntityCreationResult(ZEQ_E_FAIL);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_E_FAIL);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::InCreateTrackvaultEntity, create TrackvaultEntity failed!", track)));
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    zeq::_tagVideoStatistics statistics{};
    EXPECT_EQ(track->GetStatistics(statistics, false), ZEQ_E_FAIL);
    zeqStore::testing::SetNextEntityCreationResult(ZEQ_S_FALSE);
    // The same code also means "same call id, nothing done", but the failed attempt left no entity
    // behind, so here it is the creation's own answer. It is a success code, and the entity is
    // kept.
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    EXPECT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
}

TEST_F(CameraTrackStatistics, AnIdentityKeepsOrRenewsTheEntityAndReachesTheChannel)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeqStore::ITrackvaultEntity* first = zeqStore::testing::LiveEntities().at(0);

    // The low 32 bits carry the call id and the high 32 bits another number. The 5 is made 64 bits
    // wide before the shift, since shifting a 32-bit int by 32 is undefined.
    uint64_t identity = (uint64_t{5} << 32) | kCallId;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    ASSERT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    EXPECT_EQ(zeqStore::testing::LiveEntities()[0], first) << "the same call keeps its entity";
    kodo::testing::SourceParam param = Channel().params.at(54);
    EXPECT_EQ(param.value, 0);
    ASSERT_EQ(param.data.size(), 8u);
    uint64_t sent = 0;
    std::memcpy(&sent, param.data.data(), sizeof sent);
    EXPECT_EQ(sent, identity);

    const size_t releases = zeqStore::testing::EntityReleases().size();
    // Now the low half changes to 77, giving 2 * 4294967296 + 77 = 8589934669. A different call id
    // is what makes the track release its entity and create another.
    identity = (uint64_t{2} << 32) | 77u;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    ASSERT_EQ(zeqStore::testing::EntityReleases().size(), releases + 1);
    const zeqStore::testing::EntityRelease released = zeqStore::testing::EntityReleases().back();
    EXPECT_EQ(released.kind, 1);
    EXPECT_EQ(released.callId, kCallId) << "released under its own call id";
    EXPECT_EQ(released.entity, first);
    ASSERT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    zeqStore::testing::EntityRecord record;
    ASSERT_TRUE(zeqStore::testing::ReadEntity(zeqStore::testing::LiveEntities()[0], record));
    EXPECT_EQ(record.callId, 77u);
    // `param` is a copy taken before the second SetOption, so it has to be fetched again to see
    // the new identity.
    param = Channel().params.at(54);
    std::memcpy(&sent, param.data.data(), sizeof sent);
    EXPECT_EQ(sent, identity);
}

TEST_F(CameraTrackStatistics, IdentityWithoutAChannelIsAFailure)
{
    auto* t = new TestCameraTrack();
    t->AddRef();
    tracks.push_back(t);
    // The track was never initialised and has no channel to pass the identity to. The entity is
    // dealt with regardless of that, so the failure doesn't mean that nothing was done.
    EXPECT_EQ(t->UpdateIdentityToInstances(), ZEQ_E_FAIL);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u) << "the entity is made all the same";
}

} // namespace
