// The preview track's options and the capture engine's callbacks as the
// stand-in's engine raises them on its own thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PreviewTrackSupport.h"

namespace {

using zeqtest::Camera;
using zeqtest::Capability;
using zeqtest::PreviewTrackTest;
using zeqtest::RecordingCaptureObserver;
using Texts = std::vector<std::string>;

// ---- options ----

enum class Value { Pointer, Null };

// One row is a single SetOption or GetOption call with the answer and log line it must give. A
// live row starts the track first, so the same option can be tried in both states.
struct OptionCase {
    const char* name;
    bool get;
    zeq::ZeqTrackOption option;
    uint32_t size;
    Value value;
    bool live;
    ZEQRESULT result;
    // An empty text skips the log check. A trailing space also makes the text a prefix: the rows
    // ending in "pValue = " stop just before the buffer's address, which no table could name.
    const char* line; // a line the call writes (a prefix when it ends in "=")
};

class PreviewOptions : public PreviewTrackTest, public ::testing::WithParamInterface<OptionCase> {};

// Runs one row on a new track and checks the answer first, then the log. A refused call has to
// match in both, so the reason for the refusal is pinned along with the code.
TEST_P(PreviewOptions, SizesNullAndStateAsTabled)
{
    const OptionCase& c = GetParam();
    zeq::CZeqVideoPreviewTrack* t = Make(21);
    if (c.live) {
        ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    }
    // 256 bytes cover the largest size in the table, 128, so no row describes more memory than
    // there is. The first byte is 4 and the rest are zero, which a little-endian machine reads as
    // 4 at any integer width; the Quality row expects exactly that in "from 2 to 4".
    uint8_t buffer[256] = {};
    buffer[0] = 4;
    void* value = c.value == Value::Null ? nullptr : buffer;
    // Drops what Make and Start wrote, so a line found below comes from the option call itself.
    capture.Clear();
    const ZEQRESULT result = c.get ? t->GetOption(c.option, value, c.size) : t->SetOption(c.option, value, c.size);
    EXPECT_EQ(result, c.result);
    if (*c.line) {
        // A whole line is compared through Line, which ties it to this track. A prefix is looked
        // up as plain text, because its end depends on a run-time value.
        const std::string text = c.line;
        const bool prefix = text.back() == '=' || text.back() == ' ';
        EXPECT_TRUE(prefix ? capture.Contains(text) : capture.Has(Line(text, t))) << text;
    }
}

// The rows sit at the edges of what is accepted: 8 bytes for the quality, 1 byte for the async
// flag, and 127 but not 128 bytes for the Cid. The live rows show that the quality is refused
// while capturing, whereas the async flag may still change.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewOptions,
    ::testing::Values(
        OptionCase{"QualityFourBytes", false, zeq::ZeqTrackOption_VideoQuality, 4, Value::Pointer, false,
                   ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality) Invalid parameters. pValue = "},
        OptionCase{"QualityNull", false, zeq::ZeqTrackOption_VideoQuality, 8, Value::Null, false, ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality) Invalid parameters. pValue = 0x0, "
                   "uSize = 8"},
        OptionCase{"QualityWhileLive", false, zeq::ZeqTrackOption_VideoQuality, 8, Value::Pointer, true, ZEQ_E_FAIL,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality) state fail. Invalid in "
                   "ZeqTrackState_Live state"},
        OptionCase{"Quality", false, zeq::ZeqTrackOption_VideoQuality, 8, Value::Pointer, false, ZEQ_S_OK,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality), Change quality type from 2 to 4"},
        OptionCase{"AsyncFourBytes", false, zeq::ZeqTrackOption_CaptureStartAsync, 4, Value::Pointer, false,
                   ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_CaptureStartAsync), Invalid argument, uSize = 1"},
        OptionCase{"AsyncNull", false, zeq::ZeqTrackOption_CaptureStartAsync, 1, Value::Null, false, ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_CaptureStartAsync), Invalid argument, pValue = "
                   "NULL"},
        OptionCase{"AsyncWhileLive", false, zeq::ZeqTrackOption_CaptureStartAsync, 1, Value::Pointer, true, ZEQ_S_OK,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_CaptureStartAsync), Change m_bAsyncStartCamera "
                   "flag to 1"},
        OptionCase{"ReadAsyncFourBytes", true, zeq::ZeqTrackOption_CaptureStartAsync, 4, Value::Pointer, false,
                   ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::GetOption(ZeqTrackOption_CaptureStartAsync), Invalid argument, uSize = 1"},
        OptionCase{"ReadAsyncNull", true, zeq::ZeqTrackOption_CaptureStartAsync, 1, Value::Null, false,
                   ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::GetOption(ZeqTrackOption_CaptureStartAsync), Invalid argument, pValue = "
                   "NULL"},
        OptionCase{
            "ReadQuality", true, zeq::ZeqTrackOption_VideoQuality, 8, Value::Pointer, false, ZEQ_E_INVALIDARG, ""},
        OptionCase{"ReadCid", true, zeq::ZeqTrackOption_Cid, 4, Value::Pointer, false, ZEQ_S_OK, ""},
        OptionCase{"Cid128Bytes", false, zeq::ZeqTrackOption_Cid, 128, Value::Pointer, false, ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_Cid) Invalid parameters. pValue = "},
        OptionCase{"CidNull", false, zeq::ZeqTrackOption_Cid, 4, Value::Null, false, ZEQ_E_INVALIDARG,
                   "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_Cid) Invalid parameters. pValue = 0x0, uSize = 4"},
        OptionCase{"Cid127Bytes", false, zeq::ZeqTrackOption_Cid, 127, Value::Pointer, false, ZEQ_S_OK, ""},
        OptionCase{"LayerOption", false, zeq::ZeqTrackOption_RenderScalingMode, 4, Value::Pointer, false, ZEQ_S_OK, ""},
        OptionCase{"UnknownToTheLayers", false, static_cast<zeq::ZeqTrackOption>(500), 4, Value::Pointer, false,
                   ZEQ_E_INVALIDARG, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is set to the opposite of the expected answer before both reads, so a GetOption that
// returned ZEQ_S_OK without writing its output would fail here.
TEST_F(PreviewTrackTest, AsyncFlagReadsBack)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    bool flag = true;
    ASSERT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_S_OK);
    // A new track has the flag off, which means a synchronous start.
    EXPECT_FALSE(flag);
    flag = true;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_S_OK);
    // Without this reset the value left over from SetOption would satisfy the last check.
    flag = false;
    ASSERT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_S_OK);
    EXPECT_TRUE(flag);
}

