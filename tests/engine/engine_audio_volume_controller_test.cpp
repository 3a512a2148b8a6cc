#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "TraceLines.h"
#include "ZeqAudioVolumeController.h"
#include "ZeqMediaEngine.h"
#include "fakes/AudioNotifierTestSupport.h"
#include "fakes/VolumeControllerTestSupport.h"
#include "zeq/IZeqAudioEngineStatusNotifier.h"

namespace {

using zeq::IZeqAudioVolumeController;
namespace tav = tavaudioengine::testing;

// Global because the sleep hook is a plain function pointer and can carry no state of its own.
std::atomic<int> g_sleeps{0};
void CountSleep(uint32_t /*milliseconds*/) { ++g_sleeps; }

// A media engine over the audio engine stand-in, with the sharing wait's
// sleep counted instead of slept.
class EngineAudioVolumeController : public zeqtest::ProcessDefaultsTest {
protected:
    // The wrapper manager is keyed by the same id, which is how AudioEngine() reaches the instance
    // that this engine uses.
    static constexpr uint32_t kCallId = 2112;

    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        engine = new zeq::CZeqMediaEngine(false, kCallId);
        engine->AddRef();
        // The hook is static, so it applies to every engine in the process; TearDown() puts back
        // nullptr so that later tests don't inherit the counter.
        zeq::CZeqMediaEngine::SetSharingWaitSleep(&CountSleep);
        g_sleeps = 0;
    }
    void TearDown() override
    {
        engine->Release();
        zeq::CZeqMediaEngine::SetSharingWaitSleep(nullptr);
        tav::WaitForVolumeNotifications();
    }
    // Takes a plain integer so that tests can loop over types. A failed request is a non-fatal
    // failure here and the caller then gets nullptr; otherwise the caller owes one Release().
    IZeqAudioVolumeController* Request(int32_t type)
    {
        IZeqAudioVolumeController* controller = nullptr;
        EXPECT_EQ(
            engine->CreateAudioVolumeController(&controller, static_cast<zeq::ZeqDeviceInOutType>(type)), ZEQ_S_OK);
        return controller;
    }
    std::shared_ptr<ITavAudioEngine> AudioEngine()
    {
        // SetUp() makes no audio environment, so a controller is requested first to bring one up.
        // Its reference can go at once, since the engine keeps its own.
        IZeqAudioVolumeController* any = Request(0);
        any->Release();
        // The manager's wrapper gives out a weak pointer; the lock yields null if the audio engine
        // is gone, so the caller has to check the result.
        return CTavAudioEngineWrapperManager::CreateInstance(kCallId)->GetAudioEngine().lock();
    }

    zeq::CZeqMediaEngine* engine = nullptr;
    corekit::testing::TraceCapture capture;
};

