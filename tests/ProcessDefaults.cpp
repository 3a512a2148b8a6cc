#include "ProcessDefaults.h"
#include "kodo/source_events_testing.h"

#include <dlfcn.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "Eventually.h"
#include "ZeqAudioDevice.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqDkModule.h"
#include "ZeqKodoHook.h"
#include "ZeqFuncTracer.h"
#include "ZeqLibraryState.h"
#include "ZeqMediaEngine.h"
#include "ZeqMediaEngineShared.h"
#include "ZeqMediaFileCapturer.h"
#include "ZeqMediaFileRenderer.h"
#include "ZeqMediaSession.h"
#include "ZeqSafeLog.h"
#include "ZeqVideoCaptureDevice.h"
#include "ZeqVideoCaptureDeviceEnumerator.h"
#include "corekit/assertion_testing.h"
#include "corekit/clock.h"
#include "corekit/crash.h"
#include "corekit/debug_file_config_testing.h"
#include "corekit/device_model_testing.h"
#include "corekit/primary_ip.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/encoder_testing.h"
#include "kodo/filter_testing.h"
#include "kodo/image_testing.h"
#include "kodo/source_param_testing.h"
#include "kodo/share_fps_testing.h"
#include "kodo/share_load_testing.h"
#include "kodo/testing.h"
#include "ZeqCameraAssistant.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"
#include "trackvault/testing.h"
#include "velo/network_testing.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeqtest {

namespace {

// What the process had before the first test ran.
struct StartValues {
    int traceMask = corekit::get_external_trace_mask();
    uint8_t iosCaptureVPIO = zeq::g_uOptionIOSCaptureVPIO;
    uint8_t iosSessionControlDisable = zeq::g_uOptionIOSSessionControlDisable;
    uint8_t dravAECMode = zeq::g_uOptionDRAVAECMode;
    bool globalAudioDeviceEnum = zeq::engine_detail::g_bEnableGlobalAudioDeviceEnum.load();
    bool defaultServer4PrimaryIp = corekit::IsDefaultServer4PrimaryIpEnabled();
};

const StartValues& Start()
{
    static const StartValues values;
    return values;
}

// A suite with threads (its name says "Threads", the torture suites among
// them) runs with the RTP stack's report threads sending, as a call has
// them, so that it meets those threads too. Any other test's transports
// are not the report threads' to call at random moments: it sends its
// reports itself, or lets them go for itself. Between tests (and outside
// any test) the reports are held.
bool RunsAsACall()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test && std::string(test->test_suite_name()).find("Threads") != std::string::npos;
}

// The safe logger's level before any call of safe_init_logger.
constexpr unsigned kSafeLogLevel = 1;
// A library left initialised gets at most this many ZeqUninit calls.
constexpr int kMaxUninits = 64;

// Silences the trace while it lives, so that restoring writes no line.
class SilentTrace {
public:
    SilentTrace() : m_mask(corekit::get_external_trace_mask()) { corekit::set_external_trace_mask(-1); }
    ~SilentTrace() { corekit::set_external_trace_mask(m_mask); }
    SilentTrace(const SilentTrace&) = delete;
    SilentTrace& operator=(const SilentTrace&) = delete;

private:
    int m_mask;
};

// True when a factory is installed at the injection point of T (the
// default class is made otherwise). Reading means taking the factory out and
// putting it back.
template <class T>
bool FactoryInstalled()
{
    SilentTrace silent;
    std::function<int32_t(T*&)> factory = zeq::setInjectHook(std::function<int32_t(T*&)>());
    const bool installed = static_cast<bool>(factory);
    zeq::setInjectHook(std::move(factory));
    return installed;
}

template <class T>
void RemoveFactory()
{
    zeq::setInjectHook(std::function<int32_t(T*&)>());
}

