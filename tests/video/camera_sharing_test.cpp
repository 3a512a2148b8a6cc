// Cameras shared between owners: capture instances, the shared camera over
// the stand-in's capture engine, and the process-wide camera assistant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqCameraAssistant.h"
#include "ZeqKodoHook.h"
#include "corekit/assertion_testing.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/RecordingCameraEngine.h"
#include "kodo/testing.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::RecordingDeliverer;
using zeqtest::RecordingOwner;

// The answer to a start on a camera whose engine has died while running.
constexpr ZEQRESULT kDied = static_cast<ZEQRESULT>(0x46024105);

// Fills raw type 1 and 30 frames per second around the given size. The braces zero the remaining
// fields, so two formats of the same size are equal in all of them.
kodo::video_frame_struct_ Format(int64_t width, int64_t height)
{
    kodo::video_frame_struct_ format{};
    format.eRawType = 1;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = 30.0f;
    return format;
}

// Gives the tests two camera devices, the process-wide assistant, and recording owners and
// deliverers. Instances attached through Attach are noted, so TearDown can detach whatever a test
// left attached, even after a failed assertion.
class CameraSharingTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Frames then come only when a test calls StepFrames, which is what makes exact frame
        // counts possible.
        kodo::testing::SetManualPacing(nullptr, true);
        m_camera0 = zeqtest::CameraDevice(0);
        m_camera1 = zeqtest::CameraDevice(1);
        // A fatal failure in SetUp skips the test body but not TearDown, which therefore has to
        // cope with devices that are null.
        ASSERT_NE(m_camera0, nullptr);
        ASSERT_NE(m_camera1, nullptr);
        m_assistant = zeq::CZeqCameraAssistant::Instance();
        ASSERT_NE(m_assistant, nullptr);
    }
    void TearDown() override
    {
        // Has to happen before the fixture's members are destroyed, since instances still refer to
        // their owners and deliverers. The results are ignored because this only cleans up.
        for (zeq::CCaptureInstance* instance : m_attached)
            static_cast<void>(m_assistant->DetachCaptureInstance(instance));
        m_attached.clear();
        if (m_camera0)
            m_camera0->Release();
        if (m_camera1)
            m_camera1->Release();
    }
    // Attaching an owner again to the same camera yields the instance it already has, so the list
    // takes each instance once. A refused attach returns null and is not listed.
    zeq::CCaptureInstance* Attach(RecordingOwner& owner, zeq::IZeqMediaDevice* device)
    {
        zeq::CCaptureInstance* instance = m_assistant->AttachCaptureInstance(&owner, device);
        if (instance && std::find(m_attached.begin(), m_attached.end(), instance) == m_attached.end())
            m_attached.push_back(instance);
        return instance;
    }
    ZEQRESULT Detach(zeq::CCaptureInstance* instance)
    {
        // Taken off the list first, whatever the detach answers, so TearDown does not use the
        // pointer again.
        m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), instance), m_attached.end());
        return m_assistant->DetachCaptureInstance(instance);
    }
    // The first live engine, or null when there is none. Tests that use it keep a single engine
    // alive, so the first is the one they mean.
    static const void* Engine()
    {
        const auto engines = kodo::testing::CaptureEngines();
        return engines.empty() ? nullptr : engines.front().engine;
    }
    // Gives the deliverers in the engine's own order. The result is also empty when no engine
    // exists, so an empty list alone does not show that there is one.
    static std::vector<const void*> EngineDeliverers()
    {
        const auto engines = kodo::testing::CaptureEngines();
        return engines.empty() ? std::vector<const void*>{} : engines.front().deliverers;
    }
    static ZEQRESULT SetFormat(zeq::CCaptureInstance* instance, int64_t width, int64_t height)
    {
        // This struct is gone when the function returns, yet tests read the option back later. The
        // instance therefore has to keep its own copy of the bytes.
        kodo::video_frame_struct_ format = Format(width, height);
        return instance->SetOption(kodo::VyrCapEngineOption_CaptureFormat, &format, sizeof(format));
    }
    static ZEQRESULT SetBGRA(zeq::CCaptureInstance* instance, uint8_t on)
    {
        return instance->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &on, 1);
    }

    // Owners and deliverers outlive every instance, which TearDown detaches.
    RecordingOwner a, b, c;
    RecordingDeliverer d, da, db;
    zeq::IZeqMediaDevice* m_camera0 = nullptr;
    zeq::IZeqMediaDevice* m_camera1 = nullptr;
    zeq::CZeqCameraAssistant* m_assistant = nullptr;
    // What TearDown still has to detach. A test that lets something else take the cameras down
    // must clear it.
    std::vector<zeq::CCaptureInstance*> m_attached;
};

// ---- the two-owner scenario ----

using CameraProperties = CameraSharingTest;

TEST_F(CameraProperties, FirstStartCreatesOneEngineWithTheDeliverersOnce)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_NE(ia, ib);
    // The first owner attached to a camera is its capability owner, later ones are not.
    EXPECT_TRUE(ia->IsCapabilityOwner());
    EXPECT_FALSE(ib->IsCapabilityOwner());
    // There is no engine yet, so the deliverer is kept by the instance and handed over when the
    // start creates one.
    EXPECT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);

    corekit::testing::CallJournal journal;
    EXPECT_EQ(ia->Start(true), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&da});
    int appends = 0;
    // A search limited to position 0 asks whether the call begins with that name, and the result
    // adds 0 or 1. The count would show a deliverer handed over twice, once at creation and once
    // at the start.
    for (const std::string& call : journal.Calls())
        appends += call.rfind("kodo::IVyrVideoCapEngine::AppendVideoDeliverer", 0) == 0;
    EXPECT_EQ(appends, 1);
    // Only the first call is compared, because the start's follow-up callbacks may or may not have
    // arrived by now.
    EXPECT_EQ(a.Calls().front(), "OnStarted(0)");
    // Being attached is not enough: an owner that has not started hears nothing of another one's
    // start.
    EXPECT_TRUE(b.Calls().empty());
}

