// The receive statistics of a remote video track: the listen channel's
// record copied into the receive block row by row, the figures only the
// video layer knows, the ratio limits, the failures that leave the
// caller's record alone, and what the stand-in's channel measures of a
// stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RemoteVideoTrackObjectSupport.h"
#include "RemoteVideoTrackSupport.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/FakeVideoRenderer.h"
#include "kodo/ListenChannelStatistics.h"
#include "kodo/listen_testing.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeqtest {
namespace {

// Where the receive block starts in the caller's record. Row offsets count from here: the row at
// 152 is checked at byte 2200.
constexpr size_t kBlockAt = 2048;
constexpr uint8_t kCallerByte = 0xAB;
// The largest size_t, which cannot be an offset into the record.
constexpr size_t kComputed = ~size_t{0};
const char kRatioLine[] = "CZeqRemoteVideoTrack::GetStatistics, unexpected ratio: frame_drop_ratio= ";

// One row of the receive block: its place in the block, its width, and the
// listen-record byte it starts from (kComputed for the track's own).
struct Row {
    size_t at;
    size_t width;
    size_t from;
};
// The gaps between rows count as much as the rows. The row at 28 ends at 32 and the next starts at
// 40, so bytes 32 to 39 must keep the caller's values. Sources do not follow the order of the
// block either: the byte at 56 comes from 0x3d and the one at 72 from 0x3c. A field added to the
// copy needs a row here, or its bytes are reported as stray writes.
const Row kRows[] = {
    {0, 8, 0x00},        {8, 8, 0x08},    {16, 4, 0x10},  {20, 4, 0x14},  {24, 4, 0x18},       {28, 4, 0x1c},
    {40, 4, 0x20},       {48, 4, 0x24},   {52, 4, 0x28},  {56, 1, 0x3d},  {60, 4, 0x38},       {64, 4, 0x34},
    {68, 4, 0x30},       {72, 1, 0x3c},   {152, 4, 0x40}, {164, 4, 0x44}, {168, 4, kComputed}, {172, 4, 0x68},
    {244, 32, 0x48},     {276, 1, 0x6c},  {280, 4, 0x70}, {296, 8, 0x74}, {316, 4, 0x7c},      {320, 16, 0x80},
    {336, 4, 0x9c},      {340, 8, 0xa0},  {348, 8, 0x90}, {356, 4, 0x98}, {360, 4, 0xa8},      {364, 1, 0xac},
    {368, 4, kComputed}, {404, 16, 0xb0}, {420, 8, 0xc0}, {428, 1, 0xc8}, {432, 4, 0xcc},      {436, 8, 0xd0},
    {444, 16, 0xd8},     {460, 8, 0xe8},  {468, 8, 0xf0}, {476, 4, 0xf8}, {480, 4, 0x100},     {488, 4, 0x104},
    {492, 2, 0x108},
};
static_assert(sizeof kRows / sizeof kRows[0] == 43, "the 43 rows");

// Reduced to a byte, so 0 gives 7, 1 gives 20 and 20 gives 11. As 13 is odd, 256 neighbouring
// offsets give 256 different values, and a field copied from a nearby wrong place shows up.
uint8_t PatternByte(size_t at) { return static_cast<uint8_t>(at * 13 + 7); }

kodo::VyrListenChannelStatistics PatternRecord()
{
    kodo::VyrListenChannelStatistics record{};
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // Fills the padding as well as the fields. Expected values are later read from the same
    // record, so the pattern is not worked out a second time.
    for (size_t k = 0; k < sizeof record; ++k)
        bytes[k] = PatternByte(k);
    // The three ratios in range, so that they are copied as they are.
    record.frame_drop_ratio = 12.5f;
    record.uAvgEcRatio = 42;
    record.uDecDepthBufferX100 = 77;
    return record;
}

const uint8_t* Bytes(const zeq::_tagVideoStatistics& statistics)
{
    return reinterpret_cast<const uint8_t*>(&statistics);
}

// A record as the caller hands it in.
struct CallerRecord {
    // Marks the whole record, padding included, so that a stray write between fields is noticed
    // too.
    CallerRecord() { std::memset(&statistics, kCallerByte, sizeof statistics); }
    // True only while no byte differs from the fill. One record can therefore serve several
    // failing calls in a row, and a write by an earlier one would still be seen.
    [[nodiscard]] bool Untouched() const
    {
        return std::all_of(
            Bytes(statistics), Bytes(statistics) + sizeof statistics, [](uint8_t b) { return b == kCallerByte; });
    }
    zeq::_tagVideoStatistics statistics;
};

// A window renderer the stand-in's listen channel takes (it asks for the
// deliverer view); `silent` leaves the count unwritten.
class CountingRenderer : public FakeVideoRenderer {
public:
    explicit CountingRenderer(uint32_t count, bool silentCount = false) : silent(silentCount) { renderCount = count; }
    // Answers for the deliverer view itself and counts a reference for the caller, as COM-style
    // interfaces require of a successful query. Other interfaces are left to the base class.
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        if (iid == kodo::VYRIID_IVyrVideoDeliverer) {
            ++refs;
            *out = static_cast<kodo::IVyrVideoDeliverer*>(this);
            return kodo::VYR_OK;
        }
        return FakeVideoRenderer::QueryInterface(iid, out);
    }
    int32_t GetRenderCount(uint32_t* count) override
    {
        if (!silent)
            return FakeVideoRenderer::GetRenderCount(count);
        // Notes the call before failing, so a test can tell a renderer that was asked and wrote
        // nothing from one that was not asked at all.
        calls.push_back("GetRenderCount");
        return kodo::VYR_E_NOTIMPL;
    }