TEST_F(EngineAudioVolumeController, OneControllerPerTypeAndNoType4)
{
    IZeqAudioVolumeController* first[4] = {};
    for (int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        first[type] = Request(type);
        ASSERT_NE(first[type], nullptr);
        EXPECT_EQ(static_cast<zeq::CZeqAudioVolumeController*>(first[type])->InOutType(), type);
        IZeqAudioVolumeController* again = Request(type);
        // The repeated request must return the same object with one more reference, not a second
        // controller.
        EXPECT_EQ(again, first[type]);
        EXPECT_EQ(again->GetRefCount(), 3u) << "the engine's and the two handed out";
        again->Release();
    }
    EXPECT_NE(first[0], first[1]);
    // A recognisable non-null value, never dereferenced: it shows that a refused request leaves
    // the output pointer untouched instead of clearing it.
    IZeqAudioVolumeController* none = reinterpret_cast<IZeqAudioVolumeController*>(uintptr_t{1});
    EXPECT_EQ(engine->CreateAudioVolumeController(&none, static_cast<zeq::ZeqDeviceInOutType>(4)), ZEQ_E_FAIL);
    EXPECT_EQ(none, reinterpret_cast<IZeqAudioVolumeController*>(uintptr_t{1}));
    EXPECT_EQ(engine->CreateAudioVolumeController(nullptr, zeq::ZeqDeviceIn), ZEQ_E_FAIL);

    // Releasing the audio environment takes the controllers down in the
    // order 0, 2, 3, 1; the application's references keep them alive.
    capture.Clear();
    ASSERT_EQ(engine->UninitAudioEnvironment(), ZEQ_S_OK);
    std::vector<const void*> order;
    for (const auto& line : capture.Lines()) {
        for (auto* controller : first) {
            // The expected text is built for one particular controller, so a match tells which of
            // the four was shut down, and the vector records the sequence.
            if (line.text == zeqtest::ThisLine("CZeqAudioVolumeController::Uninit()", controller))
                order.push_back(controller);
        }
    }
    EXPECT_EQ(order, (std::vector<const void*>{first[0], first[2], first[3], first[1]}));
    // The engine has dropped its references by now, so the test's own is the last and each count
    // reaches 0.
    for (auto* controller : first)
        EXPECT_EQ(controller->Release(), 0u);
}

TEST_F(EngineAudioVolumeController, ARepeatedRequestGivesTypes0And1TheStatusNotifier)
{
    zeqtest::RecordingStatusObserver observer;
    zeq::IZeqAudioEngineStatusNotifier* status = nullptr;
    ASSERT_EQ(engine->CreateAudioEngineStatusNotifier(&status), ZEQ_S_OK);
    ASSERT_EQ(status->AddObserver(&observer), ZEQ_S_OK);
    struct Case {
        int32_t type;
        bool reported;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.type);
        IZeqAudioVolumeController* controller = Request(c.type);
        // The observer is shared by the three cases and its list keeps growing, so each case
        // compares with its own starting size: type 0 goes from 0 to 1, type 1 from 1 to 2, and
        // type 2 stays at 2.
        const size_t before = observer.Status().size();
        tav::FailNextEngineCall("GetDeviceVolume", -1);
        EXPECT_EQ(controller->GetVolume(static_cast<zeq::ZeqAudioVolumeCtrlType>(9)), 0xFFFFFFFFu);
        EXPECT_EQ(observer.Status().size(), before) << "a new controller has no notify sink";
        IZeqAudioVolumeController* again = Request(c.type);
        // An armed failure serves one call only, so it is armed again for the second read.
        tav::FailNextEngineCall("GetDeviceVolume", -1);
        EXPECT_EQ(again->GetVolume(static_cast<zeq::ZeqAudioVolumeCtrlType>(9)), 0xFFFFFFFFu);
        // The report is delivered through thread 0, so the count is final only once that thread is
        // idle.
        corekit::testing::WaitThread0Idle();
        EXPECT_EQ(observer.Status().size(), before + (c.reported ? 1 : 0));
        again->Release();
        controller->Release();
    }
    EXPECT_EQ(status->RemoveObserver(&observer), ZEQ_S_OK);
    status->Release();
}