TEST_F(CameraProperties, JoinerAfterOnStartedGetsTheReplayInOrder)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // The start's follow-up callbacks have run once a raised one did.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::Resume));
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    // The replay is not a copy of the live sequence. The start time comes last here instead of
    // second, and there is no frame rate call.
    const std::vector<std::string> replay = {
        "OnStarted(0)", "OnCaptureVideoTypeChanged(1)", "OnCaptureResolutionChanged(320,180)", "OnCaptureStartTime"};
    EXPECT_EQ(b.Calls(), replay);
}

TEST_F(CameraProperties, JoinerBeforeOnStartedGetsNoReplayOnlyTheLiveCallbacks)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    // The engine accepts the next start but does not report it until it is released, which keeps
    // the camera in the state before OnStarted.
    kodo::testing::HoldNextStart();
    ASSERT_EQ(ia->Start(false), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(b.Calls().empty()) << "nothing to replay before the engine reported its start";
    ASSERT_TRUE(kodo::testing::ReleaseHeldStart(Engine()));
    // A raised callback runs after the start's follow-ups, so once this returned the lists below
    // are complete. It is also why OnCameraResume closes them.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::Resume));
    const std::vector<std::string> live = {"OnStarted(0)",
                                           "OnCaptureStartTime",
                                           "OnCaptureVideoTypeChanged(1)",
                                           "OnCaptureResolutionChanged(320,180)",
                                           "OnCaptureFPSChanged(30)",
                                           "OnCameraResume"};
    EXPECT_EQ(a.Calls(), live);
    // The joiner gets the same calls as the first owner and none twice, as it was started before
    // the engine reported.
    EXPECT_EQ(b.Calls(), live);
}

TEST_F(CameraProperties, StartLatencyOnlyGrows)
{
    struct Case {
        // The start is made at `startMs` and reported at `reportedMs`; `longest` is the largest
        // difference so far. The second case takes 2100 - 2000 = 100 ms and leaves 500 in place,
        // the third takes 800 and raises it, and the fourth takes 0 and changes nothing.
        unsigned long long startMs, reportedMs, longest;
    };
    const Case cases[] = {{1000, 1500, 500}, {2000, 2100, 500}, {3000, 3800, 800}, {5000, 5000, 800}};
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    // The query hands out a reference, which is given back at the end of the test.
    zeq::CameraProperties* camera = m_assistant->QueryCameraProp(ia);
    ASSERT_NE(camera, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startMs);
        // The mock clock counts in microseconds while the table is in milliseconds, hence the
        // factor 1000.
        corekit::testing::SetMockTime(c.startMs * 1000);
        // Holding the report lets the clock be moved between the start and OnStarted. Without it
        // the start could be reported at the starting time and the latency would be 0.
        kodo::testing::HoldNextStart();
        ASSERT_EQ(ia->Start(false), ZEQ_S_OK);
        corekit::testing::SetMockTime(c.reportedMs * 1000);
        ASSERT_TRUE(kodo::testing::ReleaseHeldStart(Engine()));
        EXPECT_EQ(camera->GetLongestStartLatency(), c.longest);
        // The camera has to be stopped so that the next case makes a new start instead of joining
        // a running one.
        ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    }
    camera->Release();
    // The clock is process-wide, so it is given back to real time for the tests that follow.
    corekit::testing::ClearMockTime();
}

TEST_F(CameraProperties, AStartWithoutAnEngineAfterASuccessfulCreationFails)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    corekit::testing::ResetAssertionReports();
    // Creation reports success but yields no engine, a state that the result code alone does not
    // reveal.
    kodo::testing::AnswerNextCreationWithoutEngine();
    EXPECT_EQ(ia->Start(true), ZEQ_E_FAIL);
    EXPECT_NE(corekit::testing::LastAssertionReport().find("Assert failed: m_aCapEngine.Get()"), std::string::npos)
        << corekit::testing::LastAssertionReport();
    // The failed start must be undone for the owner too, otherwise the next Start would find it
    // started already.
    EXPECT_FALSE(ia->IsStarted());
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    // The next start makes the engine.
    EXPECT_EQ(ia->Start(true), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
}

TEST_F(CameraProperties, RunTimeDeathAnswersALaterStartWithTheFailure)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // The last argument is the value the callback carries, and it comes back as the 7 in the
    // owner's record.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::RuntimeDie, 7));
    EXPECT_EQ(a.Calls().back(), "OnCameraRuntimeDie(7)");
    EXPECT_EQ(ib->Start(true), kDied);
    ASSERT_FALSE(b.Calls().empty());
    // The late owner is told through its callback as well as through the result: OnStarted carries
    // the failure and -1 as its second value.
    EXPECT_EQ(b.Calls().front(), "OnStarted(" + std::to_string(kDied) + ",-1)");
    EXPECT_FALSE(ib->IsStarted());
}