// Follows the option through three moments: before a start, where there is no engine to tell, at
// the start itself, and while live, where one accepted call must reach the engine once.
TEST_F(PreviewTrackTest, CidReachesALiveCaptureEngine)
{
    zeq::CZeqVideoPreviewTrack* t = Make(44);
    char cid[127] = "call";
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_Cid, cid, 127), ZEQ_S_OK);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // The Cid set before the start is not replayed through the engine's Cid call when the engine
    // is created, so the counter starts at zero.
    EXPECT_EQ(Engine().cidSets, 0);
    // The size alone must refuse this call. The array holds 127 bytes, so reading 128 would run
    // past its end.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_Cid, cid, 128), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Engine().cidSets, 0);
    // Five bytes are "call" and its terminating zero.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_Cid, cid, 5), ZEQ_S_OK);
    EXPECT_EQ(Engine().cidSets, 1);
    EXPECT_EQ(Engine().cid, 44u) << "the track's own call id, not the option's bytes";
}

// Both cameras offer the same two sizes, so the step from 640 to 1280 can come only from the new
// level being applied at the camera change, not from what the second camera supports.
TEST_F(PreviewTrackTest, NewQualityLevelWaitsForTheNextCameraChange)
{
    // The cameras have to be in place before Make, since the track already has a format from the
    // first one when it starts.
    zeqtest::PlugCameras({Camera("front", {Capability(1280, 720), Capability(640, 360)}, 2),
                          Camera("usb", {Capability(1280, 720), Capability(640, 360)})});
    zeq::CZeqVideoPreviewTrack* t = Make();
    // The option takes exactly 8 bytes, hence a 64-bit variable and not the enum itself.
    int64_t level = zeq::ZeqVideoQualityType_720P;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoQuality, &level, 8), ZEQ_S_OK);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    EXPECT_EQ(Engine().format.iWidth, 640) << "Start keeps the format chosen before";
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    // Index 1 is "usb", the second camera in the list above.
    zeq::IZeqMediaDevice* usb = zeqtest::CameraDevice(1);
    ASSERT_NE(usb, nullptr);
    ASSERT_EQ(t->SetCaptureDevice(usb), ZEQ_S_OK);
    // The test gives its reference back before the next start, so that start has to work without
    // it.
    usb->Release();
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    EXPECT_EQ(Engine().format.iWidth, 1280);
    EXPECT_EQ(Engine().format.iHeight, 720);
}

