#pragma once
#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "corekit/module.h"
#include "corekit/mutex.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The one place that reaches the screen-capture framework. The framework is
// loaded from the library's own directory on the first call that needs it
// (or an application's replacement table is installed instead), and every
// call into it is made under the module mutex, so that loading happens once
// and a concurrent Fini cannot unload the framework under a call.
class CZeqDkModule {
public:
    // The entry-point slots, in lookup order.
    enum Slot : int {
        kCreateShareCaptureEngine,
        kDestroyShareCaptureEngine,
        kEnableScreenShareHWEncode,
        kEnableScreenShareDump,
        kCreateShareSourceEnumerator,
        kDestroyShareSourceEnumerator,
        kShareEngineInit,
        kShareEngineUninit,
        kTavEnumWindows,
        kEnableChangeAeroMode,
        kShareConfig,
        kLaunchPLXHost,
        kStopPLXHost,
        kDkGetWindowDisplayAffinity,
        kDkSetWindowDisplayAffinity,
        kGetGPUDetectorResult,
        kSetContentSharingPickerSink,
        kActivateContentSharingPicker,
        kHandleShareCaptureEvent,
        kUpdateContentSharingPickerExcludedWindow,
        kUpdateContentSharingPickerExcludedApplication,
        kGetContentSharingPickerFilterType,
        kStartWaylandSharingSession,
        kStopWaylandSharingSession,
        kConfigureContentSharingPicker,
        kSlotCount
    };

    static bool Init();
    static bool _Init();
    static bool Init_For_Mock(void* table);
    static void Fini();
    static std::string GetModuleFileName();
    static void ClearEntryPoints();

    static IShareCaptureEngine* CreateShareCaptureEngine(ZeqShareType type);
    static int32_t DestroyShareCaptureEngine(IShareCaptureEngine* engine);
    static int32_t EnableScreenShareHWEncode(bool enable);
    static int32_t EnableScreenShareDump(bool enable);
    static IShareSourceEnumerator* CreateShareSourceEnumerator(ShareSourceType type, bool flag);
    static int32_t DestroyShareSourceEnumerator(IShareSourceEnumerator* enumerator);
    static int32_t EnumWindows(WindowCallback* callback, EnumWindowsOption option);
    static int32_t EnableChangeAeroMode(bool enable);
    static int32_t ShareConfig(ZeqShareConfigOption option, void* data, uint32_t size);
    static int32_t LaunchPLXHost();
    static int32_t StopPLXHost();
    static int32_t GetWindowDisplayAffinity(void* window);
    // An exclusion the framework took is kept here as well and given to
    // every framework loaded later: it is the window's property, and must
    // not end with the framework that was told it.
    static int32_t SetWindowDisplayAffinity(void* window, bool enable);
    // Forgets the exclusions kept for later frameworks (the process's
    // windows are gone).
    static void ForgetWindowDisplayAffinities();
    static int32_t GetGPUDetectorResult();
    static int32_t SetContentSharingPickerSink(IShareCaptureEngineSink* sink);
    static int32_t ActivateContentSharingPicker(bool activate, ShareContentPickingMode mode);
    static int32_t HandleShareCaptureEvent(ZeqShareCaptureEvent event, int value, void* data);
    static int32_t UpdateContentSharingPickerExcludedWindow(int window, uint32_t flags);
    static int32_t UpdateContentSharingPickerExcludedApplication(int application, uint32_t flags);
    static ZeqShareType GetContentSharingPickerFilterType(uint64_t filter);
    static int32_t StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo& info);
    static int32_t StopWaylandSharingSession(uint32_t session);
    static int32_t ConfigureContentSharingPicker(bool enable, _ShareContentPickerConfigParam* config);

    // The replacement table that is installed instead of loading the
    // framework (the first one given to Init_For_Mock).
    static void* m_pMockFuncStru;

private:
    template <class Fn, class R, class... Args>
    static R Forward(Slot slot, R missing, Args&&... args);
    template <class Fn, class R, class... Args>
    static R ForwardLoaded(Slot slot, R missing, Args&&... args);
    [[nodiscard]] static bool LoadFramework();
    // Gives the kept exclusions to the framework just made available.
    static void GiveKeptDisplayAffinities();

    static corekit::_ZEQ_HMODULE m_hModule;
    static corekit::CRkMutexThreadRecursive m_Mutex;
    static std::atomic<void*> m_pEntryPoints[kSlotCount];
    // The windows kept out of every capture; under m_Mutex.
    static std::set<void*> m_excludedWindows;
};

// Turns a result of the screen-capture framework into a library result.
ZEQRESULT ZEQRESULT2ZEQRESULT(int result);

} // namespace zeq