    bool silent;
};

class RemoteVideoStatistics : public RemoteVideoObjectTest {
protected:
    // The hook goes in after the base fixture is ready. Tests reach it through `hook` to choose
    // the renderers that windows get.
    void SetUp() override
    {
        RemoteVideoObjectTest::SetUp();
        hook = new VideoEngineHook();
        zeq::setKodoHook(hook);
    }
    // Statistics of `track` over the armed `record`.
    ZEQRESULT Read(InspectableRemoteVideoTrack* track, const kodo::VyrListenChannelStatistics& record,
                   zeq::_tagVideoStatistics& statistics)
    {
        // Arms the channel's next answer and asks at once. The 1 is the value returned beside the
        // record and says that there is something to report; with 0, GetStatistics fails.
        kodo::testing::AnswerNextListenStatistics(record, 1);
        return track->GetStatistics(statistics, false);
    }
    // Matches on the fixed prefix anywhere in the text, so that other lines do not disturb the
    // count of ratio warnings.
    std::vector<std::string> RatioLines() const
    {
        std::vector<std::string> lines;
        for (const auto& l : capture.Lines())
            if (l.text.find(kRatioLine) != std::string::npos)
                lines.push_back(l.text);
        return lines;
    }

    VideoEngineHook* hook = nullptr; // owned by the library
};

TEST_F(RemoteVideoStatistics, EveryRowLandsInItsPlaceAndNothingElseIsWritten)
{
    InspectableRemoteVideoTrack* track = Make();
    const kodo::VyrListenChannelStatistics record = PatternRecord();
    const auto* listen = reinterpret_cast<const uint8_t*>(&record);
    CallerRecord caller;
    ASSERT_EQ(Read(track, record, caller.statistics), ZEQ_S_OK);
    // One mark per byte of the caller's record. The row loop sets it, and the loop after it checks
    // the bytes left unmarked.
    std::vector<bool> written(sizeof caller.statistics, false);
    for (const Row& row : kRows) {
        for (size_t k = 0; k < row.width; ++k) {
            const size_t at = kBlockAt + row.at + k;
            written[at] = true;
            // The track's own two figures are 0 here because this track has neither an external
            // renderer nor a render window.
            const uint8_t expected = row.from == kComputed ? 0 : listen[row.from + k];
            EXPECT_EQ(Bytes(caller.statistics)[at], expected) << "row at " << row.at << "+" << k;
        }
    }
    // Looks at the whole record, not just the receive block, so a write before or behind the block
    // fails too. ASSERT stops at the first stray byte, where the rows above report on every
    // mismatch.
    for (size_t at = 0; at < sizeof caller.statistics; ++at) {
        if (!written[at]) {
            ASSERT_EQ(Bytes(caller.statistics)[at], kCallerByte) << "byte " << at << " is the caller's";
        }
    }
    // 12.5, 42 and 77 lie within the limit, so copying them must not warn.
    EXPECT_TRUE(RatioLines().empty());
}