// The refusal is logged under CZeqVideoTrack, not CZeqVideoPreviewTrack, which shows that the base
// layer answers the event.
TEST_F(PreviewTrackTest, EventsGoToTheVideoLayer)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    EXPECT_EQ(t->SendEvent(static_cast<zeq::ZeqTrackEvent>(1), nullptr, 0), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = 1", t)));
}

// ---- callbacks ----

class PreviewCallbacks : public PreviewTrackTest {
protected:
    // The order of the two AddObserver calls is the order in which notifications are expected, and
    // Both relies on it. The engine is not started here, so a test can prepare the next start
    // first.
    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        t = Make(6);
        ASSERT_EQ(t->AddObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(t->AddObserver(&second), ZEQ_S_OK);
    }
    // The texts of both observers for one notification, in their order.
    static Texts Both(const std::string& text) { return Texts{"first:" + text, "second:" + text}; }

    zeq::CZeqVideoPreviewTrack* t = nullptr;
    // Declared before the observers that are built with it: members are constructed in this order
    // and destroyed in reverse, so the log outlives both of its writers.
    RecordingCaptureObserver::Log log;
    RecordingCaptureObserver first{"first", log};
    RecordingCaptureObserver second{"second", log};
};

// The engine's result and the flag observers get for it: zero stays 0, while 5 and -1 both become
// 1, so neither the sign nor the value gets through.
struct StartCase {
    int32_t engineResult;
    int32_t flag;
};

class PreviewStartResults : public PreviewCallbacks, public ::testing::WithParamInterface<StartCase> {};

// A failure reported by the camera is different from a failed Start call. Start still answers
// ZEQ_S_OK and the track stays live; observers learn of the failure from the flag alone.
TEST_P(PreviewStartResults, StartNotificationCarriesAFailureFlag)
{
    // Has to come before Start, because it sets what the coming start will report.
    kodo::testing::ReportOnNextStart(GetParam().engineResult);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // Read without any waiting, so the test also requires that a synchronous Start returns after
    // OnStarted has reached the observers.
    const auto entries = log.Entries();
    // At least two and not exactly two: the resolution and frame rate reports follow on the
    // engine's thread and may already be in the log.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "first:OnStarted(" + std::to_string(GetParam().flag) + ",0)");
    EXPECT_EQ(entries[1].text, "second:OnStarted(" + std::to_string(GetParam().flag) + ",0)");
    EXPECT_EQ(entries[0].track, TrackView(t));
    EXPECT_NE(entries[0].thread, std::this_thread::get_id()) << "on the engine's thread";
    // The logged result is the callback's own answer, so it is 0 even in the rows where the engine
    // reports 5 or -1.
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::OnStarted, end, result = 0", t)));
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live) << "no callback changes the state";
}

