#include "fakes/RecordingHooks.h"

#include "ZeqDkModule.h"
#include "ZeqLibraryState.h"
#include "corekit/testing.h"

namespace zeqtest {

using corekit::testing::RecordCall;
using zeq::CZeqDkModule;

RecordingKodoHook::~RecordingKodoHook()
{
    if (m_pDestroyed)
        m_pDestroyed->fetch_add(1);
}

int32_t RecordingKodoHook::KodoVyrInit(uint32_t reserved)
{
    RecordCall("hook.KodoVyrInit(" + std::to_string(reserved) + ")");
    return vyrInitResult;
}

int32_t RecordingKodoHook::KodoVyrUninit()
{
    RecordCall("hook.KodoVyrUninit");
    return vyrUninitResult;
}

int32_t RecordingAudioHook::InitAudioModule(int32_t reserved)
{
    RecordCall("hook.InitAudioModule(" + std::to_string(reserved) + ")");
    return 0;
}

int32_t RecordingAudioHook::UninitAudioModule()
{
    RecordCall(std::string("hook.UninitAudioModule config=") + (zeq::gZEQCallConfig ? "set" : "empty"));
    return 0;
}

namespace {

std::atomic<int> g_dkInit{0};
std::atomic<int> g_dkUninit{0};
std::atomic<zeq::ShareFrameBufferFactory*> g_dkFactory{nullptr};

int32_t Answer(int slot, const char* name)
{
    RecordCall(std::string("dk.") + name);
    return 1000 + slot;
}

} // namespace

ZeqDkMockFuncStru MakeRecordingDkTable()
{
    ZeqDkMockFuncStru t{};
    t.pfnCreateShareCaptureEngine = [](zeq::ZeqShareType) {
        (void)Answer(CZeqDkModule::kCreateShareCaptureEngine, "CreateShareCaptureEngine");
        return reinterpret_cast<zeq::IShareCaptureEngine*>(uintptr_t{0x1000});
    };
    t.pfnDestroyShareCaptureEngine = [](zeq::IShareCaptureEngine*) {
        return Answer(CZeqDkModule::kDestroyShareCaptureEngine, "DestroyShareCaptureEngine");
    };
    t.pfnEnableScreenShareHWEncode = [](bool) {
        return Answer(CZeqDkModule::kEnableScreenShareHWEncode, "EnableScreenShareHWEncode");
    };
    t.pfnEnableScreenShareDump = [](bool) {
        return Answer(CZeqDkModule::kEnableScreenShareDump, "EnableScreenShareDump");
    };
    t.pfnCreateShareSourceEnumerator = [](zeq::ShareSourceType, bool) {
        (void)Answer(CZeqDkModule::kCreateShareSourceEnumerator, "CreateShareSourceEnumerator");
        return reinterpret_cast<zeq::IShareSourceEnumerator*>(uintptr_t{0x1004});
    };
    t.pfnDestroyShareSourceEnumerator = [](zeq::IShareSourceEnumerator*) {
        return Answer(CZeqDkModule::kDestroyShareSourceEnumerator, "DestroyShareSourceEnumerator");
    };
    t.pfnShareEngineInit = [](zeq::ShareFrameBufferFactory* factory) {
        RecordCall("dk.ShareEngineInit");
        g_dkFactory.store(factory);
        g_dkInit.fetch_add(1);
        // A failure, which the loader does not look at.
        return int32_t{-1};
    };
    t.pfnShareEngineUninit = []() {
        RecordCall("dk.ShareEngineUninit");
        g_dkUninit.fetch_add(1);
    };
    t.pfnTavEnumWindows = [](zeq::WindowCallback*, zeq::EnumWindowsOption) {
        return Answer(CZeqDkModule::kTavEnumWindows, "TavEnumWindows");
    };
    t.pfnEnableChangeAeroMode = [](bool) {
        return Answer(CZeqDkModule::kEnableChangeAeroMode, "EnableChangeAeroMode");
    };
    t.pfnShareConfig = [](zeq::ZeqShareConfigOption, void*, uint32_t) {
        return Answer(CZeqDkModule::kShareConfig, "ShareConfig");
    };
    t.pfnLaunchPLXHost = []() { return Answer(CZeqDkModule::kLaunchPLXHost, "LaunchPLXHost"); };
    t.pfnStopPLXHost = []() { return Answer(CZeqDkModule::kStopPLXHost, "StopPLXHost"); };
    t.pfnDkGetWindowDisplayAffinity = [](void*) {
        return Answer(CZeqDkModule::kDkGetWindowDisplayAffinity, "DkGetWindowDisplayAffinity");
    };
    t.pfnDkSetWindowDisplayAffinity = [](void*, bool) {
        return Answer(CZeqDkModule::kDkSetWindowDisplayAffinity, "DkSetWindowDisplayAffinity");
    };
    t.pfnGetGPUDetectorResult = []() { return Answer(CZeqDkModule::kGetGPUDetectorResult, "GetGPUDetectorResult"); };
    t.pfnSetContentSharingPickerSink = [](zeq::IShareCaptureEngineSink*) {
        return Answer(CZeqDkModule::kSetContentSharingPickerSink, "SetContentSharingPickerSink");
    };
    t.pfnActivateContentSharingPicker = [](bool, zeq::ShareContentPickingMode) {
        return Answer(CZeqDkModule::kActivateContentSharingPicker, "ActivateContentSharingPicker");
    };
    t.pfnHandleShareCaptureEvent = [](zeq::ZeqShareCaptureEvent, int, void*) {
        return Answer(CZeqDkModule::kHandleShareCaptureEvent, "HandleShareCaptureEvent");
    };
    t.pfnUpdateContentSharingPickerExcludedWindow = [](int, uint32_t) {
        return Answer(
            CZeqDkModule::kUpdateContentSharingPickerExcludedWindow, "UpdateContentSharingPickerExcludedWindow");
    };
    t.pfnUpdateContentSharingPickerExcludedApplication = [](int, uint32_t) {
        return Answer(CZeqDkModule::kUpdateContentSharingPickerExcludedApplication,
                      "UpdateContentSharingPickerExcludedApplication");
    };
    t.pfnGetContentSharingPickerFilterType = [](uint64_t) {
        return static_cast<zeq::ZeqShareType>(
            Answer(CZeqDkModule::kGetContentSharingPickerFilterType, "GetContentSharingPickerFilterType"));
    };
    t.pfnConfigureContentSharingPicker = [](bool, zeq::_ShareContentPickerConfigParam*) {
        return Answer(CZeqDkModule::kConfigureContentSharingPicker, "ConfigureContentSharingPicker");
    };
    t.pfnStartWaylandSharingSession = [](const _tagZeqWaylandSharingSessionInfo&) {
        return Answer(CZeqDkModule::kStartWaylandSharingSession, "StartWaylandSharingSession");
    };
    t.pfnStopWaylandSharingSession = [](uint32_t) {
        return Answer(CZeqDkModule::kStopWaylandSharingSession, "StopWaylandSharingSession");
    };
    return t;
}

int RecordingDkInitCount() { return g_dkInit.load(); }
int RecordingDkUninitCount() { return g_dkUninit.load(); }
zeq::ShareFrameBufferFactory* RecordingDkFactory() { return g_dkFactory.load(); }

void ResetRecordingDk()
{
    g_dkInit = 0;
    g_dkUninit = 0;
    g_dkFactory = nullptr;
}

} // namespace zeqtest