TEST_F(RemoteVideoStatistics, FailuresLeaveTheRecordUntouched)
{
    InspectableRemoteVideoTrack* unready = Make(false);
    CallerRecord caller;
    EXPECT_EQ(Read(unready, PatternRecord(), caller.statistics), ZEQ_E_POINTER);
    EXPECT_TRUE(caller.Untouched());
    EXPECT_TRUE(
        HasLine(0, "CZeqRemoteVideoTrack::GetStatistics, Invalid pointer, m_pVideoListenChannel = NULL", unready));

    InspectableRemoteVideoTrack* track = Make();
    capture.Clear();
    // The channel does hand over a filled record, but with value 0. GetStatistics must treat that
    // as nothing to report and not copy the pattern.
    kodo::testing::AnswerNextListenStatistics(PatternRecord(), 0);
    EXPECT_EQ(track->GetStatistics(caller.statistics, true), ZEQ_E_FAIL);
    EXPECT_TRUE(caller.Untouched());
    const std::string failLine =
        "CZeqRemoteVideoTrack::GetStatistics, fail to GetParams for VYR_LISTEN_CHANNEL_STATISTICS";
    EXPECT_TRUE(HasLine(0, failLine, track));
    // The stand-in's own channel has received nothing yet: value 0.
    capture.Clear();
    EXPECT_EQ(track->GetStatistics(caller.statistics, false), ZEQ_E_FAIL);
    EXPECT_TRUE(caller.Untouched());
    EXPECT_TRUE(HasLine(0, failLine, track));

    // After UnInit the track answers as one that never had a channel, even with a record armed.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(Read(track, PatternRecord(), caller.statistics), ZEQ_E_POINTER);
    EXPECT_TRUE(caller.Untouched());
    EXPECT_EQ(track->GetStatisticsOthers(caller.statistics), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(caller.Untouched());
}

// The three ratios as the channel reports them, the line expected for them and what the caller
// should find stored.
struct RatioCase {
    float frameDrop;
    uint32_t ecRatio;
    uint32_t depth;
    const char* line; // behind the prefix; null: no line
    float storedFrameDrop;
    uint32_t storedEcRatio;
    uint32_t storedDepth;
};

TEST_F(RemoteVideoStatistics, RatiosAboveAHundredAreLoggedAndLimited)
{
    // The limit itself is allowed: 100 passes without a line and 101 is stored as 100. The line
    // shows the three values before they are limited, including those in range. Nothing separates
    // the first number from the next label, so 150 is followed directly by "uDecDepthBufferX100".
    const RatioCase cases[] = {
        {150.0f, 0, 0, "150uDecDepthBufferX100= 0 uAvgEcRatio= 0", 100.0f, 0, 0},
        {0.0f, 101, 0, "0uDecDepthBufferX100= 0 uAvgEcRatio= 101", 0.0f, 100, 0},
        {0.0f, 0, 250, "0uDecDepthBufferX100= 250 uAvgEcRatio= 0", 0.0f, 0, 100},
        {100.0f, 100, 100, nullptr, 100.0f, 100, 100},
        {12.5f, 7, 99, nullptr, 12.5f, 7, 99},
    };
    InspectableRemoteVideoTrack* track = Make();
    for (const RatioCase& c : cases) {
        // Cleared per case, as the checks below expect exactly one warning or none from this case
        // alone.
        capture.Clear();
        kodo::VyrListenChannelStatistics record{};
        record.frame_drop_ratio = c.frameDrop;
        record.uAvgEcRatio = c.ecRatio;
        record.uDecDepthBufferX100 = c.depth;
        zeq::_tagVideoStatistics statistics{};
        ASSERT_EQ(Read(track, record, statistics), ZEQ_S_OK);
        const zeq::_tagVideoRecvStatistics& recv = statistics.stRecvStatistics;
        EXPECT_EQ(recv.frame_drop_ratio, c.storedFrameDrop) << c.frameDrop;
        EXPECT_EQ(recv.uAvgEcRatio, c.storedEcRatio) << c.ecRatio;
        EXPECT_EQ(recv.uDecDepthBufferX100, c.storedDepth) << c.depth;
        if (c.line) {
            EXPECT_TRUE(HasLine(0, std::string(kRatioLine) + c.line, track)) << c.line;
            // One line covers the three ratios together; there is not a line for each.
            EXPECT_EQ(RatioLines().size(), 1u);
        } else {
            EXPECT_TRUE(RatioLines().empty()) << c.frameDrop;
        }
    }
}

// The figure is the number of 16 x 16 blocks that cover the window of the first renderer in the
// track's list, whatever the order in which the renderers were added.
TEST_F(RemoteVideoStatistics, BlocksOfTheFirstExternalRenderersWindow)
{
    struct BlockCase {
        uint32_t width;
        uint32_t height;
        uint32_t blocks;
    };
    // Partial blocks count as whole ones. 1280 x 720 gives 80 x 45 = 3600; one pixel more each way
    // gives 81 x 46 = 3726. An empty window gives 0.
    const BlockCase cases[] = {{1280, 720, 3600}, {1281, 721, 3726}, {16, 16, 1}, {0, 0, 0}};
    InspectableRemoteVideoTrack* track = Make();
    zeq::_tagVideoStatistics statistics{};
    // A value the track has to overwrite: without an external renderer it stores 0 and does not
    // skip the field.
    statistics.stRecvStatistics.uExternalRenderBlocks = 99;
    ASSERT_EQ(Read(track, {}, statistics), ZEQ_S_OK);
    EXPECT_EQ(statistics.stRecvStatistics.uExternalRenderBlocks, 0u) << "no external renderer";

    RecordingVideoRenderer one(0);
    RecordingVideoRenderer other(0);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(track->AddExternalRenderer(&one, &format), ZEQ_S_OK);
    ASSERT_EQ(track->AddExternalRenderer(&other, &format), ZEQ_S_OK);
    // The list is ordered by renderer: the lower address comes first.
    RecordingVideoRenderer* first = std::min(&one, &other, std::less<RecordingVideoRenderer*>());
    // The two recorders are separate locals, and either may have the lower address. std::less
    // gives pointers to unrelated objects a defined order, which a plain < does not promise.
    RecordingVideoRenderer* second = first == &one ? &other : &one;
    // 4096 x 4096 would be 65536 blocks, far from any expected figure, so using the wrong renderer
    // or adding both up would be seen.
    zeq::_tagRenderWindowInfo big{4096, 4096, 1.0f};
    ASSERT_EQ(track->SetRenderWindowInfo(second, &big), ZEQ_S_OK);
    for (const BlockCase& c : cases) {
        zeq::_tagRenderWindowInfo info{c.width, c.height, 1.0f};
        ASSERT_EQ(track->SetRenderWindowInfo(first, &info), ZEQ_S_OK);
        ASSERT_EQ(Read(track, {}, statistics), ZEQ_S_OK);
        EXPECT_EQ(statistics.stRecvStatistics.uExternalRenderBlocks, c.blocks) << c.width << " x " << c.height;
    }
    ASSERT_EQ(track->RemoveExternalRenderer(&one), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveExternalRenderer(&other), ZEQ_S_OK);
}

TEST_F(RemoteVideoStatistics, TheRenderWindowsCountsAreSummed)
{
    CountingRenderer thirty(30);
    CountingRenderer twentyFive(25);
    CountingRenderer silent(40, true);
    // The hook hands these out to the windows in the order in which they are added. They are
    // locals, so the windows have to be removed before the test ends.
    hook->windowRenderers = {&thirty, &twentyFive, &silent};
    InspectableRemoteVideoTrack* track = Make();
    zeq::_tagVideoStatistics statistics{};
    // Again a value that has to be replaced, this time by the sum over no windows.
    statistics.stRecvStatistics.uRenderCount = 9;
    ASSERT_EQ(Read(track, {}, statistics), ZEQ_S_OK);
    EXPECT_EQ(statistics.stRecvStatistics.uRenderCount, 0u) << "no render window";

    // Windows in address order, so that the silent renderer comes after one
    // that counted.
    int windows[3] = {};
    ASSERT_EQ(track->AddRenderWindow(&windows[0]), ZEQ_S_OK);
    ASSERT_EQ(track->AddRenderWindow(&windows[1]), ZEQ_S_OK);
    ASSERT_EQ(Read(track, {}, statistics), ZEQ_S_OK);
    // 30 + 25. Each renderer is asked once per query, which the next line checks on the first of
    // them.
    EXPECT_EQ(statistics.stRecvStatistics.uRenderCount, 55u);
    EXPECT_EQ(std::count(thirty.calls.begin(), thirty.calls.end(), "GetRenderCount"), 1);

    ASSERT_EQ(track->AddRenderWindow(&windows[2]), ZEQ_S_OK);
    ASSERT_EQ(Read(track, {}, statistics), ZEQ_S_OK);
    // The silent renderer comes last on purpose. A count carried over from the one before would
    // give 55 + 25 = 80, and its own unreported 40 would give 95.
    EXPECT_EQ(statistics.stRecvStatistics.uRenderCount, 55u) << "a renderer that writes nothing adds nothing";
    // Shows that the third renderer was really asked; otherwise the unchanged sum would prove
    // nothing.
    EXPECT_EQ(std::count(silent.calls.begin(), silent.calls.end(), "GetRenderCount"), 1);

    for (int& window : windows)
        ASSERT_EQ(track->RemoveRenderWindow(&window), ZEQ_S_OK);
}

TEST_F(RemoteVideoStatistics, TheChannelRefusesARecordTooSmall)
{
    (void)Make();
    // The report keeps the channel as an untyped const pointer. The cast back lets the test call
    // GetParams directly, past the track and its checks.
    auto* channel = static_cast<kodo::IVyrVideoListenChannel*>(const_cast<void*>(LastChannel().channel));
    ASSERT_NE(channel, nullptr);
    // The buffer has the full size and only the size passed on is one byte short, so a channel
    // that wrote regardless would change the fill without running past the end.
    std::vector<uint8_t> room(sizeof(kodo::VyrListenChannelStatistics), kCallerByte);
    // Any value but 0, so the check for 5 shows that refused calls leave it alone and the 0
    // further down is really written.
    uint64_t value = 5;
    EXPECT_EQ(channel->GetParams(
                  kodo::VYR_LISTEN_CHANNEL_STATISTICS, value, room.data(), static_cast<uint32_t>(room.size() - 1)),
              kodo::VYR_E_OUTOFMEMORY);
    EXPECT_EQ(channel->GetParams(kodo::VYR_LISTEN_CHANNEL_STATISTICS, value, nullptr, 272), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(std::all_of(room.begin(), room.end(), [](uint8_t b) { return b == kCallerByte; }));
    // Before any packet: the record comes, the value says there is nothing.
    EXPECT_EQ(channel->GetParams(kodo::VYR_LISTEN_CHANNEL_STATISTICS, value, room.data(), 272), kodo::VYR_OK);
    // The call succeeds and still says there is nothing. This is the case GetStatistics turns into
    // ZEQ_E_FAIL.
    EXPECT_EQ(value, 0u);
    // The fill is gone: the channel wrote a whole record of zeros over it.
    EXPECT_TRUE(std::all_of(room.begin(), room.end(), [](uint8_t b) { return b == 0; }));
}

// ---- over the stand-in's own channel ----

class RemoteVideoStatisticsStream : public RemoteVideoTrackTest {
protected:
    // The caller's thread decodes: every picture is out when Feed returns.
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(1); }
    void TearDown() override
    {
        // The mock clock would otherwise outlive the test and stand still for those that follow.
        corekit::testing::ClearMockTime();
        RemoteVideoTrackTest::TearDown();
    }
    // Adds up the packets from `from` up to but not including `to`. It counts payloads only,
    // without RTP headers, which is how the channel counts received bytes and the bit rate.
    static uint64_t PayloadBytes(const kodo::testing::TestStream& stream, size_t from, size_t to)
    {
        uint64_t bytes = 0;
        for (size_t i = from; i < to; ++i)
            bytes += stream.packets[i].payload.size();
        return bytes;
    }
};

TEST_F(RemoteVideoStatisticsStream, TheRecordShowsWhatTheChannelReceivedAndDecoded)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 12;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 12u);
    GoLive();
    // The first packet of picture 6 goes missing: from there on the
    // channel waits for a key frame that does not come.
    const size_t skipped = FirstPacketOf(stream, 6);
    // Without a packet for picture 6 nothing would be left out, and reading its size further down
    // would go past the list.
    ASSERT_LT(skipped, stream.packets.size());
    Feed(stream, [skipped](size_t i) { return i == skipped; });

    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    const zeq::_tagVideoRecvStatistics& recv = statistics.stRecvStatistics;
    const kodo::testing::ListenChannelReport report = OnlyChannel();
    // Packets that arrive after the gap still count as received, although their pictures are not
    // decoded. Only the one left out is missing.
    EXPECT_EQ(recv.uPacketsReceived, stream.packets.size() - 1);
    EXPECT_EQ(recv.uPacketsLost, 1u);
    EXPECT_EQ(
        recv.uBytesReceived, PayloadBytes(stream, 0, stream.packets.size()) - stream.packets[skipped].payload.size());
    EXPECT_EQ(recv.uAccessUnits, report.accessUnits);
    EXPECT_GT(recv.uAccessUnits, 0u);
    EXPECT_EQ(recv.uPicturesDecoded, report.picturesDecoded);
    // Pictures 0 to 5. The rest depend on picture 6, and the stream's only key frame is its first
    // picture.
    EXPECT_EQ(recv.uPicturesDecoded, 6u) << "up to the broken picture";
    EXPECT_EQ(recv.uPicturesDelivered, report.picturesDelivered);
    EXPECT_EQ(recv.uPicturesDelivered, 6u);
    EXPECT_EQ(recv.uDecodeWidth, stream.width);
    EXPECT_EQ(recv.uDecodeHeight, stream.height);
    EXPECT_EQ(recv.uKeyFramesReceived, 1u);
    EXPECT_EQ(recv.frame_drop_ratio, 0.0f);
    EXPECT_EQ(recv.uAvgEcRatio, 0u) << "no concealment here";
    EXPECT_EQ(recv.uDecDepthBufferX100, 0u) << "nothing waits in the caller's thread";
}

