/*
 * Drives a share track through its performance steps with a scripted source channel and capture
 * engine, and checks what the track then asks of them. A status enters through OnNewShareDpcStatus
 * and passes the gate. It becomes a step down, a step up or nothing, and a step shows in the
 * counters, the stored levels and rates, and the recorded calls. The tables at the end ask instead
 * whether a step would be possible. The channel, the engine and the mock clock belong to the
 * fixture, so a test that makes several tracks has to reset them between cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "kodo/VyrShareSourceParams.h"

namespace {

using zeqtest::RecordingScreenCaptureEngine;
using zeqtest::RecordingSourceChannel;
using zeqtest::ShareTrackHarness;

// A capture engine that answers the performance control's questions.
class DpcAnsweringCaptureEngine : public RecordingScreenCaptureEngine {
public:
    // The answers come from the public fields below, which the test sets. A rate the track
    // requests is only recorded by the base class and changes nothing here until Follow() is
    // called.
    uint32_t GetCaptureFps() override { return captureFps; }
    ZEQRESULT GetCaptureMaxFrameSize(uint32_t& w, uint32_t& h) override
    {
        w = width;
        h = height;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetShareCapturerStatistics(zeq::_tagScreenShareCaptureStatistics& stats) override
    {
        stats.fCaptureFps = measuredFps;
        // The busy flag travels in the reserved word of the statistics, as 1 or 0. The direction
        // test relies on this to make the same status give different steps.
        stats.uReserved = loadBusy ? 1 : 0;
        return ZEQ_S_OK;
    }
    // The last rate the track asked for, or 0.
    uint32_t LastCaptureFps()
    {
        const auto calls = CallsOf("SetCaptureFps(");
        // The prefix "SetCaptureFps(" is 14 characters long, so the substring starts at the first
        // digit, and stoul stops at the first character that is not one. A change to the recorded
        // call's text must change this offset too.
        return calls.empty() ? 0 : static_cast<uint32_t>(std::stoul(calls.back().substr(14)));
    }
    // The capturer runs at what it was told, and measures that.
    void Follow()
    {
        captureFps = LastCaptureFps();
        measuredFps = static_cast<float>(captureFps);
    }

    uint32_t captureFps = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float measuredFps = 0.0f;
    bool loadBusy = false;
};

// A channel that reads back the quality level it was last given.
class DpcAnsweringSourceChannel : public RecordingSourceChannel {
public:
    int32_t GetParams(int32_t param, int64_t& value, void* data, uint32_t size) override
    {
        // The size has to match as well as the id, since exactly four bytes are copied. Any other
        // request goes to the recording base class. The level is delivered through data, and value
        // is left as it was.
        if (param == kodo::VYR_VIDEO_DYNAMIC_PERF && size == sizeof perfLevel) {
            std::memcpy(data, &perfLevel, sizeof perfLevel);
            return 0;
        }
        return RecordingSourceChannel::GetParams(param, value, data, size);
    }
    [[nodiscard]] std::vector<int64_t> PerfLevelsSet()
    {
        // Levels are kept in the order they were set, repeats included, so a test can tell one
        // setting from two and not only see the last.
        std::vector<int64_t> levels;
        for (const auto& p : Params())
            if (p.id == kodo::VYR_VIDEO_DYNAMIC_PERF)
                levels.push_back(p.value);
        return levels;
    }
    // Assigned by the tests. Nothing in this class copies a level the track sets into it, so a
    // case that needs the track to read a certain level must write it here.
    int32_t perfLevel = 0;
};

// Far enough above zero that subtracting the settling time of 10000 ms cannot wrap the unsigned
// value.
constexpr uint64_t kNowMs = 100000;

class ShareTrackPerformance : public zeqtest::ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        // The mock clock counts in microseconds while the track's time points are in milliseconds,
        // hence the factor of 1000.
        corekit::testing::SetMockTime(kNowMs * 1000);
    }
    void TearDown() override
    {
        // The mock time is set through a free function and not held by the fixture, so it must be
        // cleared here or it would stay in force for later tests.
        corekit::testing::ClearMockTime();
        ShareTrackTest::TearDown();
    }
    // A share of `type` content with the answering channel and capturer.
    ShareTrackHarness* MakeDpc(zeq::ZeqContentType type)
    {
        ShareTrackHarness* t = Make();
        // The track is given the addresses of the fixture's own members. Successive tracks in one
        // test therefore share one channel and one engine, along with the calls and field values
        // left in them.
        t->PlaceSourceChannel(&dpcChannel);
        t->PlaceCaptureEngine(&dpcEngine);
        t->SetContentType(type);
        return t;
    }
    // Video content over the video pipeline, captured at 1920 x 1080 and
    // `fps`, up to 30 frames per second.
    ShareTrackHarness* MakeVideo(uint32_t fps)
    {
        ShareTrackHarness* t = MakeDpc(zeq::ZeqContentType_Video);
        t->SetOverVideoPipeline(true);
        t->SetFpsMax(30);
        dpcEngine.width = 1920;
        dpcEngine.height = 1080;
        dpcEngine.captureFps = fps;
        dpcEngine.measuredFps = static_cast<float>(fps);
        return t;
    }
    // Text content over the normal pipeline at `fps` frames per second.
    ShareTrackHarness* MakeText(uint32_t fps)
    {
        ShareTrackHarness* t = MakeDpc(zeq::ZeqContentType_Text);
        t->SetSourceSize(1920, 1080);
        t->SetFpsMax(static_cast<int32_t>(fps));
        // The source description and the capturer report the same rate, so a text case starts from
        // one agreed number.
        dpcChannel.sourceInfo = kodo::VyrSourceResolution{0, 1920, 1080, static_cast<float>(fps)};
        dpcEngine.captureFps = fps;
        dpcEngine.measuredFps = static_cast<float>(fps);
        return t;
    }
    static uint32_t Count(ShareTrackHarness* t, zeq::ZeqTrackOption option)
    {
        // Starts at a value no test expects, so an option that answers ZEQ_S_OK without writing
        // the count is not mistaken for a count of 0.
        uint32_t count = 99;
        EXPECT_EQ(t->GetOption(option, &count, sizeof count), ZEQ_S_OK);
        return count;
    }
    static uint32_t Downs(ShareTrackHarness* t) { return Count(t, zeq::ZeqTrackOption_GetNewShareDpcDownActionCnt); }
    static uint32_t Ups(ShareTrackHarness* t) { return Count(t, zeq::ZeqTrackOption_GetNewShareDpcUpActionCnt); }
    static bool Answer(ShareTrackHarness* t, zeq::ZeqTrackOption option)
    {
        uint8_t answer = 9;
        EXPECT_EQ(t->GetOption(option, &answer, 1), ZEQ_S_OK);
        // The option must write exactly 0 or 1. The starting value of 9 fails here if the byte was
        // never written.
        EXPECT_LE(answer, 1);
        return answer == 1;
    }

    DpcAnsweringSourceChannel dpcChannel;
    DpcAnsweringCaptureEngine dpcEngine;
};

// ---- the gate ----

struct GateCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything: a case can
    // change only the track it is handed.
    void (*prepare)(ShareTrackHarness*);
    // In milliseconds, on the same scale as the content change point. The first case has 5000 ms
    // before kNowMs and 4999 after it, 9999 in all, one short of the settling time.
    uint64_t timePoint;
    uint32_t status;
    bool withEngine = true;
};

TEST_F(ShareTrackPerformance, GateRefusesAndChangesNothing)
{
    const std::vector<GateCase> cases = {
        {"inside the settling time", [](ShareTrackHarness* t) { t->SetContentChangePoint(kNowMs - 5000); },
         kNowMs + 4999, 1},
        {"middle state", [](ShareTrackHarness* t) { t->SetAutoDetectionState(1); }, kNowMs, 1},
        {"camera source", [](ShareTrackHarness* t) { t->SetCameraId("camera"); }, kNowMs, 1},
        {"no capture engine", [](ShareTrackHarness*) {}, kNowMs, 1, false},
        {"status 0", [](ShareTrackHarness*) {}, kNowMs, 0},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an engine the track is built by hand, because MakeText would place one. The text
        // content type is then set separately so that the engine is the difference under test.
        ShareTrackHarness* t = c.withEngine ? MakeText(12) : Make();
        if (!c.withEngine) {
            t->PlaceSourceChannel(&dpcChannel);
            t->SetContentType(zeq::ZeqContentType_Text);
        }
        c.prepare(t);
        // Cleared after the preparation, so that calls made while setting up do not count against
        // the refused step.
        dpcEngine.Clear();
        dpcChannel.Clear();
        EXPECT_EQ(t->OnNewShareDpcStatus(c.status, c.timePoint), ZEQ_S_FALSE);
        EXPECT_EQ(Downs(t), 0u);
        EXPECT_EQ(Ups(t), 0u);
        EXPECT_EQ(t->NewShareDpcTextFps(), 0);
        EXPECT_FALSE(t->SyncTextDpcToVideo());
        EXPECT_TRUE(dpcEngine.CallsOf("SetCaptureFps").empty());
        Drop(t);
    }
}

TEST_F(ShareTrackPerformance, GateOpensAtTheEndOfTheSettlingTime)
{
    ShareTrackHarness* t = MakeText(12);
    // The bound is inclusive: a distance of exactly 10000 ms lets the step through, while 9999 ms
    // is refused below.
    t->SetContentChangePoint(kNowMs - 10000);
    EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
    EXPECT_EQ(Downs(t), 1u);
    // The report through the sink is stamped with the same clock.
    t->SetContentChangePoint(kNowMs - 9999);
    EXPECT_EQ(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(t)->OnNewShareDpcStatus(1), ZEQ_S_FALSE);
    t->SetContentChangePoint(kNowMs - 10000);
    EXPECT_EQ(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(t)->OnNewShareDpcStatus(1), ZEQ_S_OK);
    EXPECT_EQ(Downs(t), 2u);
}

// A handled detection holds the steps back for the settling time, seen with
// the test clock; in the middle state they wait for the confirmation.
TEST_F(ShareTrackPerformance, DetectionHoldsStepsForTheSettlingTime)
{
    for (bool middle : {false, true}) {
        SCOPED_TRACE(middle ? "middle state" : "no middle state");
        ShareTrackHarness* t = MakeText(12);
        t->SetAutoContentTypeDetect(true);
        t->SetAutoContentMiddleState(middle);
        kodo::IVyrVideoSourceChannelNotifySink* sink = t;
        EXPECT_EQ(sink->OnVideoContentTypeChanged(2, kNowMs, 1), 0);
        if (middle) {
            // 20000 ms is well past the settling time, so this refusal can come only from the
            // middle state and not from the clock.
            EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs + 20000), ZEQ_S_FALSE) << "state 1 blocks";
        }
        // This second report leaves the track with text content and ends the middle state. The
        // settling time still has to pass, counted from kNowMs: refused at 9999 ms, open at 10000.
        EXPECT_EQ(sink->OnVideoContentTypeChanged(1, kNowMs, 1), 0);
        EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Text);
        EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs + 9999), ZEQ_S_FALSE);
        EXPECT_EQ(Downs(t), 0u);
        EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs + 10000), ZEQ_S_OK);
        EXPECT_EQ(Downs(t), 1u);
        Drop(t);
    }
}

// ---- the direction ----

struct DirectionCase {
    uint32_t status;
    bool loadBusy;
    int direction; // -1 down, 1 up, 0 none
};

// The load decides for some statuses: 2 steps up unless the load is busy, and 4 steps down only
// when it is. Status 1 is tried without load, status 10 steps up even under load, and 8 alone
// never steps.
TEST_F(ShareTrackPerformance, DirectionFromStatusAndLoad)
{
    const std::vector<DirectionCase> cases = {
        {1, false, -1}, {2, false, 1}, {2, true, 0},  {10, true, 1},
        {4, false, 0},  {4, true, -1}, {8, false, 0}, {8, true, 0},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + " load " + std::to_string(c.loadBusy));
        ShareTrackHarness* t = MakeText(4);
        dpcEngine.loadBusy = c.loadBusy;
        EXPECT_EQ(t->OnNewShareDpcStatus(c.status, kNowMs), c.direction == 0 ? ZEQ_S_FALSE : ZEQ_S_OK);
        EXPECT_EQ(Downs(t), c.direction < 0 ? 1u : 0u);
        EXPECT_EQ(Ups(t), c.direction > 0 ? 1u : 0u);
        // From 4 frames per second a step down halves to 2 and a step up goes to 5. The stored
        // rate stays at its starting 0 when no step was taken.
        EXPECT_EQ(t->NewShareDpcTextFps(), c.direction < 0 ? 2 : c.direction > 0 ? 5 : 0);
        EXPECT_EQ(t->SyncTextDpcToVideo(), c.direction < 0);
        Drop(t);
    }
}

// ---- the video table ----

struct VideoRowCase {
    // A rate in macroblocks per second. 1920 x 1080 is 120 x 68 = 8160 blocks of 16 x 16, so 30
    // frames per second give 244800 and 20 give 163200. 1280 x 720 is 3600 blocks, which at 30
    // gives 108000. A height that does not divide by 16 is rounded up.
    uint32_t atLeast;
    int32_t level;
    int32_t fps;
};
struct VideoTable {
    const char* name;
    bool up;
    bool enable1080P;
    std::vector<VideoRowCase> rows; // from the highest bound down
};

TEST_F(ShareTrackPerformance, VideoTableAtEachBoundAndJustBelow)
{
    const std::vector<VideoTable> tables = {
        {"up, 1080p",
         true,
         true,
         {{163200, 5, 30}, {108000, 5, 20}, {72000, 4, 30}, {27600, 4, 20}, {18400, 2, 30}, {1, 2, 20}}},
        {"up",
         true,
         false,
         {{163200, 4, 30}, {108000, 4, 30}, {72000, 4, 30}, {27600, 4, 20}, {18400, 2, 30}, {1, 2, 20}}},
        {"down, 1080p", false, true, {{244800, 5, 20}, {163200, 4, 30}, {108000, 4, 20}, {72000, 2, 30}, {1, 2, 20}}},
        {"down", false, false, {{244800, 4, 20}, {163200, 4, 20}, {108000, 4, 20}, {72000, 2, 30}, {1, 2, 20}}},
    };
    ShareTrackHarness* t = MakeDpc(zeq::ZeqContentType_Video);
    for (const VideoTable& table : tables) {
        t->SetEnable1080P(table.enable1080P);
        for (size_t i = 0; i < table.rows.size(); ++i) {
            const VideoRowCase& row = table.rows[i];
            SCOPED_TRACE(std::string(table.name) + ", rate " + std::to_string(row.atLeast));
            // No row holds a 7, so an output that was not written is noticed, and the refused call
            // can be shown to leave both outputs alone.
            int32_t level = 7;
            int32_t fps = 7;
            EXPECT_EQ(t->VideoContext(row.atLeast, table.up, level, fps), ZEQ_S_OK);
            EXPECT_EQ(level, row.level);
            EXPECT_EQ(fps, row.fps);
            level = 7;
            fps = 7;
            if (i + 1 < table.rows.size()) {
                // One below a row's bound must fall into the next row of the table. This needs the
                // rows sorted from the highest bound down, and it proves that each bound belongs
                // to its own row.
                EXPECT_EQ(t->VideoContext(row.atLeast - 1, table.up, level, fps), ZEQ_S_OK);
                EXPECT_EQ(level, table.rows[i + 1].level);
                EXPECT_EQ(fps, table.rows[i + 1].fps);
            } else {
                // The last row starts at 1, so one less is a rate of 0. That is refused with
                // ZEQ_S_FALSE and a trace line.
                EXPECT_EQ(t->VideoContext(0, table.up, level, fps), ZEQ_S_FALSE);
                EXPECT_EQ(level, 7);
                EXPECT_EQ(fps, 7);
            }
        }
    }
    EXPECT_TRUE(HasLine("_SetNewShareDpcContextForVideo ttlMbs 0 !!!,[ScreenShare]", t));
}

TEST_F(ShareTrackPerformance, VideoDownStepAtFullHd)
{
    for (const bool enable1080P : {true, false}) {
        SCOPED_TRACE(enable1080P ? "1080p" : "no 1080p");
        ShareTrackHarness* t = MakeVideo(30);
        t->SetEnable1080P(enable1080P);
        // Set beforehand so that the check after the step shows a video step down clearing the
        // flag, and not merely finding it unset.
        t->SetSyncTextDpcToVideo(true);
        dpcChannel.Clear();
        dpcEngine.Clear();
        // 8160 blocks at 30 frames per second are 244800, the top row of the down table: level 5
        // at 20 frames with 1080p enabled, level 4 at 20 without.
        EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
        const int32_t level = enable1080P ? 5 : 4;
        EXPECT_EQ(t->NewShareDpcVideoLevel(), level);
        EXPECT_EQ(t->NewShareDpcVideoFps(), 20);
        EXPECT_EQ(dpcChannel.PerfLevelsSet(), std::vector<int64_t>{level});
        EXPECT_FALSE(t->SyncTextDpcToVideo());
        EXPECT_EQ(dpcEngine.LastCaptureFps(), 20u);
        EXPECT_EQ(Downs(t), 1u);
        // An up step takes its rate from the capture frame rate now used.
        dpcEngine.captureFps = 10;
        // 8160 blocks at 10 frames per second are 81600, between the bounds 72000 and 108000 of
        // the up table. That row is level 4 at 30 frames with or without 1080p.
        EXPECT_EQ(t->OnNewShareDpcStatus(2, kNowMs), ZEQ_S_OK);
        EXPECT_EQ(t->NewShareDpcVideoLevel(), 4);
        EXPECT_EQ(t->NewShareDpcVideoFps(), 30);
        EXPECT_EQ(Ups(t), 1u);
        Drop(t);
    }
}

TEST_F(ShareTrackPerformance, VideoDownStepSwitchesAV1OffFirst)
{
    ShareTrackHarness* t = MakeVideo(30);
    t->SetEnableAV1(true);
    dpcChannel.Clear();
    EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
    EXPECT_TRUE(t->DisableAV1Set());
    EXPECT_EQ(Downs(t), 1u);
    // The first step is spent on switching AV1 off. It counts as a step down, yet no quality level
    // is sent and the stored frame rate is still 0. The second report takes the row from the
    // table.
    EXPECT_EQ(t->NewShareDpcVideoLevel(), 2);
    EXPECT_EQ(t->NewShareDpcVideoFps(), 0);
    EXPECT_TRUE(dpcChannel.PerfLevelsSet().empty());
    EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
    EXPECT_EQ(Downs(t), 2u);
    EXPECT_EQ(t->NewShareDpcVideoLevel(), 4);
    EXPECT_EQ(t->NewShareDpcVideoFps(), 20);
}

TEST_F(ShareTrackPerformance, VideoStepGoesOnWhenAV1CannotBeSwitchedOff)
{
    ShareTrackHarness* t = MakeVideo(30);
    t->SetEnableAV1(true);
    // The channel now refuses what it is asked. For video the failure is traced and the same call
    // goes on to the table row, whereas text at one frame per second gives the step up altogether.
    dpcChannel.answer = -1;
    EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("OnNewShareDpcStatus motion disable AV1 Fail !,[ScreenShare]", t));
    EXPECT_EQ(t->NewShareDpcVideoLevel(), 4);
    EXPECT_EQ(Downs(t), 1u);
}

// ---- the text rule ----

TEST_F(ShareTrackPerformance, TextRuleRows)
{
    struct Row {
        uint32_t fps;
        bool up;
        int32_t result;
    };
    // The down rows fit half the rate rounded down, held between 1 and 5: 12 gives 5, 9 gives 4
    // and 1 stays 1. The up rows climb through 2, 5 and 10, and 10 is the top even from 30.
    const std::vector<Row> rows = {
        {5, true, 10},  {30, true, 10}, {4, true, 5},  {2, true, 5},  {1, true, 2},
        {10, false, 5}, {12, false, 5}, {9, false, 4}, {2, false, 1}, {1, false, 1},
    };
    ShareTrackHarness* t = MakeDpc(zeq::ZeqContentType_Text);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.fps) + (row.up ? " up" : " down"));
        EXPECT_EQ(t->TextContext(row.fps, row.up), ZEQ_S_OK);
        EXPECT_EQ(t->NewShareDpcTextFps(), row.result);
    }
    EXPECT_EQ(t->TextContext(0, true), ZEQ_S_FALSE);
    // Still the 1 stored by the last row: a rate of 0 is refused without touching the stored
    // value.
    EXPECT_EQ(t->NewShareDpcTextFps(), 1);
    EXPECT_TRUE(HasLine("_SetNewShareDpcContext textFps 0 !!!,[ScreenShare]", t));
}

TEST_F(ShareTrackPerformance, TextSequenceDownAndUp)
{
    ShareTrackHarness* t = MakeText(12);
    for (const uint32_t expected : {5u, 2u, 1u, 1u}) {
        EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), ZEQ_S_OK);
        EXPECT_EQ(t->NewShareDpcTextFps(), static_cast<int32_t>(expected));
        EXPECT_EQ(dpcEngine.LastCaptureFps(), expected);
        EXPECT_TRUE(t->SyncTextDpcToVideo());
        // Feeds the requested rate back as the measured one. Without this each report would start
        // from 12 again and give 5 every time.
        dpcEngine.Follow();
    }
    for (const uint32_t expected : {2u, 5u, 10u, 10u}) {
        EXPECT_EQ(t->OnNewShareDpcStatus(2, kNowMs), ZEQ_S_OK);
        EXPECT_EQ(t->NewShareDpcTextFps(), static_cast<int32_t>(expected));
        EXPECT_EQ(dpcEngine.LastCaptureFps(), expected);
        EXPECT_FALSE(t->SyncTextDpcToVideo());
        dpcEngine.Follow();
    }
    // The fourth step in each direction left the rate where it was, at 1 and at 10, and is still
    // counted.
    EXPECT_EQ(Downs(t), 4u);
    EXPECT_EQ(Ups(t), 4u);
}

TEST_F(ShareTrackPerformance, TextAtOneFrameSwitchesAV1Off)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "switched off");
        ShareTrackHarness* t = MakeText(1);
        t->SetEnableAV1(true);
        dpcChannel.answer = refused ? -1 : 0;
        dpcEngine.Clear();
        capture.Clear();
        // At one frame per second the rate has no room left, so switching AV1 off is the whole
        // step. If the channel refuses, the report answers ZEQ_S_FALSE and nothing is counted. In
        // both cases no capture rate is requested.
        EXPECT_EQ(t->OnNewShareDpcStatus(1, kNowMs), refused ? ZEQ_S_FALSE : ZEQ_S_OK);
        EXPECT_EQ(Downs(t), refused ? 0u : 1u);
        EXPECT_EQ(t->NewShareDpcTextFps(), 0);
        EXPECT_TRUE(dpcEngine.CallsOf("SetCaptureFps").empty());
        EXPECT_EQ(
            HasLine("[dynperformace] shareDpcCheck OnNewShareDpcStatus sharpness disable AV1 OK !,[ScreenShare]", t),
            !refused);
        EXPECT_EQ(HasLine("OnNewShareDpcStatus sharpness disable AV1 failed !,[ScreenShare]", t), refused);
        Drop(t);
        dpcChannel.answer = 0;
    }
}

// ---- the checks ----

struct CheckCase {
    const char* name;
    zeq::ZeqContentType type;
    uint32_t width;
    uint32_t height;
    uint32_t captureFps;
    // Takes the channel as well as the track, because these functions cannot capture the fixture
    // and some cases have to change the limit or level the channel reports.
    void (*prepare)(ShareTrackHarness*, DpcAnsweringSourceChannel&);
    bool canDown;
    bool canUp;
};

void NoChange(ShareTrackHarness*, DpcAnsweringSourceChannel&) {}

TEST_F(ShareTrackPerformance, CanDownAndCanUpAsOneTable)
{
    using zeq::ZeqContentType_Text;
    using zeq::ZeqContentType_Video;
    // The two answers are independent, and each case moves one condition. Text at 1 frame per
    // second can go down only while AV1 is left to switch off. For full HD video, 2 frames give
    // 8160 x 2 = 16320 and no step down, while 3 give 24480 and allow one.
    const std::vector<CheckCase> cases = {
        {"text, AV1 off, 1 frame/s", ZeqContentType_Text, 1920, 1080, 1,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetFps(5); }, false, true},
        {"text, AV1 active, 1 frame/s", ZeqContentType_Text, 1920, 1080, 1,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetEnableAV1(true); }, true, true},
        {"text, AV1 disabled, 2 frames/s", ZeqContentType_Text, 1920, 1080, 2,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) {
             t->SetEnableAV1(true);
             t->SetAV1Flags(true, false, false);
         },
         true, true},
        {"text at its configured rate", ZeqContentType_Text, 1920, 1080, 5, NoChange, true, false},
        {"text, configured rate 0", ZeqContentType_Text, 1920, 1080, 1,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetFps(0); }, false, false},
        {"text, at the engine's limit", ZeqContentType_Text, 1920, 1080, 3,
         [](ShareTrackHarness*, DpcAnsweringSourceChannel& c) { c.fpsLimit = 3; }, true, false},
        {"text, text rate at its top", ZeqContentType_Text, 1920, 1080, 1,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetNewShareDpcTextFps(10); }, false, false},
        {"video, 16320 macroblocks/s", ZeqContentType_Video, 1920, 1080, 2, NoChange, false, false},
        {"video, 24480 macroblocks/s", ZeqContentType_Video, 1920, 1080, 3, NoChange, true, true},
        {"video wider than 16:9 counts its width twice", ZeqContentType_Video, 2560, 1080, 1, NoChange, true, false},
        {"video, capture rate 0", ZeqContentType_Video, 1920, 1080, 0, NoChange, false, true},
        {"video, frame size 0", ZeqContentType_Video, 0, 0, 30, NoChange, false, true},
        {"video, fpsMax 0", ZeqContentType_Video, 0, 0, 30,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetFpsMax(0); }, false, false},
        {"video at the ceiling", ZeqContentType_Video, 1280, 720, 30, NoChange, true, false},
        {"video, top level with 1080p", ZeqContentType_Video, 640, 360, 5,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel& c) {
             t->SetEnable1080P(true);
             c.perfLevel = 5;
             // The channel's level and the track's stored level and rate all sit at the top row of
             // the up table, 5 at 30 frames, so nothing higher is left. Without 1080p the top is 4
             // at 30, as in the next case.
             t->SetNewShareDpcVideo(5, 30);
         },
         false, false},
        {"video, top level without 1080p", ZeqContentType_Video, 640, 360, 5,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel& c) {
             c.perfLevel = 4;
             t->SetNewShareDpcVideo(4, 30);
         },
         false, false},
        {"video, level 4 and a 30 frames/s row", ZeqContentType_Video, 1280, 720, 20,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel& c) {
             t->SetEnable1080P(true);
             // 1280 x 720 at 20 frames is 3600 x 20 = 72000, which selects the up row of level 4
             // at 30 frames, and a step up is possible. In the next case 10 frames give 36000, the
             // row of level 4 at 20, and it is not.
             c.perfLevel = 4;
         },
         true, true},
        {"video, level 4 and a 20 frames/s row", ZeqContentType_Video, 1280, 720, 10,
         [](ShareTrackHarness*, DpcAnsweringSourceChannel& c) { c.perfLevel = 4; }, true, false},
        {"inside the settling time", ZeqContentType_Text, 1920, 1080, 2,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetContentChangePoint(kNowMs - 9999); }, false,
         false},
        {"middle state", ZeqContentType_Video, 1920, 1080, 3,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetAutoDetectionState(1); }, false, false},
        {"camera source", ZeqContentType_Video, 1920, 1080, 3,
         [](ShareTrackHarness* t, DpcAnsweringSourceChannel&) { t->SetCameraId("camera"); }, false, false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShareTrackHarness* t = MakeDpc(c.type);
        t->SetFps(5);
        t->SetFpsMax(30);
        // The channel is shared by all the cases, so limit and level are put back here each time.
        // With a limit of 0 the first case may still go up, so 0 does not hold the rate down.
        dpcChannel.fpsLimit = 0;
        dpcChannel.perfLevel = 2;
        dpcEngine.width = c.width;
        dpcEngine.height = c.height;
        dpcEngine.captureFps = c.captureFps;
        // Runs after the common values are set, so that a case can override them, as those with a
        // configured rate of 0 or an fpsMax of 0 do.
        c.prepare(t, dpcChannel);
        EXPECT_EQ(Answer(t, zeq::ZeqTrackOption_GetNewShareDpcCanDown), c.canDown);
        EXPECT_EQ(Answer(t, zeq::ZeqTrackOption_GetNewShareDpcCanUp), c.canUp);
        Drop(t);
    }
}

TEST_F(ShareTrackPerformance, ResolutionDownIsOnlyTraced)
{
    ShareTrackHarness* t = MakeDpc(zeq::ZeqContentType_Video);
    // Drops the calls made while the track was set up, so the empty list at the end speaks for the
    // notification alone.
    dpcChannel.Clear();
    EXPECT_EQ(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(t)->OnNotifyResDownChangeInfo(3600, 920, 2), 0);
    EXPECT_TRUE(HasLine(
        "CZeqLocalScreenShareTrackNew::OnNotifyResDownChangeInfo, uScrMaxFS=3600,uActualMaxFS=920,eDownType=2,[ScreenShare]",
        t));
    EXPECT_TRUE(dpcChannel.Calls().empty());
}

} // namespace
