// Cameras shared between owners: capture instances, the shared camera over
// the stand-in's capture engine, and the process-wide camera assistant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqCameraAssistant.h"
#include "corekit/assertion_testing.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::RecordingDeliverer;
using zeqtest::RecordingOwner;

// The result a later Start gets once the shared camera has died while running; it is also the code
// passed to that owner's OnStarted.
constexpr ZEQRESULT kDied = static_cast<ZEQRESULT>(0x46024105);

// Builds a capture format in which just the size varies between tests; fields not set here stay
// zero.
kodo::video_frame_struct_ Format(int64_t width, int64_t height)
{
    kodo::video_frame_struct_ format{};
    format.eRawType = 1;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = 30.0f;
    return format;
}

// Drives the process-wide camera assistant with two camera devices and recording owners. Tests
// should attach and detach through the helpers below, because TearDown detaches what m_attached
// still lists, so that no camera stays open for the next test.
class CameraSharingTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // With manual pacing, frames arrive when a test calls StepFrames, which makes the exact
        // frame counts below possible.
        kodo::testing::SetManualPacing(nullptr, true);
        m_camera0 = zeqtest::CameraDevice(0);
        m_camera1 = zeqtest::CameraDevice(1);
        ASSERT_NE(m_camera0, nullptr);
        ASSERT_NE(m_camera1, nullptr);
        m_assistant = zeq::CZeqCameraAssistant::Instance();
        ASSERT_NE(m_assistant, nullptr);
    }
    void TearDown() override
    {
        // Instances are detached while the devices are still held; the device references taken in
        // SetUp are released after that.
        for (zeq::CCaptureInstance* instance : m_attached)
            static_cast<void>(m_assistant->DetachCaptureInstance(instance));
        m_attached.clear();
        if (m_camera0)
            m_camera0->Release();
        if (m_camera1)
            m_camera1->Release();
    }
    zeq::CCaptureInstance* Attach(RecordingOwner& owner, zeq::IZeqMediaDevice* device)
    {
        zeq::CCaptureInstance* instance = m_assistant->AttachCaptureInstance(&owner, device);
        // Records an instance once even if attaching returns it again, since TearDown must not
        // detach the same pointer twice. A null result is returned to the test but not recorded.
        if (instance && std::find(m_attached.begin(), m_attached.end(), instance) == m_attached.end())
            m_attached.push_back(instance);
        return instance;
    }
    ZEQRESULT Detach(zeq::CCaptureInstance* instance)
    {
        // Taken off the list before the detach, so TearDown does not detach it a second time.
        m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), instance), m_attached.end());
        return m_assistant->DetachCaptureInstance(instance);
    }
    static const void* Engine()
    {
        // Returns the first live engine, or null when there is none. That is enough while the
        // tests open a single camera at a time.
        const auto engines = kodo::testing::CaptureEngines();
        return engines.empty() ? nullptr : engines.front().engine;
    }
    static std::vector<const void*> EngineDeliverers()
    {
        const auto engines = kodo::testing::CaptureEngines();
        // An empty list can mean no engine or an engine without deliverers; check
        // LiveCaptureEngines where the difference matters.
        return engines.empty() ? std::vector<const void*>{} : engines.front().deliverers;
    }
    static ZEQRESULT SetFormat(zeq::CCaptureInstance* instance, int64_t width, int64_t height)
    {
        kodo::video_frame_struct_ format = Format(width, height);
        return instance->SetOption(kodo::VyrCapEngineOption_CaptureFormat, &format, sizeof(format));
    }
    static ZEQRESULT SetBGRA(zeq::CCaptureInstance* instance, uint8_t on)
    {
        return instance->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &on, 1);
    }

    zeq::IZeqMediaDevice* m_camera0 = nullptr;
    zeq::IZeqMediaDevice* m_camera1 = nullptr;
    zeq::CZeqCameraAssistant* m_assistant = nullptr;
    std::vector<zeq::CCaptureInstance*> m_attached;
};

// ---- the two-owner scenario ----

using CameraProperties = CameraSharingTest;

TEST_F(CameraProperties, FirstStartCreatesOneEngineWithTheDeliverersOnce)
{
    RecordingOwner a, b;
    RecordingDeliverer da;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_NE(ia, ib);
    // Both attach to the same device, and the first to attach is the capability owner.
    EXPECT_TRUE(ia->IsCapabilityOwner());
    EXPECT_FALSE(ib->IsCapabilityOwner());
    // The deliverer is added before an engine exists, so it has to be kept and handed over when
    // the first Start creates one.
    EXPECT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);

    // Opened after the append above, so it records what Start itself does.
    corekit::testing::CallJournal journal;
    EXPECT_EQ(ia->Start(true), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&da});
    int appends = 0;
    // rfind with position 0 matches a prefix, and a match adds 1. A count of 1 rules out passing
    // the stored deliverer to the engine twice.
    for (const std::string& call : journal.Calls())
        appends += call.rfind("kodo::IVyrVideoCapEngine::AppendVideoDeliverer", 0) == 0;
    EXPECT_EQ(appends, 1);
    EXPECT_EQ(a.Calls().front(), "OnStarted(0)");
    // An owner that is attached but not started hears nothing about the other owner's start.
    EXPECT_TRUE(b.Calls().empty());
}