bool FrameworkLoaded()
{
    const std::string path = zeq::CZeqDkModule::GetModuleFileName();
    if (path.empty())
        return false;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void RestoreLibrary()
{
    for (int i = 0; i < kMaxUninits && zeq::CurrentCallConfig(); ++i)
        ZeqUninit();
    zeq::CZeqDkModule::Fini();
    zeq::CZeqDkModule::m_pMockFuncStru = nullptr;
    zeq::CZeqDkModule::ForgetWindowDisplayAffinities();
    zeq::setKodoHook(nullptr);
    RemoveFactory<zeq::IZeqAudioInterfaceHook>();
    RemoveFactory<zeq::IVeloHook>();
    RemoveFactory<zeq::IZeqEngineSettingHook>();
    zeq::CZeqMediaEngine::SetSharingWaitSleep(nullptr);
    zeq::CZeqAudioDevice::ResetTraceCounters();
    zeq::CZeqAudioDeviceEnumerator::ResetTraceCounters();
    zeq::CZeqAudioSysDefaultDevice::ResetTraceCounters();
    zeq::CZeqMediaSession::ResetTraceCounters();
    zeq::CZeqMediaFileCapturer::ResetTraceCounters();
    zeq::CZeqMediaFileRenderer::ResetTraceCounters();
    zeq::CZeqVideoCaptureDevice::ResetTraceCounters();
    zeq::CZeqVideoCaptureDeviceEnumerator::ResetTraceCounters();
    zeq::CZeqCallCounter::ResetAll();
    zeq::g_uOptionIOSCaptureVPIO = Start().iosCaptureVPIO;
    zeq::g_uOptionIOSSessionControlDisable = Start().iosSessionControlDisable;
    zeq::g_uOptionDRAVAECMode = Start().dravAECMode;
    zeq::engine_detail::g_bEnableGlobalAudioDeviceEnum.store(Start().globalAudioDeviceEnum);
    safe_init_logger(kSafeLogLevel, nullptr);
}

void RestoreStandIns()
{
    corekit::testing::ClearMockTime();
    corekit::testing::FailNextLocks(0);
    corekit::testing::FailNextWallClockReads(0);
    corekit::testing::ClearModuleControls();
    corekit::testing::ClearMacOSVersion();
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
    corekit::testing::FailNextThread0Posts(0);
    corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Worker);
    corekit::testing::FailNextTaskThreadCreations(0);
    corekit::testing::FailNextTaskThreadPosts(0);
    corekit::testing::ResetAssertionReports();
    corekit::testing::ClearRefusals();
    corekit::set_rido_external_crash_sink(nullptr);
    corekit::EnableDefaultServer4PrimaryIp(Start().defaultServer4PrimaryIp);

    zeqStore::testing::ResetStore();

    tavaudioengine::testing::ResetDevices();
    tavaudioengine::testing::ClearFailures();
    tavaudioengine::testing::ClearDeviceManagerFailures();
    tavaudioengine::testing::ResetCodecRecords();
    tavaudioengine::testing::ResetVolumeControls();
    tavaudioengine::testing::SetPartialRecordFill(false);
    tavaudioengine::testing::ClearEngineCallFailures();
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    tavaudioengine::ResetCaptureSignal();
    tavaudioengine::testing::ResetModuleOptions();
    tavaudioengine::testing::FailNextWavFileIOCreations(0);
    CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo(false);

    kodo::testing::FailNextRendererCreations(0, 0);
    kodo::testing::ResetCameras();
    corekit::testing::RunSingletonCleanUp();
    kodo::testing::ResetCaptureEngines();
    kodo::testing::ResetFilters();
    kodo::testing::AnswerNextSourceChannelCreation(0, true);
    for (int i = 0; i < static_cast<int>(kodo::testing::SourceEvent::Count); ++i)
        kodo::testing::AnswerNextSourceEvent(static_cast<kodo::testing::SourceEvent>(i), 0);
    kodo::testing::ResetListenChannelControls();
    kodo::testing::FailNextImageDecoderCreations(0);
    kodo::testing::FailSourceParam(0, 0);
    kodo::testing::FailSourceConfigWrites(0);
    kodo::testing::FailSourceConfigReads(0);
    kodo::testing::FailNextStartSend(0);
    kodo::testing::FailNextSourceParam(0, 0);
    kodo::testing::FailNextStopSend(0);
    kodo::testing::SetHardwareH264Support(false);
    kodo::testing::SetShareSpcFps(0);
    kodo::testing::FixSourceEncodeTime(-1);
    kodo::testing::KeepLastEncodedAccessUnit(false);
    zeqStore::testing::SetStatisticsAnswer(0);
    corekit::testing::FailSingletonMutex(false);
    corekit::testing::ClearDebugConfig();
    corekit::testing::ClearDeviceModel();

    velo::testing::FailNextInit(0);
    velo::testing::FailNextUninit(0);
    velo::testing::FailNextOption(0);
    velo::testing::ResetOptions();
    velo::testing::ClearNetworkMetrics();
    velo::testing::SetNetworkGrade(0);
    velo::testing::HoldRtcpReports(!RunsAsACall());
    velo::testing::SetRtcpClock(0);
}

