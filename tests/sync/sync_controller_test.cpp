/*
 * Checks the sync controller, which decides for each video frame whether to play, buffer or drop
 * it by comparing its time with a common time, and which advises audio and video how to converge.
 * The tests drive a mocked wall clock: At sets it, SetCommonTimestamp gives the media time at that
 * moment, and the controller carries that time forward with the clock until the next update.
 * FrameAt does all three steps and then decides a frame with a chosen lateness; AskAt reads the
 * directive at a chosen time. Results are read from modes, statistics and trace lines, and earlier
 * frames influence later answers, so the order within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqMediaSyncController.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/SyncTestSupport.h"

namespace {

using zeq::ZeqSyncPlayMode;
using zeqtest::ThisSuffix;

// The trace lines print modes as numbers; DecisionTraceLines shows 1 for kSync, 2 for kBuffer and
// 4 for kNoSync.
constexpr ZeqSyncPlayMode kDrop = zeq::ZeqSyncPlayMode_Drop;
constexpr ZeqSyncPlayMode kSync = zeq::ZeqSyncPlayMode_SyncPlay;
constexpr ZeqSyncPlayMode kBuffer = zeq::ZeqSyncPlayMode_Buffer;
constexpr ZeqSyncPlayMode kAhead = zeq::ZeqSyncPlayMode_AheadPlay;
constexpr ZeqSyncPlayMode kNoSync = zeq::ZeqSyncPlayMode_NoSyncPlay;

// The three answers of GetAvSyncDirective. A positive diff means video lags behind audio, a
// negative one that it leads. Action 0 means nothing to do; DirectiveHysteresis shows when 1 and 2
// start and end.
struct Directive {
    int8_t state;
    int8_t action;
    int32_t diff;
};

// Drives one controller with the wall clock in milliseconds after kT0.
class SyncControllerTest : public zeqtest::ProcessDefaultsTest {
protected:
    static constexpr uint64_t kT0 = 5000000;   // local clock, ms
    static constexpr uint32_t kC = 0x10000000; // media clock, ms

    void SetUp() override
    {
        // Level 2 is enough for the ten-second report and the update lines. Tests that check level
        // 3 lines raise the mask to 3 themselves.
        corekit::set_external_trace_mask(2);
        At(0);
    }
    // Removes the mocked clock so that it does not leak into whatever runs next in the process.
    void TearDown() override { corekit::testing::ClearMockTime(); }

    // Times are absolute offsets from kT0, not steps: At(10) followed by At(20) moves the clock by
    // 10 ms, and a smaller value moves it back.
    static void At(uint64_t t) { zeqtest::SetWallClockMs(kT0 + t); }

    ZeqSyncPlayMode Decide(uint32_t ts) { return DecideOn(c.get(), ts); }
    static ZeqSyncPlayMode DecideOn(zeq::IZeqMediaSyncController* ctl, uint32_t ts)
    {
        // Starts from a value outside the five modes, so a call that returned success without
        // writing the mode would fail the comparison.
        ZeqSyncPlayMode mode = static_cast<ZeqSyncPlayMode>(-1);
        EXPECT_EQ(ctl->DecidePlay(ts, mode), ZEQ_S_OK);
        return mode;
    }
    zeq::_tagSyncStatistics Stats() { return zeqtest::StatsOf(c.get()); }

    // At `t` the audio side sets the common time to kC + t and a frame
    // `lateBy` ms behind it is decided.
    ZeqSyncPlayMode FrameAt(uint64_t t, int32_t lateBy) { return FrameOn(c.get(), t, lateBy); }
    // With t = 3000 and lateBy = 150 the common time becomes kC + 3000 and the frame's time kC +
    // 2850, which is a drop. A negative lateBy gives an early frame: the cast wraps, and
    // subtracting the wrapped value adds its size, so -300 yields common + 300.
    static ZeqSyncPlayMode FrameOn(zeq::IZeqMediaSyncController* ctl, uint64_t t, int32_t lateBy)
    {
        At(t);
        const uint32_t common = kC + static_cast<uint32_t>(t);
        EXPECT_EQ(ctl->SetCommonTimestamp(common), ZEQ_S_OK);
        return DecideOn(ctl, common - static_cast<uint32_t>(lateBy));
    }
    // Frames every `every` ms from `from` to `to`, all `lateBy` ms late.
    void FramesAt(uint64_t from, uint64_t to, uint64_t every, int32_t lateBy)
    {
        // Both ends are included: from 100 to 1900 in steps of 100 makes 19 frames and a run of
        // 1800 ms between first and last.
        for (uint64_t t = from; t <= to; t += every)
            FrameAt(t, lateBy);
    }
    Directive AskAt(uint64_t t) { return AskOn(c.get(), t); }
    // Moves the clock before asking, since the answer depends on how long ago the last frame came.
    // Loops leave their time at the next frame, so callers pass t - 20 to ask at the moment of the
    // last frame. The -1 values would expose outputs that were not written.
    static Directive AskOn(zeq::IZeqMediaSyncController* ctl, uint64_t t)
    {
        At(t);
        Directive d{-1, -1, -1};
        EXPECT_EQ(ctl->GetAvSyncDirective(d.state, d.action, d.diff), ZEQ_S_OK);
        return d;
    }
    std::string Self() const { return ThisSuffix(c.address()); }

    // Audio waits for video, and frames on time for 2000 ms make the video
    // steady. Returns the time of the next frame.
    uint64_t SteadyVideo()
    {
        c->SetAudioWaitVideoSyncFlag(true);
        uint64_t t = 0;
        // The last frame falls exactly on 2000, the shortest run that counts as steady, so the
        // returned time is 2020.
        for (; t <= 2000; t += 20)
            FrameAt(t, 0);
        return t;
    }
    // Frames 20 ms apart from `t` to `until` that jump between 300 ms late
    // and 300 ms early. Returns the time of the next frame.
    uint64_t JitteryVideo(uint64_t t, uint64_t until)
    {
        // Odd multiples of 20 are late and even ones early: 2020 is step 101 and 300 ms late, 2040
        // is step 102 and 300 ms early. Neighbouring frames thus differ by 600 ms while their
        // average stays near zero.
        for (; t <= until; t += 20)
            FrameAt(t, (t / 20) % 2 ? 300 : -300);
        return t;
    }

    corekit::testing::TraceCapture capture;
    zeqtest::ControllerRef c;
};

// Expected counts by play mode. They can add up to more than the number of decisions, because a
// decision that is out of sync is counted under noSync in addition to its own mode.
struct Counts {
    uint32_t drop, sync, buffer, ahead, noSync;
};

// The statistics expose most mode counts as ratios, so the expected counts are turned into shares
// of their sum. A frame 101 ms late counts once as drop and once as no-sync, giving 0.5 for both.
// With no counts the ratios must be 0 and marked invalid.
void ExpectModeCounts(const zeq::_tagSyncStatistics& s, const Counts& n)
{
    const uint32_t total = n.drop + n.sync + n.buffer + n.ahead + n.noSync;
    auto share = [total](uint32_t count) {
        return total ? static_cast<float>(static_cast<double>(count) / total) : 0.0f;
    };
    EXPECT_EQ(s.bRatioValid, total > 0);
    EXPECT_FLOAT_EQ(s.fDropRatio, share(n.drop));
    EXPECT_FLOAT_EQ(s.fSyncPlayRatio, share(n.sync));
    EXPECT_FLOAT_EQ(s.fBufferRatio, share(n.buffer));
    EXPECT_FLOAT_EQ(s.fAheadPlayRatio, share(n.ahead));
    EXPECT_FLOAT_EQ(s.fNoSyncPlayRatio, share(n.noSync));
    EXPECT_EQ(s.uSyncPlayCount, n.sync);
}

// One decision on a fresh controller: its mode and everything it counts.
TEST_F(SyncControllerTest, DecidePlayThresholds)
{
    // The rows fix both sides of every limit. Up to 100 ms either way is played; from 101 to 5000
    // early is buffered, and beyond that played ahead; from 101 late is dropped. The in-sync and
    // out-of-sync counts use narrower limits for late frames: up to 25 is in sync, 26 to 90 is
    // neither, and from 91 it is out of sync although still played.
    struct Case {
        const char* what;
        bool commonTimeSet;
        uint32_t sinceUpdate; // ms from the update to the decision
        int64_t early;        // frame time minus the carried-forward common time
        ZeqSyncPlayMode mode;
        Counts counts; // drop, sync, buffer, ahead, no-sync
        uint32_t inSync, outOfSync;
        uint32_t maxVideoLate, maxVideoEarly;
        uint32_t maxDropLate, maxBufferEarly, maxAheadEarly;
        bool validAfter;
    };
    // Further limits shown by the rows: drops stop being counted as drops from 2001 ms, the video
    // lateness ignores 5000 ms and more, and the extremes are capped at 60000 for drops and 60001
    // for ahead play. A frame exactly half the 32-bit range away is taken as early. A common time
    // older than 2000 ms becomes invalid; up to 3000 ms the answer is no-sync, and after that
    // frames are simply played.
    const Case cases[] = {
        // on time
        {"on time", true, 0, 0, kSync, {0, 1, 0, 0, 0}, 1, 0, 0, 0, 0, 0, 0, true},
        {"100 ms early", true, 0, 100, kSync, {0, 1, 0, 0, 0}, 1, 0, 0, 100, 0, 0, 0, true},
        {"25 ms late", true, 0, -25, kSync, {0, 1, 0, 0, 0}, 1, 0, 25, 0, 0, 0, 0, true},
        {"26 ms late", true, 0, -26, kSync, {0, 1, 0, 0, 0}, 0, 0, 26, 0, 0, 0, 0, true},
        {"90 ms late", true, 0, -90, kSync, {0, 1, 0, 0, 0}, 0, 0, 90, 0, 0, 0, 0, true},
        {"91 ms late: out of sync", true, 0, -91, kSync, {0, 1, 0, 0, 1}, 0, 1, 91, 0, 0, 0, 0, true},
        {"100 ms late", true, 0, -100, kSync, {0, 1, 0, 0, 1}, 0, 1, 100, 0, 0, 0, 0, true},
        // early
        {"101 ms early", true, 0, 101, kBuffer, {0, 0, 1, 0, 0}, 0, 0, 0, 0, 0, 101, 0, true},
        {"5000 ms early", true, 0, 5000, kBuffer, {0, 0, 1, 0, 0}, 0, 0, 0, 0, 0, 5000, 0, true},
        {"5001 ms early", true, 0, 5001, kAhead, {0, 0, 0, 1, 1}, 0, 1, 0, 0, 0, 0, 5001, true},
        // late
        {"101 ms late", true, 0, -101, kDrop, {1, 0, 0, 0, 1}, 0, 1, 101, 0, 101, 0, 0, true},
        {"2000 ms late", true, 0, -2000, kDrop, {1, 0, 0, 0, 1}, 0, 1, 2000, 0, 2000, 0, 0, true},
        {"2001 ms late: not a counted drop", true, 0, -2001, kDrop, {0, 0, 0, 0, 1}, 0, 1, 2001, 0, 2001, 0, 0, true},
        {"4999 ms late", true, 0, -4999, kDrop, {0, 0, 0, 0, 1}, 0, 1, 4999, 0, 4999, 0, 0, true},
        {"5000 ms late: beyond the video lateness",
         true,
         0,
         -5000,
         kDrop,
         {0, 0, 0, 0, 1},
         0,
         1,
         0,
         0,
         5000,
         0,
         0,
         true},
        // beyond the caps
        {"70000 ms late", true, 0, -70000, kDrop, {0, 0, 0, 0, 1}, 0, 1, 0, 0, 60000, 0, 0, true},
        {"70000 ms early", true, 0, 70000, kAhead, {0, 0, 0, 1, 1}, 0, 1, 0, 0, 0, 0, 60001, true},
        {"half the clock away", true, 0, 0x80000000LL, kAhead, {0, 0, 0, 1, 1}, 0, 1, 0, 0, 0, 0, 60001, true},
        // stale
        {"common time 2000 ms old", true, 2000, 0, kSync, {0, 1, 0, 0, 0}, 1, 0, 0, 0, 0, 0, 0, true},
        {"common time 2001 ms old", true, 2001, 0, kNoSync, {0, 0, 0, 0, 1}, 0, 0, 0, 0, 0, 0, 0, false},
        {"common time 3000 ms old", true, 3000, 0, kNoSync, {0, 0, 0, 0, 1}, 0, 0, 0, 0, 0, 0, 0, false},
        {"common time 3001 ms old", true, 3001, 0, kSync, {0, 1, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, false},
        {"no common time yet", false, 0, 0, kSync, {0, 1, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new controller for each row, so the statistics describe exactly one decision.
        zeqtest::ControllerRef ctl;
        At(0);
        if (k.commonTimeSet)
            ctl->SetCommonTimestamp(kC);
        At(k.sinceUpdate);
        // kC + sinceUpdate is the common time carried forward to the moment of the decision, so
        // early = 0 is on time whatever the age of the update. A negative early wraps in the cast
        // and lowers the sum.
        const uint32_t ts = kC + k.sinceUpdate + static_cast<uint32_t>(k.early);
        EXPECT_EQ(DecideOn(ctl.get(), ts), k.mode);

        const zeq::_tagSyncStatistics s = zeqtest::StatsOf(ctl.get());
        ExpectModeCounts(s, k.counts);
        EXPECT_EQ(s.uInSyncCount, k.inSync);
        EXPECT_EQ(s.uOutOfSyncCount, k.outOfSync);
        EXPECT_EQ(s.uMaxVideoLateTime, k.maxVideoLate);
        EXPECT_EQ(s.uMaxVideoEarlyTime, k.maxVideoEarly);
        EXPECT_EQ(s.uMaxDropLateTime, k.maxDropLate);
        EXPECT_EQ(s.uMaxBufferEarlyTime, k.maxBufferEarly);
        EXPECT_EQ(s.uMaxBufferTime, k.maxBufferEarly);
        EXPECT_EQ(s.uMaxAheadPlayEarlyTime, k.maxAheadEarly);
        EXPECT_EQ(s.bUpdateFlag, k.validAfter);
        EXPECT_EQ(s.uDecidePlayCount, 1u);
        // A decision is counted when the common time is still valid and the frame was not
        // buffered. Drops and ahead play count as well as sync play.
        EXPECT_EQ(s.uCountedDecisionCount, (k.validAfter && k.mode != kBuffer) ? 1u : 0u);
        EXPECT_EQ(s.uBufferEarlyTotal, k.mode == kBuffer ? k.maxBufferEarly : 0u);
    }
}

// DecidePlay traces a decision when the mode or the validity of the common time changes, and the
// level depends on which: gaining a common time is level 2, losing it level 1, a mere mode change
// level 3.
TEST_F(SyncControllerTest, DecisionTraceLines)
{
    corekit::set_external_trace_mask(3);
    // The comma is part of the prefix on purpose: the ten-second report begins with "DecidePlay()
    // stat" and must not be taken for a decision line, though the first decision emits it too.
    const std::string prefix = "CZeqMediaSyncController::DecidePlay, ";
    // Returns the decision lines since the last call and clears the capture, so each step below
    // sees just its own.
    auto decisionLines = [&] {
        std::vector<corekit::testing::TraceRecord> out;
        for (const auto& line : capture.Lines())
            if (line.text.rfind(prefix, 0) == 0)
                out.push_back(line);
        capture.Clear();
        return out;
    };

    c->SetCommonTimestamp(kC);
    capture.Clear();
    EXPECT_EQ(Decide(kC), kSync);
    auto lines = decisionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 2u);
    // The last mode already prints as 1 before any decision was made, so it is the flag going from
    // 0 to 1 that triggers this line, not a change of mode.
    EXPECT_EQ(lines[0].text, "CZeqMediaSyncController::DecidePlay, Start with sync source, eMode = 1, uTimestamp = " +
                                 std::to_string(kC) + ", uCurrentCommonTime = " + std::to_string(kC) +
                                 ", uEarlyTime = 0, uLaterTime = 0, m_eLastDecidedMode = 1, m_bUpdateFlag = 1, "
                                 "m_bLastDecidedUpdateFlag = 0" +
                                 Self());

    EXPECT_EQ(Decide(kC + 10), kSync);
    EXPECT_TRUE(decisionLines().empty()) << "same mode, nothing to say";

    EXPECT_EQ(Decide(kC + 200), kBuffer);
    lines = decisionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3u);
    // Early and later time are the two unsigned differences. The frame is 200 ms early, so the
    // opposite difference wraps to 4294967296 - 200 = 4294967096.
    EXPECT_EQ(
        lines[0].text, "CZeqMediaSyncController::DecidePlay, Decided play mode changed, eMode = 2, uTimestamp = " +
                           std::to_string(kC + 200) + ", uCurrentCommonTime = " + std::to_string(kC) +
                           ", uEarlyTime = 200, uLaterTime = 4294967096, m_eLastDecidedMode = 1, "
                           "m_bUpdateFlag = 1, m_bLastDecidedUpdateFlag = 1" +
                           Self());

    // No update since time 0 makes the common time 2001 ms old, one past the limit, so this
    // decision invalidates it.
    At(2001);
    EXPECT_EQ(Decide(kC + 2001), kNoSync);
    lines = decisionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 1u);
    EXPECT_EQ(
        lines[0].text, "CZeqMediaSyncController::DecidePlay, Start without sync source, eMode = 4, uTimestamp = " +
                           std::to_string(kC + 2001) +
                           ", m_eLastDecidedMode = 2, m_bUpdateFlag = 0, m_bLastDecidedUpdateFlag = 1" + Self());

    // Still without an update, the age passes 3000 ms and frames are played again. The flag was
    // already 0 at the previous decision, so this is traced as an ordinary mode change.
    At(3001);
    EXPECT_EQ(Decide(kC + 3001), kSync);
    lines = decisionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3u);
    EXPECT_EQ(
        lines[0].text, "CZeqMediaSyncController::DecidePlay, Decided play mode changed, eMode = 1, uTimestamp = " +
                           std::to_string(kC + 3001) +
                           ", m_eLastDecidedMode = 4, m_bUpdateFlag = 0, m_bLastDecidedUpdateFlag = 0" + Self());
}

// An interval between two updates is recorded as a gap from 1001 ms on. The updates at 0, 1000,
// 2001 and 3501 have intervals of 1000, 1001 and 1500: the first leaves the maximum at 0, the
// other two raise it.
TEST_F(SyncControllerTest, LongUpdateGapsFrom1001Ms)
{
    c->SetCommonTimestamp(kC);
    EXPECT_TRUE(
        capture.Has("CZeqMediaSyncController::SetCommonTimestamp, Update common timestamp first, uTimestamp = " +
                    std::to_string(kC) + Self()));
    At(1000);
    c->SetCommonTimestamp(kC + 1000);
    EXPECT_EQ(Stats().uMaxUpdateInterval, 0u) << "the first update after a long time without one is no gap";

    At(2001);
    c->SetCommonTimestamp(kC + 2001);
    EXPECT_EQ(Stats().uMaxUpdateInterval, 1001u);
    EXPECT_TRUE(capture.Has(
        "CZeqMediaSyncController::SetCommonTimestamp, Update common timestamp after a long time, uTimestamp = " +
        std::to_string(kC + 2001) +
        ", uUpdateInterval = 1001, m_uMaxUpdateInterval = 1001, "
        "m_uLongUpdateIntervalNumber = 1" +
        Self()));

    At(3501);
    c->SetCommonTimestamp(kC + 3501);
    EXPECT_EQ(Stats().uMaxUpdateInterval, 1500u);
    // The "first" line must have appeared once in the whole test, for the update at time 0 and
    // none of the later ones.
    EXPECT_EQ(
        zeqtest::LinesStartingWith(capture, "CZeqMediaSyncController::SetCommonTimestamp, Update common timestamp "
                                            "first")
            .size(),
        1u);
}

// A rollback is measured against the common time carried forward to now, not against the last
// stamp that was set. Any backward step is counted, but a line is traced from 101 ms.
TEST_F(SyncControllerTest, RollbacksCountedAndTracedFrom101Ms)
{
    c->SetCommonTimestamp(kC);
    zeq::_tagSyncStatistics s = Stats();
    EXPECT_EQ(s.uMinRollbackInterval, 0u) << "0 until the first rollback";

    // The clock has not moved, so the new stamp is 1 ms behind. As the first rollback it sets both
    // the minimum and the maximum.
    c->SetCommonTimestamp(kC - 1);
    s = Stats();
    EXPECT_EQ(s.uCommonTimestampRollbackNumber, 1u);
    EXPECT_EQ(s.uMinRollbackInterval, 1u);
    EXPECT_EQ(s.uMaxRollbackInterval, 1u);
    EXPECT_FALSE(capture.Contains("rollback")) << "a small step back is only counted";

    // 10 ms later the carried-forward time is kC + 9; the new stamp lies 101 ms behind.
    At(10);
    c->SetCommonTimestamp(kC + 9 - 101);
    s = Stats();
    EXPECT_EQ(s.uCommonTimestampRollbackNumber, 2u);
    EXPECT_EQ(s.uMinRollbackInterval, 1u);
    EXPECT_EQ(s.uMaxRollbackInterval, 101u);
    EXPECT_TRUE(
        capture.Has("CZeqMediaSyncController::SetCommonTimestamp, Common timestamp happen to rollback, uTimestamp = " +
                    std::to_string(kC + 9 - 101) + ", uCurrentCommonTime = " + std::to_string(kC + 9) +
                    ", uTimeReversedInterval = 101, m_uMaxRollbackInterval = 101, m_uMinRollbackInterval = 1, "
                    "m_uCommonTimestampRollbackNumber = 2, m_uCommonTimestamp = " +
                    std::to_string(kC - 1) + ", uUpdateInterval = 10" + Self()));

    // By now kC - 92 has been carried forward 10 ms to kC - 82, so kC + 500 lies ahead. Repeating
    // it without moving the clock gives a difference of 0, which does not count either.
    At(20);
    c->SetCommonTimestamp(kC + 500);
    EXPECT_EQ(Stats().uCommonTimestampRollbackNumber, 2u) << "a step forward is no rollback";
    c->SetCommonTimestamp(kC + 500);
    EXPECT_EQ(Stats().uCommonTimestampRollbackNumber, 2u) << "nor is standing still";
}

// The difference is the given time minus the carried-forward common time, positive when the frame
// is early. While there is no valid common time the call fails and leaves the caller's variable as
// it was.
TEST_F(SyncControllerTest, DecideTimeDiffAnswersWhileTheCommonTimeIsValid)
{
    int32_t diff = 12345;
    EXPECT_EQ(c->DecideTimeDiff(kC, diff), ZEQ_E_NOTINIT);
    EXPECT_EQ(diff, 12345);

    c->SetCommonTimestamp(kC);
    At(40);
    // 40 ms after the update the common time stands at kC + 40, so kC + 100 gives 60 and kC gives
    // -40.
    EXPECT_EQ(c->DecideTimeDiff(kC + 100, diff), ZEQ_S_OK);
    EXPECT_EQ(diff, 60);
    EXPECT_EQ(c->DecideTimeDiff(kC, diff), ZEQ_S_OK);
    EXPECT_EQ(diff, -40);

    At(5000);
    EXPECT_EQ(c->DecideTimeDiff(kC + 5000, diff), ZEQ_S_OK) << "staleness alone does not invalidate";
    EXPECT_EQ(diff, 0);

    // This call is made for its side effect: the common time is 5000 ms old, and it is DecidePlay
    // that checks the age and marks it invalid.
    Decide(kC);
    diff = 777;
    EXPECT_EQ(c->DecideTimeDiff(kC, diff), ZEQ_E_NOTINIT) << "DecidePlay found it stale";
    EXPECT_EQ(diff, 777);

    c->SetCommonTimestamp(kC);
    c->ResetCommonTimestamp();
    EXPECT_EQ(c->DecideTimeDiff(kC, diff), ZEQ_E_NOTINIT);
}

// Starts with an untouched controller, then places the common time just below the 32-bit limit so
// that the carrying forward has to wrap.
TEST_F(SyncControllerTest, StatisticsRecord)
{
    zeq::_tagSyncStatistics s = Stats();
    EXPECT_FALSE(s.bUpdateFlag);
    EXPECT_FALSE(s.bRatioValid);
    EXPECT_EQ(s.fSyncPlayRatio, 0.0f);

    c->SetCommonTimestamp(0xFFFFFFF0u);
    s = Stats();
    EXPECT_TRUE(s.bUpdateFlag);
    EXPECT_EQ(s.uCommonTimestamp, 0x00000000FFFFFFF0ULL) << "zero-extended";
    EXPECT_EQ(s.uCommonTimestampUpdateTime, static_cast<uint32_t>(kT0));

    // The media clock wraps between the update and the frame.
    At(20);
    // 20 ms after 0xFFFFFFF0 the common time wraps to 0x00000004, so this frame is exactly on
    // time. The next two are 300 and 400 ms early and buffered, which gives a total of 700 and a
    // maximum of 400.
    EXPECT_EQ(Decide(0x00000004u), kSync);
    EXPECT_EQ(Decide(0x00000004u + 300), kBuffer);
    EXPECT_EQ(Decide(0x00000004u + 400), kBuffer);
    s = Stats();
    EXPECT_EQ(s.uDecidePlayCount, 3u);
    EXPECT_EQ(s.uMaxBufferEarlyTime, 400u);
    EXPECT_EQ(s.uMaxBufferTime, 400u);
    EXPECT_EQ(s.uBufferEarlyTotal, 700u);
    ExpectModeCounts(s, {0, 1, 2, 0, 0});
}

// The first update meets a failed clock read and is stored with time 0 instead of being refused;
// the second one, with a working clock, stores the real time.
TEST_F(SyncControllerTest, UnreadableClockCountsAsTimeZero)
{
    corekit::testing::FailNextWallClockReads(1);
    c->SetCommonTimestamp(kC);
    EXPECT_EQ(Stats().uCommonTimestampUpdateTime, 0u);
    c->SetCommonTimestamp(kC);
    EXPECT_EQ(Stats().uCommonTimestampUpdateTime, static_cast<uint32_t>(kT0));
}

// Both sums grow by the interval between two counted decisions, provided the state held at both
// ends and the interval is not too long. Recovered NTP time needs audio and video at once, hence
// the two calls with false and true as second argument.
TEST_F(SyncControllerTest, SyncSourceAndNtpTimeAddUpBetweenCountedDecisions)
{
    c->SetSyncSourceStatus(true);
    c->SetNtpTimeRecoveredStatus(true, false);
    c->SetNtpTimeRecoveredStatus(true, true);
    FrameAt(0, 0);
    FrameAt(1000, 0);
    FrameAt(5999, 0);  // 4999 ms later: still counted
    FrameAt(11000, 0); // 5001 ms later: too far apart
    zeq::_tagSyncStatistics s = Stats();
    // The first decision has no predecessor, the next two add 1000 and 4999, and the last adds
    // nothing because 5001 ms is too long. It is still a counted decision, which makes four.
    EXPECT_EQ(s.uSyncSourceTime, 1000u + 4999u);
    EXPECT_EQ(s.uNtpRecoveredTime, 1000u + 4999u);
    EXPECT_EQ(s.uCountedDecisionCount, 4u);

    // Buffered frames are not counted decisions.
    EXPECT_EQ(FrameAt(11500, -300), kBuffer);
    c->SetNtpTimeRecoveredStatus(false, true);
    // The interval is taken from the counted decision at 11000, not from the buffered frame at
    // 11500, so the source time grows by 1000. Video's NTP time is lost at this end, so the NTP
    // sum stays.
    FrameAt(12000, 0); // video NTP lost now
    c->SetNtpTimeRecoveredStatus(true, true);
    FrameAt(12100, 0); // it was lost at the previous counted decision
    c->SetSyncSourceStatus(false);
    // The source status is off now, so the source time gains nothing from 12100 on. NTP was
    // recovered at both ends of this interval and the next, which adds 100 twice.
    FrameAt(12200, 0);
    FrameAt(12300, 0);
    s = Stats();
    EXPECT_EQ(s.uSyncSourceTime, 1000u + 4999u + 1000u + 100u);
    EXPECT_EQ(s.uNtpRecoveredTime, 1000u + 4999u + 100u + 100u);
}

// While the video is marked as shrunk, the lateness of dropped frames goes to a sum of its own:
// 300 + 400 = 700. The played frame at 50 ms late still counts towards the ordinary maximum.
TEST_F(SyncControllerTest, ShrunkVideoDropsAddUpApart)
{
    c->UpdateAvSyncVideoShrunk(true);
    EXPECT_EQ(FrameAt(0, 300), kDrop);
    EXPECT_EQ(FrameAt(10, 400), kDrop);
    EXPECT_EQ(FrameAt(20, 50), kSync);
    zeq::_tagSyncStatistics s = Stats();
    EXPECT_EQ(s.uShrunkDropLateTotal, 700u);
    EXPECT_EQ(s.uMaxVideoLateTime, 50u) << "shrunk drops stay out of the largest lateness";

    c->ResetCommonTimestamp(); // also forgets the shrunk flag
    EXPECT_EQ(FrameAt(30, 300), kDrop);
    s = Stats();
    EXPECT_EQ(s.uShrunkDropLateTotal, 700u);
    EXPECT_EQ(s.uMaxVideoLateTime, 300u);
}

// First gives every group of statistics something to lose or keep, then resets and checks which
// side each field falls on. The reset clears the common time, its gaps and rollbacks, the mode
// counts and the extremes of drop, buffer and ahead play; the other fields asserted must match the
// copy taken before.
TEST_F(SyncControllerTest, ResetCommonTimestampForgetsTimeAndDecisionHistory)
{
    corekit::set_external_trace_mask(3);
    c->SetSyncSourceStatus(true);
    FrameAt(0, 0);
    At(10);
    // The carried-forward time is kC + 10, so this lies 210 ms behind.
    c->SetCommonTimestamp(kC - 200); // a rollback
    Decide(kC - 200 + 6000);         // ahead play
    Decide(kC - 200 - 500);          // drop
    Decide(kC - 200 + 300);          // buffer
    // The previous update was at 10, so the interval of 1190 ms exceeds 1000 and is recorded as a
    // gap.
    FrameAt(1200, 0);                // a long gap before it
    zeq::_tagSyncStatistics before = Stats();
    ASSERT_GT(before.uMaxUpdateInterval, 0u);
    ASSERT_GT(before.uCommonTimestampRollbackNumber, 0u);
    ASSERT_GT(before.uSyncSourceTime, 0u);

    // Cleared so that the reset can be shown to trace exactly two lines, begin at level 3 and end
    // at level 2.
    capture.Clear();
    EXPECT_EQ(c->ResetCommonTimestamp(), ZEQ_S_OK);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 3u);
    EXPECT_EQ(lines[0].text, "CZeqMediaSyncController::ResetCommonTimestamp, begin" + Self());
    EXPECT_EQ(lines[1].level, 2u);
    EXPECT_EQ(lines[1].text, "CZeqMediaSyncController::ResetCommonTimestamp, end" + Self());

    const zeq::_tagSyncStatistics s = Stats();
    EXPECT_FALSE(s.bUpdateFlag);
    EXPECT_EQ(s.uCommonTimestamp, 0u);
    EXPECT_EQ(s.uCommonTimestampUpdateTime, 0u);
    EXPECT_EQ(s.uMaxUpdateInterval, 0u);
    EXPECT_EQ(s.uCommonTimestampRollbackNumber, 0u);
    EXPECT_EQ(s.uMinRollbackInterval, 0u);
    EXPECT_EQ(s.uMaxRollbackInterval, 0u);
    ExpectModeCounts(s, {0, 0, 0, 0, 0});
    EXPECT_EQ(s.uMaxDropLateTime, 0u);
    EXPECT_EQ(s.uMaxBufferEarlyTime, 0u);
    EXPECT_EQ(s.uMaxAheadPlayEarlyTime, 0u);
    // The per-interval statistics stay.
    EXPECT_EQ(s.uDecidePlayCount, before.uDecidePlayCount);
    EXPECT_EQ(s.uOutOfSyncCount, before.uOutOfSyncCount);
    EXPECT_EQ(s.uInSyncCount, before.uInSyncCount);
    EXPECT_EQ(s.uMaxVideoLateTime, before.uMaxVideoLateTime);
    EXPECT_EQ(s.uSyncSourceTime, before.uSyncSourceTime);
    EXPECT_EQ(s.uBufferEarlyTotal, before.uBufferEarlyTotal);
    EXPECT_EQ(s.uCountedDecisionCount, before.uCountedDecisionCount);

    // The decision history is gone: the next decision starts over, and the
    // time since the last counted decision before the reset adds nothing.
    capture.Clear();
    FrameAt(1300, 0);
    EXPECT_FALSE(
        zeqtest::LinesStartingWith(capture, "CZeqMediaSyncController::DecidePlay, Start with sync source").empty());
    // The last counted decision before the reset was at 1200. Had it been remembered, this frame
    // at 1300 would have added 100 ms.
    EXPECT_EQ(Stats().uSyncSourceTime, before.uSyncSourceTime);
}

// The counterpart of the previous test: this reset clears the per-interval statistics and keeps
// the mode counts and the common time. The extremes of drop, buffer and ahead play are cleared by
// both.
TEST_F(SyncControllerTest, ResetTempStatisticsKeepsModeCountsAndCommonTime)
{
    FrameAt(0, 0);
    FrameAt(10, 300);
    FrameAt(20, -300);
    FrameAt(30, -6000);
    c->UpdateAvSyncVideoShrunk(true);
    // Dropped while shrunk, so its 200 ms go to the shrunk total, which would otherwise be 0 and
    // prove nothing after the reset.
    FrameAt(40, 200);
    c->SetSyncSourceStatus(true);
    // Two frames are needed once the source status is on: time is summed between counted decisions
    // that both saw it, here the 10 ms from 50 to 60.
    FrameAt(50, 0);
    FrameAt(60, 0);
    zeq::_tagSyncStatistics s = Stats();
    ASSERT_GT(s.uOutOfSyncCount, 0u);
    ASSERT_GT(s.uShrunkDropLateTotal, 0u);
    ASSERT_GT(s.uSyncSourceTime, 0u);

    EXPECT_EQ(c->ResetTempStatistics(), ZEQ_S_OK);
    s = Stats();
    EXPECT_EQ(s.uInSyncCount, 0u);
    EXPECT_EQ(s.uOutOfSyncCount, 0u);
    EXPECT_EQ(s.uMaxVideoLateTime, 0u);
    EXPECT_EQ(s.uMaxVideoEarlyTime, 0u);
    EXPECT_EQ(s.uMaxDropLateTime, 0u);
    EXPECT_EQ(s.uMaxBufferEarlyTime, 0u);
    EXPECT_EQ(s.uMaxAheadPlayEarlyTime, 0u);
    EXPECT_EQ(s.uSyncSourceTime, 0u);
    EXPECT_EQ(s.uNtpRecoveredTime, 0u);
    EXPECT_EQ(s.uShrunkDropLateTotal, 0u);
    EXPECT_EQ(s.uBufferEarlyTotal, 0u);
    EXPECT_EQ(s.uDecidePlayCount, 0u);
    EXPECT_EQ(s.uCountedDecisionCount, 0u);
    EXPECT_TRUE(s.bUpdateFlag);
    // sync: 0, 50 and 60; drop: 300 and 200 late; buffer: 300 early; ahead:
    // 6000 early; the drops and the ahead play are out of sync as well.
    ExpectModeCounts(s, {2, 3, 1, 1, 3});
}

// The report is emitted from DecidePlay itself, by the first decision and then by the first one at
// least ten seconds after the last report. Its figures cover the decisions since the previous
// report, including the one that triggers it.
TEST_F(SyncControllerTest, TenSecondReport)
{
    const std::string report = "CZeqMediaSyncController::DecidePlay() stat every 10s";
    // A single on-time frame counts as late and as early at once, both with 0 ms, which is why
    // both counts are 1 here.
    const std::string firstReport =
        report +
        ", videoLateIntervalAvg:0, maxVideoLate:0, videoLateCount:1, videoEarlyIntervalAvg:0, "
        "maxVideoEarly:0, videoEarlyCount:1, syncRatio:1, dropRatio:0, bufferRatio:0, aheadPlayRatio:0, "
        "noSyncPlayRatio:0, totalDecidedCount:1, dropCount:0, syncPlayCount:1, bufferCount:0, "
        "aheadPlayCount:0, noSyncPlayCount:0" +
        Self();

    FrameAt(0, 0); // the first decision already reports
    auto reports = zeqtest::LinesStartingWith(capture, report);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], firstReport);

    FrameAt(1000, -50);  // sync, 50 early
    FrameAt(2000, 30);   // sync, 30 late
    FrameAt(3000, 150);  // drop, out of sync
    FrameAt(4000, -300); // buffer
    FrameAt(9999, -20);  // sync
    EXPECT_EQ(zeqtest::LinesStartingWith(capture, report).size(), 1u) << "not yet ten seconds";
    FrameAt(10000, -10); // sync
    reports = zeqtest::LinesStartingWith(capture, report);
    ASSERT_EQ(reports.size(), 2u);
    // The frame at 0 belongs to the first report. Late are 30 and 150, average 90; early are 50,
    // 300, 20 and 10, average 380 / 4 = 95. Six decisions give a total of 7 because the drop also
    // counts as no-sync: 4 sync plays of 7 are 0.571429, and 1 of 7 is 0.142857.
    EXPECT_EQ(reports[1], report +
                              ", videoLateIntervalAvg:90, maxVideoLate:150, videoLateCount:2, "
                              "videoEarlyIntervalAvg:95, maxVideoEarly:300, videoEarlyCount:4, "
                              "syncRatio:0.571429, dropRatio:0.142857, bufferRatio:0.142857, aheadPlayRatio:0, "
                              "noSyncPlayRatio:0.142857, totalDecidedCount:7, dropCount:1, syncPlayCount:4, "
                              "bufferCount:1, aheadPlayCount:0, noSyncPlayCount:1" +
                              Self());

    // After a source change the counts start from zero, and so does the report.
    At(11000);
    c->ResetCommonTimestamp();
    // Ten seconds after the report at 10000, so one is due. No common time has been set since the
    // reset, and such a frame is played and reported like an on-time one, hence the same text as
    // the first report.
    At(20000);
    EXPECT_EQ(Decide(kC), kSync);
    reports = zeqtest::LinesStartingWith(capture, report);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], firstReport);
}

// Mask 1 hides the report, which is traced at level 2, but the window must still restart when a
// report falls due. Otherwise the first visible report would cover old decisions.
TEST_F(SyncControllerTest, ReportWindowMovesOnEvenWhenNotTraced)
{
    corekit::set_external_trace_mask(1);
    FrameAt(0, 0);
    FrameAt(100, 300);
    FrameAt(200, -300);
    FrameAt(10000, 0);
    EXPECT_TRUE(zeqtest::LinesStartingWith(capture, "CZeqMediaSyncController::DecidePlay() stat").empty());

    corekit::set_external_trace_mask(2);
    // The reports at 0 and 10000 went unseen. This one must contain just the frame at 20000: one
    // decision and no drop, although one was made at 100.
    FrameAt(20000, 0);
    const auto reports = zeqtest::LinesStartingWith(capture, "CZeqMediaSyncController::DecidePlay() stat");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(", videoLateCount:1, "), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(", totalDecidedCount:1, dropCount:0, syncPlayCount:1, "), std::string::npos)
        << reports[0];
}

// The video state as the directive reports it: 0 none, 1 starting, 2 stalled, 3 steady.
TEST_F(SyncControllerTest, VideoStateMachine)
{
    // The controller follows the video only while this is on; without it the state stays 0, as the
    // next test shows.
    c->SetAudioWaitVideoSyncFlag(true);
    // Frame rows feed on-time frames every 100 ms and check nothing, so their state is written as
    // -1. Ask rows use just the start time.
    enum Kind { kFrames, kAsk };
    struct Step {
        const char* what;
        Kind kind;
        uint64_t from;
        uint64_t to; // frames: the last one; ask: unused
        int8_t state;
    };
    // A run becomes steady at 2000 ms. After that, silence of up to 200 ms changes nothing, up to
    // 5000 ms means stalled, and longer forgets the video. A steady video that stalls is steady
    // again with its next frame, here 300 ms after the last. Before it is steady, a gap such as
    // 250 ms starts the run over: from 9550 it takes until 11550.
    const Step steps[] = {
        {"no frame yet", kAsk, 0, 0, 0},
        {"first frame", kFrames, 0, 0, -1},
        {"starting", kAsk, 0, 0, 1},
        {"frames 100 ms apart", kFrames, 100, 1900, -1},
        {"run of 1900 ms", kAsk, 1900, 0, 1},
        {"run of 2000 ms", kFrames, 2000, 2000, -1},
        {"steady", kAsk, 2000, 0, 3},
        {"200 ms without a frame", kAsk, 2200, 0, 3},
        {"201 ms without a frame", kAsk, 2201, 0, 2},
        {"a frame again", kFrames, 2300, 2300, -1},
        {"steady again", kAsk, 2300, 0, 3},
        {"5000 ms without a frame", kAsk, 7300, 0, 2},
        {"5001 ms without a frame", kAsk, 7301, 0, 0},
        {"video returns", kFrames, 7400, 9300, -1},
        {"run of 1900 ms after return", kAsk, 9300, 0, 1},
        {"a gap of 250 ms restarts the run", kFrames, 9550, 11450, -1},
        {"run of 1900 ms after the gap", kAsk, 11450, 0, 1},
        {"run of 2000 ms after the gap", kFrames, 11550, 11550, -1},
        {"steady after the gap", kAsk, 11550, 0, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.kind == kFrames) {
            FramesAt(step.from, step.to, 100, 0);
        } else {
            const Directive d = AskAt(step.from);
            EXPECT_EQ(d.state, step.state);
            if (d.state != 3) {
                // Outside the steady state the directive must not ask for any action.
                EXPECT_EQ(d.action, 0);
            }
        }
    }
}

// Two ways in which frames fail to build up a video state: audio does not wait for video, or it
// does but no common time was ever set. In the first, even a steady lag of 200 ms reports a
// difference of 0.
TEST_F(SyncControllerTest, VideoCountsOnlyWhileAudioWaitsWithACommonTime)
{
    EXPECT_FALSE(c->IsAudioWaitVideoSyncEnabled());
    FramesAt(0, 3000, 20, 200); // video lags far behind
    Directive d = AskAt(3000);
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.action, 0);
    EXPECT_EQ(d.diff, 0);

    zeqtest::ControllerRef noCommonTime;
    noCommonTime->SetAudioWaitVideoSyncFlag(true);
    EXPECT_TRUE(noCommonTime->IsAudioWaitVideoSyncEnabled());
    // Calls the decision directly because FrameOn would set the common time, which this half must
    // avoid.
    for (uint64_t t = 0; t <= 3000; t += 20) {
        At(t);
        DecideOn(noCommonTime.get(), kC + static_cast<uint32_t>(t));
    }
    d = AskOn(noCommonTime.get(), 3000);
    EXPECT_EQ(d.state, 0);
}

// Steady video; each step lets the A/V difference settle at `lag` (100
// frames 20 ms apart), sets the receive buffer and asks for the directive.
TEST_F(SyncControllerTest, DirectiveHysteresis)
{
    // The steps share one controller and each begins with the action the previous one ended with,
    // so their order cannot be changed.
    uint64_t t = SteadyVideo();
    ASSERT_EQ(AskAt(t - 20).state, 3);

    struct Step {
        const char* what;
        int32_t lag; // positive: video behind audio
        uint32_t waitingFrames;
        bool stallFirst; // the video stalls (and resumes) before the step
        int8_t action;
    };
    // Start and end limits differ so that the action does not flicker. Action 1 starts above a lag
    // of 60 and lasts until the lag is gone: 30 keeps it but would not start it. Action 2 starts
    // above a lead of 100 and holds beyond 50, and needs at least two waiting frames throughout.
    const Step steps[] = {
        {"small lag", 50, 0, false, 0},
        {"lag above 60 starts action 1", 80, 0, false, 1},
        {"action 1 holds while video lags at all", 30, 0, false, 1},
        {"action 1 ends when video no longer lags", -20, 0, false, 0},
        {"a lead above 100 with one waiting frame", -120, 1, false, 0},
        {"a lead above 100 with two waiting frames starts action 2", -120, 2, false, 2},
        {"action 2 holds beyond a lead of 50", -70, 2, false, 2},
        {"action 2 ends with fewer than two waiting frames", -70, 1, false, 0},
        {"a lead of 70 does not start action 2", -70, 2, false, 0},
        {"lag above 60 again", 80, 0, false, 1},
        {"a stall keeps the action for when the video resumes", 30, 0, true, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.stallFirst) {
            // The last frame was at t - 20, so 270 ms have passed and the video counts as stalled.
            // Action 0 is reported meanwhile, but action 1 is kept: the following lag of 30 could
            // not have started it anew.
            const Directive stalled = AskAt(t + 250);
            EXPECT_EQ(stalled.state, 2);
            EXPECT_EQ(stalled.action, 0);
            t += 250;
        }
        // Two seconds of frames at the same lag let the averaged difference settle; what remains
        // of the old average explains the tolerance of 1 below.
        for (int i = 0; i < 100; ++i, t += 20)
            FrameAt(t, step.lag);
        c->SetReceivingBufferFrameCount(step.waitingFrames);
        const Directive d = AskAt(t - 20);
        EXPECT_EQ(d.state, 3);
        EXPECT_EQ(d.action, step.action);
        EXPECT_NEAR(d.diff, step.lag, 1);
    }
}

// The first jitter is taken as it is, and each later one is averaged half and half with the value
// so far. The fraction is kept and rounded at the end: 30, 41, 20 gives 35.5, then 27.75, reported
// as 28. The row 0, 1, 0 gives 0.5, then 0.25, reported as 0; rounding at each step would have
// given 1.
TEST_F(SyncControllerTest, RenderJitterSmoothing)
{
    struct Case {
        std::vector<uint32_t> jitters;
        int32_t smoothed;
    };
    const Case cases[] = {
        {{30}, 30}, {{30, 41}, 36}, {{30, 41, 20}, 28}, {{1, 0}, 1}, {{0, 1, 0}, 0}, {{7, 7, 7}, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.jitters));
        zeqtest::ControllerRef ctl;
        ctl->SetAudioWaitVideoSyncFlag(true);
        for (uint32_t j : k.jitters)
            ctl->SetRenderJitterTime(0, j);
        // A frame exactly on the common time: its render time lies the
        // smoothed jitter behind it.
        FrameOn(ctl.get(), 0, 0);
        EXPECT_EQ(AskOn(ctl.get(), 0).diff, k.smoothed);
    }
}

// When the difference jumps about for long enough, the controller stops trusting it: the state
// falls back to 1, no action is given and the reported difference stands still. Leaving that state
// needs a calm stretch.
TEST_F(SyncControllerTest, UnstableVideoFreezesTheDifferenceUntilItCalmsDown)
{
    uint64_t t = SteadyVideo();
    c->SetReceivingBufferFrameCount(2);

    // The jumping starts at 2020, so at 6000 it has lasted less than 4000 ms and the video is
    // still steady.
    t = JitteryVideo(t, 6000);
    EXPECT_EQ(AskAt(t - 20).state, 3) << "not yet 5000 ms of jitter above 100";
    t = JitteryVideo(t, 12000);
    const Directive unstable = AskAt(t - 20);
    EXPECT_EQ(unstable.state, 1);
    EXPECT_EQ(unstable.action, 0);
    t = JitteryVideo(t, t + 1000);
    EXPECT_EQ(AskAt(t - 20).diff, unstable.diff) << "frozen while unstable";

    // Calm video: stable again once the jitter stayed below 50 for 2000 ms,
    // with the average restarted at the current difference.
    const uint64_t calmFrom = t;
    Directive d{};
    // Asks right after each frame to catch the moment of recovery. Until then the reported value
    // must remain the frozen one. The 60 seconds merely bound the loop; if they run out, the
    // assertion on state 3 fails.
    for (; t < calmFrom + 60000; t += 20) {
        FrameAt(t, 40);
        d = AskAt(t);
        if (d.state == 3)
            break;
        EXPECT_EQ(d.diff, unstable.diff);
    }
    ASSERT_EQ(d.state, 3);
    EXPECT_GE(t - calmFrom, 2000u);
    // Exactly 40, with no trace of the frozen value, shows that the average was restarted and not
    // continued.
    EXPECT_EQ(d.diff, 40);
}

// A pause of more than two seconds discards the unstable verdict without waiting for a calm
// stretch, but this takes effect with the first frame after the pause.
TEST_F(SyncControllerTest, TwoSecondsWithoutVideoClearsTheStability)
{
    uint64_t t = JitteryVideo(SteadyVideo(), 14000);
    ASSERT_EQ(AskAt(t - 20).state, 1);

    // The audio goes on, the video pauses for 2500 ms.
    const uint64_t resume = t + 2500;
    for (; t < resume; t += 20) {
        At(t);
        // Keeps the common time fresh through the pause. Without these updates it would be older
        // than 2000 ms itself, and the test would mix two effects.
        c->SetCommonTimestamp(kC + static_cast<uint32_t>(t));
    }
    EXPECT_EQ(AskAt(t - 20).state, 1) << "still unstable while no frame came";

    FrameAt(t, 70);
    const Directive d = AskAt(t);
    EXPECT_EQ(d.state, 3);
    EXPECT_EQ(d.diff, 70) << "the difference starts afresh";
    // The restarted difference of 70 exceeds the limit of 60 for action 1 straight away.
    EXPECT_EQ(d.action, 1);
}

// Each setter traces exactly one line with its new value, booleans as 0 or 1, except for the
// receive buffer count, which traces nothing. Four of the lines are level 3, hence the higher
// mask.
TEST_F(SyncControllerTest, StatusAndFlagTraceLines)
{
    corekit::set_external_trace_mask(3);
    struct Case {
        std::function<void()> call;
        unsigned long level;
        std::string text;
    };
    const Case cases[] = {
        {[&] { c->SetSyncSourceStatus(true); }, 3, "CZeqMediaSyncController::SetSyncSourceStatus, bSyncSource = 1"},
        {[&] { c->SetNtpTimeRecoveredStatus(true, false); }, 3,
         "CZeqMediaSyncController::SetNtpTimeRecoveredStatus, bRecovered = 1, bIsVideo=0"},
        {[&] { c->UpdateAvSyncVideoShrunk(true); }, 3,
         "CZeqMediaSyncController::UpdateAvSyncVideoShrunk, bVideoShrunk = 1"},
        {[&] { c->SetRenderJitterTime(90000, 33); }, 3,
         "CZeqMediaSyncController::SetRenderJitterTime, uVideoNtpTimeStamp = 90000, uRenderJitterTime = 33"},
        {[&] { c->SetAvsyncImprovementFlag(true); }, 2,
         "CZeqMediaSyncController::SetAvsyncImprovementFlag, enable improve AV sync feature, m_bImproveAVSync = 1"},
        {[&] { c->SetAudioWaitVideoSyncFlag(false); }, 2,
         "CZeqMediaSyncController::SetAudioWaitVideoSyncFlag, m_bAudioWaitVideoSync = 0"},
        {[&] { c->SetReceivingBufferFrameCount(3); }, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        capture.Clear();
        k.call();
        const auto lines = capture.Lines();
        if (k.text.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, k.level);
        EXPECT_EQ(lines[0].module, "ZEQ");
        EXPECT_EQ(lines[0].text, k.text + Self());
    }
}

// The inner scope ends the controller's life at a known point. Its address is kept outside as a
// plain value to form the expected destructor lines, and is not used to reach the object
// afterwards.
TEST_F(SyncControllerTest, LifeAndInterfaces)
{
    corekit::set_external_trace_mask(3);
    // Drops the lines of the fixture's own controller, which was created earlier and outlives this
    // test body.
    capture.Clear();
    const void* address = nullptr;
    {
        zeqtest::ControllerRef ctl;
        address = ctl.address();
        const std::string self = ThisSuffix(address);
        EXPECT_TRUE(capture.Has("CZeqMediaSyncController::CZeqMediaSyncController, begin" + self));
        // The printed thresholds agree with DecidePlayThresholds: sync play within 100 ms either
        // way, ahead play beyond 5000 ms early.
        EXPECT_TRUE(capture.Has("CZeqMediaSyncController::CZeqMediaSyncController, end, m_uEarlyThreshold = 100, "
                                "m_uLaterThreshold = 100, m_uAbnormalThreshold = 5000" +
                                self));

        void* p = nullptr;
        EXPECT_EQ(ctl->QueryInterface(zeq::IID_IZeqMediaSyncController, &p), ZEQ_S_OK);
        EXPECT_EQ(p, ctl.get());
        EXPECT_EQ(ctl->GetRefCount(), 2u);
        // Each successful query added a reference that has to be given back; otherwise the
        // controller would outlive the scope and the destructor lines would be absent.
        ctl->Release();
        // As with the box, the code for a null out pointer depends on the interface:
        // ZEQ_E_INVALIDARG for its own, ZEQ_E_POINTER for the base one.
        EXPECT_EQ(ctl->QueryInterface(zeq::IID_IZeqMediaSyncController, nullptr), ZEQ_E_INVALIDARG);
        EXPECT_EQ(ctl->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
        EXPECT_EQ(ctl->QueryInterface(zeq::IID_IZeqUnknown, &p), ZEQ_S_OK);
        EXPECT_EQ(p, static_cast<zeq::IZeqUnknown*>(ctl.get()));
        ctl->Release();
        // Any non-null start value will do; the failed query has to overwrite it with null.
        p = &address;
        EXPECT_EQ(ctl->QueryInterface(zeq::IID_IZeqMediaSyncBox, &p), ZEQ_E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        EXPECT_FALSE(capture.Contains("~CZeqMediaSyncController"));
    }
    EXPECT_TRUE(capture.Has("CZeqMediaSyncController::~CZeqMediaSyncController, begin" + ThisSuffix(address)));
    EXPECT_TRUE(capture.Has("CZeqMediaSyncController::~CZeqMediaSyncController, end" + ThisSuffix(address)));
}

} // namespace
