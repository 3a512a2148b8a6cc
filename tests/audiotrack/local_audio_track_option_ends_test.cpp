// What ends the microphone track's dumps through its own setter (the
// statistics timer after their time, and Stop), and the adaptive-bandwidth
// record that feature toggle 252 applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace {

namespace tt = tavaudioengine::testing;

// Compared as a whole vector, so both the order and the number of calls count: one call per dump
// type, with a last argument of 0 to turn it off.
const std::vector<std::string> kKeyDumpsOff = {"ITavAudioEngine::EnableDumpFile(4,0)",
                                               "ITavAudioEngine::EnableDumpFile(1,0)",
                                               "ITavAudioEngine::EnableDumpFile(2048,0)"};
// One call carries all types as a combined mask: 6973 is the 0x1B3D in the refusal message checked
// further down.
const std::vector<std::string> kAllDumpsOff = {"ITavAudioEngine::EnableDumpFile(6973,0)"};

class LocalAudioTrackOptionEnds : public zeqtest::LocalAudioTrackTest {
protected:
    // Call this before TickAfter, which expects a live timer. A failed ASSERT in here returns from
    // this helper only, and the test body goes on.
    void Running()
    {
        StartWith(zeq::ZeqCodecType_PCMU);
        (void)RunStatThread();
        ASSERT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    }
    // The clock moves on and one tick runs.
    void TickAfter(unsigned long long ms)
    {
        // Dropping earlier entries first leaves DumpCalls with only what this tick does.
        journal.Clear();
        AdvanceClockMs(ms);
        // However far the clock jumps, one tick runs: an hour's jump is not replayed as many
        // ticks.
        EXPECT_EQ(RunStatThread(), 1);
    }
    // Keeps journal order and drops other calls; rfind with position 0 matches only at the start
    // of the entry.
    std::vector<std::string> DumpCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : journal.Calls()) {
            if (call.rfind("ITavAudioEngine::EnableDumpFile", 0) == 0)
                out.push_back(call);
        }
        return out;
    }
    // The stand-in writes no dumps and refuses to start one; the next
    // `calls` dump calls answer 0, as an engine that writes them would, so
    // that what the track does with a running dump can be seen.
    static void EngineTakesDumpCalls(int calls) { tt::FailNextEngineCall("EnableDumpFile", 0, calls); }
    ZEQRESULT SetByte(zeq::ZeqTrackOption option, uint8_t value) { return track->SetOption(option, &value, 1); }
    // The length passed must match the value's size: 4 bytes here, 1 in SetByte.
    ZEQRESULT SetInt(zeq::ZeqTrackOption option, int32_t value) { return track->SetOption(option, &value, 4); }
};

TEST_F(LocalAudioTrackOptionEnds, TheTimerEndsTheKeyDumpAfterItsTime)
{
    Running();
    // Six answers cover three calls that start the key types and three that end them.
    EngineTakesDumpCalls(6);
    ASSERT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, 5000), ZEQ_S_OK);
    TickAfter(4000);
    EXPECT_TRUE(DumpCalls().empty());
    capture.Clear();
    // 4000 + 1000 reaches exactly 5000, so the limit is inclusive: the dump ends at its time, not
    // one tick later.
    TickAfter(1000);
    EXPECT_EQ(DumpCalls(), kKeyDumpsOff);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack:OnTimer, stop dumpfile, reach to Max dump duration"), 2));
    TickAfter(10000);
    EXPECT_TRUE(DumpCalls().empty()) << "ended once";
}

TEST_F(LocalAudioTrackOptionEnds, TheTimerEndsTheAllTypesDumpAfterFiveMinutes)
{
    Running();
    // The single answer is used up by the start, without which SetOption would fail; the closing
    // call is journaled whatever the engine answers.
    EngineTakesDumpCalls(1);
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, 1), ZEQ_S_OK);
    TickAfter(299000);
    EXPECT_TRUE(DumpCalls().empty());
    capture.Clear();
    TickAfter(1000);
    EXPECT_EQ(DumpCalls(), kAllDumpsOff);
    // The mock clock stands still after the tick, so this is the time the timer saw. The dump
    // began 299000 + 1000 ms earlier, hence now - 300000. The subtraction is done in 64 bits and
    // then cut to the 32 bits that the log line shows.
    const uint64_t now = corekit::get_mock_time() / 1000;
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack:OnTimer, stop dumpallfile, reach to Max dump duration, "
                             "tempdumptime: " +
                             std::to_string(static_cast<uint32_t>(now)) + ", m_uAudioDumpDataTimeBase: " +
                             std::to_string(static_cast<uint32_t>(now - 300000)) + ", gap:300000"),
                        2));
    // Another full five minutes pass, so a dump still marked as running would be ended a second
    // time here.
    TickAfter(300000);
    EXPECT_TRUE(DumpCalls().empty());
}