// Releasing the audio environment, the controllers that report unknown
// volumes to the status notifier let go of it before it goes.
TEST_F(EngineAudioVolumeController, TheControllersLetGoOfTheStatusNotifierBeforeItGoes)
{
    zeq::IZeqAudioEngineStatusNotifier* status = nullptr;
    ASSERT_EQ(engine->CreateAudioEngineStatusNotifier(&status), ZEQ_S_OK);
    IZeqAudioVolumeController* controllers[2] = {Request(0), Request(1)};
    // Only a repeated request hands the status notifier to a controller; without this loop the
    // controllers would hold none and the order below would prove nothing. The extra reference is
    // released at once.
    for (IZeqAudioVolumeController* controller : controllers)
        Request(static_cast<zeq::CZeqAudioVolumeController*>(controller)->InOutType())->Release();
    status->Release(); // the engine's reference is the last
    capture.Clear();
    ASSERT_EQ(engine->UninitAudioEnvironment(), ZEQ_S_OK);
    std::vector<std::string> order;
    for (const auto& line : capture.Lines()) {
        for (auto* controller : controllers) {
            if (line.text == zeqtest::ThisLine("CZeqAudioVolumeController::Uninit()", controller))
                order.push_back("controller Uninit");
        }
        // A prefix match, so whatever the destructor's line carries after "begin" does not matter.
        if (line.text.rfind("CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier() begin", 0) == 0)
            order.push_back("notifier gone");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"controller Uninit", "controller Uninit", "notifier gone"}));
    for (auto* controller : controllers)
        EXPECT_EQ(controller->Release(), 0u);
}

TEST_F(EngineAudioVolumeController, ARepeatedRequestFollowsTheEnginesDevice)
{
    const auto audio = AudioEngine();
    ASSERT_TRUE(audio);
    IZeqAudioVolumeController* controller = Request(0);
    const TavAEdeviceID mic = tav::AnnouncedCaptureDevices().at(0);
    const TavAEdeviceID headsetMic = tav::AnnouncedCaptureDevices().at(1);
    EXPECT_EQ(tav::VolumeSinkCount(0, mic.sCoreID), 1u);
    ASSERT_EQ(audio->SetCaptureDevice(&headsetMic), 0);
    // The repeated request returns the controller with its volume sink moved to the engine's
    // current device: the count for mic drops from 1 to 0 and the one for headsetMic becomes 1.
    IZeqAudioVolumeController* again = Request(0);
    EXPECT_EQ(tav::VolumeSinkCount(0, mic.sCoreID), 0u);
    EXPECT_EQ(tav::VolumeSinkCount(0, headsetMic.sCoreID), 1u);
    again->Release();
    controller->Release();
}

TEST_F(EngineAudioVolumeController, TheSharingStartWaitsForTheSharedAudioDevice)
{
    struct Case {
        int delay; // requests of the manager's control that answer none; -1 never one
        ZEQRESULT result;
        int sleeps;
        std::string line;
    };
    // Each wait step adds 30 ms to the reported time. A success sleeps once more than the number
    // of empty answers, but that extra sleep is not reported: 3 empty answers give 4 sleeps and 90
    // ms, 0 give 1 sleep and 0 ms. When no control ever comes, the wait ends after 50 sleeps, 50 x
    // 30 = 1500 ms.
    const Case cases[] = {
        {3, ZEQ_S_OK, 4,
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 1 , spend 90 ms!"},
        {0, ZEQ_S_OK, 1,
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 1 , spend 0 ms!"},
        {-1, ZEQ_E_FAIL, 50,
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 0 , spend 1500 "
         "ms!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Each case starts from a new engine and a new wrapper instance for the call, so nothing
        // carries over from the case before. The member is reassigned, which leaves TearDown() to
        // release the last engine.
        engine->Release();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
        engine = new zeq::CZeqMediaEngine(false, kCallId);
        engine->AddRef();
        ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
        ASSERT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_S_OK);
        tav::SetSharedAudioControlDelay(c.delay);
        g_sleeps = 0;
        capture.Clear();
        EXPECT_EQ(engine->AudioTrackStatusChanged(zeq::AUDIO_SHARINGTRACK_START, kCallId, 0), c.result);
        EXPECT_EQ(g_sleeps, c.sleeps);
        // The trace text says "success" in the failing case too; only "result = 0" marks the
        // timeout.
        EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.line, engine)));
        IZeqAudioVolumeController* controller = Request(3);
        // The two references are the engine's and this request's; a third would mean that the wait
        // had kept one.
        EXPECT_EQ(controller->GetRefCount(), 2u) << "the wait kept no reference";
        controller->Release();
    }
}

} // namespace
