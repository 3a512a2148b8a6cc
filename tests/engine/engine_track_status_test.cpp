/*
 * Checks how the engine turns track status reports into calls on its audio wrapper, and how its
 * factories count references. A status test builds the audio environment, sends reports and
 * compares the journal's wrapper calls with an exact list. Feature toggle 308 decides whether the
 * engine drops repeated starts and needless stops itself or passes them on. The sharing tests
 * replace the sleep of the device wait with a counter, so a time-out of 50 rounds takes no real
 * time. The factory tests separate objects that are cached from those made anew for each request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/AudioDeviceTestSupport.h"
#include "fakes/EngineAudioFixture.h"
#include "fakes/FakeVolumeController.h"
#include "zeq/IZeqAudioEngineStatusNotifier.h"
#include "zeq/IZeqMediaDeviceNotifier.h"
#include "zeq/IZeqNetworkIndicator.h"

namespace {

using corekit::ConfigData;
using Strings = std::vector<std::string>;
using namespace zeq;

class TrackStatus : public zeqtest::EngineAudioTest {
protected:
    // The environment with the audio engine counting its own starts and
    // stops, or not.
    void MakeEnvironmentCounting(bool counting)
    {
        // Set before the environment is built, so that the value is in place for whatever reads it
        // during the build.
        zeqStore::testing::SetFeatureToggle(308, ConfigData(counting));
        MakeEnvironment();
        // Drops the calls recorded while building, so a test sees only what its own reports
        // caused.
        journal.Clear();
    }
    // The argument order differs from the engine's: the reserved value comes before the call id
    // here, because tests vary it more often. For local tracks it carries the record channel, so
    // Report(AUDIO_LOCALTRACK_START, 5) leads to wrapper.StartCapture(5).
    ZEQRESULT Report(AUDIOTRACKSTATUS status, long reserved = 0, uint32_t callId = kCallId)
    {
        return engine->AudioTrackStatusChanged(status, callId, reserved);
    }
    // The journal is shared with other fakes. Filtering for the wrapper's entries lets a test
    // compare a complete list without naming unrelated calls.
    Strings Wrapper() const { return zeqtest::CallsWith(journal.Calls(), {"wrapper."}); }
};

// The answers differ by reason: ZEQ_E_FAIL without an environment, ZEQ_S_FALSE for call id 8,
// which is not the engine's call, and ZEQ_S_OK for status 150, which is accepted but causes
// nothing. None of them may reach the wrapper.
TEST_F(TrackStatus, NoEnvironmentOrForeignCallIsRefused)
{
    EXPECT_EQ(Report(AUDIO_REMOTETRACK_START), ZEQ_E_FAIL);
    MakeEnvironmentCounting(false);
    EXPECT_EQ(Report(AUDIO_REMOTETRACK_START, 0, 8), ZEQ_S_FALSE);
    EXPECT_EQ(Report(static_cast<AUDIOTRACKSTATUS>(150)), ZEQ_S_OK);
    EXPECT_TRUE(Wrapper().empty());
}

// One row of the table: the toggle, the reports in the order sent, and the wrapper calls expected
// from them. An empty list means the reports are still answered with ZEQ_S_OK but nothing is
// forwarded.
struct StatusCase {
    bool counting;
    std::vector<AUDIOTRACKSTATUS> reports;
    Strings calls;
};

// With the toggle off the engine keeps the running state of each path: two remote starts give one
// StartPlayback, and a lone local stop gives nothing. With it on, both starts and the lone stop go
// through.
TEST_F(TrackStatus, ReportsBecomeWrapperCalls)
{
    // DTMF reports drive the playback path, so the second DTMF stop finds it already stopped. A
    // special init of playback is forwarded once even with a stop in between, while the capture
    // rows forward it twice and drop the stop, as no capture was started. Dispose is forwarded
    // once, and the mandatory reports pass 1 for start and 0 for stop.
    const std::vector<StatusCase> cases = {
        {false, {AUDIO_REMOTETRACK_START, AUDIO_REMOTETRACK_START}, {"wrapper.StartPlayback()"}},
        {true,
         {AUDIO_REMOTETRACK_START, AUDIO_REMOTETRACK_START},
         {"wrapper.StartPlayback()", "wrapper.StartPlayback()"}},
        {false, {AUDIO_LOCALTRACK_STOP}, {}},
        {true, {AUDIO_LOCALTRACK_STOP}, {"wrapper.StopCapture(5)"}},
        {false, {AUDIO_LOCALTRACK_START, AUDIO_LOCALTRACK_STOP}, {"wrapper.StartCapture(5)", "wrapper.StopCapture(5)"}},
        {false,
         {AUDIO_DTMF_START, AUDIO_DTMF_STOP, AUDIO_DTMF_STOP},
         {"wrapper.StartPlayback()", "wrapper.StopPlayback()"}},
        {false, {AUDIO_SHARINGTRACK_STOP}, {}},
        {true, {AUDIO_SHARINGTRACK_STOP}, {"wrapper.StopAudioSharing()"}},
        {true,
         {AUDIO_REMOTETRACK_SPECIALINIT, AUDIO_REMOTETRACK_STOP, AUDIO_REMOTETRACK_SPECIALINIT},
         {"wrapper.SpecialInitPlayback()", "wrapper.StopPlayback()"}},
        {false,
         {AUDIO_LOCALTRACK_SPECIALINIT, AUDIO_LOCALTRACK_STOP, AUDIO_LOCALTRACK_SPECIALINIT},
         {"wrapper.SpecialInitCapture()", "wrapper.SpecialInitCapture()"}},
        {true, {AUDIO_LOCALTRACK_DISPOSE, AUDIO_LOCALTRACK_DISPOSE}, {"wrapper.DisposeCaptureUnit()"}},
        {false, {AUDIO_REMOTETRACK_DISPOSE, AUDIO_REMOTETRACK_DISPOSE}, {"wrapper.DisposePlaybackUnit()"}},
        {false,
         {AUDIO_LOCALTRACK_MANDATORY_START, AUDIO_LOCALTRACK_MANDATORY_STOP, AUDIO_REMOTETRACK_MANDATORY_START,
          AUDIO_REMOTETRACK_MANDATORY_STOP},
         {"wrapper.MandatoryStartOrStopCaptureUnit(1)", "wrapper.MandatoryStartOrStopCaptureUnit(0)",
          "wrapper.MandatoryStartOrStopPlaybackUnit(1)", "wrapper.MandatoryStartOrStopPlaybackUnit(0)"}},
        {false, {AUDIO_SHARINGTRACK_START, AUDIO_SHARINGTRACK_START}, {"wrapper.StartAudioSharing()"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Each row needs a fresh engine and environment, since state left by one row would change
        // the calls of the next. The first row, for example, ends with playback running, which
        // would swallow a later start.
        DropEngine();
        engine = NewEngine();
        MakeEnvironmentCounting(cases[i].counting);
        for (auto report : cases[i].reports)
            EXPECT_EQ(Report(report, 5), ZEQ_S_OK);
        // The whole list is compared, so an extra call or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(Wrapper(), cases[i].calls);
    }
}

// Runs with the toggle off, where the engine decides by its own state whether a stop is forwarded.
// A path marked as running despite the failed start would show up as a StopPlayback call.
TEST_F(TrackStatus, FailedStartLeavesThePathStoppedAndIsReturned)
{
    MakeEnvironmentCounting(false);
    // Results are scripted by method name, so only StartPlayback fails here.
    hook.state.wrapper->results["StartPlayback"] = 0x46004001;
    EXPECT_EQ(Report(AUDIO_REMOTETRACK_START), ZEQ_E_FAIL);
    hook.state.wrapper->results.clear();
    EXPECT_EQ(Report(AUDIO_REMOTETRACK_STOP), ZEQ_S_OK);
    EXPECT_EQ(Wrapper(), Strings{"wrapper.StartPlayback()"}) << "no stop of a path that never started";
}

// Uninit has to stop what is still running. Capture is stopped with the channel remembered from
// its start, 9, and sharing after it. Playback was never started and gets no stop.
TEST_F(TrackStatus, UninitStopsTheRunningPathsUnlessTheAudioEngineCounts)
{
    MakeEnvironmentCounting(false);
    EXPECT_EQ(Report(AUDIO_LOCALTRACK_START, 9), ZEQ_S_OK);
    EXPECT_EQ(Report(AUDIO_SHARINGTRACK_START), ZEQ_S_OK);
    journal.Clear();
    engine->Uninit();
    EXPECT_EQ(Wrapper(), (Strings{"wrapper.StopCapture(9)", "wrapper.StopAudioSharing()"}));
}

// A global, because the sleep hook is a plain function pointer and cannot carry state of its own.
int g_sleeps = 0;
void CountSleep(uint32_t milliseconds)
{
    // Each round asks for 30 ms, so the 50 rounds of a time-out add up to the 1500 ms named in the
    // trace.
    EXPECT_EQ(milliseconds, 30u);
    ++g_sleeps;
}

// The sharing wait counts its rounds instead of sleeping while it lives.
struct CountedSharingWait {
    CountedSharingWait()
    {
        g_sleeps = 0;
        zeq::CZeqMediaEngine::SetSharingWaitSleep(&CountSleep);
    }
    // The hook belongs to the class and not to one engine, so it has to be removed or it would
    // stay active in later tests.
    ~CountedSharingWait() { zeq::CZeqMediaEngine::SetSharingWaitSleep(nullptr); }
};

// Nothing supplies the shared device here, so the wait uses up its 50 rounds. The engine then
// takes the start back with StopAudioSharing and reports the failure.
TEST_F(TrackStatus, SharingWaitTimesOutWithoutTheSharedDevice)
{
    CountedSharingWait wait;
    MakeEnvironmentCounting(false);
    // This setting brings in the wait. Without it a sharing start succeeds with no device at all,
    // as the table of ReportsBecomeWrapperCalls shows.
    ASSERT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(Report(AUDIO_SHARINGTRACK_START), ZEQ_E_FAIL);
    EXPECT_EQ(g_sleeps, 50);
    EXPECT_EQ(Wrapper(), (Strings{"wrapper.StartAudioSharing()", "wrapper.StopAudioSharing()"}));
    // Both outcomes are traced with the same wording. Only the result and the time spent tell a
    // time-out from a success.
    EXPECT_TRUE(HasLine("CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 0 , "
                        "spend 1500 ms!",
                        2));
    journal.Clear();
    EXPECT_EQ(Report(AUDIO_SHARINGTRACK_STOP), ZEQ_S_OK);
    EXPECT_TRUE(Wrapper().empty()) << "the sharing flag was cleared by the time-out";
}

// An engine whose volume controllers are the test's: each request hands
// out the fake with one more reference.
class ControllerEngine : public zeq::CZeqMediaEngine {
public:
    explicit ControllerEngine(zeqtest::FakeVolumeController& controller)
        : CZeqMediaEngine(false, 7), m_controller(controller)
    {}
    // The caller gets a reference of its own and has to release it. The type is recorded as an int
    // so that the test can compare plain numbers.
    ZEQRESULT CreateAudioVolumeController(IZeqAudioVolumeController** ppController, ZeqDeviceInOutType eType) override
    {
        requestedTypes.push_back(static_cast<int>(eType));
        m_controller.AddRef();
        *ppController = &m_controller;
        return ZEQ_S_OK;
    }
    std::vector<int> requestedTypes;

private:
    // Borrowed: references are added for each request, not for this member.
    zeqtest::FakeVolumeController& m_controller;
};

// Each round sleeps first, then asks for the device, and adds 30 ms only if there was none. A
// device that appears on the fourth query therefore costs 4 sleeps but is traced as 3 * 30 = 90
// ms, and one found at once as 0 ms.
TEST_F(TrackStatus, SharingWaitAsksTheVolumeControllerForItsDevice)
{
    struct Case {
        int deviceFromCall; // 0: the controller never has a device
        ZEQRESULT result;
        // Expected number of rounds, which is also the number of sleeps, device queries and
        // controller requests.
        int attempts;
        Strings wrapper;
        std::string line;
    };
    const Case cases[] = {
        {4,
         ZEQ_S_OK,
         4,
         {"wrapper.StartAudioSharing()"},
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 1 , spend 90 ms!"},
        {1,
         ZEQ_S_OK,
         1,
         {"wrapper.StartAudioSharing()"},
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 1 , spend 0 ms!"},
        {0,
         ZEQ_E_FAIL,
         50,
         {"wrapper.StartAudioSharing()", "wrapper.StopAudioSharing()"},
         "CZeqMediaEngine::AudioTrackStatusChanged(), start mac sharing success in 1.5s! result = 0 , spend 1500 ms!"},
    };
    CountedSharingWait wait;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceFromCall);
        zeqtest::FakeMediaDevice device;
        zeqtest::FakeVolumeController controller;
        controller.device = c.deviceFromCall > 0 ? &device : nullptr;
        controller.deviceFromCall = c.deviceFromCall;
        DropEngine();
        // Kept under its own type, because requestedTypes exists only in the subclass.
        auto* own = new ControllerEngine(controller);
        own->AddRef();
        engine = own;
        MakeEnvironmentCounting(false);
        ASSERT_EQ(engine->EnableSCKAudioSharingOnMac(true), ZEQ_S_OK);
        // Enabling the capture may leave calls and trace lines of its own. The sleep counter is
        // reset here too, as one CountedSharingWait serves all rows.
        journal.Clear();
        capture.Clear();
        g_sleeps = 0;

        EXPECT_EQ(Report(AUDIO_SHARINGTRACK_START), c.result);
        EXPECT_EQ(g_sleeps, c.attempts);
        EXPECT_EQ(controller.GetDeviceCalls(), c.attempts);
        // A controller is requested anew in every round, each time with type 3, so the first row
        // gives {3, 3, 3, 3}.
        EXPECT_EQ(own->requestedTypes, std::vector<int>(c.attempts, 3)) << "the shared-audio device's controller";
        EXPECT_EQ(Wrapper(), c.wrapper);
        EXPECT_TRUE(HasLine(c.line, 2));
        EXPECT_EQ(controller.GetRefCount(), 1u) << "every controller handed out is given back";
        EXPECT_EQ(device.GetRefCount(), 1u) << "the device handed out is given back";
    }
    DropEngine();
}

class EngineFactories : public zeqtest::EngineAudioTest {};

// Repeated requests for the audio device notifier or the status notifier return the same object,
// and each adds one reference that the caller must release. A direction that is not supported
// fails and clears the out pointer.
TEST_F(EngineFactories, CachedObjectsAreHandedOutAgainWithOneMoreReference)
{
    zeq::IZeqMediaDeviceNotifier* first = nullptr;
    zeq::IZeqMediaDeviceNotifier* second = nullptr;
    ASSERT_EQ(
        engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, static_cast<zeq::ZeqDeviceInOutType>(0), &first),
        ZEQ_S_OK);
    ASSERT_EQ(
        engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, static_cast<zeq::ZeqDeviceInOutType>(0), &second),
        ZEQ_S_OK);
    EXPECT_EQ(first, second);
    const auto held = first->GetRefCount();
    zeq::IZeqMediaDeviceNotifier* third = nullptr;
    ASSERT_EQ(
        engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, static_cast<zeq::ZeqDeviceInOutType>(0), &third),
        ZEQ_S_OK);
    EXPECT_EQ(third->GetRefCount(), held + 1);
    third->Release();
    // Starts out non-null, so the null afterwards proves that the engine wrote it. It is a bare
    // copy of the pointer and owns no reference.
    zeq::IZeqMediaDeviceNotifier* other = first;
    EXPECT_EQ(
        engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, static_cast<zeq::ZeqDeviceInOutType>(2), &other),
        ZEQ_E_FAIL);
    EXPECT_EQ(other, nullptr);

    zeq::IZeqAudioEngineStatusNotifier* s1 = nullptr;
    zeq::IZeqAudioEngineStatusNotifier* s2 = nullptr;
    ASSERT_EQ(engine->CreateAudioEngineStatusNotifier(&s1), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateAudioEngineStatusNotifier(&s2), ZEQ_S_OK);
    EXPECT_EQ(s1, s2);
    const auto statusHeld = s1->GetRefCount();

    // The test's own references keep both objects alive through Uninit, which is why their counts
    // can still be read after it.
    engine->Uninit();
    EXPECT_LT(first->GetRefCount(), held) << "the engine's reference is given up with the environment";
    EXPECT_LT(s1->GetRefCount(), statusHeld);
    // Both names point to one object, but two requests were made, so two releases are due.
    first->Release();
    second->Release();
    s1->Release();
    s2->Release();
}

TEST_F(EngineFactories, UnbuiltRowsAnswerNotImplementedWithANullOutPointer)
{
    // A marker that is never dereferenced; it only shows that the out pointer is overwritten even
    // when the factory refuses.
    auto* marker = reinterpret_cast<zeq::IZeqLocalScreenShareExternalTrack*>(0x1);
    EXPECT_EQ(engine->CreateLocalScreenExternalTrack(&marker), ZEQ_E_NOTIMPL);
    EXPECT_EQ(marker, nullptr);
    // The answer to a null out pointer depends on the factory: ZEQ_E_POINTER here, ZEQ_E_FAIL for
    // the device manager.
    EXPECT_EQ(engine->CreateLocalVideoTrack(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(engine->CreateAudioDeviceManager(nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(engine->GetSystemDefaultDevice(zeq::ZeqMediaType_Video, static_cast<zeq::ZeqDeviceInOutType>(0), nullptr),
              ZEQ_E_NOTIMPL);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());

    // Unlike the notifiers, indicators are not cached: two requests give two objects, each with
    // the caller's reference as its only one.
    zeq::IZeqNetworkIndicator* a = nullptr;
    zeq::IZeqNetworkIndicator* b = nullptr;
    ASSERT_EQ(engine->CreateNetworkIndicator(&a), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateNetworkIndicator(&b), ZEQ_S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    b->Release();
}

} // namespace
