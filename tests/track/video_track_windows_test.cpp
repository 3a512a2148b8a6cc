/*
 * Drives a video track through its render-window calls, its options and its events, and checks the
 * results, the calls that reach the fakes and the exact trace lines. The fixture installs an
 * engine hook that hands out the fake renderers, and the track's concrete side and those fakes
 * record what they are asked to do. Setup calls leave records too, so tests clear the recordings
 * and the captured trace before a step whose exact output they compare. When a test ends, the
 * track's last release has to bring the reference count of every fixture renderer back to zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/FakeVideoRenderer.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::FakeVideoRenderer;
using zeqtest::TestVideoTrack;
using zeqtest::VideoEngineHook;
using Call = TestVideoTrack::HookCall;
using Calls = std::vector<Call>;
using Strings = std::vector<std::string>;

// Used as the concrete track's answer to appending or removing a renderer. Tests look for this
// same value in the result of the protocol call and, written in decimal, in the trace line.
constexpr ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46024017);

// Track, hook and renderers are members, so each test starts with fresh ones. The renderers
// outlive the track because members are destroyed only after TearDown has released it.
class VideoWindows : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // This is the fixture's own reference, the one TearDown gives back. Without it the first
        // AddRef and Release pair made elsewhere would bring the count to zero in the middle of a
        // test.
        track->AddRef();
        zeq::setKodoHook(hook);
        // Renderers are handed out in list order, one for each creation and whatever the window:
        // the first window added gets `first`, the next one `second`. A creation whose renderer is
        // then refused uses up its entry as well.
        hook->windowRenderers = {&first, &second};
    }
    void TearDown() override
    {
        // Zero proves that no reference to the track was left behind. It has to come before the
        // renderer checks, because it is the track's end that drops the references the track still
        // holds.
        EXPECT_EQ(track->Release(), 0u);
        EXPECT_EQ(first.refs, 0u);
        EXPECT_EQ(second.refs, 0u);
        EXPECT_EQ(windowLess.refs, 0u);
        // Reset after the release, so that the track goes away with its hook still in place and
        // the next test does not inherit this one.
        zeq::setKodoHook(nullptr);
    }

    zeq::IZeqVideoRenderProtocol* protocol() { return track; }
    zeq::IZeqMediaTrack* media() { return track; }
    // Builds the full text of a trace line from its message, so that expected lines can be
    // compared as whole strings.
    std::string Line(const std::string& text) const
    {
        // The suffix is made from the track seen as its Layer. An object with several bases can
        // have a different address for each, so a pointer of another type could give a suffix that
        // matches no line.
        return text + ZEQ_TRACE_TEXT(zeq::self(static_cast<TestVideoTrack::Layer*>(track)));
    }
    // The lines of one level, in order.
    Strings LinesAt(unsigned long level) const
    {
        // Callers compare the whole list, so an extra line of that level fails a test just as a
        // missing one does. Lines of other levels are ignored.
        Strings lines;
        for (const auto& line : capture.Lines())
            if (line.level == level)
                lines.push_back(line.text);
        return lines;
    }

    // The pointer is not const because one test swaps in a fresh track, which TearDown then
    // releases in place of the first.
    TestVideoTrack* track = new TestVideoTrack();
    VideoEngineHook* hook = new VideoEngineHook();
    // The fakes belong to the fixture and not to their counts: reaching zero references is only
    // recorded, so `refs` can still be read after the track let go.
    FakeVideoRenderer first;
    FakeVideoRenderer second;
    zeqtest::FakeWindowLessRenderer windowLess;
    // The handles are plain numbers and point to no memory. Their values matter twice: they show
    // up in trace lines as 0x1000 and 0x2000, and since A is below B, walks over the windows reach
    // A first.
    void* const windowA = reinterpret_cast<void*>(uintptr_t{0x1000});
    void* const windowB = reinterpret_cast<void*>(uintptr_t{0x2000});
    // Collects from the fixture's construction on, so lines of the setup calls are in it until a
    // test clears it.
    corekit::testing::TraceCapture capture;
};

TEST_F(VideoWindows, AddingAWindowTwiceKeepsItsOneRenderer)
{
    // Set before the first add because the lines of level 3 are compared below.
    corekit::set_external_trace_mask(3);
    ASSERT_EQ(track->SetTrackLabel(7), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    // The engine was asked for one renderer, and for this very window handle.
    EXPECT_EQ(hook->windows, std::vector<void*>{windowA});
    EXPECT_EQ(first.calls, Strings{"SetAspectRatioMode(1)"}) << "every track starts in scaling mode 1";
    EXPECT_EQ(track->calls, (Calls{{"appendVideoRender", &first, 0}}));
    EXPECT_EQ(first.refs, 1u) << "the map holds the creation reference";
    EXPECT_EQ(track->WindowRenderer(windowA), &first);
    EXPECT_EQ(LinesAt(3), (Strings{Line("CZeqVideoTrack::AddRenderWindow enter, window=0x1000"),
                                   Line("CZeqVideoTrack::AddRenderWindow, CreateWindowRenderer here"),
                                   Line("CZeqVideoTrack::AddRenderWindow, appendVideoRender here")}));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::AddRenderWindow OK, Label=7,pWindow=0x1000")));

    // From here on the capture holds only what the second add writes, so its refusal must be the
    // single line of level 1.
    capture.Clear();
    EXPECT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::AddRenderWindow fail. Already have it")});
    // The duplicate is turned down before the engine is asked. That also leaves `second` unused in
    // the hook's list, which is why windowB receives it below.
    EXPECT_EQ(hook->windows.size(), 1u) << "no second renderer is made";
    EXPECT_EQ(track->WindowCount(), 1u);
    EXPECT_EQ(track->WindowRenderer(windowA), &first);
    EXPECT_EQ(first.refs, 1u);

    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    EXPECT_EQ(track->WindowRenderer(windowB), &second);
    EXPECT_EQ(track->WindowCount(), 2u);
}

// A renderer is created first and offered to the concrete track afterwards. When the offer is
// refused, the creation reference has to be given back and no entry may stay for the window, or a
// later add would be taken for a duplicate.
TEST_F(VideoWindows, ARefusedRendererIsReleasedAndNotKept)
{
    track->appendAnswer = kRefused;
    EXPECT_EQ(protocol()->AddRenderWindow(windowA), kRefused);
    EXPECT_EQ(track->WindowCount(), 0u);
    EXPECT_EQ(first.refs, 0u);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::AddRenderWindow, appendVideoRender fail, error = " +
                                       std::to_string(kRefused))});

    // The window can be added once the concrete track takes it.
    track->appendAnswer = ZEQ_S_OK;
    EXPECT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    // `first` was spent on the refused attempt, so the retry is handed the next renderer in the
    // list.
    EXPECT_EQ(track->WindowRenderer(windowA), &second);
}

// A window a stop took off is removed without the concrete track's refusal
// of a renderer it no longer holds; one it holds still answers it.
TEST_F(VideoWindows, RemovingAWindowAStopTookOffIsNoFailure)
{
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    // Takes the renderers off the concrete track but leaves the windows in the map, which is the
    // state a stop leaves behind.
    ASSERT_EQ(track->DetachAllRenders(), ZEQ_S_OK);
    // Set only after the detach, so the refusal can come from nothing but the removal under test.
    track->removeAnswer = kRefused;
    track->calls.clear();
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), ZEQ_S_OK);
    // The removal is still passed on once. Only its answer is dropped, because the track knows
    // that this renderer was already taken off.
    EXPECT_EQ(track->calls, (Calls{{"removeVideoRender", &first, 0}}));
    EXPECT_EQ(track->WindowCount(), 0u);

    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    // windowB was added after the detach, so its renderer is still held and the same refusal now
    // comes back to the caller.
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowB), kRefused);
}

// The engine's result and the renderer it hands out vary separately, since an error can come with
// a renderer and a success without one.
struct CreationCase {
    std::string name;
    int32_t engineResult;
    bool handsOutRenderer;
};
// GoogleTest finds this by its name and prints the case name in messages instead of the raw bytes
// of the struct.
void PrintTo(const CreationCase& c, std::ostream* os) { *os << c.name; }

class WindowCreation : public VideoWindows, public ::testing::WithParamInterface<CreationCase> {};

// A failed creation stores nothing and offers nothing to the concrete
// track; a success without a renderer fails as well.
TEST_P(WindowCreation, StoresNothing)
{
    const CreationCase& c = GetParam();
    hook->windowResult = c.engineResult;
    // With an empty list the hook has no renderer to hand out, whatever result it reports.
    if (!c.handsOutRenderer)
        hook->windowRenderers.clear();
    // The engine's own code is not passed on: VYR_E_INVALIDARG and even VYR_OK without a renderer
    // both end as ZEQ_E_FAIL.
    EXPECT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_E_FAIL);
    EXPECT_EQ(track->WindowCount(), 0u);
    EXPECT_TRUE(track->calls.empty());
    // In the case that fails but hands out a renderer, the reference that came with it must not
    // stay behind.
    EXPECT_EQ(first.refs, 0u);
    const void* given = c.handsOutRenderer ? static_cast<const void*>(&first) : nullptr;
    // The trace shows the translated engine result and not the call's result. For the success
    // without a renderer the line therefore carries ZEQ_S_OK, although AddRenderWindow itself
    // returns ZEQ_E_FAIL.
    const std::string code = std::to_string(c.engineResult == 0 ? ZEQ_S_OK : ZEQ_E_FAIL);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::AddRenderWindow, CreateWindowRenderer fail, error = " + code +
                                       ", render = " + zeqtest::Hex(given))});
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowCreation,
                         ::testing::Values(CreationCase{"EngineFails", kodo::VYR_E_FAIL, false},
                                           CreationCase{"EngineFailsButHandsOne", kodo::VYR_E_INVALIDARG, true},
                                           CreationCase{"SuccessWithoutRenderer", kodo::VYR_OK, false}),
                         CaseName<CreationCase>);

TEST_F(VideoWindows, TheDefaultHookReachesTheEngine)
{
    // With no hook set, the renderer comes from the engine and not from the fixture's list, so the
    // map must hold something other than `first`.
    zeq::setKodoHook(nullptr);
    EXPECT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    EXPECT_EQ(track->WindowCount(), 1u);
    EXPECT_NE(track->WindowRenderer(windowA), &first);
}

// Adding and removing tell a null window apart with a line of level 0. The interval call does not:
// a null handle is looked up like another one and ends in the same "Not exist" line of level 1,
// which is why that line appears twice.
TEST_F(VideoWindows, NullAndUnknownWindows)
{
    EXPECT_EQ(protocol()->AddRenderWindow(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->RemoveRenderWindow(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->SetWindowRenderMinInterval(nullptr, 33), ZEQ_E_INVALIDARG);
    EXPECT_EQ(protocol()->SetWindowRenderMinInterval(windowA, 33), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(0), (Strings{Line("CZeqVideoTrack::AddRenderWindow fail. Window is invalid"),
                                   Line("CZeqVideoTrack::RemoveRenderWindow fail. Window is invalid")}));
    EXPECT_EQ(LinesAt(1), (Strings{Line("CZeqVideoTrack::RemoveRenderWindow fail. Not exist"),
                                   Line("CZeqVideoTrack::SetWindowRenderMinInterval fail. Not exist"),
                                   Line("CZeqVideoTrack::SetWindowRenderMinInterval fail. Not exist")}));
    // The checks stop each call before the engine or the concrete track is involved.
    EXPECT_TRUE(hook->windows.empty());
    EXPECT_TRUE(track->calls.empty());
}

// Removal drops the map entry and its reference even when the concrete track refuses, and then
// returns the refusal. A caller cannot repeat the removal: the second attempt finds no window and
// gets ZEQ_E_INVALIDARG.
TEST_F(VideoWindows, AFailedRemovalForgetsTheWindowAllTheSame)
{
    ASSERT_EQ(track->SetTrackLabel(3), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    track->calls.clear();
    capture.Clear();

    track->removeAnswer = kRefused;
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), kRefused);
    EXPECT_EQ(track->calls, (Calls{{"removeVideoRender", &first, 0}}));
    EXPECT_EQ(first.refs, 0u);
    // Only windowA's entry is gone, windowB's is untouched by the failure.
    EXPECT_EQ(track->WindowCount(), 1u);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::RemoveRenderWindow, removeVideoRender fail, error = " +
                                       std::to_string(kRefused))});
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), ZEQ_E_INVALIDARG);

    track->removeAnswer = ZEQ_S_OK;
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowB), ZEQ_S_OK);
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(track->WindowCount(), 0u);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::RemoveRenderWindow OK, Label=3,pWindow=0x2000")));
}

TEST_F(VideoWindows, AStoredNullRendererIsReportedAndForgotten)
{
    // Puts an entry into the map that has a window but no renderer.
    track->PutNullWindow(windowA);
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), ZEQ_E_POINTER);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::RemoveRenderWindow, render is invalid")});
    EXPECT_TRUE(track->calls.empty());
    // ZEQ_E_POINTER came with the entry being erased, so the same window now counts as unknown.
    EXPECT_EQ(protocol()->RemoveRenderWindow(windowA), ZEQ_E_INVALIDARG);
}

TEST_F(VideoWindows, MinimumIntervalGoesToTheConcreteTrack)
{
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    track->calls.clear();
    // As long as `ownMinInterval` is off, the fake leaves the call to the layer beneath it, and
    // nothing is recorded in `track->calls`.
    EXPECT_EQ(protocol()->SetWindowRenderMinInterval(windowA, 40), ZEQ_E_NOTIMPL) << "the layer's own answer";
    track->ownMinInterval = true;
    EXPECT_EQ(protocol()->SetWindowRenderMinInterval(windowA, 40), ZEQ_S_OK);
    // One entry only: the unimplemented attempt left no record, and the second was passed on with
    // the renderer found for the window.
    EXPECT_EQ(track->calls, (Calls{{"ConfigVideoRenderMinInterval(40)", &first, 0}}));
}

// The size and a null value vary separately from the mode, so a bad argument can be tested with a
// mode that would be accepted otherwise.
struct ScalingCase {
    std::string name;
    int32_t mode;
    uint32_t size;
    bool null;
    ZEQRESULT expected;
};
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class ScalingMode : public VideoWindows, public ::testing::WithParamInterface<ScalingCase> {};

// An accepted mode reaches every renderer and is reported from then on; a
// refused one changes nothing.
TEST_P(ScalingMode, Table)
{
    const ScalingCase& c = GetParam();
    // Has to be set before the option below switches window-less rendering on, because that is
    // when the track asks the hook for this renderer.
    hook->windowLess = &windowLess;
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    // Each renderer was already told the starting mode when it was made. Clearing leaves only what
    // the option under test causes.
    first.calls.clear();
    second.calls.clear();
    windowLess.calls.clear();
    capture.Clear();

    // Two elements keep the case with size 8 inside readable memory, even if all the bytes were
    // read.
    int32_t value[2] = {c.mode, 0};
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_RenderScalingMode, c.null ? nullptr : value, c.size), c.expected);
    // Starts at a value that no accepted case uses, so a GetOption that wrote nothing could not
    // pass.
    int32_t reported = -1;
    ASSERT_EQ(media()->GetOption(zeq::ZeqTrackOption_RenderScalingMode, &reported, 4), ZEQ_S_OK);
    const bool accepted = c.expected == ZEQ_S_OK;
    // A refused mode leaves the starting mode 1 in force. With mode 5, for example, the option
    // fails and 1 is still reported.
    EXPECT_EQ(reported, accepted ? c.mode : 1);
    const Strings told = accepted ? Strings{"SetAspectRatioMode(" + std::to_string(c.mode) + ")"} : Strings{};
    EXPECT_EQ(first.calls, told);
    EXPECT_EQ(second.calls, told);
    EXPECT_EQ(windowLess.calls, told);
    if (accepted) {
        const std::string head = "CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode), SetAspectRatioMode "
                                 "success, eTrackRenderMode = " +
                                 std::to_string(c.mode);
        // One line for each renderer, windows first in handle order and the window-less one last.
        // Its address is printed as that of its IVyrVideoRenderer base, hence the cast: the
        // address of the whole fake may differ.
        EXPECT_EQ(LinesAt(2), (Strings{Line(head + ", WindowRender = " + zeqtest::Hex(&first)),
                                       Line(head + ", WindowRender = " + zeqtest::Hex(&second)),
                                       Line(head + ", WindowsLessRender = " +
                                            zeqtest::Hex(static_cast<kodo::IVyrVideoRenderer*>(&windowLess)))}));
    } else if (c.size == 4 && !c.null) {
        // A value of the right size but an unknown mode has its own message. Null values and wrong
        // sizes get the one about invalid arguments, which shows pointer and size instead of the
        // mode.
        EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode) Render "
                                           "scaling mode not supported, eTrackRenderMode = " +
                                           std::to_string(c.mode))});
    } else {
        EXPECT_EQ(
            LinesAt(0), Strings{Line(std::string("CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode), "
                                                 "Invalid arguments, pValue = ") +
                                     zeqtest::Hex(c.null ? nullptr : value) + ", uSize = " + std::to_string(c.size))});
    }
}

// 0 and 4 are the ends of the accepted range, -1 and 5 the nearest values outside it. The size and
// null cases use mode 2, which passes at size 4, so only the argument itself can be the reason for
// refusal.
INSTANTIATE_TEST_SUITE_P(Cases, ScalingMode,
                         ::testing::Values(ScalingCase{"Mode0", 0, 4, false, ZEQ_S_OK},
                                           ScalingCase{"Mode2", 2, 4, false, ZEQ_S_OK},
                                           ScalingCase{"Mode4", 4, 4, false, ZEQ_S_OK},
                                           ScalingCase{"Mode5", 5, 4, false, ZEQ_E_INVALIDARG},
                                           ScalingCase{"Mode7", 7, 4, false, ZEQ_E_INVALIDARG},
                                           ScalingCase{"Negative", -1, 4, false, ZEQ_E_INVALIDARG},
                                           ScalingCase{"Size1", 2, 1, false, ZEQ_E_INVALIDARG},
                                           ScalingCase{"Size8", 2, 8, false, ZEQ_E_INVALIDARG},
                                           ScalingCase{"NullValue", 2, 4, true, ZEQ_E_INVALIDARG}),
                         CaseName<ScalingCase>);

TEST_F(VideoWindows, TheFirstRendererThatRefusesAModeStopsTheWalk)
{
    hook->windowLess = &windowLess;
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    first.calls.clear();
    second.calls.clear();
    windowLess.calls.clear();

    // `first` belongs to windowA, the lowest handle, so it is the first renderer asked and its
    // refusal leaves the other two untouched.
    first.aspectAnswer = kodo::VYR_E_INVALIDARG;
    int32_t mode = 3;
    // The renderer's own code comes back unchanged.
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(first.calls, Strings{"SetAspectRatioMode(3)"});
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(windowLess.calls.empty());
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode), SetAspectRatioMode "
                                 "fail, WindowRender = " +
                                 zeqtest::Hex(&first))));
    int32_t reported = 0;
    ASSERT_EQ(media()->GetOption(zeq::ZeqTrackOption_RenderScalingMode, &reported, 4), ZEQ_S_OK);
    EXPECT_EQ(reported, 3) << "the mode holds although a renderer refused it";

    // A refusing window-less renderer answers after every window took it.
    first.aspectAnswer = kodo::VYR_OK;
    windowLess.aspectAnswer = kodo::VYR_E_FAIL;
    mode = 0;
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4), kodo::VYR_E_FAIL);
    // Mode 0 is the only entry although `second.calls` was not cleared in between: the walk for
    // mode 3 ended before it came to this renderer.
    EXPECT_EQ(second.calls, Strings{"SetAspectRatioMode(0)"});
}

TEST_F(VideoWindows, AModeSetBeforeAnyRendererReachesTheLaterOnes)
{
    hook->windowLess = &windowLess;
    int32_t mode = 4;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    // The whole list is compared, so the renderer got the stored mode 4 right away and was not
    // first told the starting mode 1.
    EXPECT_EQ(first.calls, Strings{"SetAspectRatioMode(4)"});
    // Ends the test before front() would be called on an empty vector, which is undefined.
    ASSERT_FALSE(windowLess.calls.empty());
    EXPECT_EQ(windowLess.calls.front(), "SetAspectRatioMode(4)");
    int32_t small[1] = {0};
    // Reading needs the exact size as well: 2 bytes are refused although the mode is set.
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_RenderScalingMode, small, 2), ZEQ_E_INVALIDARG);
}

// Events 7 and 9 take the window handle itself as their data pointer.
struct WindowEventCase {
    std::string name;
    zeq::ZeqTrackEvent event;
    std::string text;  // the event's name in its lines
    std::string reach; // the call its renderer gets
};
void PrintTo(const WindowEventCase& c, std::ostream* os) { *os << c.name; }

class WindowEvent : public VideoWindows, public ::testing::WithParamInterface<WindowEventCase> {
protected:
    std::string Where() const { return "CZeqVideoTrack::SendEvent(" + GetParam().text + ")"; }
};

TEST_P(WindowEvent, TheHandleIsTheDataPointer)
{
    const WindowEventCase& c = GetParam();
    corekit::set_external_trace_mask(3);
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    // The second window shows that the event goes to the window named by the data pointer and not
    // simply to the first one.
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    first.calls.clear();
    second.calls.clear();
    capture.Clear();

    // The handle is passed as the pointer itself, with 8 as its size. RefusedData shows that 0, 4
    // and 16 are turned down.
    EXPECT_EQ(media()->SendEvent(c.event, windowB, 8), ZEQ_S_OK);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, Strings{c.reach});
    EXPECT_EQ(LinesAt(3), (Strings{Line(Where() + " begin"), Line(Where() + " end. res = 0")}));

    // A pointer to a variable that holds the handle names no window.
    void* holder = windowB;
    capture.Clear();
    // The address of `holder` is taken for the handle. It is not read through, so windowB stored
    // there is not found.
    EXPECT_EQ(media()->SendEvent(c.event, &holder, 8), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(0), Strings{Line(Where() + " fail. Not exist render, pWindow = " + zeqtest::Hex(&holder))});
    // Still the one call from before, so the unknown handle reached no renderer.
    EXPECT_EQ(second.calls.size(), 1u);

    // The renderer's answer is the event's.
    second.answer = kodo::VYR_E_FAIL;
    // Both answers are set so that the fake fails whichever of the two calls the event leads to.
    second.profileAnswer = kodo::VYR_E_FAIL;
    EXPECT_EQ(media()->SendEvent(c.event, windowB, 8), kodo::VYR_E_FAIL);
}

TEST_P(WindowEvent, RefusedData)
{
    const WindowEventCase& c = GetParam();
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    first.calls.clear();
    for (uint32_t size : {0u, 4u, 16u}) {
        capture.Clear();
        EXPECT_EQ(media()->SendEvent(c.event, windowA, size), ZEQ_E_INVALIDARG) << size;
        EXPECT_EQ(
            LinesAt(0),
            Strings{Line(Where() + " fail. Invalid parameters, pValue = 0x1000, uSize = " + std::to_string(size))});
    }
    // The size is right here, so the null pointer alone causes the refusal.
    EXPECT_EQ(media()->SendEvent(c.event, nullptr, 8), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(first.calls.empty());

    track->PutNullWindow(windowB);
    capture.Clear();
    // The window is known but has no renderer. That gives ZEQ_E_FAIL, unlike an unknown window,
    // which gives ZEQ_E_INVALIDARG.
    EXPECT_EQ(media()->SendEvent(c.event, windowB, 8), ZEQ_E_FAIL);
    EXPECT_EQ(LinesAt(0), Strings{Line(Where() + " fail. Render is zero, pWindow = 0x2000")});
}

INSTANTIATE_TEST_SUITE_P(
    Events, WindowEvent,
    ::testing::Values(WindowEventCase{"PositionChanged", zeq::ZeqTrackEvent_RenderingPositionChanged,
                                      "ZeqTrackEvent_RenderingPositionChanged", "OnPositionChanged"},
                      WindowEventCase{"ReDrawRequest", zeq::ZeqTrackEvent_RenderingReDrawRequest,
                                      "ZeqTrackEvent_RenderingReDrawRequest", "ReDraw"}),
    CaseName<WindowEventCase>);

TEST_F(VideoWindows, PositionChangeNeedsTheWindowProfile)
{
    // The fake now refuses to hand out its window profile. The position change is delivered
    // through that interface, so the event fails before the renderer hears of it.
    first.winProfile = false;
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingPositionChanged, windowA, 8), ZEQ_E_FAIL);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderingPositionChanged) fail. "
                                       "Query VYRIID_IVyrVideoRendererWinProfile fail, pWindow = 0x1000")});
    EXPECT_EQ(first.refs, 1u) << "no view is left referenced";
}

TEST_F(VideoWindows, DisplayChangeReachesEveryWindowAndTheLastAnswers)
{
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0), ZEQ_S_OK)
        << "no window, nothing to tell";
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    first.calls.clear();
    second.calls.clear();

    // Data pointer and size are not read.
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, windowA, 3), ZEQ_S_OK);
    EXPECT_EQ(first.calls, Strings{"OnDisplayChanged"});
    EXPECT_EQ(second.calls, Strings{"OnDisplayChanged"});

    // A failing window does not stop the walk; the last window's result
    // counts (windows go in the order of their handles).
    first.winProfile = false;
    // Only the failing walk's lines count. A missing profile is written at level 1 here, while the
    // position event writes it at level 0.
    capture.Clear();
    // windowA fails and windowB succeeds afterwards, so the later success hides the earlier
    // failure.
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_EQ(LinesAt(1), Strings{Line("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderingDisplayChanged) fail. "
                                       "Query VYRIID_IVyrVideoRendererWinProfile fail, pWindow = 0x1000")});
    first.winProfile = true;
    second.winProfile = false;
    // Now the last window is the one without a profile, and its failure is the result although
    // windowA was told.
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0), ZEQ_E_FAIL);
    // One call from the first walk over both windows and one from this walk. The walk in between
    // did not reach `first`, which had no profile then.
    EXPECT_EQ(first.calls.size(), 2u);
    second.winProfile = true;
    second.profileAnswer = kodo::VYR_E_NOTIMPL;
    // With the profile back, the last renderer's own answer is passed through unchanged.
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0), kodo::VYR_E_NOTIMPL);
}

TEST_F(VideoWindows, EventsOutsideTheFourAreRefused)
{
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    first.calls.clear();
    // The handle is known and the size is right, so the event number alone is the reason for
    // refusal. The cast lets in numbers, such as -1 and 100, which a caller could pass the same
    // way.
    for (int32_t event : {0, 1, 2, 4, 8, 10, 11, 15, -1, 100}) {
        capture.Clear();
        EXPECT_EQ(media()->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), windowA, 8), ZEQ_E_INVALIDARG) << event;
        EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = " +
                                           std::to_string(event))});
    }
    EXPECT_TRUE(first.calls.empty());
}

// The video layer passes options it does not handle itself to the layers beneath it, so a general
// track option works through the same call. An option none of them takes ends as ZEQ_E_INVALIDARG.
TEST_F(VideoWindows, OptionsOfOtherLayersFallThrough)
{
    zeq::ZeqTrackType type{};
    ASSERT_EQ(media()->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Video);
    bool terminated = true;
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &terminated, 1), ZEQ_S_OK);
    EXPECT_TRUE(track->DataTerminatedAtRTP());
    char cid[] = "abc";
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_Cid, cid, 3), ZEQ_S_OK);
    uint32_t value = 0;
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_MaxPayloadSize, &value, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_MaxPayloadSize, &value, 4), ZEQ_E_INVALIDARG);
}

TEST_F(VideoWindows, AttachDetachStopAndReleaseWalkEveryRenderer)
{
    hook->windowLess = &windowLess;
    // Added in reverse on purpose: windowB gets `first` and windowA gets `second`. A walk in
    // handle order then visits `second` before `first`, which could not be told from the order of
    // adding otherwise.
    ASSERT_EQ(protocol()->AddRenderWindow(windowB), ZEQ_S_OK);
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    // The recorded calls hold renderer base pointers, so the fake is converted once for the
    // comparisons.
    kodo::IVyrVideoRenderer* const wl = &windowLess;
    track->calls.clear();

    // Window renderers in the order of their windows, then the window-less.
    track->appendAnswer = kRefused;
    EXPECT_EQ(track->AttachAllRenders(), ZEQ_S_OK) << "results are not read";
    EXPECT_EQ(
        track->calls,
        (Calls{{"appendVideoRender", &second, 0}, {"appendVideoRender", &first, 0}, {"appendVideoRender", wl, 0}}));
    track->calls.clear();
    EXPECT_EQ(track->DetachAllRenders(), ZEQ_S_OK);
    EXPECT_EQ(
        track->calls,
        (Calls{{"removeVideoRender", &second, 0}, {"removeVideoRender", &first, 0}, {"removeVideoRender", wl, 0}}));

    first.calls.clear();
    windowLess.calls.clear();
    EXPECT_EQ(track->StopAllRenders(), ZEQ_S_OK);
    // A window renderer is cleared first and then redrawn, so the window shows the cleared state.
    // The window-less one has no window to redraw and is only cleared.
    EXPECT_EQ(first.calls, (Strings{"ClearStream", "ReDraw"}));
    EXPECT_EQ(windowLess.calls, Strings{"ClearStream"});

    track->calls.clear();
    // Releasing drops the references and empties the map without telling the concrete track.
    // Callers that need the renderers taken off have to detach them first, as this test did above.
    EXPECT_EQ(track->ReleaseAllRenders(), ZEQ_S_OK);
    EXPECT_TRUE(track->calls.empty()) << "nothing is detached first";
    EXPECT_EQ(track->WindowCount(), 0u);
    EXPECT_EQ(track->WindowLessRenderer(), nullptr);
    EXPECT_EQ(first.refs, 0u);
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(windowLess.refs, 0u);
    EXPECT_EQ(windowLess.sink, nullptr) << "a renderer kept elsewhere no longer reaches the track";
    bool inUse = false;
    ASSERT_EQ(media()->GetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &inUse, 1), ZEQ_S_OK);
    EXPECT_TRUE(inUse) << "the flag is left as it was";
}

TEST_F(VideoWindows, TheTrackReleasesWhatItHoldsWhenItGoes)
{
    // Lives on the test's stack, so the track has to let go of it before the body ends. That is
    // why the release happens here and is not left to TearDown.
    zeqtest::FakeVideoProcessing processing;
    hook->windowLess = &windowLess;
    ASSERT_EQ(protocol()->AddRenderWindow(windowA), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    // The reference that the track takes over: after the track's end the count is expected to be
    // zero.
    processing.AddRef();
    track->SetVideoProcessor(&processing);
    track->calls.clear();

    auto* other = new TestVideoTrack();
    other->AddRef();
    // After the swap `other` is the track that holds the renderers, and the fixture owns the new,
    // empty one, which TearDown can release as usual.
    std::swap(track, other);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(first.refs, 0u);
    EXPECT_EQ(windowLess.refs, 0u);
    EXPECT_EQ(processing.refs, 0u);
}

} // namespace
