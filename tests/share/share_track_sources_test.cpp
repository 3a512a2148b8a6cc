// What a share track shares: camera sources go to the camera path, every
// other source and the queries to the capture engine; without a capture
// engine every one of them fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ShareSourceSupport.h"
#include "kodo/testing.h"

namespace {

using zeqtest::CameraShareHarness;
using zeqtest::ScriptedShareSource;
using ShareTrackSources = zeqtest::CameraShareTest;

// The result SourceRouting scripts into the recording engine, and the one the built-in engine
// gives by itself for source 424242. It differs from ZEQ_S_OK and ZEQ_S_FALSE, so getting it back
// shows that the track passed on the engine's answer and did not make up its own.
constexpr ZEQRESULT kNotListed = static_cast<ZEQRESULT>(0x46034104);

// One row is one track: the setup the two flags ask for, a single add or remove, then the state
// that call must leave.
struct RoutingCase {
    const char* name;
    // What the track was given before: a camera source, chosen (and set up
    // as a capture when `cameraRunning`).
    bool cameraChosenBefore;
    // Takes effect after the camera source was added, so a row sets it only together with
    // cameraChosenBefore.
    bool cameraRunning;
    // The source of the call: 0 none, else one of the sources below.
    enum Source { None, Camera1, Camera1Again, UnknownCamera, FailedType, Desktop } source;
    bool remove;
    ZEQRESULT expected;
    const char* chosenAfter;
    // Includes the search made by the setup: the null source row expects 1 from the earlier add
    // alone, and adding the same camera source again stays at 1 because the second add does not
    // search.
    int enumerationsAfter;  // camera searches in all
    const char* engineCall; // the capture engine's call, or ""
};

TEST_F(ShareTrackSources, SourceRouting)
{
    const RoutingCase cases[] = {
        {"camera source a camera has", false, false, RoutingCase::Camera1, false, ZEQ_S_OK, "kodo-camera-1", 1, ""},
        {"the same camera source again", true, false, RoutingCase::Camera1Again, false, ZEQ_S_OK, "kodo-camera-1", 1,
         ""},
        {"a camera id no camera has", false, false, RoutingCase::UnknownCamera, false, ZEQ_S_FALSE, "", 1, ""},
        {"null source", true, true, RoutingCase::None, false, kNotListed, "", 1, "AddScreenSource"},
        {"failed type query", true, true, RoutingCase::FailedType, false, kNotListed, "", 1, "AddScreenSource"},
        {"desktop source", true, true, RoutingCase::Desktop, false, kNotListed, "", 1, "AddScreenSource"},
        {"removing a camera source", true, false, RoutingCase::Camera1, true, ZEQ_S_OK, "kodo-camera-1", 1, ""},
        {"removing a desktop source", true, false, RoutingCase::Desktop, true, kNotListed, "kodo-camera-1", 1,
         "RemoveScreenSource"},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        hook->enumerations.store(0);
        engine.Clear();
        // The rows that reach the engine expect this value back, so the Clear just before the
        // tested call has to leave it in place.
        engine.answer = kNotListed;
        capture.Clear();
        CameraShareHarness* t = MakeCameraShareWired();
        ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
        ScriptedShareSource unknown(zeq::ZeqScreenSourceType_Camera, "no-such-camera");
        ScriptedShareSource failed(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
        // Type and id would both fit a camera, so only the failed query can send this source to
        // the capture engine.
        failed.typeResult = ZEQ_E_FAIL;
        ScriptedShareSource desktop(zeq::ZeqScreenSourceType_Desktop, "1");
        if (c.cameraChosenBefore) {
            ASSERT_EQ(t->AddScreenSource(&camera), ZEQ_S_OK);
        }
        // A live camera engine beforehand gives the later null check its meaning: in these rows,
        // adding a source that is not a camera must end a capture in progress.
        if (c.cameraRunning) {
            ASSERT_EQ(t->StartCapture(), ZEQ_S_OK);
            ASSERT_NE(t->CameraEngine(), nullptr);
        }
        // Forgets the calls made during the setup, so the comparison below sees the tested call
        // alone.
        engine.Clear();
        zeq::IZeqScreenSource* source = nullptr;
        switch (c.source) {
        case RoutingCase::None:
            break;
        case RoutingCase::Camera1:
        case RoutingCase::Camera1Again:
            source = &camera;
            break;
        case RoutingCase::UnknownCamera:
            source = &unknown;
            break;
        case RoutingCase::FailedType:
            source = &failed;
            break;
        case RoutingCase::Desktop:
            source = &desktop;
            break;
        }
        // Add and remove leave different states: adding a desktop source clears the chosen camera,
        // while removing a source, camera or desktop, keeps kodo-camera-1 chosen.
        const ZEQRESULT ret = c.remove ? t->RemoveScreenSource(source) : t->AddScreenSource(source);
        EXPECT_EQ(ret, c.expected);
        EXPECT_EQ(t->CameraId(), c.chosenAfter);
        // Id and device go together: a device without an id, or an id without a device, fails the
        // row.
        EXPECT_EQ(t->CameraDevice() != nullptr, std::string(c.chosenAfter) != "");
        EXPECT_EQ(t->CameraEngine(), nullptr) << "a camera capture ends, or none began";
        EXPECT_EQ(hook->enumerations.load(), c.enumerationsAfter);
        EXPECT_EQ(hook->lastKind.load(), 0);
        const std::string call = c.engineCall;
        // Comparing the whole list also catches an extra call, for example a camera source that
        // reaches the capture engine as well.
        EXPECT_EQ(engine.Calls(), call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call});
        // The search ran and found nothing, which must leave a screen capturer and not a camera
        // share without a device.
        if (c.source == RoutingCase::UnknownCamera) {
            EXPECT_TRUE(
                HasLine("CZeqLocalScreenShareTrackNew::_SetCameraCaptureDevice fail find device no-such-camera", t));
            EXPECT_TRUE(t->IsScreenCapturer()) << "the next start captures the screen";
        }
        const char* op = c.remove ? "RemoveScreenSource" : "AddScreenSource";
        EXPECT_TRUE(HasLine(std::string("CZeqLocalScreenShareTrackNew::") + op + ", ret = " + std::to_string(ret), t));
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        Drop(t);
        // Checked inside the loop, once the track is gone, so a leftover device or engine is
        // reported under the row that left it.
        EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    }
}

// The camera id is what the source wrote, bounded by the length it reports
// and by the first zero byte; a 512-byte name without one is read to the
// end of the buffer and no further.
TEST_F(ShareTrackSources, CameraIdIsBoundedByLengthTerminatorAndBuffer)
{
    // `bytes` is what the source offers and `reported` the length it claims, so the two can
    // disagree. The name has 13 characters: a reported 11 cuts it to kodo-camera, while -5 and
    // 4096 both yield the whole text. The row with the zero byte passes its size, 17, to
    // std::string, because building from the literal alone would stop at that byte.
    struct Case {
        const char* name;
        std::string bytes;
        int reported;
        std::string expectedId;
    } cases[] = {
        {"length shorter than the text", "kodo-camera-1", 11, "kodo-camera"},
        {"zero byte before the length", std::string("kodo-camera-1\0xyz", 17), 17, "kodo-camera-1"},
        {"negative length", "kodo-camera-1", -5, "kodo-camera-1"},
        {"length past the buffer", "kodo-camera-1", 4096, "kodo-camera-1"},
        {"512 bytes without a zero", std::string(512, 'c'), 512, std::string(512, 'c')},
        {"600 bytes offered", std::string(600, 'd'), 600, std::string(512, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        CameraShareHarness* t = MakeCameraShareWired();
        ScriptedShareSource source(zeq::ZeqScreenSourceType_Camera, c.bytes);
        source.reported = c.reported;
        // Among the expected ids only kodo-camera-1 belongs to a camera; the others are read
        // correctly and then not found.
        const ZEQRESULT expected = c.expectedId == "kodo-camera-1" ? ZEQ_S_OK : ZEQ_S_FALSE;
        EXPECT_EQ(t->AddScreenSource(&source), expected);
        // The room offered is 512 bytes whatever the source claims, which is why 600 offered bytes
        // come back as 512.
        EXPECT_EQ(source.roomSeen, 512);
        if (expected == ZEQ_S_OK) {
            EXPECT_EQ(t->CameraId(), c.expectedId);
        } else {
            // A failed search chooses no camera, so the id as the track read it is checked through
            // this log line.
            EXPECT_TRUE(
                HasLine("CZeqLocalScreenShareTrackNew::_SetCameraCaptureDevice fail find device " + c.expectedId, t));
        }
        Drop(t);
    }
}

TEST_F(ShareTrackSources, EveryOperationWithoutCaptureEngineFails)
{
    // Neither wired nor followed by CreateCapturer, so the track has no capture engine when the
    // rows run.
    CameraShareHarness* t = MakeCameraShare();
    ScriptedShareSource desktop(zeq::ZeqScreenSourceType_Desktop, "1");
    // Start values that a failing call would not leave by clearing its output: false or 0 written
    // on the error path shows up after the loop.
    bool answer = true;
    uint32_t count = 77;
    // The name is also the method name in the expected log line. The lambdas capture by reference,
    // so the rows share `answer` and `count`, and one check after the loop covers them all.
    const std::pair<const char*, std::function<ZEQRESULT()>> rows[] = {
        {"AddScreenSource", [&] { return t->AddScreenSource(&desktop); }},
        {"RemoveScreenSource", [&] { return t->RemoveScreenSource(&desktop); }},
        {"IsDesktopSharing", [&] { return t->IsDesktopSharing(answer); }},
        {"IsApplicationShared", [&] { return t->IsApplicationShared(12, answer); }},
        {"IsWindowShared", [&] { return t->IsWindowShared(&answer, answer); }},
        {"IsDisplayShared", [&] { return t->IsDisplayShared(1, answer); }},
        {"GetSharedAppCount", [&] { return t->GetSharedAppCount(count); }},
    };
    for (const auto& [name, call] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), ZEQ_E_POINTER);
        EXPECT_TRUE(HasLine(std::string("CZeqLocalScreenShareTrackNew::") + name + ", invalid screen capture", t));
    }
    EXPECT_TRUE(answer);
    EXPECT_EQ(count, 77u);
}

// The queries answer what the capture engine answers: the built-in engine
// without a running capturer, and the external-input engine, which shares
// nothing itself.
TEST_F(ShareTrackSources, QueriesAnswerWhatTheCaptureEngineAnswers)
{
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external ? "external-input engine" : "built-in engine");
        CameraShareHarness* t = MakeCameraShare();
        // Has to come before CreateCapturer, which builds the engine this flag selects.
        t->SetExternalCapturer(external);
        ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
        // Two different results tell the engines apart; with either one the outputs must stay as
        // the caller set them.
        const ZEQRESULT expected = external ? ZEQ_S_FALSE : ZEQ_E_FAIL;
        bool answer = true;
        uint32_t count = 77;
        EXPECT_EQ(t->IsDesktopSharing(answer), expected);
        EXPECT_EQ(t->IsApplicationShared(12, answer), expected);
        EXPECT_EQ(t->IsWindowShared(&answer, answer), expected);
        EXPECT_EQ(t->IsDisplayShared(1, answer), expected);
        EXPECT_EQ(t->GetSharedAppCount(count), expected);
        EXPECT_TRUE(answer);
        EXPECT_EQ(count, 77u);
        ScriptedShareSource desktop(zeq::ZeqScreenSourceType_Desktop, "424242");
        // The built-in engine does not accept source 424242, yet removing it succeeds, so a
        // removal needs no earlier successful add.
        EXPECT_EQ(t->AddScreenSource(&desktop), external ? ZEQ_S_FALSE : kNotListed);
        EXPECT_EQ(t->RemoveScreenSource(&desktop), external ? ZEQ_S_FALSE : ZEQ_S_OK);
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        Drop(t);
    }
}

} // namespace