TEST_F(RemoteVideoStatisticsStream, RatesAreThoseOfTheLastSecondAndTheFlagRestartsThem)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 10;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 10u);
    const unsigned long long start = 5'000'000'000ULL; // microseconds
    // Set before the track goes live, so that the channel's first second begins at a known time.
    corekit::testing::SetMockTime(start);
    GoLive();
    // Splits the ten pictures into two halves: packets before this index carry 0 to 4, the others
    // 5 to 9.
    const size_t half = FirstPacketOf(stream, 5);
    Feed(stream, [half](size_t i) { return i >= half; });
    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    // The clock has not moved since the start, so the rates stay 0 although five pictures have
    // already been decoded.
    EXPECT_EQ(statistics.stRecvStatistics.dRecvBitRate, 0.0) << "no whole second yet";
    EXPECT_EQ(statistics.stRecvStatistics.fDecodeFrameRate, 0.0f);

    // The first packet a second later closes the second.
    corekit::testing::SetMockTime(start + 1'000'000ULL);
    Feed(stream, [half](size_t i) { return i < half; });
    // The flag takes effect after the answer: this call still returns the rates of the finished
    // second, and only the next one finds them reset.
    ASSERT_EQ(track->GetStatistics(statistics, true), ZEQ_S_OK);
    // The bits of pictures 0 to 4 alone. The packets that closed the second belong to the next
    // one, and for the same reason the frame rate is 5 and not 10.
    EXPECT_EQ(statistics.stRecvStatistics.dRecvBitRate, static_cast<double>(PayloadBytes(stream, 0, half) * 8));
    EXPECT_EQ(statistics.stRecvStatistics.fDecodeFrameRate, 5.0f);
    EXPECT_EQ(statistics.stRecvStatistics.uPicturesDecoded, 10u);

    // Asked with the flag, the channel starts counting afresh.
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    EXPECT_EQ(statistics.stRecvStatistics.dRecvBitRate, 0.0);
    EXPECT_EQ(statistics.stRecvStatistics.fDecodeFrameRate, 0.0f);
    EXPECT_EQ(statistics.stRecvStatistics.uPicturesDecoded, 10u) << "the totals stay";
}

