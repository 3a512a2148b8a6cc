/*
 * Checks, byte by byte, what GetStatistics writes into the application's record and what it leaves
 * alone. Records start out filled with one pattern byte, so a test can tell a field that was
 * written, even with zero, from one nobody filled. The stream figures come from the track's
 * statistics entity, the capture block from the capture engine or a camera's estimate, and the
 * rest from the track. Without an entity nothing is filled, so a test sets the call id and creates
 * the entity before it reads. The last tests follow that entity through creation, replacement and
 * release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareSendingSupport.h"
#include "corekit/testing.h"
#include "ShareTrackSupport.h"
#include "trackvault/testing.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeq::_tagScreenShareStatistics;

// Not zero, so a field the track clears differs from one it skips. The filler of the stream
// entries, 0x10 to 0x16, does not collide with it either.
constexpr uint8_t kPattern = 0xA5;
constexpr uint32_t kCallId = 9;
// The key the slide detection value is stored under. The track finds the value only if call id and
// session type match as well.
constexpr const char* kSlideKey = "Metrics_videoslide_content_detection";

// A capture engine that reports the statistics a test gives it.
class StatisticsCaptureEngine : public zeqtest::RecordingScreenCaptureEngine {
public:
    // Fills `stats` even when `answer` is a failure, so a test can make the call fail without
    // changing the figures. The call count shows whether the track asked at all.
    ZEQRESULT GetShareCapturerStatistics(zeq::_tagScreenShareCaptureStatistics& stats) override
    {
        ++statisticsCalls;
        stats = reported;
        return answer;
    }
    zeq::_tagScreenShareCaptureStatistics reported{};
    int statisticsCalls = 0;
};

// A record as the application hands it in: every byte the pattern.
_tagScreenShareStatistics Patterned()
{
    _tagScreenShareStatistics s;
    // Valid only while the record is trivially copyable; a member with its own constructor would
    // rule out filling it this way.
    std::memset(&s, kPattern, sizeof s);
    return s;
}

// Covers the bytes from `from` up to, but not including, from + length: (1460, 116) ends at 1575,
// just before the field at 1576. The range must lie within the record, since it is not checked
// here.
bool Untouched(const _tagScreenShareStatistics& s, size_t from, size_t length)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    for (size_t i = from; i < from + length; ++i)
        if (bytes[i] != kPattern)
            return false;
    return true;
}

// Reads a field by its byte offset, which pins the record's layout and not just its member names.
// memcpy avoids any demand on alignment; V must be trivially copyable.
template <class V>
V At(const _tagScreenShareStatistics& s, size_t offset)
{
    V v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + offset, sizeof v);
    return v;
}

// Stream entry `i`: bytes 0x10 + i, with its own values at 28, 40 and 48.
std::vector<uint8_t> StreamEntry(uint32_t i)
{
    // Entry 2, for example, is filled with 0x12 and holds 102 at 28, 3.5 at 40 and 202 at 48. Such
    // halves are exact in a float, so the tests can compare them with plain equality. The size
    // must be 240, the length the stream slots are compared over.
    std::vector<uint8_t> e(zeq::kScreenShareStreamEntrySize, static_cast<uint8_t>(0x10 + i));
    const uint32_t at28 = 100 + i;
    const float at40 = 1.5f + static_cast<float>(i);
    const uint32_t at48 = 200 + i;
    std::memcpy(e.data() + 28, &at28, 4);
    std::memcpy(e.data() + 40, &at40, 4);
    std::memcpy(e.data() + 48, &at48, 4);
    return e;
}

std::vector<std::vector<uint8_t>> Streams(uint32_t count)
{
    std::vector<std::vector<uint8_t>> streams;
    for (uint32_t i = 0; i < count; ++i)
        streams.push_back(StreamEntry(i));
    return streams;
}

class ShareTrackStatistics : public zeqtest::ShareTrackTest {
protected:
    // The base fixture finishes first, and only then is the entity store emptied, so entities are
    // not reset under a track the fixture still has to deal with.
    void TearDown() override
    {
        zeqtest::ShareTrackTest::TearDown();
        zeqStore::testing::ResetEntities();
    }
    // A track with its statistics entity for kCallId.
    ShareTrackHarness* WithEntity()
    {
        // The call id comes first because the entity is created for it. The checks are EXPECT and
        // not ASSERT since a gtest ASSERT cannot be used in a function that returns a value.
        ShareTrackHarness* t = Make();
        t->SetCallIdForTest(kCallId);
        EXPECT_EQ(t->CreateTrackvaultEntity(), ZEQ_S_OK);
        EXPECT_NE(t->TrackvaultEntity(), nullptr);
        return t;
    }
};

TEST_F(ShareTrackStatistics, WithoutAnEntityTheRecordIsUntouched)
{
    ShareTrackHarness* t = MakeWired();
    t->SetCallIdForTest(kCallId);
    _tagScreenShareStatistics s = Patterned();
    // The call gives up before it reads anything: the record stays as it was, and even the wired
    // capture engine is not asked.
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_E_FAIL);
    EXPECT_TRUE(Untouched(s, 0, sizeof s));
    EXPECT_TRUE(engine.Calls().empty());
}

TEST_F(ShareTrackStatistics, TheLastValidStreamIsSummarised)
{
    // The counts sit at the edges: 0 has no last stream, 1 and 6 are summarised, 7 is not. With 7
    // the count is still stored as reported, but the stream slots are compared only up to
    // kScreenShareMaxStreams.
    struct Case {
        uint32_t reported;
        zeq::ZeqContentType type;
        bool summarised;
    };
    const Case cases[] = {
        {0, zeq::ZeqContentType_Video, false}, {3, zeq::ZeqContentType_Video, true},
        {3, zeq::ZeqContentType_Text, true},   {1, zeq::ZeqContentType_Video, true},
        {6, zeq::ZeqContentType_Text, true},   {7, zeq::ZeqContentType_Video, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        ShareTrackHarness* t = WithEntity();
        t->SetContentType(c.type);
        ASSERT_TRUE(zeqStore::testing::ReportShareStreams(t->TrackvaultEntity(), Streams(c.reported)));
        _tagScreenShareStatistics s = Patterned();
        EXPECT_EQ(t->GetStatistics(s, true), ZEQ_S_OK);
        EXPECT_EQ(s.uNumStreams, c.reported);
        for (uint32_t i = 0; i < std::min(c.reported, zeq::kScreenShareMaxStreams); ++i)
            EXPECT_EQ(std::vector<uint8_t>(s.aStreams[i], s.aStreams[i] + 240), StreamEntry(i)) << i;
        if (c.summarised) {
            // With 3 streams reported the last is entry 2. Its first 8 bytes become the id, its
            // value at 48 (202) goes to 1452, the one at 40 (3.5) to 1456 and the one at 28 (102)
            // to 1576.
            const uint32_t last = c.reported - 1;
            const std::vector<uint8_t> entry = StreamEntry(last);
            EXPECT_EQ(std::vector<uint8_t>(s.aLastStreamId, s.aLastStreamId + 8),
                      std::vector<uint8_t>(entry.begin(), entry.begin() + 8));
            EXPECT_EQ(At<uint32_t>(s, 1452), 200 + last);
            EXPECT_EQ(At<float>(s, 1456), 1.5f + static_cast<float>(last));
            EXPECT_EQ(At<uint32_t>(s, 1576), 100 + last);
            EXPECT_EQ(At<uint8_t>(s, 1720), c.type == zeq::ZeqContentType_Video ? 1 : 0);
        } else {
            // These 16 bytes are the 8-byte id and the two 4-byte values after it, so no part of
            // the summary may be written.
            EXPECT_TRUE(Untouched(s, 1444, 16));
            EXPECT_TRUE(Untouched(s, 1576, 4));
            EXPECT_TRUE(Untouched(s, 1720, 1));
        }
        // What neither the entity nor the track fills keeps the caller's bytes.
        EXPECT_TRUE(Untouched(s, 1460, 116));
        // Runs up to 2064, where the capture statistics begin.
        EXPECT_TRUE(Untouched(s, 1721, 343));
        zeqStore::testing::EntityRecord record;
        ASSERT_TRUE(zeqStore::testing::ReadEntity(t->TrackvaultEntity(), record));
        // One entry that is true: the entity was read once for the call, and the caller's reset
        // flag reached it.
        EXPECT_EQ(record.statisticsResets, std::vector<bool>{true});
        Drop(t);
    }
}

TEST_F(ShareTrackStatistics, AScreenShareReportsTheCaptureEngine)
{
    ShareTrackHarness* t = WithEntity();
    StatisticsCaptureEngine screen;
    screen.reported = {1234, 0, 1920, 1080, 1280, 720, 15.0f, 0};
    // The engine lives on the test's stack, so the track has to let go of it through
    // DestroyCapturer before the test returns.
    t->PlaceCaptureEngine(&screen);
    _tagScreenShareStatistics s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    EXPECT_EQ(s.stCaptureStatistics.uCapturedFrames, 1234u);
    EXPECT_EQ(s.stCaptureStatistics.iCaptureDisplayWidth, 1920);
    EXPECT_EQ(s.stCaptureStatistics.iLastFrameHeight, 720);
    EXPECT_EQ(screen.statisticsCalls, 1);
    // The engine's failure is not the statistics' failure.
    screen.answer = ZEQ_E_FAIL;
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    (void)t->DestroyCapturer();

    // Without a capture engine the capture statistics keep the caller's bytes.
    s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    // The capture block is 32 bytes, from 2064 to 2095.
    EXPECT_TRUE(Untouched(s, 2064, 32));
}

TEST_F(ShareTrackStatistics, ACameraShareReportsItsEstimateAndTheSourceSizeTwice)
{
    ShareTrackHarness* t = WithEntity();
    StatisticsCaptureEngine screen;
    t->PlaceCaptureEngine(&screen);
    // The camera id makes this a camera share: the placed engine is no longer asked, and the
    // capture block is filled from the estimate and the source size.
    t->SetCameraId("camera-1");
    t->SetCameraEstimate(30, 66);
    t->SetSourceSize(1280, 720);
    _tagScreenShareStatistics s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    const uint32_t expected[] = {30, 66, 1280, 720, 1280, 720};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(At<uint32_t>(s, 2064 + 4 * i), expected[i]) << i;
    // Six 4-byte values fill 24 of the block's 32 bytes, and the last 8 stay the caller's.
    EXPECT_TRUE(Untouched(s, 2088, 8));
    EXPECT_EQ(screen.statisticsCalls, 0);
    (void)t->DestroyCapturer();
}

// Reading the statistics brings a shared camera's estimate up to date:
// whole seconds at the camera's rate since the last update.
TEST_F(ShareTrackStatistics, ACameraSharesEstimateGrowsWithEachRead)
{
    ShareTrackHarness* t = WithEntity();
    StatisticsCaptureEngine screen;
    t->PlaceCaptureEngine(&screen);
    t->SetCameraId("camera-1");
    // The clock is set before OnStarted, so the estimate counts from exactly 10 seconds.
    corekit::testing::SetMockTime(10'000'000ull);
    EXPECT_EQ(t->OnStarted(nullptr, 0, 0), 0);
    EXPECT_EQ(t->OnCaptureFPSChanged(15), 0);
    for (uint32_t read = 1; read <= 2; ++read) {
        // The first read comes at 12.5 s: 2 whole seconds at 15 a second give 30. The second, at
        // 15 s, again adds 2 whole seconds and gives 60. Five seconds counted in one go would give
        // 75, so the half second left over at each read is dropped.
        corekit::testing::SetMockTime(10'000'000ull + 2'500'000ull * read);
        _tagScreenShareStatistics s = Patterned();
        EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
        EXPECT_EQ(At<uint32_t>(s, 2064), 30u * read);
        // 1000 / 15 without its fraction.
        EXPECT_EQ(At<uint32_t>(s, 2068), 66u);
    }
    // The mocked clock is not part of the track, so it would stay in force for later tests if it
    // were not cleared here.
    corekit::testing::ClearMockTime();
    (void)t->DestroyCapturer();
}

TEST_F(ShareTrackStatistics, TheTracksOwnFields)
{
    ShareTrackHarness* t = WithEntity();
    _tagScreenShareStatistics s = Patterned();
    // A fresh track: code mode 1, no channel, no detection yet, no value.
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    EXPECT_EQ(s.uScreenCodeMode, 1u);
    EXPECT_EQ(s.bHardwareEncoding, 0);
    EXPECT_EQ(s.uEncodedFrames, 0u);
    EXPECT_EQ(s.uContentDetectDelayMax, 0u);
    EXPECT_EQ(s.uDetectedContentType, 0);
    EXPECT_EQ(s.uDetectionMethod, 0);
    // A missing value is reported as 24 zero bytes and not as the caller's pattern.
    EXPECT_EQ(
        std::vector<uint8_t>(s.aSlideContentDetection, s.aSlideContentDetection + 24), std::vector<uint8_t>(24, 0));
    // These ranges lie between and after the filled fields. A field that grows or moves would
    // overwrite the pattern in one of them.
    EXPECT_TRUE(Untouched(s, 2110, 2));
    EXPECT_TRUE(Untouched(s, 2136, 16));
    EXPECT_TRUE(Untouched(s, 2160, 1));
    EXPECT_TRUE(Untouched(s, 2162, 6));

    // A negative code mode is its 32 bits, zero-extended; the snapshot's parts.
    t->SetScreenCodecMode(-2);
    // One 64-bit word holds the snapshot: the delay 1234 in the upper half, the content type 2
    // from bit 16 and the method 5 in the lowest byte. The 0xAB in between would show up in the
    // type or the method if either were cut out too wide.
    t->SetContentDetectInfo((uint64_t{1234} << 32) | (uint64_t{2} << 16) | (uint64_t{0xAB} << 8) | 5);
    EXPECT_EQ(t->GetStatisticsOthers(s), ZEQ_S_OK);
    // -2 has the 32 bits 0xFFFFFFFE; extending the sign would have set the upper half of the
    // 64-bit field as well.
    EXPECT_EQ(s.uScreenCodeMode, 0xFFFFFFFEull);
    EXPECT_EQ(s.uContentDetectDelayMax, 1234u);
    EXPECT_EQ(s.uDetectedContentType, 2);
    EXPECT_EQ(s.uDetectionMethod, 5);
}

TEST_F(ShareTrackStatistics, TheSlideDetectionValueIsCopiedOnlyWhole)
{
    // One byte short, exact and one byte long. Only the exact length is copied; the other two give
    // 24 zeros and no partial value.
    for (size_t length : {23u, 24u, 25u}) {
        SCOPED_TRACE(length);
        ShareTrackHarness* t = WithEntity();
        std::vector<uint8_t> bytes(length);
        // Counts from 1, so no byte of the value is zero and a partial copy differs from the
        // cleared field.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        zeqStore::testing::SetConfigBytes(kCallId, t->GetSessionType(), kSlideKey, bytes.data(), bytes.size(), 2);
        _tagScreenShareStatistics s = Patterned();
        EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
        const std::vector<uint8_t> got(s.aSlideContentDetection, s.aSlideContentDetection + 24);
        EXPECT_EQ(got, length == 24 ? bytes : std::vector<uint8_t>(24, 0));
        // The 25-byte value must not run on past the field.
        EXPECT_TRUE(Untouched(s, 2136, 16));
        Drop(t);
    }
}

TEST_F(ShareTrackStatistics, TheEntitysResultIsReturnedAfterTheTrackFilledItsFields)
{
    ShareTrackHarness* t = WithEntity();
    // Makes the entity answer with this result. A track that returned at once on it would leave
    // the pattern in uScreenCodeMode, where the test expects 1.
    zeqStore::testing::SetStatisticsAnswer(0x46004001);
    _tagScreenShareStatistics s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), 0x46004001);
    EXPECT_EQ(s.uScreenCodeMode, 1u);
    EXPECT_EQ(s.uNumStreams, 0u);
}

// The encoder's figures come from the stand-in's channel: no hardware
// encoder, and the pictures it encoded while sending.
TEST_F(ShareTrackStatistics, TheChannelsEncodedPicturesAndHardwareEncoding)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(kCallId), ZEQ_S_OK);
    ASSERT_EQ(t->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeqtest::RecordingRTPChannel rtp;
    kodo::IVyrVideoSourceChannel* channel = zeqtest::SendInto(t, rtp);
    ASSERT_NE(channel, nullptr);
    uint8_t on = 1;
    // Wanted, but the machine has no hardware encoder.
    (void)t->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &on, 1);
    // ASSERT, because the count below holds only if all three pictures were taken.
    for (uint32_t frame = 0; frame < 3; ++frame)
        ASSERT_EQ(zeqtest::DeliverGreyPicture(channel, 64, 64, frame), kodo::VYR_OK);
    _tagScreenShareStatistics s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_S_OK);
    EXPECT_EQ(s.uEncodedFrames, 3u);
    // Reports what the encoder does, not what the option asked for.
    EXPECT_EQ(s.bHardwareEncoding, 0);
    // The recording channel goes with the test: the track lets it go first.
    EXPECT_EQ(t->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

TEST_F(ShareTrackStatistics, TheEntityFollowsTheCallId)
{
    ShareTrackHarness* t = Make();
    // The call id is the lower 32 bits, here 41. Setting this option also creates the entity, with
    // no separate call.
    uint64_t identity = (uint64_t{2} << 32) | 41;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    const auto first = zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 41);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(t->TrackvaultEntity(), first[0]);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, trackvault created with callId=41", t));

    // The same call id again keeps the first entity.
    EXPECT_EQ(t->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, same CallId to create. Do nothing"
                        ", callId=41",
                        t));
    EXPECT_EQ(zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 41), first);

    // A new call id: the old entity goes back under its own call id.
    identity = (uint64_t{2} << 32) | 42;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    EXPECT_TRUE(zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 41).empty());
    const auto second = zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 42);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(t->TrackvaultEntity(), second[0]);
    auto releases = zeqStore::testing::EntityReleases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].kind, zeqStore::kEntityShare);
    // The release has to name 41. Giving the entity back after the track has switched to 42, under
    // its current id, would name the wrong call.
    EXPECT_EQ(releases[0].callId, 41u);
    EXPECT_EQ(releases[0].entity, first[0]);

    // UnInit gives it back.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(t->TrackvaultEntity(), nullptr);
    EXPECT_TRUE(zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 42).empty());
    releases = zeqStore::testing::EntityReleases();
    // The list of releases accumulates, so the one from UnInit is the second entry.
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[1].callId, 42u);
}

TEST_F(ShareTrackStatistics, ACreationThatFailsKeepsNoEntity)
{
    ShareTrackHarness* t = Make();
    t->SetCallIdForTest(kCallId);
    // Applies to the next creation. 0x46004001 is 1174421505 in decimal, the form the log line
    // uses.
    zeqStore::testing::SetNextEntityCreationResult(0x46004001);
    EXPECT_EQ(t->CreateTrackvaultEntity(), 0x46004001);
    EXPECT_EQ(t->TrackvaultEntity(), nullptr);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, create TrackvaultEntity failed, "
                        "result=1174421505",
                        t));
    _tagScreenShareStatistics s = Patterned();
    EXPECT_EQ(t->GetStatistics(s, false), ZEQ_E_FAIL);

    // A success with a note keeps the entity and answers the note.
    zeqStore::testing::SetNextEntityCreationResult(ZEQ_S_FALSE);
    // The failed attempt must not count as an entity for this call id, or this second try would be
    // turned away as a repeat. A repeat answers ZEQ_S_FALSE too, so the check for a non-null
    // entity is what tells the two apart.
    EXPECT_EQ(t->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_NE(t->TrackvaultEntity(), nullptr);
}

} // namespace
