/*
 * Checks how a camera send track reacts to what the capture engine reports: start results, format
 * and device events, photos and a capability list that arrives late. A test calls a callback on
 * the track itself or has the simulated engine raise it, then compares the observer's texts, the
 * captured trace lines and the track's options. Work the track posts to thread 0 stays queued
 * until the test runs that queue, so the state before and after can both be checked. The second
 * fixture adds a held capability list and mock time, which lets time-outs fall due on demand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LocalVideoTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "ZeqCameraAssistant.h"
#include "ZeqCameraFrameRate.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/CameraTrackCaptureObserver.h"
#include "zeq/ZeqResultEx.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::CameraTrackCaptureObserver;
using zeqtest::ThisLine;

// These codes are positive as int32_t, so a sign check alone would not class them as failures. The
// tests tell them apart by value: the two restart codes may lead to a restart, while the time-out
// and the refusal go straight to the observers.
constexpr int32_t kRestartA = static_cast<int32_t>(0x46024111);
constexpr int32_t kRestartB = static_cast<int32_t>(0x46024112);
constexpr int32_t kTimeout = static_cast<int32_t>(0x46024109);
constexpr int32_t kRefused = static_cast<int32_t>(0x46024120);

// Camera send tracks with a capture observer and a render-thread observer,
// cameras paced by hand and thread 0 run by the test.
class CameraTrackCaptureSink : public zeqtest::LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        // Both modes are set after the base SetUp and before a test makes its first track, so no
        // frame or posted event can run ahead of the checks.
        kodo::testing::SetManualPacing(nullptr, true);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    }
    void TearDown() override
    {
        // Tracks are uninitialised first and the queue is drained afterwards. A queued event can
        // hold a reference on its track, and running it here lets that reference go before the
        // base class cleans up.
        for (CZeqLocalVideoTrack* t : tracks)
            (void)t->UnInit();
        (void)corekit::testing::RunThread0Queue();
        LocalVideoTrackTest::TearDown();
    }
    // Returns a new track that reports to the fixture's observer through two interfaces, each
    // registered by its own cast. Tracks made in one test share that observer, so a test with a
    // second track clears the texts before it judges them.
    CZeqLocalVideoTrack* Observed()
    {
        CZeqLocalVideoTrack* track = Make();
        EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
        EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqRenderThreadObserver*>(&observer)), ZEQ_S_OK);
        return track;
    }
    static int32_t FailCount(CZeqLocalVideoTrack* t)
    {
        // Starts at -1, so a read that fails cannot pass for a count of zero.
        int32_t count = -1;
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureFailCount, &count, sizeof count), ZEQ_S_OK);
        return count;
    }
    static bool Retried(CZeqLocalVideoTrack* t)
    {
        bool retried = false;
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CameraRetried, &retried, 1), ZEQ_S_OK);
        return retried;
    }
    static int64_t Shutter(CZeqLocalVideoTrack* t)
    {
        // Starts at 0 because -1 is what the track answers when it has no shutter value; a failed
        // read therefore does not look like that answer.
        int64_t shutter = 0;
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CameraShutter, &shutter, sizeof shutter), ZEQ_S_OK);
        return shutter;
    }
    // Finds the engine that is delivering for a camera, skipping engines of the same name that are
    // not capturing. Null means the camera is not running, which the capability tests use to show
    // that a live track is still waiting.
    static const void* CapturingEngine(const std::string& camera)
    {
        for (const auto& engine : kodo::testing::CaptureEngines())
            if (engine.cameraName == camera && engine.capturing)
                return engine.engine;
        return nullptr;
    }
    // Builds the text the observer records for a start result. The code goes through the
    // observer's own Hex, so both sides are formatted alike and can be compared as whole strings.
    static std::string Started(int32_t result, int64_t ext)
    {
        return "OnStarted(" + CameraTrackCaptureObserver::Hex(result) + "," + std::to_string(ext) + ")";
    }
    // Waits until the observer holds `text`.
    bool Told(const std::string& text)
    {
        // The list is fetched again at each attempt because reports arrive from an engine thread.
        // The match is on the whole text, so a report with another value does not end the wait.
        return zeqtest::Eventually([&] {
            for (const std::string& seen : observer.Texts())
                if (seen == text)
                    return true;
            return false;
        });
    }

    // As a fixture member it is destroyed after TearDown, so tracks can still report to it while
    // they are being uninitialised.
    CameraTrackCaptureObserver observer;
};

// Feeds start results straight into OnStarted, so each outcome is visible as soon as the call
// returns. The track is reused on purpose: the fail count and the used-up retry carry over from
// case to case.
TEST_F(CameraTrackCaptureSink, StartResultsAreCountedToldOrTurnedIntoOneRestart)
{
    struct Case {
        const char* name;
        int32_t result;
        bool told;
        int32_t counted; // the fail count afterwards
        // True for a result that is answered by an event on thread 0 and is therefore neither told
        // nor counted at that moment.
        bool restartPosted;
    };
    // In this order on one stopped track: the retry is used up by the first
    // restart result.
    const Case cases[] = {
        {"success", 0, true, 0, false},
        {"started already", static_cast<int32_t>(ZEQ_S_FALSE), true, 0, false},
        {"a failure", kRefused, true, 1, false},
        {"time-out never restarts", kTimeout, true, 2, false},
        {"first restart result", kRestartA, false, 2, true},
        {"second restart result, no retry left", kRestartB, true, 3, false},
    };
    CZeqLocalVideoTrack* track = Observed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observer.Clear();
        // The 7 is an arbitrary extended error; finding it in the text shows that it is passed on
        // unchanged.
        EXPECT_EQ(track->OnStarted(nullptr, c.result, 7), ZEQ_S_OK);
        EXPECT_EQ(
            observer.Texts(), c.told ? std::vector<std::string>{Started(c.result, 7)} : std::vector<std::string>{});
        if (c.told) {
            EXPECT_EQ(observer.Tracks()[0], static_cast<zeq::IZeqMediaTrack*>(track));
        }
        // The count runs 0, 0, 1, 2, 2, 3: the first restart result leaves it at 2 because a
        // restart is tried instead, and the second one raises it to 3 because no retry is left.
        EXPECT_EQ(FailCount(track), c.counted);
        // The queue is run at the end of each pass, so an event seen here can come only from this
        // case.
        EXPECT_EQ(corekit::testing::PendingThread0Events(), c.restartPosted ? 1 : 0);
        if (c.counted > 0 && c.told) {
            EXPECT_TRUE(capture.Has(
                ThisLine("CZeqLocalVideoTrack::OnStarted, capture fail count = " + std::to_string(c.counted), track)));
        }
        (void)corekit::testing::RunThread0Queue();
    }
    // The flag outlives the restart it stands for, which is why the second restart result was
    // handled as an ordinary failure.
    EXPECT_TRUE(Retried(track));
    // Stop allows one restart again.
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // The flag is read after a complete start and stop, so a later session begins with its one
    // restart available again.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_FALSE(Retried(track));
}

TEST_F(CameraTrackCaptureSink, ARestartResultRestartsTheSameCameraOnThread0)
{
    CZeqLocalVideoTrack* track = Observed();
    // The reference that CameraDevice hands out is not kept in a variable here, so it is given
    // back below through the pointer that GetCaptureDevice returns.
    ASSERT_EQ(track->SetCaptureDevice(zeqtest::CameraDevice(1)), ZEQ_S_OK);
    zeq::IZeqMediaDevice* chosen = nullptr;
    ASSERT_EQ(track->GetCaptureDevice(&chosen), ZEQ_S_OK);
    chosen->Release(); // GetCaptureDevice's reference
    chosen->Release(); // CameraDevice's
    // Must be set before Start. The start call itself still succeeds, and the restart code comes
    // afterwards as a report, which is why the track is live in the next check.
    kodo::testing::ReportOnNextStart(kRestartA);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    // The report comes from another thread, so the posted event has to be waited for. It stays
    // queued until the test runs it, which leaves time to check that nothing was counted.
    ASSERT_TRUE(zeqtest::Eventually([] { return corekit::testing::PendingThread0Events() == 1; }));
    EXPECT_TRUE(observer.Texts().empty() || observer.Texts()[0] != Started(kRestartA, 0));
    EXPECT_EQ(FailCount(track), 0);

    // Thread 0: the same camera again, with a fresh instance, started.
    (void)corekit::testing::RunThread0Queue();
    EXPECT_TRUE(Retried(track));
    EXPECT_TRUE(Told(Started(0, 0)));
    EXPECT_NE(CapturingEngine("kodo-camera-1"), nullptr);
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(track->GetCaptureDevice(&device), ZEQ_S_OK);
    zeq::IZeqMediaDevice* camera1 = zeqtest::CameraDevice(1);
    // IsSameDevice answers 0 for a match. The restart must keep the chosen camera 1 and not fall
    // back to the default camera.
    EXPECT_EQ(device->IsSameDevice(camera1), 0);
    camera1->Release();
    device->Release();
    EXPECT_EQ(FailCount(track), 0);
}

TEST_F(CameraTrackCaptureSink, WithoutThread0OrItsQueueNoRestartIsMade)
{
    CZeqLocalVideoTrack* track = Observed();
    // Thread 0 absent: the assertion, nothing counted, nobody told.
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Absent);
    // The retry must not be used up when there is no thread to restart on, as the flag shows
    // below. The next step depends on that.
    EXPECT_EQ(track->OnStarted(nullptr, kRestartA, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains(" Assert failed: pMain != NULL"));
    EXPECT_TRUE(observer.Texts().empty());
    EXPECT_EQ(FailCount(track), 0);
    EXPECT_FALSE(Retried(track));

    // A refused post: counted and told as any failure.
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    // Because the retry is still available, kRestartB takes the restart path again and gets as far
    // as posting. With the retry gone, it would be told without a post and this refusal would not
    // be exercised.
    corekit::testing::FailNextThread0Posts(1);
    EXPECT_EQ(track->OnStarted(nullptr, kRestartB, 3), ZEQ_S_OK);
    EXPECT_EQ(observer.Texts(), std::vector<std::string>{Started(kRestartB, 3)});
    EXPECT_EQ(FailCount(track), 1);
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 0);

    // Without its group (after UnInit) OnStarted alone says so.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // Even a successful result is refused after UnInit, while the resume event next to it still
    // answers ZEQ_S_OK.
    EXPECT_EQ(track->OnStarted(nullptr, 0, 0), ZEQ_E_FAIL);
    EXPECT_EQ(track->OnCameraResume(nullptr), ZEQ_S_OK);
}

TEST_F(CameraTrackCaptureSink, FailedStartsOfTheEngineAndOfACameraSwapReachTheObservers)
{
    CZeqLocalVideoTrack* track = Observed();
    // Here the failure arrives as a report after the engine accepted the start. The camera swap
    // further down uses AnswerNextStart, where the start call itself fails; both ways must end in
    // OnStarted at the observer.
    kodo::testing::ReportOnNextStart(kRefused);
    (void)track->Start(true);
    EXPECT_TRUE(Told(Started(kRefused, 0)));
    EXPECT_EQ(FailCount(track), 1);
    (void)track->Stop();
    // Takes the first track out of use before a second one starts reporting to the same observer.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);

    // A live track whose new camera does not start: told with a null device.
    CZeqLocalVideoTrack* live = Observed();
    ASSERT_EQ(live->Start(true), ZEQ_S_OK);
    observer.Clear();
    kodo::testing::AnswerNextStart(kRefused);
    zeq::IZeqMediaDevice* other = zeqtest::CameraDevice(1);
    // The returned code is kept because the observer must be told this same value, with 0 as the
    // extended error.
    const ZEQRESULT failed = live->SetCaptureDevice(other);
    other->Release();
    EXPECT_NE(failed, ZEQ_S_OK);
    EXPECT_TRUE(Told(Started(failed, 0)));
    // The trace prints the code in decimal, whereas the observer's text has it in hex.
    EXPECT_TRUE(capture.Contains(", lResult = " + std::to_string(failed) + ", extError = 0"));
}

TEST_F(CameraTrackCaptureSink, CaptureReportsReachTheObserversFromTheEngineThread)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    for (const char* text :
         {"OnCaptureVideoTypeChanged(1)", "OnCaptureResolutionChanged(1280,720)", "OnCaptureFPSChanged(30)"})
        EXPECT_TRUE(Told(text)) << text;
    // Five reports belong to a start: the start result, the video type, the resolution, the frame
    // rate and the start time. Their number is awaited before the list is examined, since they
    // come from another thread.
    ASSERT_TRUE(zeqtest::Eventually([&] { return observer.Count() >= 5; }));
    EXPECT_EQ(observer.Texts()[0], Started(0, 0));
    size_t startTimes = 0;
    // The time in this text differs from run to run, so just the beginning is compared. rfind with
    // position 0 finds a match at the very start of the string and nowhere else.
    for (const std::string& text : observer.Texts())
        startTimes += text.rfind("OnCaptureStartTime(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(startTimes, 1u);
    // The observers are called directly on the engine's side and not through the test's thread, so
    // an observer needs its own locking.
    for (std::thread::id thread : observer.Threads())
        EXPECT_NE(thread, std::this_thread::get_id());
}

// Type 1 is replaced by 19 only if the camera was started with 19. Started with 19, a reported 1
// is told as 19 but a reported 5 stays 5; started with 1, a reported 1 stays 1.
TEST_F(CameraTrackCaptureSink, I420IsToldAsType19WhenTheCameraStartedWithIt)
{
    struct Case {
        int32_t startedType;
        int32_t reported;
        int32_t told;
    };
    for (const Case& c : {Case{19, 1, 19}, Case{19, 5, 5}, Case{1, 1, 1}, Case{1, 19, 19}}) {
        SCOPED_TRACE(std::to_string(c.startedType) + "/" + std::to_string(c.reported));
        kodo::testing::CameraSpec spec = kodo::testing::DefaultCameras()[0];
        // Leaves the camera one capability, so the track has no other raw type to start with. This
        // has to be in place before the track is made and started.
        spec.capabilities = {{c.startedType, {}, 640, 360, 5.0f, 30.0f}};
        ASSERT_EQ(kodo::testing::ChangeCamera(spec), kodo::VYR_OK);
        CZeqLocalVideoTrack* track = Observed();
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        // The startup reports include a video type of their own. Waiting for the frame rate before
        // clearing keeps them out of the exact comparison below.
        ASSERT_TRUE(Told("OnCaptureFPSChanged(30)"));
        observer.Clear();
        EXPECT_EQ(track->OnCaptureVideoTypeChanged(static_cast<zeq::ZeqVideoRawType>(c.reported)), ZEQ_S_OK);
        EXPECT_EQ(
            observer.Texts(), std::vector<std::string>{"OnCaptureVideoTypeChanged(" + std::to_string(c.told) + ")"});
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
        Drop(track);
    }
}

TEST_F(CameraTrackCaptureSink, TheShutterPropertyIsKeptUntilTheCameraChanges)
{
    CZeqLocalVideoTrack* track = Observed();
    // -1 stands for no value yet, which keeps it distinct from a reported value of 0.
    EXPECT_EQ(Shutter(track), -1);
    // Property 0 is the one the track stores as its shutter value; property 1 below is passed to
    // the observers but leaves the stored 5000 alone.
    kodo::tagCameraProperty shutter{0, {}, 5000};
    EXPECT_EQ(track->OnCameraProperty(&shutter), ZEQ_S_OK);
    EXPECT_EQ(Shutter(track), 5000);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnCameraProperty, property=0 value=5000", track)));
    kodo::tagCameraProperty other{1, {}, 77};
    EXPECT_EQ(track->OnCameraProperty(&other), ZEQ_S_OK);
    EXPECT_EQ(Shutter(track), 5000);
    EXPECT_EQ(observer.Texts(), (std::vector<std::string>{"OnCameraProperty(0,5000)", "OnCameraProperty(1,77)"}));

    // No record: refused, nobody told.
    EXPECT_EQ(track->OnCameraProperty(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::OnCameraProperty, Invalid argument, pProperty = NULL", track)));
    EXPECT_EQ(observer.Count(), 2u);

    // From the engine, then a change of camera.
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // The raised value is 0, so the stored value goes from 5000 to 0. That proves the engine's
    // path updates it too and that 0 counts as a real value.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Property, 0));
    EXPECT_EQ(Shutter(track), 0);
    zeq::IZeqMediaDevice* camera1 = zeqtest::CameraDevice(1);
    ASSERT_EQ(track->SetCaptureDevice(camera1), ZEQ_S_OK);
    camera1->Release();
    // The old reading belongs to the old camera, so changing the camera of a live track must
    // forget it.
    EXPECT_EQ(Shutter(track), -1);
}

TEST_F(CameraTrackCaptureSink, EachPhotoObserverGetsItsOwnPackageOverTheOneSample)
{
    CZeqLocalVideoTrack* track = Observed();
    // A local observer, registered for capture events only. It must be removed before this test
    // returns, because TearDown still works on the track after the object is gone.
    CameraTrackCaptureObserver second;
    ASSERT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&second)), ZEQ_S_OK);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(track->TakePhoto(), ZEQ_S_OK);
    // The wait is for the observer that was added last; the first one is then expected to have its
    // package already.
    ASSERT_TRUE(zeqtest::Eventually([&] { return !second.Packages().empty(); }));
    ASSERT_EQ(observer.Packages().size(), 1u);
    zeq::IZeqVideoSamplePackage* mine = observer.Packages()[0];
    zeq::IZeqVideoSamplePackage* theirs = second.Packages()[0];
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Separate packages keep the observers independent of each other, yet the picture data is not
    // copied: both data pointers below are equal.
    EXPECT_NE(mine, theirs);
    uint8_t* dataA = nullptr;
    uint8_t* dataB = nullptr;
    ASSERT_EQ(mine->GetDataPointer(&dataA), ZEQ_S_OK);
    ASSERT_EQ(theirs->GetDataPointer(&dataB), ZEQ_S_OK);
    EXPECT_NE(dataA, nullptr);
    EXPECT_EQ(dataA, dataB) << "one sample under both packages";
    ASSERT_EQ(track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&second)), ZEQ_S_OK);

    // No sample: an empty package, and the observer is still called.
    EXPECT_EQ(track->OnCapturePhotoOutput(nullptr), ZEQ_S_OK);
    // The null sample still produces a second call with a package that is not null, so an observer
    // must expect a package without picture data.
    ASSERT_EQ(observer.Packages().size(), 2u);
    EXPECT_NE(observer.Packages()[1], nullptr);
}

// Raises device events one at a time on a live track and expects exactly one text for each. An
// event that also reached another handler would add a text and fail the comparison.
TEST_F(CameraTrackCaptureSink, DeviceEventsReachOnlyTheirObservers)
{
    using Callback = kodo::testing::EngineCallback;
    struct Case {
        Callback callback;
        int64_t value;
        const char* told;
        const char* where; // the level-1 lines' name; null for none
    };
    const Case cases[] = {
        {Callback::RuntimeDie, 7, "OnCameraRuntimeDie(7)", "CZeqLocalVideoTrack::OnCameraRuntimeDie"},
        {Callback::NoAuth, 0, "OnCameraNoAuth", "CZeqLocalVideoTrack::OnCameraNoAuth"},
        {Callback::ErrorEvicted, 0, "OnCameraErrorEvicted", "CZeqLocalVideoTrack::OnCameraErrorEvicted"},
        {Callback::Resume, 0, "OnCameraResume", "CZeqLocalVideoTrack::OnCameraResume"},
        {Callback::GLRenderError, 0, "OnNotifyGLRenderError", "CZeqLocalVideoTrack::OnNotifyGLRenderError"},
        {Callback::SetCapability, 0, "OnSetCameraCapability(capability,capability)", nullptr},
        {Callback::GetCapability, 9, "OnGetCameraCapablity(capability,9)", nullptr},
    };
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_TRUE(Told("OnCaptureFPSChanged(30)"));
    // Waits until all startup reports are in; a late one would otherwise land after Clear and be
    // taken for the event under test.
    ASSERT_TRUE(zeqtest::Eventually([&] { return observer.Count() >= 5; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        observer.Clear();
        capture.Clear();
        ASSERT_TRUE(kodo::testing::RaiseEngineCallback(nullptr, c.callback, c.value));
        // Compared without waiting, so the observers must have been called by the time
        // RaiseEngineCallback returns.
        EXPECT_EQ(observer.Texts(), std::vector<std::string>{c.told});
        // The track argument is compared for the five device events; the two capability reports
        // are checked by their text alone.
        if (c.callback != Callback::SetCapability && c.callback != Callback::GetCapability) {
            EXPECT_EQ(observer.Tracks()[0], static_cast<zeq::IZeqMediaTrack*>(track));
        }
        if (c.where) {
            // The begin line ends in a device pointer that the test does not know, so its fixed
            // part is searched for. The end line is known in full and is matched exactly.
            EXPECT_TRUE(capture.Contains(std::string(c.where) + " begin, pCapDevice = "));
            EXPECT_TRUE(capture.Has(ThisLine(std::string(c.where) + " end", track)));
        }
        // None of these events changes the state by itself, not even RuntimeDie or NoAuth;
        // reacting to them is left to the observers.
        EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    }
}

TEST_F(CameraTrackCaptureSink, TheHardwareEncoderEventRunsOnThread0WithItsOwnReference)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // AddRef returns the new count, so subtracting one gives the count before the call. Each such
    // reading is paired with a Release to leave the count as it was.
    const uint32_t before = track->AddRef() - 1;
    track->Release();
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::HWEncoderError));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnHWEncoderError end zeqResult = 0", track)));
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 1);
    // Without a reference of its own, the queued event could run after the last owner had released
    // the track.
    EXPECT_EQ(track->AddRef() - 1, before + 1) << "the event holds the track";
    track->Release();
    // The result is the number of events run. The reference count falls back to its old value once
    // the event is done.
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVIdeoTrack onHWEncoderErrorCallback ", track)));
    EXPECT_EQ(track->AddRef() - 1, before);
    track->Release();
    EXPECT_TRUE(observer.Texts().size() >= 1u);
    // The encoder event is handled on thread 0 and traced, but it is not passed to the observers.
    for (const std::string& text : observer.Texts())
        EXPECT_EQ(text.find("HWEncoder"), std::string::npos);

    // Refused: traced, answered 0, the reference given back.
    corekit::testing::FailNextThread0Posts(1);
    EXPECT_EQ(track->OnHWEncoderError(nullptr), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 0);
    // The reference taken for the event must be returned when the post fails, since no event will
    // run to release it.
    EXPECT_EQ(track->AddRef() - 1, before);
    track->Release();
}

// ---- the capability list ----

class CameraTrackCapabilityWait : public CameraTrackCaptureSink {
protected:
    // With the list held back, Start leaves the track live but waiting: no engine captures, and a
    // timer guards the wait. The hold has to be in place before a test calls Start.
    void SetUp() override
    {
        CameraTrackCaptureSink::SetUp();
        // Mock time stands still between calls, so a time-out falls due only when a test moves the
        // clock. Moving it 3000000 past the start of a wait is enough to trigger it.
        corekit::testing::SetMockTime(kStart);
        ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
        // Tests compare against this count, so timers that exist before the track starts do not
        // matter.
        timersBefore = corekit::testing::ScheduledTimerCount();
    }
    static zeq::_tagZeqResultEx Result(int32_t result, int64_t ext)
    {
        zeq::_tagZeqResultEx r{};
        r.result = result;
        r.extError = ext;
        return r;
    }
    static constexpr int64_t kStart = 1000000;
    int timersBefore = 0;
};

TEST_F(CameraTrackCapabilityWait, CompletionStartsTheCameraAndPicturesFlow)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore + 1);
    // Live here means that the start was accepted; the camera itself is not running yet.
    EXPECT_EQ(CapturingEngine("kodo-camera-0"), nullptr);
    ASSERT_EQ(kodo::testing::ReleaseCapabilities("kodo-camera-0", Result(0, 0)), kodo::VYR_OK);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqLocalVideoTrack::OnCameraCapabilityComplete(), ret.result=0, ret.extError=0", track)));
    // The completion does not start the camera on the releasing thread. It posts an event, and the
    // start happens when the queue runs.
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 1);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnCameraCapabilityComplete(), start camera again", track)));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore) << "the timer went";
    const void* engine = CapturingEngine("kodo-camera-0");
    ASSERT_NE(engine, nullptr);
    // Cameras are paced by hand, so the two frames exist because the test asks for them; the
    // result is the number delivered.
    EXPECT_EQ(kodo::testing::StepFrames(engine, 2), 2u);
    EXPECT_TRUE(Told(Started(0, 0)));
    EXPECT_EQ(FailCount(track), 0);
    // A later time-out finds nothing.
    corekit::testing::SetMockTime(kStart + 5000000);
    (void)corekit::testing::RunThread0Queue();
    // The clock is now 5000000 past the start, beyond the 3000000 wait. A timer left behind would
    // have put the track into the error state.
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
}

TEST_F(CameraTrackCapabilityWait, AFailedCompletionIsToldAsAStartResult)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::ReleaseCapabilities("kodo-camera-0", Result(kRefused, 55)), kodo::VYR_OK);
    (void)corekit::testing::RunThread0Queue();
    // A failed list replaces the start result: the code and the extended error 55 reach the
    // observer unchanged, once, and the failure is counted like any other.
    EXPECT_EQ(observer.Texts(), std::vector<std::string>{Started(kRefused, 55)});
    EXPECT_EQ(FailCount(track), 1);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore);
}

TEST_F(CameraTrackCapabilityWait, TheTimeOutIsToldAndAStopLeavesNothing)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    corekit::testing::SetMockTime(kStart + 3000000);
    (void)corekit::testing::RunThread0Queue();
    // Unlike the restart codes, the time-out ends the attempt: the track goes into the error state
    // and no second try is made.
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
    EXPECT_EQ(observer.Texts(), std::vector<std::string>{Started(kTimeout, 0)});
    EXPECT_EQ(FailCount(track), 1);

    // Stopped before the list came: the completion does nothing.
    CZeqLocalVideoTrack* stopped = Observed();
    observer.Clear();
    ASSERT_EQ(stopped->Start(true), ZEQ_S_OK);
    ASSERT_EQ(stopped->Stop(), ZEQ_S_OK);
    // The first track is stopped as well, so neither of the two is still waiting when the list is
    // released.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::ReleaseCapabilities("kodo-camera-0", Result(0, 0)), kodo::VYR_OK);
    (void)corekit::testing::RunThread0Queue();
    // The second track started at kStart + 3000000, so its wait would have ended at kStart +
    // 6000000. At kStart + 9000000 a surviving timer would have fired.
    corekit::testing::SetMockTime(kStart + 9000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_TRUE(observer.Texts().empty());
    EXPECT_EQ(State(stopped), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore);
}

// The queued event starts the camera again, and that start has to wait for a list once more. The
// event must remove the timer of the first wait without touching the one its own restart has just
// armed.
TEST_F(CameraTrackCapabilityWait, ARestartThatArmsANewTimerKeepsIt)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::ReleaseCapabilities("kodo-camera-0", Result(0, 0)), kodo::VYR_OK);
    // The list is gathered again before thread 0 runs the event.
    ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
    // Moves the clock while the event is queued, so the new wait begins at kStart + 1000000 and
    // the two timers have different due times.
    corekit::testing::SetMockTime(kStart + 1000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore + 1) << "the new timer stays";
    EXPECT_TRUE(observer.Texts().empty());
    // The second wait ends at kStart + 4000000. Being told exactly one time-out shows that the new
    // timer was kept and that the old one did not fire too.
    corekit::testing::SetMockTime(kStart + 1000000 + 3000000);
    (void)corekit::testing::RunThread0Queue();
    EXPECT_EQ(observer.Texts(), std::vector<std::string>{Started(kTimeout, 0)});
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
}

TEST_F(CameraTrackCapabilityWait, WithoutThread0TheCompletionGivesItsReferenceBack)
{
    CZeqLocalVideoTrack* track = Observed();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    const uint32_t before = track->AddRef() - 1;
    track->Release();
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Absent);
    EXPECT_EQ(track->OnCameraCapabilityComplete(Result(0, 0)), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains(" Assert failed: pMain != NULL"));
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    corekit::testing::FailNextThread0Posts(1);
    // A refused post is an error here, whereas OnHWEncoderError answers ZEQ_S_OK in the same
    // situation.
    EXPECT_EQ(track->OnCameraCapabilityComplete(Result(0, 0)), ZEQ_E_FAIL);
    // One reading covers both attempts, the one without thread 0 and the one with the refused
    // post; a reference kept by either would raise the count.
    EXPECT_EQ(track->AddRef() - 1, before);
    track->Release();
}

// ---- the capture format the source channel asks for ----

TEST_F(CameraTrackCaptureSink, TheFrameRateRuleOfACapability)
{
    struct Case {
        float low;
        float high;
        float expected;
    };
    // If the range contains 30, the answer is 30; otherwise it is the upper end. So 15-60 gives
    // 30, 31-60 gives 60 and 10-25 gives 25. The bounds are inclusive, as 5-30 and 30-60 show.
    for (const Case& c : {Case{15, 60, 30}, Case{15, 30, 30}, Case{5, 30, 30}, Case{30, 60, 30}, Case{31, 60, 60},
                          Case{60, 60, 60}, Case{10, 25, 25}})
        EXPECT_EQ(zeq::PreferredCaptureFrameRate(c.low, c.high), c.expected) << c.low << "-" << c.high;
}

TEST_F(CameraTrackCaptureSink, ACaptureParameterChangeAsksTheInstanceWhileLive)
{
    CZeqLocalVideoTrack* track = Observed();
    const kodo::VyrCameraCapability cap{1, {}, 640, 360, 15.0f, 60.0f};
    EXPECT_EQ(track->OnCaptureParameterChanged(cap), ZEQ_S_OK) << "not live: nothing";
    EXPECT_FALSE(capture.Contains("CZeqLocalVideoTrack::OnCaptureParameterChanged"));

    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(track->OnCaptureParameterChanged(cap), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnCaptureParameterChanged, w=640,h=360,fps=15~60", track)));
    // The capture instance declines the change from 1280 to 640 and says so in the trace, yet the
    // track's call still answers ZEQ_S_OK.
    EXPECT_TRUE(capture.Has("CCaptureInstance::SetOption, old format=1280, new format=640, But desktop don't support "
                            "change capture format."));

    // The channel itself asks when a new configuration makes it prefer
    // another entry while it sends.
    capture.Clear();
    zeq::_tagVideoEncodeConfiguration smaller{640, 360, 1, 30.0f};
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &smaller, sizeof smaller), ZEQ_S_OK);
    // The channel notifies the track asynchronously, so its notifications must be finished before
    // the trace is searched. The trace was cleared above, which rules out the line from the direct
    // call.
    kodo::testing::WaitForSourceNotifications(Channel().channel);
    EXPECT_TRUE(capture.Contains("CZeqLocalVideoTrack::OnCaptureParameterChanged, w=640,h=360,fps="));

    // No capture instance.
    zeq::CCaptureInstance* instance = InstanceOf(track);
    ASSERT_NE(instance, nullptr);
    // Detaches the instance behind the track's back while it is live. That reaches the check for a
    // missing instance, which a track that is not live would never get to.
    ASSERT_EQ(zeq::CZeqCameraAssistant::Instance()->DetachCaptureInstance(instance), ZEQ_S_OK);
    EXPECT_EQ(track->OnCaptureParameterChanged(cap), ZEQ_E_FAIL);
}

} // namespace
