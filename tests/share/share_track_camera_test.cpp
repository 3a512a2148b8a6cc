// A camera shared as the screen: the camera chosen by its unique id, the
// chain camera engine -> camera processing object -> source channel while
// the share captures, its failures, the camera engine's callbacks and the
// estimate of captured camera frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Eventually.h"
#include "ShareSourceSupport.h"
#include "corekit/testing.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::CameraShareHarness;
using zeqtest::ScriptedShareSource;
using ShareTrackCamera = zeqtest::CameraShareTest;

// Copying with memcpy lets T be read at an unaligned offset without breaking aliasing rules. There
// is no bounds check, so the caller must know that offset + sizeof(T) fits in bytes.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(ShareTrackCamera, OnlyTheCameraWithTheIdIsKept)
{
    CameraShareHarness* t = MakeCameraShareWired();
    ScriptedShareSource second(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
    ASSERT_EQ(t->AddScreenSource(&second), ZEQ_S_OK);
    // The two counts separate what the search may keep from what it may not: one device stays held
    // for the share, while the enumerator must be released before AddScreenSource returns.
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 1) << "the first camera went during the search";
    EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), 0);
    // The log text is built from the device the track holds now, so this also shows that the
    // device found and the device kept are the same object.
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::searchForVyrCaptureDevice success, pVyrCapDevice=" +
                            kodo::testing::PointerText(t->CameraDevice()),
                        t));
    // A missing enumerator counts as a camera not found.
    kodo::testing::FailNextEnumeratorCreations(1, static_cast<int32_t>(0x46004001));
    // The search runs inside AddScreenSource, so the failure has to be armed before this call. The
    // same track still holds kodo-camera-1 at this point.
    ScriptedShareSource first(zeq::ZeqScreenSourceType_Camera, "kodo-camera-0");
    EXPECT_EQ(t->AddScreenSource(&first), ZEQ_S_FALSE);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::searchForVyrCaptureDevice fail. "
                        "KodoVyrCreateEnumVideoCapDevice error",
                        t));
    // A failed search does not fall back to the earlier camera: both the id and the device of
    // kodo-camera-1 are gone, not just the new request refused.
    EXPECT_EQ(t->CameraId(), "");
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
}