// Names are built from the index because a test name may not contain the minus sign of -1.
INSTANTIATE_TEST_SUITE_P(Results, PreviewStartResults,
                         ::testing::Values(StartCase{0, 0}, StartCase{5, 1}, StartCase{-1, 1}),
                         [](const auto& info) { return "Result" + std::to_string(info.index); });

TEST_F(PreviewCallbacks, CameraReportsAfterAStartReachBothObservers)
{
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // The engine reports the format after OnStarted; StepFrames waits for
    // its thread to be past them.
    (void)kodo::testing::StepFrames(nullptr, 1);
    // Three notifications for two observers make six texts. They alternate, first and then second
    // for one notification, before the next notification begins.
    Texts expected;
    for (const char* text : {"OnStarted(0,0)", "OnCaptureResolutionChanged(640,360)", "OnCaptureFPSChanged(30)"})
        for (const std::string& each : Both(text))
            expected.push_back(each);
    EXPECT_EQ(log.Texts(), expected) << "video type and start time are not passed on";
    EXPECT_TRUE(
        capture.Has(Line("CZeqVideoPreviewTrack::OnCaptureResolutionChanged begin, uWidth=640, uHeight=360", t)));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::OnCaptureFPSChanged begin, uFPS = 30", t)));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::OnCaptureFPSChanged end", t)));
}

// One engine callback and its visible effect. The rows fall into three kinds: passed on to
// observers and logged, logged only, and neither.
struct RaisedCase {
    const char* name;
    kodo::testing::EngineCallback callback;
    // Only some callbacks show it: RuntimeDie raised with 7 is heard as "OnCameraRuntimeDie(7)",
    // while Resume is heard without a number.
    int64_t value;
    const char* observed; // what each observer hears, "" for nothing
    const char* line;     // the begin line's start, or the only line
};

class PreviewRaised : public PreviewCallbacks, public ::testing::WithParamInterface<RaisedCase> {};