TEST_F(CameraProperties, RestartAndStopResultsActAsIfNoOtherOwnerWereStarted)
{
    struct Case {
        int32_t result;
    };
    for (const Case& c : {Case{0x46024111}, Case{0x46024112}}) {
        SCOPED_TRACE(c.result);
        // These owners hide the fixture's and live for one pass only. Both instances therefore
        // have to be detached before the pass ends, since TearDown would come too late.
        RecordingOwner a, b;
        zeq::CCaptureInstance* ia = Attach(a, m_camera0);
        zeq::CCaptureInstance* ib = Attach(b, m_camera0);
        kodo::testing::ReportOnNextStart(c.result);
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        corekit::testing::CallJournal journal;
        EXPECT_EQ(ib->Start(true), ZEQ_S_OK);
        const auto calls = journal.Calls();
        // `ia` is still started, yet the second start reaches the engine as a first one would,
        // instead of only joining.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "kodo::IVyrVideoCapEngine::StartCapture(1)"), calls.end());
        // The setting applies to the next start, so the stop below does not use it up. The start
        // after that reports the result again.
        kodo::testing::ReportOnNextStart(c.result);
        EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
        ASSERT_EQ(ib->Start(true), ZEQ_S_OK); // reports the result again
        journal.Clear();
        EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
        const auto stops = journal.Calls();
        // The stop goes through to the engine too, although `ia` never stopped.
        EXPECT_NE(std::find(stops.begin(), stops.end(), "kodo::IVyrVideoCapEngine::StopCapture"), stops.end());
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
        EXPECT_EQ(Detach(ib), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    }
}

TEST_F(CameraProperties, OneOfTwoStopsOnlyItsDeliverersLeaveTheLastStopKeepsTheEngine)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    // Kept to show later that a restart uses the same engine.
    const void* engine = Engine();
    EXPECT_EQ(EngineDeliverers(), (std::vector<const void*>{&da, &db}));
    EXPECT_EQ(kodo::testing::StepFrames(engine, 2), 2u);
    EXPECT_EQ(da.Frames(), 2u);
    EXPECT_EQ(db.Frames(), 2u);

    // The engine goes on for `ib`, so only this owner's deliverer is taken off. In the next 3
    // frames `da` stays at 2 and `db` goes from 2 to 5.
    EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&db});
    EXPECT_TRUE(kodo::testing::CaptureEngines().front().capturing);
    EXPECT_EQ(kodo::testing::StepFrames(engine, 3), 3u);
    EXPECT_EQ(da.Frames(), 2u);
    EXPECT_EQ(db.Frames(), 5u);

    // With no started owner left, capturing ends but the engine stays. It is only released when
    // the last instance is detached.
    EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
    EXPECT_FALSE(kodo::testing::CaptureEngines().front().capturing);
    // Opened just before the restart, so an engine creation found in it could only come from that
    // restart.
    corekit::testing::CallJournal journal;
    EXPECT_EQ(ia->Start(true), ZEQ_S_OK);
    EXPECT_EQ(Engine(), engine);
    for (const std::string& call : journal.Calls())
        EXPECT_EQ(call.find("KodoVyrCreateVideoCapEngine"), std::string::npos);
}

TEST_F(CameraProperties, FormatsAreMergedLargerInBothSides)
{
    struct Case {
        int64_t width, height;
        ZEQRESULT expected;
    };
    // Each size is set by the second owner while 1280x720 from the first is in force. 1920x1080 is
    // larger on both sides and is taken. The same size, a smaller one, and 1920x720, which is
    // larger in width only, are refused.
    const Case cases[] = {
        {1920, 1080, ZEQ_S_OK},
        {640, 360, ZEQ_E_INVALIDSTATUS},
        {1280, 720, ZEQ_E_INVALIDSTATUS},
        {1920, 720, ZEQ_E_INVALIDSTATUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RecordingOwner a, b;
        zeq::CCaptureInstance* ia = Attach(a, m_camera0);
        zeq::CCaptureInstance* ib = Attach(b, m_camera0);
        EXPECT_EQ(SetFormat(ia, 1280, 720), ZEQ_S_OK); // no engine yet: stored
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::CaptureEngines().front().format.iWidth, 1280);
        // Stopping leaves the engine and its format alive, so the second owner's format is still
        // measured against 1280x720.
        ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(SetFormat(ib, c.width, c.height), c.expected);
        // A format refused by the merge is still stored with its own instance, as this holds for
        // each case of the table.
        ASSERT_TRUE(ib->GetOption(kodo::VyrCapEngineOption_CaptureFormat).has_value());
        // Both detaches let the engine go, so the next case starts without a format in force.
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
        EXPECT_EQ(Detach(ib), ZEQ_S_OK);
    }
}

TEST_F(CameraProperties, BGRAMergeAndOptionsBeforeTheFirstStart)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    uint8_t seven = 7, eight = 8;
    // Both values are set for the same camera before it has an engine. The later one wins: the
    // engine is told 8, and it is told only once.
    ASSERT_EQ(ia->SetOption(static_cast<kodo::VyrCapEngineOption>(5), &seven, 1), ZEQ_S_OK);
    ASSERT_EQ(ib->SetOption(static_cast<kodo::VyrCapEngineOption>(5), &eight, 1), ZEQ_S_OK);
    ASSERT_EQ(SetBGRA(ia, 1), ZEQ_S_OK);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // Counts calls that begin with option 5, so a 7 sent first and then overwritten by the 8 would
    // show up as a second call.
    int fives = 0;
    for (const std::string& call : journal.Calls())
        fives += call.rfind("kodo::IVyrVideoCapEngine::SetOption(5,", 0) == 0;
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(kodo::testing::CaptureEngines().front().options.at(5), std::vector<uint8_t>{8});
    // While `ia` asks for BGRA, the other owner's 0 cannot switch it off and is refused. `ia` can
    // switch off its own request, and after that `ib` may switch it on.
    EXPECT_EQ(SetBGRA(ib, 0), ZEQ_E_INVALIDSTATUS);
    EXPECT_EQ(SetBGRA(ia, 0), ZEQ_S_OK);
    EXPECT_EQ(SetBGRA(ib, 1), ZEQ_S_OK);
}

TEST_F(CameraProperties, FramesMoveAndStopPerOwnerAndBGRAOnOption9)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    // Set before the start, so the engine is created with this size and the frames below have it.
    ASSERT_EQ(SetFormat(ia, 640, 360), ZEQ_S_OK);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 2), 2u);
    const auto pictures = da.Pictures();
    // Fatal, because the elements are indexed next.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, 640);
    EXPECT_EQ(pictures[0].height, 360);
    EXPECT_EQ(pictures[0].rawType, 1u);
    // Differing first values and checksums show that the picture changes from frame to frame and
    // is not one buffer delivered twice.
    EXPECT_NE(pictures[0].firstLuma, pictures[1].firstLuma);
    EXPECT_NE(pictures[0].checksum, pictures[1].checksum);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 1), 1u);
    EXPECT_EQ(da.Frames(), 2u);
    // Two frames before the first owner's stop and one after it, while `da` stays at 2.
    EXPECT_EQ(db.Frames(), 3u);
    ASSERT_EQ(SetBGRA(ib, 1), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 1), 1u);
    // The raw type changes from 1 to 11 on a running engine, so the option takes effect with the
    // next frame and needs no restart.
    EXPECT_EQ(db.Pictures().back().rawType, 11u);
}