// What a test starts and must stop again (there is no putting these back
// from outside): the stand-ins' start-up depths and the audio engine's
// wrappers per call.
struct Depths {
    int audioModule = tavaudioengine::testing::ModuleInitDepth();
    int audioWrappers = tavaudioengine::testing::WrapperCount();
    int videoEngine = kodo::testing::InitDepth();
    int rtpStack = velo::testing::InitDepth();
    int utility = corekit::testing::RidoInitDepth();
    int taskThreads = corekit::testing::LiveTaskThreadCount();
};

void CompareDepths(const Depths& before, const Depths& after, std::vector<std::string>& changed)
{
    auto check = [&](int was, int is, const char* what) {
        if (was != is)
            changed.push_back(std::string(what) + " " + std::to_string(was) + " -> " + std::to_string(is));
    };
    check(before.audioModule, after.audioModule, "audio module start-ups");
    check(before.audioWrappers, after.audioWrappers, "audio engine wrappers (CreateInstance without ReleaseInstance)");
    check(before.videoEngine, after.videoEngine, "video engine start-ups");
    check(before.rtpStack, after.rtpStack, "RTP stack start-ups");
    check(before.utility, after.utility, "utility framework start-ups");
    check(before.taskThreads, after.taskThreads, "task threads (CreateUserTaskThread without Destory)");
}

// After every test: what it left changed is a failure of that test's
// isolation, and is put back so that the next test starts clean.
class LeakListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { (void)Start(); }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        velo::testing::HoldRtcpReports(!RunsAsACall());
        m_depths = Depths();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        std::vector<std::string> changed = ChangedProcessSettings();
        RestoreProcessDefaults();
        CompareDepths(m_depths, Depths(), changed);
        velo::testing::HoldRtcpReports(true);
        for (const std::string& setting : changed)
            ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                          << " left a process-wide setting changed: " << setting;
    }

    Depths m_depths;
};

std::vector<std::string> CameraNames(const std::vector<kodo::testing::CameraSpec>& cameras)
{
    std::vector<std::string> names;
    for (const kodo::testing::CameraSpec& camera : cameras)
        names.push_back(camera.uniqueName);
    return names;
}

const bool g_listening = [] {
    velo::testing::HoldRtcpReports(true);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeakListener);
    return true;
}();

} // namespace

void RestoreProcessDefaults()
{
    // The sinks go first, so that nothing below reaches a test's sink.
    ZeqSetTraceSink(nullptr);
    {
        SilentTrace silent;
        RestoreLibrary();
        RestoreStandIns();
    }
    corekit::set_external_trace_mask(Start().traceMask);
}