TEST_F(ShareTrackCamera, LiveCameraShareChain)
{
    CameraShareHarness* t = MakeCameraShareWired();
    // The rate must be set before StartCapture, which passes it on twice: the 15 returns below as
    // 15.0f at offset 24 of the input record and as option 6 of the camera engine.
    t->SetFps(15);
    t->SetLandscapeForce(true);
    ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
    ASSERT_EQ(t->AddScreenSource(&camera), ZEQ_S_OK);
    ASSERT_FALSE(t->IsScreenCapturer());
    ASSERT_EQ(t->StartCapture(), ZEQ_S_OK);
    EXPECT_TRUE(engine.CallsOf("Start").empty()) << "the screen capture engine is not used";

    const std::vector<kodo::testing::VideoProcessingReport> processings = kodo::testing::VideoProcessings();
    ASSERT_EQ(processings.size(), 1u);
    const kodo::testing::VideoProcessingReport& processing = processings[0];
    EXPECT_EQ(processing.kind, 7);
    EXPECT_TRUE(processing.hasSink);
    // The cast matters because the pointers are compared as void*. If the channel has several
    // bases, its own address and that of its IVyrVideoSourceChannel part can differ.
    EXPECT_EQ(processing.deliverers, (std::vector<const void*>{static_cast<kodo::IVyrVideoSourceChannel*>(&channel)}));
    EXPECT_EQ(processing.options.at(1), (std::vector<uint8_t>{1}));
    // The record is compared as raw bytes, so padding and unnamed fields must be zero too. A
    // record that is not 104 bytes long also fails, because vectors of different sizes are
    // unequal.
    std::vector<uint8_t> input(sizeof processing.input);
    std::memcpy(input.data(), &processing.input, input.size());
    std::vector<uint8_t> expected(104, 0);
    // The width written is that of the argument's type, so the types in the calls below are part
    // of the expected layout. For example, uint64_t{1920} at 8 fills bytes 8 to 15, while
    // uint32_t{3} at 0 fills only 0 to 3 and leaves 4 to 7 zero.
    auto put = [&expected](size_t offset, auto value) { std::memcpy(expected.data() + offset, &value, sizeof value); };
    put(0, uint32_t{3});
    put(8, uint64_t{1920});
    put(16, uint64_t{1080});
    put(24, 15.0f);
    put(48, uint32_t{1});
    put(56, uint64_t{16});
    put(64, uint64_t{9});
    put(96, uint32_t{1});
    EXPECT_EQ(input, expected) << "the input record, byte for byte";

    const std::vector<kodo::testing::CaptureEngineReport> engines = kodo::testing::CaptureEngines();
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0].cameraName, "kodo-camera-1");
    EXPECT_EQ(engines[0].format.eRawType, 3u);
    // The engine is asked for the same 1920 by 1080 that the processing object's input record
    // carries, so the two ends of the chain agree on the frame size.
    EXPECT_EQ(engines[0].format.iWidth, 1920);
    EXPECT_EQ(engines[0].format.iHeight, 1080);
    EXPECT_TRUE(engines[0].hasSink);
    ASSERT_EQ(engines[0].deliverers.size(), 1u);
    // Asserting the count first makes a missing option end the test here, before at(6) is reached.
    ASSERT_EQ(engines[0].options.count(6), 1u);
    EXPECT_EQ(At<float>(engines[0].options.at(6), 0), 15.0f);
    EXPECT_EQ(t->CameraFps(), 15u);
    // The interval is whole milliseconds, rounded down: 1000 / 15 = 66.67 gives 66.
    EXPECT_EQ(t->CameraFrameInterval(), 66u);

    // The camera's frames reach the source channel through the chain.
    EXPECT_TRUE(zeqtest::Eventually([&] { return zeqtest::DeliveredTo(channel) >= 2; }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return t->CameraFramesTime() != 0; })) << "OnStarted began the estimate";

    // Live, a second start makes nothing new.
    t->SetState(zeq::ZeqTrackState_Live);
    // The second start still answers OK, and the counts of 1 below show that it returned without
    // building another engine or processing object.
    ASSERT_EQ(t->StartCapture(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::CaptureEngines().size(), 1u);
    EXPECT_EQ(kodo::testing::VideoProcessings().size(), 1u);

    ASSERT_EQ(t->StopCapture(), ZEQ_S_OK);
    EXPECT_EQ(t->CameraId(), "");
    // A null pointer shows only that the track let go of its reference. The live counts that
    // follow show that the objects were really destroyed, so a leaked reference would appear there
    // and not here.
    EXPECT_EQ(t->CameraEngine(), nullptr);
    EXPECT_EQ(t->VideoProcessor(), nullptr);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    EXPECT_EQ(t->CameraFps(), 0u);
    t->SetState(zeq::ZeqTrackState_Stopped);
    EXPECT_TRUE(t->IsScreenCapturer()) << "the camera is forgotten; the next start shares the screen";
}

// One way for the camera chain to fail. The arrange member is a plain function pointer, so its
// lambdas cannot capture; they can use kRefused only because it is constexpr.
struct FailureCase {
    const char* name;
    void (*arrange)(zeqtest::CameraShareKodoHook&);
    ZEQRESULT expected;
    // A text that ends in a space is completed with the expected result code before the log is
    // searched.
    const char* line;
};