TEST_F(LocalAudioTrackOptionEnds, TheMultiTrackDumpMakesTheAllTypesDumpEndless)
{
    Running();
    EngineTakesDumpCalls(3);
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableMultiTrack_Dumpfile, 1), ZEQ_S_OK);
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, 1), ZEQ_S_OK);
    // One hour is twelve times the five-minute limit that would otherwise end the all-types dump.
    TickAfter(3600000);
    EXPECT_TRUE(DumpCalls().empty());
    // Stop still ends it.
    journal.Clear();
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(DumpCalls(), kAllDumpsOff);
}

TEST_F(LocalAudioTrackOptionEnds, StopEndsTheRunningDumps)
{
    Running();
    // Five answers for the starts (one all-types, three key types, one capture) and four for the
    // calls Stop makes. None are left over, which the refusals below depend on.
    EngineTakesDumpCalls(9);
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, 1), ZEQ_S_OK);
    ASSERT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, 60000), ZEQ_S_OK);
    // The capture and echo-canceller dumps keep no flag, so Stop leaves them.
    ASSERT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableCapture_Dumpfile, 1), ZEQ_S_OK);
    journal.Clear();
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // Stop ends the all-types dump first, then the key types.
    std::vector<std::string> expected = kAllDumpsOff;
    expected.insert(expected.end(), kKeyDumpsOff.begin(), kKeyDumpsOff.end());
    EXPECT_EQ(DumpCalls(), expected);
    journal.Clear();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(DumpCalls().empty()) << "nothing left running";

    // Refused all-types and timed dumps change nothing, so neither Stop
    // nor the timer has anything to end: the stand-in refuses every dump.
    capture.Clear();
    EXPECT_EQ(SetByte(zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, 1), ZEQ_E_FAIL);
    EXPECT_EQ(SetInt(zeq::ZeqTrackOption_KeyDumpTime, 60000), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("CTavAudioEngine::EnableDumpFile, unsupported dump files: nothing is written of dump "
                            "types 0x1B3D"));
    EXPECT_TRUE(capture.Has("CTavAudioEngine::EnableDumpFile, unsupported dump files: nothing is written of dump "
                            "types 0x4"));
    journal.Clear();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    (void)RunStatThread();
    // Only the 60000 ms key dump could fall due on this tick; the all-types limit of 300000 is not
    // reached, so the Stop below checks that one.
    TickAfter(60000);
    EXPECT_TRUE(DumpCalls().empty()) << "the timer ends no refused dump";
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // The journal was last cleared before the tick, so this covers the tick and Stop together.
    EXPECT_TRUE(DumpCalls().empty());
}

TEST_F(LocalAudioTrackOptionEnds, Toggle252AppliesTheAdaptiveRecord)
{
    ASSERT_EQ(track->InitZeqConfig(kCallId, zeq::ZeqSessionType_Audio, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    const struct {
        const char* label;
        bool dred;
        bool withToggle259;
        uint32_t dredBW;
    } cases[] = {
        {"off", false, true, 85000},
        {"on", true, false, 85000},
        {"on with its bandwidth", true, true, 64000},
    };
    // The cases share one track and run in order. Toggle 259 is put in place before 252, because
    // setting 252 is what applies the record. The last case sets 252 to the true it already holds,
    // and the record must still be applied again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.withToggle259)
            zeqStore::testing::SetFeatureToggle(259, corekit::ConfigData(64000u));
        else
            zeqStore::testing::RemoveFeatureToggle(259);
        capture.Clear();
        zeqStore::testing::SetFeatureToggle(252, corekit::ConfigData(c.dred));
        AdaptiveAudioBWConfig applied{};
        ASSERT_EQ(engine->GetAdaptiveAudioBandwidthConfig(applied), 0);
        // The record stays enabled even when toggle 252 is false; only opusDredEnabled follows the
        // toggle.
        EXPECT_TRUE(applied.enable);
        EXPECT_EQ(applied.opusDredEnabled, c.dred);
        EXPECT_EQ(applied.minBW, 26000u);
        EXPECT_EQ(applied.maxBW, 60000u);
        // The 64000 of toggle 259 counts only while 252 is true: the first case has it set and
        // still gets 85000, as does the second, which has no 259.
        EXPECT_EQ(applied.dredBW, c.dredBW);
        EXPECT_EQ(applied.engineParam1, 1);
        EXPECT_EQ(applied.engineParam2, 4);
        EXPECT_EQ(applied.engineParam3, 4);
        EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::EnableOpusDeepRed(), opusDredEnabled = " +
                                    std::to_string(c.dred ? 1 : 0) + ", OpusDRedBw = " + std::to_string(c.dredBW)),
                            2));
    }
    zeqStore::testing::RemoveFeatureToggle(259);
}

} // namespace