TEST_F(CameraProperties, LastDetachStopsAndReleasesTheEngineAndLogsIt)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // Noted now, since the trace line below has to name an engine that is gone by then.
    const void* engine = Engine();
    // An attached owner that never started can leave without touching the engine.
    EXPECT_EQ(Detach(ib), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(Detach(ia), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_TRUE(trace.Contains("CZeqCameraAssistant::DetachCaptureInstance, end, hr=0, theEngine=" +
                               kodo::testing::PointerText(engine)));
    // The last detach also closed the camera itself, not just its engine.
    EXPECT_FALSE(zeq::CZeqCameraAssistant::HasOpenCameras());
}

} // namespace

namespace {

using CaptureInstance = CameraSharingTest;

// Trace lines write results in decimal.
std::string ResultText(ZEQRESULT result) { return std::to_string(result); }

TEST_F(CaptureInstance, SecondCaptureFormatIsRefusedAndTheFirstStays)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_EQ(SetFormat(ia, 1280, 720), ZEQ_S_OK);
    corekit::testing::TraceCapture trace;
    // Even an equal format is refused once one is set. The answer is ZEQ_S_FALSE, which is not an
    // error code, so a caller has to compare with ZEQ_S_OK to notice.
    EXPECT_EQ(SetFormat(ia, 1280, 720), ZEQ_S_FALSE);
    EXPECT_TRUE(trace.Has("CCaptureInstance::SetOption, old format=1280, new format=1280, But desktop don't support "
                          "change capture format."));
    EXPECT_EQ(SetFormat(ia, 640, 360), ZEQ_S_FALSE);
    uint64_t width = 0;
    // Copies the 64-bit width out of the stored bytes at offset 8. The copy avoids reading an
    // integer through a byte pointer that may not be aligned for it.
    std::memcpy(&width, ia->GetOption(kodo::VyrCapEngineOption_CaptureFormat)->value.data() + 8, sizeof(width));
    EXPECT_EQ(width, 1280u);
    // Another option is replaced and merged again.
    ASSERT_EQ(SetBGRA(ia, 1), ZEQ_S_OK);
    ASSERT_EQ(SetBGRA(ia, 0), ZEQ_S_OK);
    EXPECT_EQ(ia->GetOption(kodo::VyrCapEngineOption_BGRAOutput)->value[0], 0);
}

TEST_F(CaptureInstance, DeliverersDuplicateMissingAndBeforeStart)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    EXPECT_TRUE(EngineDeliverers().empty()) << "a stopped owner's deliverer waits";
    EXPECT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_E_ALREADYEXIST);
    EXPECT_TRUE(trace.Contains("CCaptureInstance::AppendVideoDeliverer, already exist, deliver="));
    // One reference is the deliverer's own and one is held by the instance. The refused duplicate
    // must not add a third.
    EXPECT_EQ(db.References(), 2u);
    EXPECT_EQ(ib->RemoveVideoDeliverer(&da), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(trace.Contains("CCaptureInstance::RemoveVideoDeliverer, already removed, deliver="));
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    // The waiting deliverer is handed over when its owner starts.
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&db});
    ASSERT_EQ(ib->Stop(), ZEQ_S_OK);
    // Stopped: the engine is still asked and its answer returned.
    EXPECT_EQ(ib->RemoveVideoDeliverer(&db), kodo::VYR_E_FAIL);
    // The engine's failure does not keep the deliverer in the instance: its reference is given
    // back all the same.
    EXPECT_EQ(db.References(), 1u);
}

// A deliverer whose first AddRef starts its owner, so that the engine is
// made while an append is under way and has not listed the deliverer yet.
class StartingDeliverer : public RecordingDeliverer {
public:
    uint32_t AddRef() override
    {
        // The pointer is cleared before the start is made. The start may take further references
        // to this deliverer, and without the exchange each would start the owner again from
        // inside.
        if (zeq::CCaptureInstance* owner = std::exchange(starts, nullptr))
            started = owner->Start(true);
        return RecordingDeliverer::AddRef();
    }
    zeq::CCaptureInstance* starts = nullptr;
    // Begins as a failure, so a test in which AddRef never started the owner cannot pass by
    // accident.
    ZEQRESULT started = ZEQ_E_FAIL;
};

TEST_F(CaptureInstance, ADelivererAppendedWhileItsOwnerStartsReachesTheEngine)
{
    StartingDeliverer late;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    // Set after the attach, so the append below takes the first reference that sets off the start.
    late.starts = ia;
    EXPECT_EQ(ia->AppendVideoDeliverer(&late), ZEQ_S_OK);
    EXPECT_EQ(late.started, ZEQ_S_OK);
    // Exactly one entry: the deliverer is neither missed by the start nor handed over a second
    // time when the append goes on.
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&late});
    EXPECT_EQ(kodo::testing::StepFrames(Engine(), 1), 1u);
    EXPECT_EQ(late.Frames(), 1u);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    // The deliverer is local to this test and would be gone by TearDown, so its owner is detached
    // here.
    EXPECT_EQ(Detach(ia), ZEQ_S_OK);
    EXPECT_EQ(late.References(), 1u);
}

// A capture engine that, while it takes option 9, has the same owner set
// the option again: the value it was handed must stay readable.
class ReenteringCameraEngine : public zeqtest::RecordingCameraEngine {
public:
    int32_t SetOption(kodo::VyrCapEngineOption id, void* value, size_t size) override
    {
        // Works once. If the pointer stayed set, the nested SetOption would come back here and set
        // the option again without end.
        if (zeq::CCaptureInstance* owner = std::exchange(reenter, nullptr)) {
            uint8_t off = 0;
            static_cast<void>(owner->SetOption(id, &off, sizeof off));
        }
        // Runs after the nested set and records the outer value through the pointer it was handed.
        // If the inner set had freed or overwritten that storage, this would read wrong bytes.
        return RecordingCameraEngine::SetOption(id, value, size);
    }
    zeq::CCaptureInstance* reenter = nullptr;
};