// The report threads are compared with how the running test starts (let go
// for a suite with threads), the rest with how the process started.
std::vector<std::string> ChangedProcessSettings()
{
    std::vector<std::string> changed;
    auto check = [&](bool differs, const char* what) {
        if (differs)
            changed.emplace_back(what);
    };
    check(corekit::get_external_trace_mask() != Start().traceMask, "trace mask");
    check(zeq::g_externalTraceSink != nullptr, "trace sink (ZeqSetTraceSink)");
    check(corekit::get_rido_external_trace_sink() != nullptr, "utility framework trace sink");
    check(corekit::get_rido_external_crash_sink() != nullptr, "crash event callback");
    check(corekit::get_mock_time() != corekit::kMockTimeUnset, "mock clock");
    check(corekit::testing::PendingRefusals() != 0, "refused registrations or removals (RefuseNextCalls)");
    check(velo::testing::RtcpReportsHeld() == RunsAsACall(), "RTCP reports held or let go (HoldRtcpReports)");
    check(velo::testing::GetRtcpClock() != 0, "RTCP test clock (SetRtcpClock)");
    check(zeq::CZeqCameraAssistant::HasOpenCameras(), "camera assistant with open cameras");
    // A video object a test let go may still be held for a moment by an
    // event or delivery in flight on another thread: it is a leak only when
    // it stays.
    auto staysAlive = [](auto live) { return !zeqtest::Eventually([&] { return live() == 0; }); };
    check(staysAlive(kodo::testing::LiveCaptureEngines), "capture engines alive");
    check(staysAlive(kodo::testing::LiveListenChannels), "listen channels alive");
    check(staysAlive([] {
              return kodo::testing::LiveFilters(kodo::testing::FilterKind::Gesture) +
                     kodo::testing::LiveFilters(kodo::testing::FilterKind::Portrait) +
                     kodo::testing::LiveFilters(kodo::testing::FilterKind::PortraitCoreML);
          }),
          "gesture or portrait filters alive");
    check(staysAlive(kodo::testing::LiveEngines), "video engine objects alive");
    check(zeqStore::testing::StatisticsAnswer() != 0, "trackvault statistics answer (SetStatisticsAnswer)");
    check(zeq::CurrentCallConfig() != nullptr, "library initialised (ZeqInit without ZeqUninit)");
    check(zeq::CZeqDkModule::m_pMockFuncStru != nullptr, "screen-capture table (ZeqSetDkModuleHook)");
    check(FrameworkLoaded(), "screen-capture framework loaded");
    {
        const std::shared_ptr<zeq::IZeqKodoHookInterface> hook = zeq::getKodoHook();
        const zeq::IZeqKodoHookInterface* installed = hook.get();
        check(installed && typeid(*installed) != typeid(zeq::CZeqKodoHook), "video engine hook (setKodoHook)");
    }
    check(FactoryInstalled<zeq::IZeqAudioInterfaceHook>(), "audio module hook (setInjectHook)");
    check(FactoryInstalled<zeq::IVeloHook>(), "RTP stack hook (setInjectHook)");
    check(FactoryInstalled<zeq::IZeqEngineSettingHook>(), "engine settings hook (setInjectHook)");
    check(zeq::g_uOptionIOSCaptureVPIO != Start().iosCaptureVPIO ||
              zeq::g_uOptionIOSSessionControlDisable != Start().iosSessionControlDisable ||
              zeq::g_uOptionDRAVAECMode != Start().dravAECMode,
          "process-wide audio options");
    check(zeq::engine_detail::g_bEnableGlobalAudioDeviceEnum.load() != Start().globalAudioDeviceEnum,
          "global audio device enumerator (EnableGlobalAudioDeviceEnumerator)");
    check(corekit::IsDefaultServer4PrimaryIpEnabled() != Start().defaultServer4PrimaryIp,
          "default server for the primary IP address");
    check(zeqStore::testing::SubscriptionCount() != 0, "configuration store subscriptions");
    check(tavaudioengine::testing::GatherAudioDriverInfoEnabled(), "audio driver information gathering");
    check(CameraNames(kodo::testing::Cameras()) != CameraNames(kodo::testing::DefaultCameras()) ||
              !kodo::testing::VirtualCamerasEnabled(),
          "video engine cameras (kodo::testing::AddCamera, RemoveCamera, KodoVyrSetEnableVirtualCamera)");
    check(tavaudioengine::testing::GetAudioPacing() != tavaudioengine::testing::AudioPacing::RealTime,
          "audio device pacing (SetAudioPacing)");
    return changed;
}

} // namespace zeqtest