TEST_F(CameraProperties, JoinerAfterOnStartedGetsTheReplayInOrder)
{
    RecordingOwner a, b;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    const std::vector<std::string> replay = {"OnStarted(0)", "OnCaptureVideoTypeChanged(1)",
                                             "OnCaptureResolutionChanged(320,180)", "OnCaptureStartTime"};
    EXPECT_EQ(b.Calls(), replay);
}

TEST_F(CameraProperties, RunTimeDeathAnswersALaterStartWithTheFailure)
{
    RecordingOwner a, b;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // The failure arises after a successful start and reaches the running owner with its code, 7.
    // The shared camera has to remember it, because the second owner has not started yet.
    ASSERT_TRUE(kodo::testing::RaiseEngineCallback(Engine(), kodo::testing::EngineCallback::RuntimeDie, 7));
    EXPECT_EQ(a.Calls().back(), "OnCameraRuntimeDie(7)");
    EXPECT_EQ(ib->Start(true), kDied);
    ASSERT_FALSE(b.Calls().empty());
    // A failed start is still reported through OnStarted, with the result and -1, and leaves the
    // instance not started.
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
        RecordingOwner a, b;
        zeq::CCaptureInstance* ia = Attach(a, m_camera0);
        zeq::CCaptureInstance* ib = Attach(b, m_camera0);
        // Sets the result that the next engine start will report, so it must come before that
        // Start.
        kodo::testing::ReportOnNextStart(c.result);
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        // The first owner is already running, so a StartCapture(1) in this journal must come from
        // the second owner's Start.
        corekit::testing::CallJournal journal;
        EXPECT_EQ(ib->Start(true), ZEQ_S_OK);
        const auto calls = journal.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "kodo::IVyrVideoCapEngine::StartCapture(1)"), calls.end());
        // Set before the Stop but used up by the Start that follows it, which brings the camera
        // back into the special state for the second Stop.
        kodo::testing::ReportOnNextStart(c.result);
        EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
        ASSERT_EQ(ib->Start(true), ZEQ_S_OK);  // reports the result again
        // Drops the calls of the earlier stop and start, so the StopCapture found below belongs to
        // the last Stop. It must appear although the first owner has not stopped.
        journal.Clear();
        EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
        const auto stops = journal.Calls();
        EXPECT_NE(std::find(stops.begin(), stops.end(), "kodo::IVyrVideoCapEngine::StopCapture"), stops.end());
        // Detaching both owners closes the engine, so the next result is tried on a new one.
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
        EXPECT_EQ(Detach(ib), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    }
}

TEST_F(CameraProperties, OneOfTwoStopsOnlyItsDeliverersLeaveTheLastStopKeepsTheEngine)
{
    RecordingOwner a, b;
    RecordingDeliverer da, db;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    const void* engine = Engine();
    // Deliverers are listed in the order in which their owners started.
    EXPECT_EQ(EngineDeliverers(), (std::vector<const void*>{&da, &db}));
    EXPECT_EQ(kodo::testing::StepFrames(engine, 2), 2u);
    EXPECT_EQ(da.Frames(), 2u);
    EXPECT_EQ(db.Frames(), 2u);

    // Stopping one owner removes its deliverer while capture goes on for the other: da stays at 2
    // frames and db goes from 2 to 2 + 3 = 5.
    EXPECT_EQ(ia->Stop(), ZEQ_S_OK);
    EXPECT_EQ(EngineDeliverers(), std::vector<const void*>{&db});
    EXPECT_TRUE(kodo::testing::CaptureEngines().front().capturing);
    EXPECT_EQ(kodo::testing::StepFrames(engine, 3), 3u);
    EXPECT_EQ(da.Frames(), 2u);
    EXPECT_EQ(db.Frames(), 5u);

    EXPECT_EQ(ib->Stop(), ZEQ_S_OK);
    // After the last stop the engine still exists but no longer captures. The next Start must
    // reuse the same pointer without a create call.
    EXPECT_FALSE(kodo::testing::CaptureEngines().front().capturing);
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
    // The other owner has asked for 1280x720, and a new format is accepted when it is larger in
    // both width and height. 1920x1080 passes, an equal size is refused, and so is 1920x720,
    // because its height is not larger.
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
        EXPECT_EQ(SetFormat(ia, 1280, 720), ZEQ_S_OK);  // no engine yet: stored
        ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::CaptureEngines().front().format.iWidth, 1280);
        // The first owner's format still counts after it has stopped; it takes part until the
        // owner is detached below.
        ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
        EXPECT_EQ(SetFormat(ib, c.width, c.height), c.expected);
        // The format can be read back from the instance even in the cases where setting it was
        // refused.
        ASSERT_NE(ib->GetOption(kodo::VyrCapEngineOption_CaptureFormat), nullptr);
        EXPECT_EQ(Detach(ia), ZEQ_S_OK);
        EXPECT_EQ(Detach(ib), ZEQ_S_OK);
    }
}

