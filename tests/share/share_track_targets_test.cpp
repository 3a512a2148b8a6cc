/*
 * Drives the share track's SetOption one option at a time and judges each by three traces: the
 * answer, the value the track keeps, and what the recording engine, channel and log saw. A track
 * from MakeWired has the fixture's engine and channel from the outset, while one from Make has
 * neither until the test places them, which is how kept values are told from forwarded ones.
 * Engine, channel and log capture belong to the fixture and outlive a single track, so scripted
 * answers and recorded calls carry over from step to step unless a test resets them. The last test
 * turns from options to PrepareForStart and the parameters it sends the encoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ScreenCaptureTestSupport.h"
#include "ShareTrackSupport.h"
#include "deskcast/testing.h"
#include "fakes/FailingArrayAllocation.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackTargets = zeqtest::ShareTrackTest;

// Ends at the open bracket, so a test adds the option's name as logged, the closing bracket and
// the rest, as in "SetShareContentType), eZeqContentType = 2".
const std::string kPrefix = "CZeqLocalScreenShareTrackNew::SetOption(";
// Stands ahead of kPrefix in the lines looked up through capture.Has and ThisLine; those looked up
// through HasLine are given without it.
const std::string kMilestone = "[CheckPoint][ScreenShare]";

// The number is turned into a handle that these tests just pass and compare, never dereference, so
// no real window is needed and 0x1001 can be found again in the log line.
void* Window(uintptr_t h) { return reinterpret_cast<void*>(h); }

// Keeping and forwarding are separate duties here: the kept list holds a target once, yet each
// request still goes to the engine, repeated or not.
TEST_F(ShareTrackTargets, WindowsAndProcessesKeptOnceAndAlwaysForwarded)
{
    ShareTrackHarness* t = MakeWired();
    void* a = Window(0x1001);
    void* b = Window(0x1002);
    // The third round repeats a, so the list stays {a, b} while the engine counts three calls. The
    // option's value is the address of the handle, hence the size of 8.
    for (void* w : {a, b, a})
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddSharedWindow, &w, 8), ZEQ_S_OK);
    EXPECT_EQ(t->SharedWindows(), (std::vector<void*>{a, b}));
    EXPECT_EQ(engine.CallsOf("AddSharedWindow").size(), 3u);
    // Removing a handle that is not in the list still answers 0 and is still forwarded, so two
    // removal calls are recorded although just one of them shortens the list.
    void* absent = Window(0x9999);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveSharedWindow, &absent, 8), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveSharedWindow, &a, 8), ZEQ_S_OK);
    EXPECT_EQ(t->SharedWindows(), (std::vector<void*>{b}));
    EXPECT_EQ(engine.CallsOf("RemoveSharedWindow").size(), 2u);
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix + "ZeqTrackOption_AddSharedWindow), handle=0x1001", t)));
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &a, 8), ZEQ_S_OK);
    EXPECT_EQ(t->UnSharedWindows(), (std::vector<void*>{a}));
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveUnSharedWindow, &a, 8), ZEQ_S_OK);
    EXPECT_TRUE(t->UnSharedWindows().empty());

    // Processes follow the same rule as windows, with a 4-byte id as the value: 101 added twice is
    // one entry and two engine calls.
    uint32_t pid = 101;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddSharedProcess, &pid, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddSharedProcess, &pid, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SharedProcesses(), (std::vector<uint32_t>{101}));
    EXPECT_EQ(engine.CallsOf("AddSharedProcess(101)").size(), 2u);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddUnSharedProcess, &pid, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveUnSharedProcess, &pid, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveSharedProcess, &pid, 4), ZEQ_S_OK);
    EXPECT_TRUE(t->SharedProcesses().empty());
    EXPECT_TRUE(t->UnSharedProcesses().empty());
    // The text looked for includes the argument, so this also proves that the id arrived
    // unchanged.
    EXPECT_EQ(engine.CallsOf("RemoveUnSharedProcess(101)").size(), 1u);
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix + "ZeqTrackOption_AddSharedProcess), pid=101", t)));
}

// The failure lines name the option, some with the bare word, and the size
// the option requires.
TEST_F(ShareTrackTargets, FailureLineNames)
{
    // lineName is the name as the log writes it, which for some options lacks the
    // "ZeqTrackOption_" part; size is the one size the option accepts.
    struct Case {
        zeq::ZeqTrackOption option;
        const char* lineName;
        uint32_t size;
    };
    // A new option of fixed size belongs in this table with the exact spelling of its log line,
    // since the spelling cannot be derived from the enumerator.
    const Case cases[] = {
        {zeq::ZeqTrackOption_AddSharedWindow, "ZeqTrackOption_AddSharedWindow", 8},
        {zeq::ZeqTrackOption_RemoveUnSharedWindow, "ZeqTrackOption_RemoveUnSharedWindow", 8},
        {zeq::ZeqTrackOption_AddSharedProcess, "AddSharedProcess", 4},
        {zeq::ZeqTrackOption_RemoveSharedProcess, "RemoveSharedProcess", 4},
        {zeq::ZeqTrackOption_AddUnSharedProcess, "AddUnSharedProcess", 4},
        {zeq::ZeqTrackOption_RemoveUnSharedProcess, "RemoveUnSharedProcess", 4},
        {zeq::ZeqTrackOption_SelectSharedDisplay, "SelectSharedDisplay", 8},
        {zeq::ZeqTrackOption_SelectSharedDisplay_WayLand, "ZeqTrackOption_SelectSharedDisplay_WayLand", 8},
        {zeq::ZeqTrackOption_ConfigCaptureMode, "ZeqTrackOption_ConfigCaptureMode", 4},
        {zeq::ZeqTrackOption_ConfigEnableCaptureDownsample, "ZeqTrackOption_ConfigEnableCaptureDownsample", 1},
        {zeq::ZeqTrackOption_ConfigSceenCodeCMode, "ZeqTrackOption_ConfigSceenCodeCMode", 4},
        {zeq::ZeqTrackOption_ConfigDeskCastBackgroundColor, "ZeqTrackOption_ConfigDeskCastBackgroundColor", 4},
        {zeq::ZeqTrackOption_ConfigSceenCaptureThreadCount, "ZeqTrackOption_ConfigSceenCaptureThreadCount", 4},
        {zeq::ZeqTrackOption_ConfigSceenShareMode, "ZeqTrackOption_ConfigSceenShareMode", 4},
        {zeq::ZeqTrackOption_EnableSceenShareCheckDup, "ZeqTrackOption_EnableSceenShareCheckDup", 1},
        {zeq::ZeqTrackOption_EnableSceenShareWindowBaseContent, "ZeqTrackOption_EnableSceenShareWindowBaseContent", 1},
        {zeq::ZeqTrackOption_DisableSystemAnimation, "DisableSystemAnimation", 1},
        {zeq::ZeqTrackOption_EnableSceenShareExcludeMenuBar, "ZeqTrackOption_EnableSceenShareExcludeMenuBar", 1},
        {zeq::ZeqTrackOption_EnableCatchMagAPIException, "ZeqTrackOption_EnableCatchMagAPIException", 1},
        {zeq::ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount, "ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount",
         4},
        {zeq::ZeqTrackOption_EnableChangeAeroMode, "ZeqTrackOption_EnableChangeAeroMode", 1},
        {zeq::ZeqTrackOption_ConfigSourceInfo, "ZeqTrackOption_ConfigSourceInfo", 16},
        {zeq::ZeqTrackOption_ListenOnMacContentSharingPicker, "ZeqTrackOption_ListenOnMacContentSharingPicker", 1},
        {zeq::ZeqTrackOption_SetShareContentType, "SetShareContentType", 4},
        {zeq::ZeqTrackOption_SetShareOption, "ZeqTrackOption_SetShareOption", 24},
        {zeq::ZeqTrackOption_SelectSharedPortion, "SelectSharedPortion", 16},
    };
    ShareTrackHarness* t = MakeWired();
    // Room for the largest size tried, 24 + 1 = 25 bytes, so the sizes announced below never
    // exceed the buffer.
    uint8_t bytes[32] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineName);
        // One byte too many is refused, and the line reports the size required, not the one given:
        // SetShareOption is called with 25 and logs "uSize = 24".
        EXPECT_EQ(t->SetOption(c.option, bytes, c.size + 1), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(kPrefix + c.lineName + "), Invalid argument, uSize = " + std::to_string(c.size), t));
        // The size is right this time, so the null pointer alone causes the refusal and gets a
        // line of its own.
        EXPECT_EQ(t->SetOption(c.option, nullptr, c.size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(kPrefix + c.lineName + "), Invalid argument, pValue = NULL", t));
    }
    // Both argument checks come before any forwarding, so after all these refusals the wired
    // engine has recorded nothing.
    EXPECT_TRUE(engine.Calls().empty());
}

// The capturer's settings are kept and reach an engine made later; those
// not kept reach only the engine there is.
TEST_F(ShareTrackTargets, SettingsReachAnEngineMadeLater)
{
    // There is no engine yet, so keeping the values is all the track can do with them, and each
    // option must still answer 0.
    ShareTrackHarness* t = Make();
    int32_t mode = 3;
    uint8_t on = 1;
    int32_t count = 7;
    int32_t colour = 0x202020;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigCaptureMode, &mode, 4), ZEQ_S_OK);
    for (zeq::ZeqTrackOption flag :
         {zeq::ZeqTrackOption_EnableSceenShareCheckDup, zeq::ZeqTrackOption_EnableSceenShareWindowBaseContent,
          zeq::ZeqTrackOption_DisableSystemAnimation, zeq::ZeqTrackOption_EnableSceenShareExcludeMenuBar})
        EXPECT_EQ(t->SetOption(flag, &on, 1), ZEQ_S_OK);
    uint8_t off = 0;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableCatchMagAPIException, &off, 1), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount, &count, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigDeskCastBackgroundColor, &colour, 4), ZEQ_S_OK);
    // The next engine: a test's, given what the track made one with.
    ShareTrackHarness::Defaults d = t->ReadDefaults();
    // Had the track merely forwarded the options, they would have been lost, because no engine was
    // there to take them.
    EXPECT_EQ(d.captureMode, 3);
    EXPECT_TRUE(d.checkDup && d.windowBase && d.noAnimation && d.excludeMenuBar);
    EXPECT_FALSE(d.catchMag);
    EXPECT_EQ(d.excludeCount, 7);
    // The settings reach the engine there is, and the background colour,
    // not kept, only that one.
    t->PlaceCaptureEngine(&engine);
    // The mode is already kept as 3 from before, and it is still forwarded: an unchanged setting
    // is not skipped.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigCaptureMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigDeskCastBackgroundColor, &colour, 4), ZEQ_S_OK);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableCatchMagAPIException, &on, 1), ZEQ_S_OK);
    // The comparison covers the whole call list, so it also shows that placing the engine replays
    // none of the earlier settings; just the three options sent after it appear, in their order.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{
                                  "SetCaptureMode(3)", "SetDeskCastBackgroundColor", "EnableCatchMagAPIException(1)"}));
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix +
                                         "ZeqTrackOption_ConfigCaptureMode), "
                                         "eZeqScreenCaptureMode = 3",
                                     t)));
    EXPECT_TRUE(HasLine(kPrefix + "DisableSystemAnimation), nValue = 1", t));
    // The colour is logged in decimal: 0x202020 is 2097152 + 8192 + 32 = 2105376.
    EXPECT_TRUE(
        HasLine(kPrefix + "ZeqTrackOption_ConfigDeskCastBackgroundColor), DeskCastBackgroundColor = 2105376", t));
}

// A made engine is given the kept mode only when it is not 0.
TEST_F(ShareTrackTargets, CaptureModeZeroIsNotGivenToANewEngine)
{
    // Each round has its own track, dropped at its end, so the capturer made for mode 0 has no
    // part in the round for mode 2.
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ShareTrackHarness* t = Make();
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigCaptureMode, &mode, 4), ZEQ_S_OK);
        ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
        // Making the capturer does not use up or change the kept setting: 0 reads back as 0 and 2
        // as 2.
        EXPECT_EQ(t->ReadDefaults().captureMode, mode);
        Drop(t);
    }
}

// Without an engine these options part ways: a pause fails at once, while a thread count and a
// display are accepted. With one, the engine's own answer comes back.
TEST_F(ShareTrackTargets, DisplayPortionPauseAndThreads)
{
    ShareTrackHarness* bare = Make();
    uint8_t on = 1;
    // A pause has meaning just for an engine that exists, so it is answered with an error and not
    // held for later.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_CapturePause, &on, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, invalid screen "
                        "capture, bPaused = 1,[ScreenShare]",
                        bare));
    // The same bare track now answers with the argument error, which shows that the size is judged
    // before the engine is looked for. This line gives the pointer and the size as received, 2,
    // not the size required.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_CapturePause, &on, 2), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, invalid parameters, "
                        "pValue = " +
                            zeqtest::Hex(&on) + ", uSize = 2,[ScreenShare]",
                        bare));
    uint32_t threads = 2;
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_ConfigSceenCaptureThreadCount, &threads, 4), ZEQ_S_OK);
    // The display is kept although no engine could check it, and reads back as 5.
    unsigned long display = 5;
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, 8), ZEQ_S_OK);
    EXPECT_EQ(bare->SharedDisplay(), 5ul);

    ShareTrackHarness* t = MakeWired();
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_CapturePause, &on, 1), ZEQ_S_OK);
    uint8_t off = 0;
    // 17 is no result the track makes up itself, so getting it back from the resume and from the
    // thread count proves that the engine's answer is passed on unchanged.
    engine.answer = 17;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_CapturePause, &off, 1), 17);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, bPaused = 0, result = "
                        "17,[ScreenShare]",
                        t));
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCaptureThreadCount, &threads, 4), 17);
    // Needed before the display options: a non-zero failure from the engine can keep a target from
    // being stored, and these steps expect it to be.
    engine.answer = 0;
    // The largest 32-bit value is kept and forwarded like any other id, and the engine records it
    // in decimal as 4294967295.
    display = 0xFFFFFFFFul;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, 8), ZEQ_S_OK);
    EXPECT_EQ(t->SharedDisplay(), 0xFFFFFFFFul);
    // The value is the text itself, not the address of a pointer to it as with windows; the size
    // stays at the required 8 whatever the name's length.
    char connector[] = "DP-1";
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay_WayLand, connector, 8), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix +
                                         "ZeqTrackOption_SelectSharedDisplay_WayLand), "
                                         "connector=DP-1",
                                     t)));
    // The four 4-byte fields make up the 16 bytes; the log reads the first two as the point and
    // the last two as the size.
    zeq::_tagRect rect{10, 20, 640, 480};
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &rect, 16), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix +
                                         "ZeqTrackOption_SelectSharedPortion), "
                                         "point=10,20,size=640,480",
                                     t)));
    // The value 1 became Pause and 0 became Resume. The thread count is listed although it was
    // answered with 17, and the bare track's options left no call at all.
    EXPECT_EQ(engine.Calls(),
              (std::vector<std::string>{"Pause", "Resume", "SetCaptureThreadCount", "SelectSharedDisplay(4294967295)",
                                        "SelectSharedDisplay", "SelectSharedPortion"}));
}

// The capture engine's refusal of a target or a capturer setting is the
// caller's answer; a target refused by a capturer is not kept. Without a
// capturer yet the engine refuses every target it cannot hold: those wait
// for the start, and the caller is told 0. A "nothing done" is no failure.
TEST_F(ShareTrackTargets, TheEnginesRefusalsArePassedOn)
{
    struct Case {
        const char* name;
        zeq::ZeqTrackOption option;
        uint32_t size;
        bool target; // waits for the start when the engine has no capturer
    };
    const Case cases[] = {
        {"add shared window", zeq::ZeqTrackOption_AddSharedWindow, 8, true},
        {"remove shared window", zeq::ZeqTrackOption_RemoveSharedWindow, 8, true},
        {"add unshared window", zeq::ZeqTrackOption_AddUnSharedWindow, 8, true},
        {"remove unshared window", zeq::ZeqTrackOption_RemoveUnSharedWindow, 8, true},
        {"add shared process", zeq::ZeqTrackOption_AddSharedProcess, 4, true},
        {"remove shared process", zeq::ZeqTrackOption_RemoveSharedProcess, 4, true},
        {"add unshared process", zeq::ZeqTrackOption_AddUnSharedProcess, 4, true},
        {"remove unshared process", zeq::ZeqTrackOption_RemoveUnSharedProcess, 4, true},
        {"display", zeq::ZeqTrackOption_SelectSharedDisplay, 8, true},
        {"display by connector", zeq::ZeqTrackOption_SelectSharedDisplay_WayLand, 8, true},
        {"portion", zeq::ZeqTrackOption_SelectSharedPortion, 16, true},
        {"capture mode", zeq::ZeqTrackOption_ConfigCaptureMode, 4, false},
        {"background colour", zeq::ZeqTrackOption_ConfigDeskCastBackgroundColor, 4, false},
        {"duplicate check", zeq::ZeqTrackOption_EnableSceenShareCheckDup, 1, false},
        {"window-based content", zeq::ZeqTrackOption_EnableSceenShareWindowBaseContent, 1, false},
        {"system animation", zeq::ZeqTrackOption_DisableSystemAnimation, 1, false},
        {"menu bar", zeq::ZeqTrackOption_EnableSceenShareExcludeMenuBar, 1, false},
        {"magnifier exceptions", zeq::ZeqTrackOption_EnableCatchMagAPIException, 1, false},
        {"most excluded windows", zeq::ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount, 4, false},
    };
    // answer is given to the forwarded calls and type to the share-type query, where an empty one
    // leaves the query without a scripted answer. The last two are what the caller must get for a
    // target and for a setting.
    struct Engine {
        const char* name;
        ZEQRESULT answer;
        std::optional<ZEQRESULT> type; // the answer of the share-type query
        ZEQRESULT targetResult, settingResult;
    };
    // The share-type query separates the first two rows. For "display", a refusal with the query
    // at ZEQ_S_OK goes back to the caller, but with ZEQ_S_FALSE the caller gets 0. "capture mode"
    // hands back the failure in both, since settings do not wait. ZEQ_S_FALSE as the answer itself
    // becomes 0 for either kind.
    const Engine engines[] = {
        {"capturer refuses", ZEQ_E_NOTIMPL, ZEQ_S_OK, ZEQ_E_NOTIMPL, ZEQ_E_NOTIMPL},
        {"no capturer yet", ZEQ_E_FAIL, ZEQ_S_FALSE, ZEQ_S_OK, ZEQ_E_FAIL},
        {"nothing done", ZEQ_S_FALSE, std::nullopt, ZEQ_S_OK, ZEQ_S_OK},
    };
    for (const Engine& e : engines) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ": " + c.name);
            // A fresh track for each pair, so a target kept in one case cannot influence the next,
            // such as a removal that follows an addition.
            ShareTrackHarness* t = MakeWired();
            engine.answer = e.answer;
            engine.typeAnswer = e.type;
            // One buffer serves all options: the same bytes are read as text, as a non-zero handle
            // or as an id, and 24 bytes cover the largest size in the table, 16.
            char bytes[24] = "DP-9"; // a window handle, a process id, a connector name, ...
            // Byte 8 begins the third 4-byte field, so the portion read from this buffer has a
            // width other than 0.
            bytes[8] = 1;
            EXPECT_EQ(t->SetOption(c.option, bytes, c.size), c.target ? e.targetResult : e.settingResult);
            Drop(t);
        }
    }
    // The engine is shared with the part below, whose first two options must be accepted for their
    // targets to be kept.
    engine.answer = ZEQ_S_OK;
    engine.typeAnswer.reset();

    // What a capturer refused is not kept for the start; a removal is
    // forgotten all the same, and "no display" is always taken.
    ShareTrackHarness* t = MakeWired();
    // One window and display 2 are kept while the engine still accepts, so that the refusals below
    // have earlier choices to leave untouched.
    void* window = Window(0x1002);
    uint32_t pid = 102;
    unsigned long display = 2;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &window, 8), ZEQ_S_OK);
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, 8), ZEQ_S_OK);
    // Both values are needed: the failure makes the engine refuse, and the query's ZEQ_S_OK makes
    // that a capturer's refusal. With ZEQ_S_FALSE the targets would be held for the start and
    // answered with 0.
    engine.answer = ZEQ_E_FAIL;
    engine.typeAnswer = ZEQ_S_OK;
    void* other = Window(0x1003);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddUnSharedWindow, &other, 8), ZEQ_E_FAIL);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AddUnSharedProcess, &pid, 4), ZEQ_E_FAIL);
    EXPECT_EQ(t->UnSharedWindows(), (std::vector<void*>{window}));
    EXPECT_TRUE(t->UnSharedProcesses().empty());
    unsigned long unknown = 9;
    // The refused display 9 does not replace display 2, so a later start still uses a choice that
    // was accepted.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &unknown, 8), ZEQ_E_FAIL);
    EXPECT_EQ(t->SharedDisplay(), 2ul) << "the display chosen before";
    // Answer and list disagree on purpose here: the caller hears the refusal, yet the window is
    // gone from the list, so a failed removal must not be taken to mean that the window is still
    // kept.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_RemoveUnSharedWindow, &window, 8), ZEQ_E_FAIL);
    EXPECT_TRUE(t->UnSharedWindows().empty());
    // This value clears the choice, so it is stored over display 2 even though the same engine has
    // just refused display 9 and refuses this call too.
    unsigned long none = 0xFFFFFFFFul;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &none, 8), ZEQ_E_FAIL);
    EXPECT_EQ(t->SharedDisplay(), 0xFFFFFFFFul);
    engine.answer = ZEQ_S_OK;
    engine.typeAnswer.reset();
}

// The option speaks of enabling and the stored flag of disabling, so 1 is kept as false and 0 as
// true. The log line shows the value as the caller gave it.
TEST_F(ShareTrackTargets, DownsampleStoredInverted)
{
    ShareTrackHarness* t = Make();
    uint8_t value = 1;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigEnableCaptureDownsample, &value, 1), ZEQ_S_OK);
    EXPECT_FALSE(t->DisableCaptureDownsample());
    value = 0;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigEnableCaptureDownsample, &value, 1), ZEQ_S_OK);
    EXPECT_TRUE(t->DisableCaptureDownsample());
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_ConfigEnableCaptureDownsample), bEnableCaptureDownsample = 0", t));
}

// Each step removes one reason for ignoring the option, in turn no channel, detection switched on
// and an equal mode, until the mode finally changes. The ignored requests are all answered with 0.
TEST_F(ShareTrackTargets, ScreenCodeMode)
{
    ShareTrackHarness* t = Make();
    int32_t mode = 2;
    // Without a channel: nothing changes.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCodeCMode, &mode, 4), ZEQ_S_OK);
    // 1 is the mode a new track has, and the steps below rely on it as the old value.
    EXPECT_EQ(t->ScreenCodecMode(), 1);
    t->PlaceSourceChannel(&channel);
    // Under detection: nothing changes.
    t->SetAutoContentTypeDetect(true);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCodeCMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(t->ScreenCodecMode(), 1);
    t->SetAutoContentTypeDetect(false);
    // The same mode: nothing.
    int32_t same = 1;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCodeCMode, &same, 4), ZEQ_S_OK);
    // The channel has been in place since before the detection step, so this covers both the
    // request made under detection and the one for the same mode.
    EXPECT_TRUE(channel.Params().empty());
    // A new mode: the line and parameter 33.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCodeCMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(t->ScreenCodecMode(), 2);
    // Exactly one parameter is sent for the change from 1 to 2; the size is asserted first because
    // the next lines index into the list.
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 33);
    EXPECT_EQ(channel.Params()[0].value, 2);
    EXPECT_TRUE(capture.Has(ThisLine(kMilestone + kPrefix + "ZeqTrackOption_ConfigSceenCodeCMode),old=1,new=2", t)));
    // A mode the engine refuses: its answer, and the mode stays.
    channel.answer = 44;
    int32_t other = 3;
    // The channel's 44 comes back as it is, and the mode stays 2 and does not become 3: the new
    // mode counts just once the channel has accepted it.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenCodeCMode, &other, 4), 44);
    EXPECT_EQ(t->ScreenCodecMode(), 2);
    channel.answer = 0;
}

TEST_F(ShareTrackTargets, SourceInfoReachesTheEncodeControl)
{
    ShareTrackHarness* t = MakeWired();
    zeq::_tagShareSourceInfo info{1920, 1080, 29.97f, 0};
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSourceInfo, &info, 16), ZEQ_S_OK);
    const auto params = channel.Params();
    // Stops the test before back() is used, which must not be called on an empty vector.
    ASSERT_FALSE(params.empty());
    zeq::_tagShareSourceInfoQuery source{};
    // The record travels as raw bytes, so it is copied into a typed variable and not read through
    // a cast pointer.
    std::memcpy(&source, params.back().data.data(), sizeof source);
    EXPECT_EQ(source.width, 1920);
    EXPECT_EQ(source.height, 1080);
    // The fraction of the frame rate is cut off, not rounded: 29.97 arrives as 29, where rounding
    // would give 30.
    EXPECT_EQ(source.fps, 29.0f);
    // Both recordings are emptied so that the checks below speak of the refused call alone.
    channel.Clear();
    capture.Clear();
    // A height of 0 is refused although size and pointer are right. Unlike the argument errors in
    // the table test, this refusal writes no line from the track and sends nothing to the channel.
    info.height = 0;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSourceInfo, &info, 16), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(channel.Calls().empty());
    EXPECT_TRUE(LinesFrom("CZeqLocalScreenShareTrackNew::").empty());
}

// The content type reaches the capture engine and the encoder; the share
// mode switches the pipeline and hands the source type again.
TEST_F(ShareTrackTargets, ContentTypeAndShareMode)
{
    ShareTrackHarness* t = MakeWired();
    // The option takes a 4-byte integer, so the enumerator is first copied into one of that size.
    int32_t video = zeq::ZeqContentType_Video;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareContentType, &video, 4), ZEQ_S_OK);
    EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Video);
    EXPECT_EQ(engine.CallsOf("SetShareContentType"), (std::vector<std::string>{"SetShareContentType(2)"}));
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 0x10009);
    EXPECT_EQ(channel.Params()[0].value, 2);
    EXPECT_TRUE(
        capture.Has(ThisLine(kMilestone + "CZeqLocalScreenShareTrackNew::_UpdateZeqContentType old=1, new=2", t)));
    EXPECT_TRUE(HasLine(kPrefix + "SetShareContentType), eZeqContentType = 2", t));
    // The same type again: nothing.
    channel.Clear();
    // The comparison with the kept type comes before the sending, so a repeat answers 0 and leaves
    // the encoder alone.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareContentType, &video, 4), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());

    int32_t overVideo = 1;
    // Turning the mode on changes the source type as well, so the encoder must be told again:
    // first the source type, now 6, then the coding mode.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenShareMode, &overVideo, 4), ZEQ_S_OK);
    EXPECT_TRUE(t->OverVideoPipeline());
    EXPECT_EQ(t->GetSourceType(), 6u);
    const auto params = channel.Params();
    ASSERT_EQ(params.size(), 2u); // source type, coding mode (no temporal layers)
    EXPECT_EQ(params[0].id, 0x10005);
    uint32_t sourceType = 0;
    // The source type is carried in the parameter's data bytes, whereas the content type above is
    // read from its value field.
    std::memcpy(&sourceType, params[0].data.data(), 4);
    EXPECT_EQ(sourceType, 6u);
    EXPECT_EQ(params[1].id, 33);
    channel.Clear();
    // The mode is already on, so neither of the two parameters is sent a second time.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigSceenShareMode, &overVideo, 4), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());
}

TEST_F(ShareTrackTargets, AeroModeReachesTheFramework)
{
    // Making a capture engine loads the framework.
    zeqtest::CountingShareOwner owner;
    // Must come before the lookup on the next line, which needs the framework loaded, and is
    // released at the end, after the last call through the function found there.
    zeq::IZeqScreenCaptureEngine* loader = zeq::ZeqCreateScreenCaptureEngine(&owner);
    auto aero = zeqtest::DeskcastControl<deskcast::testing::AeroModeFn>("DeskcastTesting_AeroMode");
    ASSERT_NE(aero, nullptr);
    // This track has no capture engine, so the change seen by aero() shows that the option reaches
    // the framework without one.
    ShareTrackHarness* t = Make();
    uint8_t on = 1;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableChangeAeroMode, &on, 1), ZEQ_S_OK);
    EXPECT_EQ(aero(), 1);
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_EnableChangeAeroMode), nValue = 1", t));
    loader->Release();
}

// Option 186 over its result rule: the id's validity, the top bit (the
// track's own only), bit 30 (never kept), the track live or not, the
// framework refusing, the capture engine there or not.
TEST_F(ShareTrackTargets, ShareOptionResultRule)
{
    zeqtest::CountingShareOwner owner;
    zeq::IZeqScreenCaptureEngine* loader = zeq::ZeqCreateScreenCaptureEngine(&owner);
    auto failNext =
        zeqtest::DeskcastControl<deskcast::testing::FailNextShareConfigFn>("DeskcastTesting_FailNextShareConfig");
    ASSERT_NE(failNext, nullptr);
    // kept says whether the value must be waiting in the track afterwards, and engineCalls how
    // often it must have been forwarded.
    struct Case {
        const char* name;
        uint32_t id;
        uint32_t size;
        bool live;
        bool withEngine;
        bool frameworkRefuses;
        ZEQRESULT engineAnswer;
        ZEQRESULT expected;
        bool kept;
        int engineCalls;
    };
    // For id 7 with its size of 1, a live track with an engine forwards once and keeps nothing; a
    // track that is not live, or has no engine, keeps one entry and forwards nothing. A refusal by
    // framework or engine changes neither the answer nor that choice. The two ids with a high bit
    // set leave no entry even when the track is not live.
    const Case cases[] = {
        {"valid, not live", 7, 1, false, true, false, 0, ZEQ_S_OK, true, 0},
        {"valid, not live, framework refuses", 7, 1, false, true, true, 0, ZEQ_S_OK, true, 0},
        {"wrong size", 7, 4, false, true, false, 0, ZEQ_E_INVALIDARG, false, 0},
        {"unknown id", 19, 4, false, true, false, 0, ZEQ_E_INVALIDARG, false, 0},
        {"top bit: the track's own only", 0x80000001u, 1, false, true, true, 0, ZEQ_S_OK, false, 0},
        {"bit 30: never kept", 0x40000001u, 3, false, true, true, 0, ZEQ_S_OK, false, 0},
        {"live: to the engine", 7, 1, true, true, false, 0, ZEQ_S_OK, false, 1},
        {"live, engine refuses", 7, 1, true, true, false, ZEQ_E_FAIL, ZEQ_S_OK, false, 1},
        // The track's own handler answers 0 for every id not its own.
        {"live, engine and framework refuse", 7, 1, true, true, true, ZEQ_E_FAIL, ZEQ_S_OK, false, 1},
        {"live without an engine: kept", 7, 1, true, false, true, 0, ZEQ_S_OK, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShareTrackHarness* t = Make();
        if (c.withEngine)
            t->PlaceCaptureEngine(&engine);
        // The state is set directly, without a start, so no real capture is involved; it is set to
        // stopped again before the track is dropped.
        if (c.live)
            t->SetState(zeq::ZeqTrackState_Live);
        engine.answer = c.engineAnswer;
        // Called in each round, with 0 where no refusal is wanted, so that one armed for an
        // earlier case is not carried into this one.
        failNext(c.frameworkRefuses ? -1 : 0);
        uint8_t value[4] = {0x5a, 0, 0, 0};
        // The record points to the value and states its size. The outer size of 24 is right in
        // every case, so "wrong size" fails on the inner 4 given for an id that takes 1.
        zeq::ZeqShareTrackOptionData data{static_cast<zeq::ZeqShareConfigOption>(c.id), value, c.size};
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, 24), c.expected);
        const auto pending = t->KeptShareEngineConfig();
        EXPECT_EQ(pending.size(), c.kept ? 1u : 0u);
        // The count above is a non-fatal check, so the test for emptiness guards the indexing when
        // nothing was kept.
        if (c.kept && !pending.empty()) {
            EXPECT_EQ(pending[0].option, static_cast<int32_t>(c.id));
            EXPECT_EQ(pending[0].size, c.size);
            // The kept copy has one zero byte after the value that its size does not count: for id
            // 7 the bytes are {0x5a, 0} and the size is 1.
            std::vector<uint8_t> expected(value, value + c.size);
            expected.push_back(0);
            EXPECT_EQ(pending[0].bytes, expected);
        }
        EXPECT_EQ(static_cast<int>(engine.CallsOf("ShareEngineConfigOption").size()), c.engineCalls);
        // The line is written for refused options too, with the id as an unsigned decimal:
        // 0x80000001 appears as 2147483649.
        EXPECT_TRUE(
            HasLine(kPrefix + "ZeqTrackOption_SetShareOption),  eZeqShareConfigOption = " + std::to_string(c.id), t));
        t->SetState(zeq::ZeqTrackState_Stopped);
        Drop(t);
        // The engine is shared by the rounds, and without this the calls of earlier live cases
        // would add to the count expected of the next.
        engine.Clear();
        engine.answer = 0;
    }
    // The setting lives in the framework, not in the track, so it is put back for whatever uses
    // the framework afterwards.
    failNext(0);
    loader->Release();
}

// A value that cannot be kept for the next capture engine is lost to it:
// out of memory, even though the framework took it.
TEST_F(ShareTrackTargets, AShareOptionWhoseCopyCannotBeMadeAnswersOutOfMemory)
{
    ShareTrackHarness* t = Make();
    // The track is not live, so even with an engine in place the value has to be copied and kept,
    // which is the step made to fail.
    t->PlaceCaptureEngine(&engine);
    std::vector<uint8_t> value(999, 0x5a);
    zeq::ZeqShareTrackOptionData data{static_cast<zeq::ZeqShareConfigOption>(1002), value.data(), 999};
    // The copy takes the 999 bytes of the value and the closing zero, 1000 in all, so the failure
    // is armed for just that allocation.
    zeqtest::FailNextArrayAllocationOf(1000);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, 24), ZEQ_E_OUTOFMEMORY);
    // The failure has been used up, which proves that the error came from the copy and not from
    // some other check.
    EXPECT_FALSE(zeqtest::ArrayAllocationFailureArmed());
    // Keeps a failure that was not used up, if the check above did not hold, from striking a later
    // allocation.
    zeqtest::DisarmArrayAllocationFailure();
    EXPECT_TRUE(t->KeptShareEngineConfig().empty());
    // The same request now succeeds and leaves a single entry, so the failed attempt left nothing
    // half kept behind.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, 24), ZEQ_S_OK);
    EXPECT_EQ(t->KeptShareEngineConfig().size(), 1u);
    EXPECT_TRUE(engine.CallsOf("ShareEngineConfigOption").empty());
    Drop(t);
}

} // namespace

namespace {

// The preparation repeats what the track already knows to the encoder, in a fixed order: source
// type, coding mode and, once a layer count has been set, the layers.
TEST_F(ShareTrackTargets, PrepareForStartHandsTheSourceToTheEncoder)
{
    ShareTrackHarness* bare = Make();
    // With no channel there is nobody to tell, and that counts as success.
    EXPECT_EQ(bare->PrepareForStart(), ZEQ_S_OK);
    ShareTrackHarness* t = MakeWired();
    EXPECT_EQ(t->PrepareForStart(), ZEQ_S_OK);
    // Reads the channel anew at each call, so the same helper serves before and after Clear.
    auto ids = [&] {
        std::vector<int32_t> all;
        for (const auto& p : channel.Params())
            all.push_back(p.id);
        return all;
    };
    EXPECT_EQ(ids(), (std::vector<int32_t>{0x10005, 33}));
    // 1 is the coding mode of a track on which none was chosen.
    EXPECT_EQ(channel.Params()[1].value, 1);
    uint32_t layers = 2;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &layers, 4), ZEQ_S_OK);
    // Drops the first preparation's parameters and whatever the option itself may have sent, so
    // the list below is the second preparation's alone.
    channel.Clear();
    EXPECT_EQ(t->PrepareForStart(), ZEQ_S_OK);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0x10005, 33, 0x26}));
    uint32_t sent = 0;
    std::memcpy(&sent, channel.Params()[2].data.data(), 4);
    EXPECT_EQ(sent, 2u);
}

} // namespace