// The video-engine hook of the stand-in, but for the capture engine it
// makes: `engine`, which lives on the test's stack.
class OneCaptureEngineHook : public zeq::CZeqKodoHook {
public:
    explicit OneCaptureEngineHook(kodo::IVyrVideoCapEngine* engine) : m_engine(engine) {}
    int32_t KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice*, kodo::video_frame_struct_*, void*,
                                        kodo::IVyrVideoCapEngine** engine) override
    {
        // The caller gets a reference of its own along with the pointer. When the last detach
        // gives it back, the engine's count is zero again.
        m_engine->AddRef();
        *engine = m_engine;
        return 0;
    }

private:
    kodo::IVyrVideoCapEngine* m_engine;
};

TEST_F(CameraProperties, TheEngineReadsAnOptionValueNoOtherSetFrees)
{
    ReenteringCameraEngine engine;
    zeq::setKodoHook(new OneCaptureEngineHook(&engine));
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // Drops what the start itself may have set, so only the two calls under test remain.
    engine.options.clear();
    // Armed after the start, otherwise an option sent during the start could use up the one
    // reentry.
    engine.reenter = ia;
    EXPECT_EQ(SetBGRA(ia, 1), ZEQ_S_OK);
    // The nested call finishes first and so is recorded first, with value 0. The outer one follows
    // and still carries its own 1, which shows that its bytes were not touched.
    EXPECT_EQ(engine.options, (std::vector<std::string>{"SetOption(9,1,0)", "SetOption(9,1,1)"}));
    EXPECT_EQ(ia->GetOption(kodo::VyrCapEngineOption_BGRAOutput)->value[0], 0) << "the later set is stored";
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    // The engine lives on this test's stack, so the camera has to give it back before the test
    // ends.
    EXPECT_EQ(Detach(ia), ZEQ_S_OK);
    EXPECT_EQ(engine.refs, 0u);
    zeq::setKodoHook(nullptr);
}