TEST_F(CameraProperties, BGRAMergeAndOptionsBeforeTheFirstStart)
{
    RecordingOwner a, b;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    uint8_t seven = 7, eight = 8;
    // Both owners set option 5 before an engine exists, to 7 and then to 8. At the first Start the
    // engine must get it in one call with the later value, 8, although the owner that starts is
    // the one that set 7.
    ASSERT_EQ(ia->SetOption(static_cast<kodo::VyrCapEngineOption>(5), &seven, 1), ZEQ_S_OK);
    ASSERT_EQ(ib->SetOption(static_cast<kodo::VyrCapEngineOption>(5), &eight, 1), ZEQ_S_OK);
    ASSERT_EQ(SetBGRA(ia, 1), ZEQ_S_OK);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    int fives = 0;
    for (const std::string& call : journal.Calls())
        fives += call.rfind("kodo::IVyrVideoCapEngine::SetOption(5,", 0) == 0;
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(kodo::testing::CaptureEngines().front().options.at(5), std::vector<uint8_t>{8});
    // The second owner cannot turn BGRA off while the first still asks for it. The first can
    // withdraw its own request, and after that the second may turn it on.
    EXPECT_EQ(SetBGRA(ib, 0), ZEQ_E_INVALIDSTATUS);
    EXPECT_EQ(SetBGRA(ia, 0), ZEQ_S_OK);
    EXPECT_EQ(SetBGRA(ib, 1), ZEQ_S_OK);
}

TEST_F(CameraProperties, FramesMoveAndStopPerOwnerAndBGRAOnOption9)
{
    RecordingOwner a, b;
    RecordingDeliverer da, db;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(SetFormat(ia, 640, 360), ZEQ_S_OK);
    ASSERT_EQ(ia->AppendVideoDeliverer(&da), ZEQ_S_OK);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    ASSERT_EQ(ib->Start(true), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 2), 2u);
    const auto pictures = da.Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, 640);
    EXPECT_EQ(pictures[0].height, 360);
    EXPECT_EQ(pictures[0].rawType, 1u);
    // Two frames in a row must differ, which shows that the picture moves and is not one buffer
    // delivered twice.
    EXPECT_NE(pictures[0].firstLuma, pictures[1].firstLuma);
    EXPECT_NE(pictures[0].checksum, pictures[1].checksum);
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 1), 1u);
    EXPECT_EQ(da.Frames(), 2u);
    EXPECT_EQ(db.Frames(), 3u);
    // Changes the output of the running engine without a restart: raw type 1 before, 11 from the
    // next frame on.
    ASSERT_EQ(SetBGRA(ib, 1), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::StepFrames(Engine(), 1), 1u);
    EXPECT_EQ(db.Pictures().back().rawType, 11u);
}

TEST_F(CameraProperties, LastDetachStopsAndReleasesTheEngineAndLogsIt)
{
    RecordingOwner a, b;
    zeq::CCaptureInstance* ia = Attach(a, m_camera0);
    zeq::CCaptureInstance* ib = Attach(b, m_camera0);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // The stop and second start show that the engine survives a stop, so its release further down
    // must come from the last detach.
    ASSERT_EQ(ia->Stop(), ZEQ_S_OK);
    ASSERT_EQ(ia->Start(true), ZEQ_S_OK);
    // Read while the engine is live, since the log check needs its pointer text after the engine
    // has gone.
    const void* engine = Engine();
    // Detaching an owner that never started must leave the other owner's engine alone.
    EXPECT_EQ(Detach(ib), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 1);
    corekit::testing::TraceCapture trace;
    // The instance is still started here, so the detach has to stop the capture as well as release
    // the engine.
    EXPECT_EQ(Detach(ia), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_TRUE(trace.Contains("CZeqCameraAssistant::DetachCaptureInstance, end, hr=0, theEngine=" +
                               kodo::testing::PointerText(engine)));
    EXPECT_FALSE(zeq::CZeqCameraAssistant::HasOpenCameras());
}

} // namespace
