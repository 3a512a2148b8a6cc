/*
 * Tests switching a video track between no renderer and a windowless one, and the drawing requests
 * that then pass between renderer, track and application. A fake engine hook hands out a fake
 * renderer; the track takes it when the option is switched on, gives it a sink and appends it.
 * Drawing comes back the other way: the renderer asks the track through its sink, the track asks
 * its render observers, and an observer may answer with an event that reaches the renderer.
 * Results, reference counts, recorded calls and trace lines are compared exactly, so the hook must
 * be installed before the first switch. The last test covers an option that the track forwards to
 * its processing object.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/FakeVideoRenderer.h"
#include "fakes/TestTracks.h"
#include "zeq/IZeqVideoRenderObserver.h"

namespace {

using zeqtest::FakeWindowLessRenderer;
using zeqtest::TestVideoTrack;
using zeqtest::VideoEngineHook;
using Call = TestVideoTrack::HookCall;
using Calls = std::vector<Call>;
using Strings = std::vector<std::string>;

// Set as a fake's answer so that a test can tell a passed-on error from one the track chose
// itself.
constexpr ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46024021);
// Shared start of the trace lines for this option; Line() adds the object's part at the end.
constexpr const char* kOption = "CZeqVideoTrack::SetOption(ZeqTrackOption_VideoWindowLessRender)";

class WindowLess : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // This is the fixture's own reference, which TearDown gives back and expects to be the
        // last.
        track->AddRef();
        zeq::setKodoHook(hook);
        hook->windowLess = &renderer;
    }
    void TearDown() override
    {
        // The track goes first because it may still hold a renderer: OnAndOffAgain ends switched
        // on with refs at 1, and only this release brings it to 0 for the next check.
        EXPECT_EQ(track->Release(), 0u);
        EXPECT_EQ(renderer.refs, 0u);
        EXPECT_EQ(plain.refs, 0u);
        zeq::setKodoHook(nullptr);
    }

    zeq::IZeqMediaTrack* media() { return track; }
    std::string Line(const std::string& text) const
    {
        // The cast matters because a base subobject can have another address than the whole track,
        // and the expected text must carry the address of this layer.
        return text + ZEQ_TRACE_TEXT(zeq::self(static_cast<TestVideoTrack::Layer*>(track)));
    }
    ZEQRESULT Switch(bool on) { return media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1); }
    // Reads the option back through the interface, as an application would.
    bool InUse()
    {
        // Starting at 7 makes an output the getter never wrote count as in use, so a false result
        // proves that a zero was really stored.
        uint8_t value = 7;
        EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &value, 1), ZEQ_S_OK);
        return value != 0;
    }
    kodo::IVyrVideoRenderer* Engine() { return &renderer; }
    // Keeps the capture order and drops the other levels, so comparing with a full list also
    // catches extra lines at that level.
    Strings LinesAt(unsigned long level) const
    {
        Strings lines;
        for (const auto& line : capture.Lines())
            if (line.level == level)
                lines.push_back(line.text);
        return lines;
    }

    TestVideoTrack* track = new TestVideoTrack();
    VideoEngineHook* hook = new VideoEngineHook();
    FakeWindowLessRenderer renderer;
    zeqtest::FakeVideoRenderer plain;
    corekit::testing::TraceCapture capture;
};

TEST_F(WindowLess, OnAndOffAgain)
{
    EXPECT_FALSE(InUse());
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    EXPECT_TRUE(InUse());
    EXPECT_EQ(hook->windowLessCreations, 1);
    EXPECT_EQ(track->WindowLessRenderer(), Engine());
    EXPECT_EQ(renderer.refs, 1u) << "the member holds the creation reference";
    // The order is part of the expectation: the aspect ratio mode is set before the sink. The
    // inner parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(renderer.calls, (Strings{"SetAspectRatioMode(1)", "SetWindowLessRenderSink(sink)"}));
    EXPECT_EQ(renderer.sink, static_cast<kodo::IVyrWindowLessVideoRenderSink*>(track));
    EXPECT_EQ(track->calls, (Calls{{"appendVideoRender", Engine(), 0}}));
    EXPECT_EQ(LinesAt(2), Strings{Line(std::string(kOption) + ", Windowless render in usage")});

    // On while on: refused, nothing new made.
    capture.Clear();
    EXPECT_EQ(Switch(true), ZEQ_E_INVALIDARG);
    EXPECT_EQ(LinesAt(0), Strings{Line(std::string(kOption) + ", Invalid arguments, bWindowlessRender = 1, " +
                                       "m_WindowlessRender = " + zeqtest::Hex(Engine()))});
    // Still 1, so the refusal came before the engine was asked for another renderer.
    EXPECT_EQ(hook->windowLessCreations, 1);

    // Forgetting the append leaves the removal as the one call expected below.
    track->calls.clear();
    capture.Clear();
    ASSERT_EQ(Switch(false), ZEQ_S_OK);
    EXPECT_FALSE(InUse());
    EXPECT_EQ(track->calls, (Calls{{"removeVideoRender", Engine(), 0}}));
    EXPECT_EQ(track->WindowLessRenderer(), nullptr);
    EXPECT_EQ(renderer.refs, 0u);
    EXPECT_EQ(renderer.sink, nullptr);
    EXPECT_EQ(LinesAt(2), Strings{Line(std::string(kOption) + ", Windowless render not in usage")});

    capture.Clear();
    EXPECT_EQ(Switch(false), ZEQ_E_INVALIDARG) << "off while off";
    EXPECT_EQ(LinesAt(0), Strings{Line(std::string(kOption) +
                                       ", Invalid arguments, bWindowlessRender = 0, m_WindowlessRender = 0x0")});

    ASSERT_EQ(Switch(true), ZEQ_S_OK) << "and on once more";
    // Each successful switch-on asks the engine anew; the renderer released by the switch-off is
    // not kept for reuse.
    EXPECT_EQ(hook->windowLessCreations, 2);
}

TEST_F(WindowLess, AFailedSwitchOnLeavesItOff)
{
    // The engine succeeds here and the append fails, so the track already holds a renderer that it
    // has to give up again.
    track->appendAnswer = kRefused;
    EXPECT_EQ(Switch(true), kRefused);
    EXPECT_FALSE(InUse());
    EXPECT_EQ(track->WindowLessRenderer(), nullptr);
    EXPECT_EQ(renderer.refs, 0u);
    EXPECT_EQ(renderer.sink, nullptr) << "the released renderer keeps no sink";
    EXPECT_EQ(LinesAt(0), Strings{Line(std::string(kOption) +
                                       ", appendVideoRender return error, ret = " + std::to_string(kRefused))});

    // If the failed attempt had left the renderer in place, this switch would be refused as on
    // while on.
    track->appendAnswer = ZEQ_S_OK;
    EXPECT_EQ(Switch(true), ZEQ_S_OK) << "a second switch-on may be tried";
    EXPECT_TRUE(InUse());
}

TEST_F(WindowLess, ASwitchOffWhoseDetachFailsStillDropsTheRenderer)
{
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    // The error is returned, yet the track ends up off. Keeping the renderer after a failed
    // removal would leave a reference behind.
    track->removeAnswer = kRefused;
    capture.Clear();
    EXPECT_EQ(Switch(false), kRefused);
    EXPECT_FALSE(InUse());
    EXPECT_EQ(renderer.refs, 0u);
    // The expected text has two spaces after "ret =", unlike the append message, and the
    // comparison is exact.
    EXPECT_EQ(LinesAt(0), Strings{Line(std::string(kOption) +
                                       ", removeVideoRender return error, ret =  " + std::to_string(kRefused))});
    // A failed switch-off can't be repeated: the track already counts as off, so this is the off
    // while off refusal.
    EXPECT_EQ(Switch(false), ZEQ_E_INVALIDARG);
}

// One way for the engine to fail. The result code and whether a renderer is handed out vary
// independently, and line holds the trace text that follows kOption.
struct CreationCase {
    std::string name;
    int32_t result;
    bool handsOut;
    ZEQRESULT expected;
    std::string line;
};

TEST_F(WindowLess, CreationFailuresKeepNothing)
{
    // The second case reports failure and still hands out a renderer, which must not stay
    // referenced. The third reports success with a null renderer, which the track turns into its
    // own ZEQ_E_POINTER.
    const std::vector<CreationCase> cases = {
        {"EngineFails", kodo::VYR_E_NOTIMPL, false, kodo::VYR_E_NOTIMPL,
         ", KodoVyrCreateWindowLessVideoRenderer return error, ret = -2"},
        {"EngineFailsButHandsOne", kodo::VYR_E_FAIL, true, kodo::VYR_E_FAIL,
         ", KodoVyrCreateWindowLessVideoRenderer return error, ret = -1"},
        {"NoRenderer", kodo::VYR_OK, false, ZEQ_E_POINTER,
         ", KodoVyrCreateWindowLessVideoRenderer return render is invalid."},
    };
    // All cases share one track, so each must leave it off; otherwise the next switch would get
    // ZEQ_E_INVALIDARG instead of its expected code.
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        hook->windowLessResult = c.result;
        hook->windowLess = c.handsOut ? &renderer : nullptr;
        capture.Clear();
        EXPECT_EQ(Switch(true), c.expected);
        EXPECT_FALSE(InUse());
        EXPECT_EQ(track->WindowLessRenderer(), nullptr);
        EXPECT_EQ(renderer.refs, 0u);
        // Nothing is appended until a usable renderer exists.
        EXPECT_TRUE(track->calls.empty());
        EXPECT_EQ(LinesAt(0), Strings{Line(kOption + c.line)});
    }
}

TEST_F(WindowLess, ARendererWithoutTheSinkViewIsUsedWithoutASink)
{
    // The missing sink view is tolerated, not reported as an error. A count of 1 shows that asking
    // for it leaves no extra reference.
    renderer.takesSink = false;
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    EXPECT_EQ(renderer.sink, nullptr);
    EXPECT_EQ(renderer.refs, 1u);
}

TEST_F(WindowLess, RefusedValues)
{
    uint8_t on = 1;
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_VideoWindowLessRender, nullptr, 1), ZEQ_E_INVALIDARG);
    // The arguments are checked before the engine is reached.
    EXPECT_EQ(hook->windowLessCreations, 0);
    // One line per refused call, in call order, with the pointer and size as they were passed.
    EXPECT_EQ(
        LinesAt(0),
        (Strings{Line(std::string(kOption) + ", Invalid arguments, pValue = 0x0, uSize = 1"),
                 Line(std::string(kOption) + ", Invalid arguments, pValue = " + zeqtest::Hex(&on) + ", uSize = 4"),
                 Line("CZeqVideoTrack::GetOption(ZeqTrackOption_VideoWindowLessRender), Invalid arguments, "
                      "pValue = " +
                      zeqtest::Hex(&on) + ", uSize = 0"),
                 Line("CZeqVideoTrack::GetOption(ZeqTrackOption_VideoWindowLessRender), Invalid arguments, "
                      "pValue = 0x0, uSize = 1")}));
}

TEST_F(WindowLess, RenderWithDCDrawsIntoTheApplicationsContext)
{
    // The handle is just a recognisable value to compare later; it doesn't point to a real device
    // context.
    zeq::_tagRenderWithDCInfo info{reinterpret_cast<void*>(uintptr_t{0xdc}), {10, 20, 300, 400}, true};
    capture.Clear();
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, sizeof info), ZEQ_E_FAIL);
    EXPECT_EQ(
        LinesAt(0), Strings{Line("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Not exist render.")});

    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    renderer.calls.clear();
    // An unusual answer shows that the renderer's result is returned unchanged.
    renderer.dcAnswer = 5;
    // With 8-byte pointers the structure takes 32 bytes: 8 for the handle, 16 for the rectangle, 1
    // for the flag and 7 of padding.
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, 32), 5) << "the renderer's answer";
    EXPECT_EQ(renderer.calls, Strings{"RenderWithDC"});
    EXPECT_EQ(renderer.lastDC, info.hDC);
    EXPECT_EQ(std::memcmp(&renderer.lastRect, &info.stRect, 16), 0);
    EXPECT_TRUE(renderer.lastFlag);

    // The size must match exactly. 24 would end just before the flag, while 31 and 33 miss by one
    // byte on either side.
    for (uint32_t size : {0u, 24u, 31u, 33u, 40u}) {
        capture.Clear();
        EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, size), ZEQ_E_INVALIDARG) << size;
        EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Invalid "
                                           "parameters, pValue = " +
                                           zeqtest::Hex(&info) + ", uSize = " + std::to_string(size))});
    }
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, nullptr, 32), ZEQ_E_INVALIDARG);
    // Still the single call from the accepted event, so none of the refused ones got through to
    // the renderer.
    EXPECT_EQ(renderer.calls.size(), 1u);

    // The flag is the application's byte, whatever it holds.
    uint8_t raw[32] = {};
    // The event is built as raw bytes because 0xff is not a value a bool can be given by normal
    // assignment.
    std::memcpy(raw, &info, sizeof raw);
    raw[offsetof(zeq::_tagRenderWithDCInfo, bFlag)] = 0xff;
    // Reset so that the true expected below must come from this event and not from the earlier
    // one.
    renderer.lastFlag = false;
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, raw, 32), 5);
    EXPECT_TRUE(renderer.lastFlag);
    EXPECT_EQ(renderer.lastDC, info.hDC);
}

TEST_F(WindowLess, RenderWithDCNeedsAWindowLessRenderer)
{
    // This renderer can be switched on but not converted to the windowless kind, so the event
    // fails with a different message than when no renderer exists.
    plain.winProfile = false;
    hook->windowLess = &plain;
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    zeq::_tagRenderWithDCInfo info{&info, {0, 0, 1, 1}, false};
    capture.Clear();
    EXPECT_EQ(media()->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, 32), ZEQ_E_FAIL);
    EXPECT_EQ(LinesAt(0), Strings{Line("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Convert "
                                       "window-less render fail.")});
    ASSERT_EQ(Switch(false), ZEQ_S_OK);
}

// Records each device-context request; may run an action inside it.
class DCObserver : public zeq::IZeqVideoRenderObserver {
public:
    // The log is borrowed and must outlive the observer's callbacks. It may be null if no request
    // ever arrives.
    DCObserver(std::vector<std::pair<int, uint32_t>>* log, int id) : m_log(log), m_id(id) {}
    ZEQRESULT OnRequestDC(zeq::IZeqMediaTrack* track, uint32_t label) override
    {
        // Track and log entry are stored before the action runs, since an action may use lastTrack
        // or remove the observer.
        lastTrack = track;
        m_log->push_back({m_id, label});
        if (action)
            action();
        return ZEQ_E_FAIL; // not read
    }
    zeq::IZeqMediaTrack* lastTrack = nullptr;
    std::function<void()> action;

private:
    std::vector<std::pair<int, uint32_t>>* m_log;
    int m_id;
};

TEST_F(WindowLess, ADeviceContextRequestReachesEveryRenderObserverInOrder)
{
    corekit::set_external_trace_mask(3);
    ASSERT_EQ(track->SetTrackLabel(42), ZEQ_S_OK);
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    ASSERT_NE(renderer.sink, nullptr);
    capture.Clear();
    // Contrast with a dropped group, for which the same request gives ZEQ_E_FAIL.
    EXPECT_EQ(renderer.sink->RequestDC(), ZEQ_S_OK) << "an empty group is no failure";
    EXPECT_EQ(LinesAt(3),
              (Strings{Line("CZeqVideoTrack::RequestDC, begin"), Line("CZeqVideoTrack::RequestDC, end, result = 0")}));

    std::vector<std::pair<int, uint32_t>> log;
    DCObserver one(&log, 1), two(&log, 2), three(&log, 3);
    ASSERT_EQ(track->AddObserver(&one), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&two), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&three), ZEQ_S_OK);
    // The refused duplicate leaves the first registration alone: the log below shows observer 2
    // once per request.
    EXPECT_EQ(track->AddObserver(&two), ZEQ_E_ALREADYEXIST);
    // An observer that leaves from inside its callback harms no one.
    two.action = [&] { EXPECT_EQ(track->RemoveObserver(&two), ZEQ_S_OK); };

    // Succeeds although every observer returns ZEQ_E_FAIL. Observer 2 removes itself during this
    // pass and observer 3 is still reached, so the walk must survive a change to the group.
    EXPECT_EQ(renderer.sink->RequestDC(), ZEQ_S_OK);
    EXPECT_EQ(log, (std::vector<std::pair<int, uint32_t>>{{1, 42}, {2, 42}, {3, 42}}));
    EXPECT_EQ(one.lastTrack, static_cast<zeq::IZeqMediaTrack*>(track));
    log.clear();
    EXPECT_EQ(renderer.sink->RequestDC(), ZEQ_S_OK);
    EXPECT_EQ(log, (std::vector<std::pair<int, uint32_t>>{{1, 42}, {3, 42}}));
    // It already left from inside its callback, so there is nothing to remove.
    EXPECT_EQ(track->RemoveObserver(&two), ZEQ_E_FAIL);
}

TEST_F(WindowLess, AnObserverAnswersTheRequestByDrawing)
{
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    std::vector<std::pair<int, uint32_t>> log;
    DCObserver observer(&log, 1);
    zeq::_tagRenderWithDCInfo info{&log, {1, 2, 3, 4}, false};
    // The track has to accept this event while its own RequestDC is still running further up the
    // stack.
    observer.action = [&] {
        EXPECT_EQ(observer.lastTrack->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, 32), ZEQ_S_OK);
    };
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(renderer.sink->RequestDC(), ZEQ_S_OK);
    EXPECT_EQ(renderer.lastDC, &log);
}

TEST_F(WindowLess, WithoutARenderObserverGroupTheRequestFails)
{
    ASSERT_EQ(Switch(true), ZEQ_S_OK);
    track->DropRenderObserverGroup();
    EXPECT_EQ(renderer.sink->RequestDC(), ZEQ_E_FAIL);
    // The null log is never touched, because an observer that can't be added gets no callback.
    DCObserver observer(nullptr, 1);
    EXPECT_NE(track->AddObserver(&observer), ZEQ_S_OK);
}

// Same fixture under another name, so that these tests form their own suite.
class AdaptiveAspectRatio : public WindowLess {};

TEST_F(AdaptiveAspectRatio, GoesToTheProcessingObject)
{
    bool flag = true;
    capture.Clear();
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &flag, 1), ZEQ_E_POINTER)
        << "a track without processing object, as the remote tracks are";
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &flag, 1), ZEQ_E_POINTER);
    EXPECT_EQ(LinesAt(0), (Strings{Line("CZeqVideoTrack::SetOption(ZeqTrackOption_AdaptiveAspectRatio), "
                                        "m_pVideoProcessor = 0x0"),
                                   Line("CZeqVideoTrack::GetOption(ZeqTrackOption_AdaptiveAspectRatio), "
                                        "m_pVideoProcessor = 0x0")}));

    zeqtest::FakeVideoProcessing processing;
    // This reference is handed over to the track; the test never releases it itself, and the count
    // must be 0 once the track is gone.
    processing.AddRef();
    track->SetVideoProcessor(&processing);
    capture.Clear();
    ASSERT_EQ(media()->SetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(processing.flag, 1);
    EXPECT_EQ(
        LinesAt(2), Strings{Line("CZeqVideoTrack::SetOption(ZeqTrackOption_AdaptiveAspectRatio), "
                                 "pVideoCropper change aspect ratio adaptive flag, ret = 0, m_pVideoProcessor = " +
                                 zeqtest::Hex(&processing) + ", bAdaptiveAspectRatio = 1")});
    // Starts false, so the true below must have been written by the getter.
    bool read = false;
    ASSERT_EQ(media()->GetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &read, 1), ZEQ_S_OK);
    EXPECT_TRUE(read);
    EXPECT_EQ(processing.calls, (Strings{"SetOption(0,1)", "GetOption(0,1)"}));

    // The processing object's refusal is the option's answer.
    processing.answer = kodo::VYR_E_INVALIDARG;
    capture.Clear();
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &flag, 1), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &read, 1), kodo::VYR_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::GetOption(ZeqTrackOption_AdaptiveAspectRatio), Get video cropper "
                                 "aspect ratio adaptive flag fail, ret = -3")));
    EXPECT_EQ(media()->SetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, &flag, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(media()->GetOption(zeq::ZeqTrackOption_AdaptiveAspectRatio, nullptr, 1), ZEQ_E_INVALIDARG);
    // Two accepted calls and two that the processing object refused. The wrong size and the null
    // pointer were stopped by the track before reaching it.
    EXPECT_EQ(processing.calls.size(), 4u);

    // The track releases the processing object when it goes.
    track->Release();
    track = new TestVideoTrack();
    track->AddRef();
    EXPECT_EQ(processing.refs, 0u);
}

} // namespace