// Raises one callback on a live track. Whatever the callback reports, the state must still be live
// afterwards, since these notifications inform observers and do not stop the track.
TEST_P(PreviewRaised, EngineCallbacksOnItsThread)
{
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    (void)kodo::testing::StepFrames(nullptr, 1);
    // Cleared after the frame step, not straight after Start: a late resolution or frame rate
    // report would otherwise land in the emptied log and break the exact comparison below.
    log.Clear();
    capture.Clear();
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(nullptr, GetParam().callback, GetParam().value));
    const std::string observed = GetParam().observed;
    // An exact comparison, so a callback that is not passed on must leave the log empty. It is
    // read at once, which needs the raised callback to have finished when RaiseEngineCallback
    // returns.
    EXPECT_EQ(log.Texts(), observed.empty() ? Texts{} : Both(observed));
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.track, TrackView(t));
        EXPECT_NE(entry.thread, std::this_thread::get_id());
    }
    const std::string line = GetParam().line;
    // A callback that is passed on logs a begin and an end line. For Resume these are
    // "...OnCameraResume, pCapDevice: 0x" plus an address, and "...OnCameraResume end". One that
    // is not passed on logs the bare name, or has no line to check when the table's text is empty.
    if (observed.empty()) {
        EXPECT_TRUE(line.empty() || capture.Has(Line(line, t))) << line;
    } else {
        EXPECT_TRUE(capture.Contains(line + ", pCapDevice: 0x")) << line;
        EXPECT_TRUE(capture.Has(Line(line + " end", t))) << line;
    }
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, PreviewRaised,
    ::testing::Values(RaisedCase{"RuntimeDie", kodo::testing::EngineCallback::RuntimeDie, 7, "OnCameraRuntimeDie(7)",
                                 "CZeqVideoPreviewTrack::OnCameraRuntimeDie"},
                      RaisedCase{"NoAuth", kodo::testing::EngineCallback::NoAuth, 0, "OnCameraNoAuth",
                                 "CZeqVideoPreviewTrack::OnCameraNoAuth"},
                      RaisedCase{"Resume", kodo::testing::EngineCallback::Resume, 0, "OnCameraResume",
                                 "CZeqVideoPreviewTrack::OnCameraResume"},
                      RaisedCase{"GLRenderError", kodo::testing::EngineCallback::GLRenderError, 0, "",
                                 "CZeqVideoPreviewTrack::OnNotifyGLRenderError"},
                      RaisedCase{"ErrorEvicted", kodo::testing::EngineCallback::ErrorEvicted, 0, "",
                                 "CZeqVideoPreviewTrack::OnNotifyErrorEvicted"},
                      RaisedCase{"HWEncoderError", kodo::testing::EngineCallback::HWEncoderError, 0, "",
                                 "CZeqVideoPreviewTrack::OnHWEncoderError"},
                      RaisedCase{"Property", kodo::testing::EngineCallback::Property, 3, "", ""},
                      RaisedCase{"SetCapability", kodo::testing::EngineCallback::SetCapability, 0, "", ""},
                      RaisedCase{"GetCapability", kodo::testing::EngineCallback::GetCapability, 2, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the sink directly on the test's thread with no engine running, which allows the callbacks
// to be tried after UnInit, when an engine could no longer raise them.
TEST_F(PreviewCallbacks, SinkAnswersWithoutTheObserverGroup)
{
    kodo::IVyrVideoCapEngineSink* sink = t;
    EXPECT_EQ(sink->OnStarted(nullptr, 0, 77), ZEQ_S_OK);
    EXPECT_EQ(log.Texts(), Both("OnStarted(0,77)")) << "extError is passed on unchanged";
    // These four are answered with success but not passed on; the count of two below is still the
    // pair from OnStarted.
    EXPECT_EQ(sink->OnCaptureVideoTypeChanged(static_cast<zeq::ZeqVideoRawType>(1)), ZEQ_S_OK);
    EXPECT_EQ(sink->OnCaptureStartTime(5), ZEQ_S_OK);
    EXPECT_EQ(sink->OnCapturePhotoOutput(nullptr), ZEQ_S_OK);
    EXPECT_EQ(sink->OnCameraCapabilityComplete(zeq::_tagZeqResultEx{}), ZEQ_S_OK);
    EXPECT_EQ(log.Texts().size(), 2u);
    ASSERT_EQ(t->UnInit(), ZEQ_S_OK);
    capture.Clear();
    // After UnInit the callbacks differ: OnStarted answers ZEQ_E_FAIL and logs it, while the
    // runtime and frame rate callbacks still answer ZEQ_S_OK. None of them may reach an observer
    // or bring the state back.
    EXPECT_EQ(sink->OnStarted(nullptr, 1, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::OnStarted, end, result = " + std::to_string(ZEQ_E_FAIL), t)));
    EXPECT_EQ(sink->OnCameraRuntimeDie(nullptr, 1), ZEQ_S_OK);
    EXPECT_EQ(sink->OnCaptureFPSChanged(15), ZEQ_S_OK);
    EXPECT_EQ(log.Texts().size(), 2u) << "nobody hears of it";
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Uninitialized);
}

// The observer is removed while the engine is live. The other one has to keep its place and hear
// the next callback exactly once.
TEST_F(PreviewCallbacks, ARemovedObserverHearsNothingMore)
{
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    (void)kodo::testing::StepFrames(nullptr, 1);
    log.Clear();
    ASSERT_EQ(t->RemoveObserver(&first), ZEQ_S_OK);
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::RuntimeDie, 2));
    EXPECT_EQ(log.Texts(), Texts{"second:OnCameraRuntimeDie(2)"});
}

} // namespace