TEST_F(CaptureInstance, CapabilitiesFormatChecksAndDriverInfo)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    std::vector<kodo::VyrCameraCapability> list;
    ASSERT_EQ(ia->GetCameraCapability(list), ZEQ_S_OK);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].iWidth, 1280);
    // A second query has to give the same list again, not an empty one and not one that has grown.
    std::vector<kodo::VyrCameraCapability> again;
    ASSERT_EQ(ia->GetCameraCapability(again), ZEQ_S_OK);
    ASSERT_EQ(again.size(), list.size());
    EXPECT_EQ(again[2].iWidth, list[2].iWidth);

    struct Case {
        int32_t type, width, height;
        float rate;
        ZEQRESULT expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rate limits belong to the range: 5 and 30 pass, 4.99 and 30.01 do not. NaN compares
    // false with every number, so a check that only looks for values outside the limits would let
    // it through. Width and raw type have to match a capability exactly.
    const Case cases[] = {
        {1, 320, 180, 5.0f, ZEQ_S_OK},    {1, 320, 180, 30.0f, ZEQ_S_OK},    {1, 640, 360, 15.0f, ZEQ_S_OK},
        {1, 320, 180, 4.99f, ZEQ_E_FAIL}, {1, 320, 180, 30.01f, ZEQ_E_FAIL}, {1, 320, 180, nan, ZEQ_E_FAIL},
        {1, 321, 180, 30.0f, ZEQ_E_FAIL}, {2, 320, 180, 30.0f, ZEQ_E_FAIL},
    };
    for (const Case& c : cases) {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = c.type;
        format.iWidth = c.width;
        format.iHeight = c.height;
        format.fFrameRate = c.rate;
        EXPECT_EQ(ia->CheckCaptureFormatValid(format), c.expected) << c.width << "x" << c.height << "@" << c.rate;
    }
    EXPECT_EQ(ia->GetDriverInfo(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(ia->GetDeviceCapsTime(), 0);
}

TEST_F(CaptureInstance, AnInstanceNoCameraHoldsAssertsAndRefuses)
{
    // Made directly and not by the assistant, so no camera stands behind it. It has to be released
    // here, since TearDown does not know of it.
    auto* lone = new zeq::CCaptureInstance(nullptr);
    lone->AddRef();
    struct Case {
        const char* what;
        std::function<ZEQRESULT()> call;
        ZEQRESULT expected;
    };
    uint8_t on = 1;
    char buffer[8];
    std::vector<kodo::VyrCameraCapability> list;
    zeq::_tagVideoRawFormat format{};
    // Each call asserts on the missing camera, but the codes differ: reading an option gives
    // ZEQ_E_INVALIDARG, the capability query ZEQ_E_POINTER and the rest ZEQ_E_INVALIDSTATUS.
    const Case cases[] = {
        {"Start", [&] { return lone->Start(true); }, ZEQ_E_INVALIDSTATUS},
        {"Stop", [&] { return lone->Stop(); }, ZEQ_E_INVALIDSTATUS},
        {"TakePhoto", [&] { return lone->TakePhoto(); }, ZEQ_E_INVALIDSTATUS},
        {"SetOption", [&] { return lone->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &on, 1); },
         ZEQ_E_INVALIDSTATUS},
        {"GetOption", [&] { return lone->GetOption(kodo::VyrCapEngineOption_BGRAOutput, buffer, 1); },
         ZEQ_E_INVALIDARG},
        {"AppendVideoDeliverer", [&] { return lone->AppendVideoDeliverer(&d); }, ZEQ_E_INVALIDSTATUS},
        {"RemoveVideoDeliverer", [&] { return lone->RemoveVideoDeliverer(&d); }, ZEQ_E_INVALIDSTATUS},
        {"GetCameraCapability", [&] { return lone->GetCameraCapability(list); }, ZEQ_E_POINTER},
        {"CheckCaptureFormatValid", [&] { return lone->CheckCaptureFormatValid(format); }, ZEQ_E_INVALIDSTATUS},
    };
    for (const Case& c : cases) {
        // Without the reset, the report of an earlier call would satisfy the check for a call that
        // does not assert.
        corekit::testing::ResetAssertionReports();
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_NE(corekit::testing::LastAssertionReport().find("Assert failed: pCam != nullptr"), std::string::npos)
            << c.what;
    }
    EXPECT_FALSE(lone->IsStarted());
    // SetOption keeps the value before it looks for the camera, so it can be read back although
    // the call failed.
    EXPECT_TRUE(lone->GetOption(kodo::VyrCapEngineOption_BGRAOutput).has_value()) << "the value stays stored";
    EXPECT_EQ(lone->GetDeviceCapsTime(), -1);
    void* out = nullptr;
    EXPECT_EQ(lone->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(lone->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    lone->Release();
    // Neither the refused append nor the refused removal changed the deliverer's count.
    EXPECT_EQ(d.References(), 1u);
}

// ---- the assistant ----

using CameraAssistant = CameraSharingTest;

TEST_F(CameraAssistant, OneInstancePerOwnerAndNoSecondCamera)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(Attach(a, m_camera0), ia);
    corekit::testing::TraceCapture trace;
    // An owner belongs to one camera at a time. It is not moved over: it stays with the first
    // camera until it is detached.
    EXPECT_EQ(Attach(a, m_camera1), nullptr);
    EXPECT_TRUE(trace.Contains("CZeqCameraAssistant::AttachCaptureInstance, Unexpected call, should detach before "
                               "attach to a new device, owner="));
    // The query adds a reference that the caller has to release. The pointer from Attach is
    // different: tests end it with a detach and do not release it.
    zeq::CCaptureInstance* held = m_assistant->QueryCaptureInstance(&a);
    EXPECT_EQ(held, ia);
    if (held)
        held->Release();
    zeq::CameraProperties* camera = m_assistant->QueryCameraProp(ia);
    ASSERT_NE(camera, nullptr);
    camera->Release();
    EXPECT_EQ(m_assistant->AttachCaptureInstance(nullptr, m_camera0), nullptr);
    EXPECT_EQ(m_assistant->AttachCaptureInstance(&a, nullptr), nullptr);
}

TEST_F(CameraAssistant, DetachOfAnUnknownInstance)
{
    auto* lone = new zeq::CCaptureInstance(nullptr);
    lone->AddRef();
    corekit::testing::TraceCapture trace;
    // An instance the assistant never handed out is looked up, not found and left alone, so the
    // test still releases it itself. Null is refused before the lookup with a code of its own.
    EXPECT_EQ(m_assistant->DetachCaptureInstance(lone), ZEQ_E_NOTFOUND);
    EXPECT_TRUE(trace.Contains("CZeqCameraAssistant::DetachCaptureInstance, pCaptureInstance="));
    EXPECT_TRUE(trace.Contains("CZeqCameraAssistant::DetachCaptureInstance, end, hr=" + ResultText(ZEQ_E_NOTFOUND) +
                               ", theEngine="));
    EXPECT_EQ(m_assistant->DetachCaptureInstance(nullptr), ZEQ_E_INVALIDARG);
    lone->Release();
}

TEST_F(CameraAssistant, DefaultCameraTable)
{
    struct Case {
        std::vector<int32_t> positions;
        bool outPointer;
        ZEQRESULT expected;
        std::string chosen;
    };
    // Each number is a camera's position, and its index gives the name. With {0, 2, 1} the camera
    // at position 2 is chosen though one at 1 follows it; with {0, 1} it is the one at 1, though 0
    // comes first. Without an out pointer the call still succeeds, and without cameras it fails.
    const Case cases[] = {
        {{0, 2, 1}, true, ZEQ_S_OK, "cam-1"},
        {{0, 1}, true, ZEQ_S_OK, "cam-1"},
        {{}, true, static_cast<ZEQRESULT>(0x46024103), ""},
        {{0, 2}, false, ZEQ_S_OK, ""},
    };
    for (const Case& c : cases) {
        for (const auto& camera : kodo::testing::Cameras())
            ASSERT_EQ(kodo::testing::RemoveCamera(camera.uniqueName), kodo::VYR_OK);
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // Takes a complete default camera and changes only the name and the position, so
            // nothing else can influence the choice.
            kodo::testing::CameraSpec spec = kodo::testing::DefaultCameras().front();
            spec.uniqueName = "cam-" + std::to_string(i);
            spec.position = c.positions[i];
            ASSERT_EQ(kodo::testing::AddCamera(spec), kodo::VYR_OK);
        }
        zeq::IZeqMediaDevice* device = nullptr;
        EXPECT_EQ(m_assistant->GetDefaultCamera(c.outPointer ? &device : nullptr), c.expected);
        if (!c.chosen.empty()) {
            ASSERT_NE(device, nullptr);
            char name[64] = {};
            // Goes in as the buffer's size and comes out as the name's length, which then bounds
            // the string that is compared.
            int length = sizeof name;
            ASSERT_EQ(device->GetUniqueName(name, length), ZEQ_S_OK);
            EXPECT_EQ(std::string(name, static_cast<size_t>(length)), c.chosen);
        } else {
            EXPECT_EQ(device, nullptr);
        }
        // The chosen device comes with a reference, which is given back before the next case
        // removes its camera.
        if (device)
            device->Release();
    }
    // Plugging and unplugging are reported asynchronously. Waiting here keeps late notices out of
    // the next test.
    kodo::testing::WaitForCameraNotifications();
}

TEST_F(CameraAssistant, UnplugStopsTheEngineAndKeepsCameraAndInstances)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_EQ(ia->AppendVideoDeliverer(&d), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    kodo::testing::CameraSpec extra = kodo::testing::DefaultCameras().front();
    // Neither the added camera nor the removed "kodo-camera-1" is the one that is running, so both
    // notices have to be ignored.
    extra.uniqueName = "kodo-camera-9";
    ASSERT_EQ(kodo::testing::AddCamera(extra), kodo::VYR_OK);
    ASSERT_EQ(kodo::testing::RemoveCamera("kodo-camera-1"), kodo::VYR_OK);
    kodo::testing::WaitForCameraNotifications();
    EXPECT_TRUE(kodo::testing::CaptureEngines().front().capturing) << "other cameras' changes change nothing";

    ASSERT_EQ(kodo::testing::RemoveCamera("kodo-camera-0"), kodo::VYR_OK);
    // The engine is stopped by the notice and not by RemoveCamera itself, so the checks have to
    // wait for it.
    kodo::testing::WaitForCameraNotifications();
    // The engine is stopped but not released, and the instance still counts as started. The owner
    // has to stop and detach as usual after its camera is gone.
    ASSERT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    EXPECT_FALSE(kodo::testing::CaptureEngines().front().capturing);
    EXPECT_EQ(kodo::testing::StepFrames(Engine(), 1), 0u);
    EXPECT_TRUE(zeq::CZeqCameraAssistant::HasOpenCameras());
    EXPECT_TRUE(ia->IsStarted());
}

// A removal whose length counts the terminator or runs past the name stops
// the camera by the name up to its terminator; a negative length names no
// camera and stops nothing.
TEST_F(CameraAssistant, ARemovalNoticeIsReadUpToTheNamesTerminator)
{
    struct Case {
        const char* name;
        int32_t length;
        bool stops;
    };
    // The explicit length 14 keeps the terminator in the string: 13 characters of the name and the
    // zero after them.
    const std::string named("kodo-camera-0\0", 14);
    // The length given may be wrong in both directions. 14 counts the terminator, 13 + 64 = 77
    // runs far past it, and in both cases the name ends at the terminator. A negative length is
    // not taken for a name.
    const Case cases[] = {
        {"the terminator counted", 14, true},
        {"64 past the name", 13 + 64, true},
        {"negative", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeq::CCaptureInstance* ia = Attach(a, m_camera0);
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        kodo::testing::RaiseCameraNotify(named, c.length, 1);
        kodo::testing::WaitForCameraNotifications();
        EXPECT_EQ(kodo::testing::CaptureEngines().back().capturing, !c.stops);
        // The stop succeeds both for the camera the notice has stopped and for the one still
        // running.
        ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
    }
}

TEST_F(CameraAssistant, SingletonHolderLineAndNoMutex)
{
    corekit::testing::TraceCapture trace;
    // Destroys the assistant, so `m_assistant` must not be used after this. TearDown does not
    // touch it, because this test attached nothing.
    corekit::testing::RunSingletonCleanUp();
    bool found = false;
    for (const auto& line : trace.Lines())
        found |= line.module == "COREKIT" && line.text.rfind("CRkSingletonT::~CRkSingletonT() instance = ", 0) == 0;
    EXPECT_TRUE(found);
    // Without its mutex the singleton cannot be created, so Instance() asserts and returns null
    // instead of handing out an unguarded object.
    corekit::testing::FailSingletonMutex(true);
    corekit::testing::ResetAssertionReports();
    EXPECT_EQ(zeq::CZeqCameraAssistant::Instance(), nullptr);
    EXPECT_NE(corekit::testing::LastAssertionReport().find("m_psInstance"), std::string::npos);
    // The failure is not remembered: once the mutex can be made again, the next call creates a new
    // assistant. The switch is process-wide and has to be off for later tests.
    corekit::testing::FailSingletonMutex(false);
    EXPECT_NE(zeq::CZeqCameraAssistant::Instance(), nullptr);
}

TEST_F(CameraAssistant, FreeCameraResourcesOnlyLogsAndEngineCreationIsRetriedOnce)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    corekit::testing::TraceCapture trace;
    // The first creation fails and the retry is given an engine. In between, the camera resources
    // are asked to be freed, which only writes the line checked below.
    kodo::testing::FailNextCaptureEngineCreation(static_cast<int32_t>(ZEQ_E_FAIL), true);
    EXPECT_EQ(ia->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(trace.Has("CZeqCameraAssistant::FreeCameraResources, this only designed for android and we should "
                          "resolve it from the root later."));
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    ASSERT_EQ(Detach(ia), ZEQ_S_OK);
    // Without an engine handed out the start fails and the owner is not started.
    ia = Attach(a, m_camera0);
    // This time the retry gets no engine either, so the failure comes back to the caller.
    kodo::testing::FailNextCaptureEngineCreation(static_cast<int32_t>(ZEQ_E_FAIL), false);
    EXPECT_EQ(ia->Start(true), ZEQ_E_FAIL);
    EXPECT_FALSE(ia->IsStarted());
}

} // namespace

namespace {

using CameraCallbacks = CameraSharingTest;

TEST_F(CameraCallbacks, EachCallbackReachesItsOwners)
{
    using kodo::testing::EngineCallback;
    struct Case {
        EngineCallback callback;
        std::string call;
        // An owner is reached either because it is started or because it is the capability owner.
        // The two capability callbacks go by the second rule alone, so B does not hear them
        // although it is started.
        bool toStarted; // A and B are started, C is not
        bool toCapabilityOwner;
    };
    const Case cases[] = {
        {EngineCallback::RuntimeDie, "OnCameraRuntimeDie(3)", true, false},
        {EngineCallback::GLRenderError, "OnNotifyGLRenderError", true, false},
        {EngineCallback::NoAuth, "OnCameraNoAuth", true, false},
        {EngineCallback::ErrorEvicted, "OnCameraErrorEvicted", true, false},
        {EngineCallback::HWEncoderError, "OnHWEncoderError", true, false},
        {EngineCallback::Resume, "OnCameraResume", true, false},
        {EngineCallback::Property, "OnCameraProperty(3)", true, false},
        {EngineCallback::SetCapability, "OnSetCameraCapability", false, true},
        {EngineCallback::GetCapability, "OnGetCameraCapablity", false, true},
    };
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    // Attached but never started, and not the first one, so it must stay silent in each case.
    ASSERT_NE(Attach(c, m_camera0), nullptr);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    // A stop and a new start must leave `ib` registered once, or the cases below would record a
    // call twice.
    ASSERT_EQ(ib->Stop(), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    // The start's follow-up callbacks have run once a raised one did.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), EngineCallback::Resume));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        a.Clear();
        b.Clear();
        c.Clear();
        // The 3 is passed with each callback but shows up only in the records of those that carry
        // a value.
        ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), k.callback, 3));
        const std::vector<std::string> one{k.call}, none;
        // A is started and is the capability owner as well, so it gets each callback, and exactly
        // once.
        EXPECT_EQ(a.Calls(), k.toStarted || k.toCapabilityOwner ? one : none);
        EXPECT_EQ(b.Calls(), k.toStarted ? one : none);
        EXPECT_EQ(c.Calls(), none);
    }
    a.Clear();
    ASSERT_EQ(ia->TakePhoto(), ZEQ_S_OK);
    // Raised as a marker: when it has run, the photo callback has run too. The comparison also
    // shows that a photo is reported once.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), EngineCallback::Resume));
    EXPECT_EQ(a.Calls(), (std::vector<std::string>{"OnCapturePhotoOutput", "OnCameraResume"}));
}