TEST_F(ShareTrackCamera, EachCreationFailureEndsTheCameraPath)
{
    constexpr ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46004009);
    // The cases follow the order of creation. The first two stop at the processing object; the
    // last three fail after it exists, so it must be undone as well. A refusal code is passed on
    // unchanged, while a creation that yields no object becomes ZEQ_E_POINTER. In the handed-out
    // case an engine arrives along with the error and still has to be released.
    const FailureCase cases[] = {
        {"processing object refused", [](zeqtest::CameraShareKodoHook& h) { h.processingAnswer = kRefused; }, kRefused,
         "CZeqLocalScreenShareTrackNew::_InitCameraCapturer, KodoVyrCreateVideoProcessing return "},
        {"no processing object", [](zeqtest::CameraShareKodoHook& h) { h.processingNull = true; }, ZEQ_E_POINTER,
         "CZeqLocalScreenShareTrackNew::_InitCameraCapturer, Invalid pointer, m_pVideoProcessor = NULL"},
        {"camera engine refused",
         [](zeqtest::CameraShareKodoHook&) { kodo::testing::FailNextCaptureEngineCreation(kRefused, false); }, kRefused,
         "CZeqLocalScreenShareTrackNew::_InitCameraCapturer, KodoVyrCreateVideoCapEngine return "},
        {"camera engine refused but handed out",
         [](zeqtest::CameraShareKodoHook&) { kodo::testing::FailNextCaptureEngineCreation(kRefused, true); }, kRefused,
         "CZeqLocalScreenShareTrackNew::_InitCameraCapturer, KodoVyrCreateVideoCapEngine return "},
        {"no camera engine", [](zeqtest::CameraShareKodoHook&) { kodo::testing::AnswerNextCreationWithoutEngine(); },
         ZEQ_E_POINTER, "CZeqLocalScreenShareTrackNew::_InitCameraCapturer, Invalid pointer, m_pVideoCapEngine = NULL"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The start failure line has the same text in every case, so lines left from the previous
        // round could satisfy the check for this one. The hook's answers are reset for the same
        // reason.
        capture.Clear();
        hook->processingAnswer = 0;
        hook->processingNull = false;
        CameraShareHarness* t = MakeCameraShareWired();
        ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-0");
        ASSERT_EQ(t->AddScreenSource(&camera), ZEQ_S_OK);
        // Armed after the camera has been found and before the start, because both objects of the
        // chain are created inside StartCapture.
        c.arrange(*hook);
        EXPECT_EQ(t->StartCapture(), c.expected);
        EXPECT_EQ(t->State(), zeq::ZeqTrackState_Error);
        std::string line = c.line;
        // For kRefused, 0x46004009 is appended in decimal, so the line sought ends in "return
        // 1174421513".
        if (line.back() == ' ')
            line += std::to_string(c.expected);
        EXPECT_TRUE(HasLine(line, t));
        EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::Start, start camera source capture fail, "
                            "m_strCameraDeviceUniqueId =kodo-camera-0",
                            t));
        EXPECT_EQ(t->CameraId(), "") << "the camera is finished";
        EXPECT_EQ(t->CameraEngine(), nullptr);
        EXPECT_EQ(t->VideoProcessor(), nullptr);
        // All three counts must be back at zero whichever step failed, which covers objects made
        // before the failure as well as the one that failed.
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
        Drop(t);
    }
}