TEST_F(RemoteVideoStatisticsStream, AScreenShareTrackAnswersTheSame)
{
    // Made by another engine call, yet read through the same interface. One failing and one armed
    // answer are enough to show that it shares the behaviour.
    zeq::IZeqRemoteVideoTrack* share = nullptr;
    ASSERT_EQ(engine->CreateRemoteScreenShareTrack(&share), ZEQ_S_OK);
    // The record is still filled with the caller's byte when the armed answer comes, so 33 and
    // 1920 must have been written by that call.
    CallerRecord caller;
    EXPECT_EQ(share->GetStatistics(caller.statistics, false), ZEQ_E_FAIL) << "nothing received yet";
    EXPECT_TRUE(caller.Untouched());
    kodo::VyrListenChannelStatistics record{};
    record.uAccessUnits = 33;
    record.uDecodeWidth = 1920;
    kodo::testing::AnswerNextListenStatistics(record, 1);
    ASSERT_EQ(share->GetStatistics(caller.statistics, false), ZEQ_S_OK);
    EXPECT_EQ(caller.statistics.stRecvStatistics.uAccessUnits, 33u);
    EXPECT_EQ(caller.statistics.stRecvStatistics.uDecodeWidth, 1920u);
    EXPECT_EQ(share->GetStatisticsOthers(caller.statistics), ZEQ_E_NOTIMPL);
    // The test holds the only reference, so releasing it has to bring the count to 0.
    EXPECT_EQ(share->Release(), 0u);
}