TEST_F(CameraCallbacks, EngineStartTimeIsDroppedOwnersGetTheFollowUp)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::Resume));
    // The start time appears once. The engine's own report of it is dropped, and the single call
    // seen here comes from the follow-up.
    EXPECT_EQ(a.Calls(), (std::vector<std::string>{"OnStarted(0)", "OnCaptureStartTime", "OnCaptureVideoTypeChanged(1)",
                                                   "OnCaptureResolutionChanged(320,180)", "OnCaptureFPSChanged(30)",
                                                   "OnCameraResume"}));
}

} // namespace

namespace {

TEST_F(CaptureInstance, CapabilityQueryAnswersPassThrough)
{
    struct Case {
        int32_t answer;
        ZEQRESULT capability;
        ZEQRESULT check;
    };
    // An answer of the query is passed on as it is, and the format check passes on the first two
    // as well. Only the third, for capabilities not there yet, becomes 0x46024101 in the check.
    const Case cases[] = {
        {0x46024102, 0x46024102, 0x46024102},
        {0x46024109, 0x46024109, 0x46024109},
        {0x46024130, 0x46024130, 0x46024101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The third answer is not set directly. It results from holding the capabilities back, so
        // that they can be released later in the same pass.
        if (c.answer == 0x46024130)
            ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
        else
            ASSERT_EQ(kodo::testing::AnswerCapabilityQueries("kodo-camera-0", c.answer), kodo::VYR_OK);
        RecordingOwner a, b;
        zeq::CCaptureInstance* ia = Attach(a, m_camera0);
        zeq::CCaptureInstance* ib = Attach(b, m_camera0);
        std::vector<kodo::VyrCameraCapability> list;
        EXPECT_EQ(ia->GetCameraCapability(list), c.capability);
        EXPECT_TRUE(list.empty());
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        format.iWidth = 320;
        format.iHeight = 180;
        format.fFrameRate = 30.0f;
        EXPECT_EQ(ia->CheckCaptureFormatValid(format), c.check);
        if (c.answer == 0x46024130) {
            zeq::_tagZeqResultEx result{};
            ASSERT_EQ(kodo::testing::ReleaseCapabilities("kodo-camera-0", result), kodo::VYR_OK);
            // Both owners are told, although only A asked for the list.
            EXPECT_EQ(a.Calls(), std::vector<std::string>{"OnCameraCapabilityComplete"});
            EXPECT_EQ(b.Calls(), std::vector<std::string>{"OnCameraCapabilityComplete"});
            // After the release the list is available to an owner that had not queried before.
            EXPECT_EQ(ib->GetCameraCapability(list), ZEQ_S_OK);
            EXPECT_EQ(list.size(), 3u);
        }
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
        EXPECT_EQ(Detach(ib), ZEQ_S_OK);
        // The answers set above stay with the cameras, so they are reset before the next case.
        kodo::testing::ResetCameras();
    }
}

} // namespace

namespace {

TEST_F(CameraProperties, ACameraWithoutADeviceAssertsOnItsCapabilityQuery)
{
    // Without a device there is nothing to query, which the capability call reports by an
    // assertion and ZEQ_E_POINTER. TakePhoto, in contrast, answers ZEQ_S_OK although there is no
    // engine.
    auto* camera = new zeq::CameraProperties(nullptr);
    camera->AddRef();
    corekit::testing::ResetAssertionReports();
    EXPECT_EQ(camera->UpdateCameraCapability(true), ZEQ_E_POINTER);
    EXPECT_NE(corekit::testing::LastAssertionReport().find("Assert failed: m_aCapDevice.Get() != nullptr"),
              std::string::npos);
    EXPECT_EQ(camera->TakePhoto(), ZEQ_S_OK);
    void* out = nullptr;
    EXPECT_EQ(camera->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_E_NOINTERFACE);
    camera->Release();
}

} // namespace

namespace {

TEST_F(CameraAssistant, ItsEndClearsTheSinksOfOpenCamerasBeforeGivingThemBack)
{
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // The assistant and its instances end with the clean-up, so TearDown must have nothing left to
    // detach through the old pointer.
    m_attached.clear(); // the clean-up below takes the cameras down
    // The start's follow-up callbacks have run once a raised one did.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::Resume));
    // Follow-ups of the start are done by now, so a call recorded after this could only come from
    // the clean-up.
    a.Clear();
    corekit::testing::RunSingletonCleanUp();
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    // Owners may already be going away when the process-wide assistant ends, so stopping the
    // engine must not call back into them.
    EXPECT_TRUE(a.Calls().empty());
    // The deliverer's reference is given back too, although neither the owner nor the test removed
    // it.
    EXPECT_EQ(da.References(), 1u);
    EXPECT_FALSE(zeq::CZeqCameraAssistant::HasOpenCameras());
}

} // namespace