TEST_F(ShareTrackCamera, CameraCallbacksAndTheFrameEstimate)
{
    CameraShareHarness* t = MakeCameraShareWired();
    // The mock clock counts microseconds and the track keeps milliseconds, so 10'000'000 is stored
    // as 10'000 below. It is set before OnStarted because that callback takes the starting time.
    corekit::testing::SetMockTime(10'000'000ull);
    // A nonzero second argument reports a failed start. The callback still returns 0, so the
    // untouched time is the only sign that the failure was noticed.
    EXPECT_EQ(t->OnStarted(nullptr, 5, 0), 0);
    EXPECT_EQ(t->CameraFramesTime(), 0u) << "a failed start begins no estimate";
    EXPECT_EQ(t->OnStarted(nullptr, 0, 0), 0);
    EXPECT_EQ(t->CameraFramesTime(), 10'000u);
    EXPECT_EQ(t->OnCaptureFPSChanged(15), 0);
    EXPECT_EQ(t->CameraFps(), 15u);
    EXPECT_EQ(t->CameraFrameInterval(), 66u);
    // Each step is 2.5 seconds, of which 2 count: 2 * 15 = 30 frames. The leftover half second is
    // dropped, not carried over: by the second update 5 seconds have passed, yet the total is 60
    // and not 75.
    for (int update = 1; update <= 3; ++update) {
        corekit::testing::SetMockTime(10'000'000ull + 2'500'000ull * static_cast<unsigned>(update));
        t->UpdateCameraFrames();
        EXPECT_EQ(t->CameraFrames(), 30u * static_cast<unsigned>(update)) << "whole seconds only";
    }
    // A rate of 0 has no interval, as 1000 / 0 cannot be computed, so the last one stays. The
    // estimate multiplies by the rate, so the 12.5 seconds up to the next update add nothing to
    // the 90.
    EXPECT_EQ(t->OnCaptureFPSChanged(0), 0);
    EXPECT_EQ(t->CameraFps(), 0u);
    EXPECT_EQ(t->CameraFrameInterval(), 66u) << "a rate of 0 keeps the interval";
    corekit::testing::SetMockTime(30'000'000ull);
    t->UpdateCameraFrames();
    EXPECT_EQ(t->CameraFrames(), 90u) << "the estimate stops growing";

    t->SetFpsMax(10);
    EXPECT_EQ(t->OnCaptureResolutionChanged(1280, 720), 0);
    EXPECT_EQ(t->CaptureSourceWidth(), 1280);
    EXPECT_EQ(t->SourceHeight(), 720);

    kodo::tagCameraProperty property{};
    zeq::_tagZeqResultEx result{};
    // A braced list is evaluated from left to right, so the callbacks run in the order written.
    // Several receive null, which they must accept, and OnCameraRuntimeDie is among those that
    // must leave the state at Init.
    const int32_t answers[] = {t->OnCaptureVideoTypeChanged(zeq::ZeqI420),
                               t->OnCameraRuntimeDie(nullptr, 3),
                               t->OnNotifyGLRenderError(nullptr),
                               t->OnCameraNoAuth(nullptr),
                               t->OnCameraErrorEvicted(nullptr),
                               t->OnCaptureStartTime(5),
                               t->OnCameraProperty(&property),
                               t->OnCapturePhotoOutput(nullptr),
                               t->OnHWEncoderError(nullptr),
                               t->OnCameraResume(nullptr),
                               t->OnSetCameraCapability("a", 1, "b", 1),
                               t->OnGetCameraCapablity("a", 1, 2),
                               t->OnCameraCapabilityComplete(result),
                               t->OnProcessingOutputChanged(nullptr)};
    for (const int32_t answer : answers)
        EXPECT_EQ(answer, 0);
    // These two callbacks answer that they are not implemented, unlike the group above, which
    // accepts the call and returns 0.
    EXPECT_EQ(t->DisableDenoise(true), static_cast<int32_t>(ZEQ_E_NOTIMPL));
    EXPECT_EQ(t->OnTransferSceneChangeType(1), static_cast<int32_t>(ZEQ_E_NOTIMPL));
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Init) << "no callback changes the track's state";
    EXPECT_EQ(t->CameraFrames(), 90u);
    // The checks in this test are all EXPECT, so this line is reached even when one fails. An
    // ASSERT above would return early and leave the clock mocked.
    corekit::testing::ClearMockTime();
}

// A running screen share keeps its processing object, and so its frames,
// when the application adds a desktop source.
TEST_F(ShareTrackCamera, ScreenShareKeepsDeliveringAfterADesktopSource)
{
    // Here the share is put together step by step: the library is initialised, then the channel,
    // the capturer and the display are in place before StartCapture. The end of the test takes it
    // down in reverse, with the track dropped before ZeqUninit.
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    CameraShareHarness* t = MakeCameraShare();
    t->PlaceSourceChannel(&channel);
    ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
    ASSERT_EQ(t->CaptureEngine()->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(t->StartCapture(), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::Eventually([&] { return zeqtest::DeliveredTo(channel) >= 1; }));
    // Kept for comparison after the source is added: the same pointer means the running share's
    // processing object was not replaced.
    kodo::IVyrVideoProcessing* const processor = t->VideoProcessor();
    ASSERT_NE(processor, nullptr);
    ScriptedShareSource desktop(zeq::ZeqScreenSourceType_Desktop, "1");
    (void)t->AddScreenSource(&desktop);
    EXPECT_EQ(t->VideoProcessor(), processor);
    // The count is read after the source was added, so frames delivered earlier cannot satisfy the
    // wait. Asking for two more also rules out a single frame that was already on its way.
    const size_t before = zeqtest::DeliveredTo(channel);
    EXPECT_TRUE(zeqtest::Eventually([&] { return zeqtest::DeliveredTo(channel) >= before + 2; }));
    ASSERT_EQ(t->StopCapture(), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    Drop(t);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

} // namespace