// On its own thread the channel tells how full its decode queue is.
class RemoteVideoStatisticsQueue : public RemoteVideoStatisticsStream {
protected:
    // Overrides the base class's type 1: in the caller's thread nothing waits, so the queue fill
    // could only be 0.
    zeq::ZeqEngineType EngineType() const override { return static_cast<zeq::ZeqEngineType>(0); }
};

TEST_F(RemoteVideoStatisticsQueue, TheQueueFillIsAPercentageOfItsBound)
{
    kodo::testing::TestStreamOptions options;
    options.frames = 3;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    ASSERT_EQ(stream.pictures.size(), 3u);
    GoLive();
    auto* channel = static_cast<kodo::IVyrVideoListenChannel*>(const_cast<void*>(OnlyChannel().channel));
    ASSERT_NE(channel, nullptr);
    // Eight access units at most, each held for an hour: what comes stays.
    uint32_t units = 8;
    uint64_t holdMs = 3'600'000;
    // SetOption takes just a pointer and no size. The variables therefore need the width the
    // channel reads, 32 bits for the number of units and 64 for the time.
    ASSERT_EQ(channel->SetOption(kodo::ListenChannelOption_RecvBufferSize, &units), kodo::VYR_OK);
    ASSERT_EQ(channel->SetOption(kodo::ListenChannelOption_MinRecvBufferTime, &holdMs), kodo::VYR_OK);
    for (const kodo::testing::TestPacket& packet : stream.packets) {
        // The call wants a writable buffer and the packets are const, so each is copied first.
        std::vector<uint8_t> bytes = packet.rtp;
        ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    }
    zeq::_tagVideoStatistics statistics{};
    ASSERT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    // Three waiting units out of eight are 37.5 percent, and the integer division stores 37.
    EXPECT_EQ(statistics.stRecvStatistics.uDecDepthBufferX100, 3u * 100u / 8u);
    // Confirms that the hour's hold worked. Had a unit been taken out for decoding, the queue fill
    // above would depend on timing.
    EXPECT_EQ(statistics.stRecvStatistics.uPicturesDecoded, 0u);
}

} // namespace
} // namespace zeqtest
