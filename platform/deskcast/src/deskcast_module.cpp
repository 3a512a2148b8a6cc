// The screen-capture framework stand-in, loaded by the library at run time.
// It exports the framework's 25 entry points by name and answers as an idle
// framework does: it keeps the buffer factory it is given, has no capture
// engine or source list to hand out (null) and takes every setting (0).
// The DeskcastTesting_* exports let tests see what the loader did.
#include <atomic>

#include "zeq/ZeqShareFramework.h"

namespace {
std::atomic<zeq::ShareFrameBufferFactory*> g_pFactory{nullptr};
std::atomic<int> g_nInit{0};
std::atomic<int> g_nUninit{0};
} // namespace

extern "C" {

__attribute__((visibility("default"))) zeq::IShareCaptureEngine* CreateShareCaptureEngine(zeq::ZeqShareType)
{
    return nullptr;
}
__attribute__((visibility("default"))) int32_t DestroyShareCaptureEngine(zeq::IShareCaptureEngine*) { return 0; }
__attribute__((visibility("default"))) int32_t EnableScreenShareHWEncode(bool) { return 0; }
__attribute__((visibility("default"))) int32_t EnableScreenShareDump(bool) { return 0; }
__attribute__((visibility("default"))) zeq::IShareSourceEnumerator* CreateShareSourceEnumerator(zeq::ShareSourceType,
                                                                                              bool)
{
    return nullptr;
}
__attribute__((visibility("default"))) int32_t DestroyShareSourceEnumerator(zeq::IShareSourceEnumerator*) { return 0; }

__attribute__((visibility("default"))) void ShareEngineInit(zeq::ShareFrameBufferFactory* factory)
{
    g_pFactory.store(factory);
    g_nInit.fetch_add(1);
}

__attribute__((visibility("default"))) void ShareEngineUninit()
{
    g_pFactory.store(nullptr);
    g_nUninit.fetch_add(1);
}

__attribute__((visibility("default"))) int32_t TavEnumWindows(zeq::WindowCallback*, zeq::EnumWindowsOption) { return 0; }
__attribute__((visibility("default"))) int32_t EnableChangeAeroMode(bool) { return 0; }
__attribute__((visibility("default"))) int32_t ShareConfig(zeq::ZeqShareConfigOption, void*, uint32_t) { return 0; }
__attribute__((visibility("default"))) int32_t LaunchPLXHost() { return 0; }
__attribute__((visibility("default"))) int32_t StopPLXHost() { return 0; }
__attribute__((visibility("default"))) int32_t DkGetWindowDisplayAffinity(void*) { return 0; }
__attribute__((visibility("default"))) int32_t DkSetWindowDisplayAffinity(void*, bool) { return 0; }
__attribute__((visibility("default"))) int32_t GetGPUDetectorResult() { return 0; }
__attribute__((visibility("default"))) int32_t SetContentSharingPickerSink(zeq::IShareCaptureEngineSink*) { return 0; }
__attribute__((visibility("default"))) int32_t ActivateContentSharingPicker(bool, zeq::ShareContentPickingMode)
{
    return 0;
}
__attribute__((visibility("default"))) int32_t HandleShareCaptureEvent(zeq::ZeqShareCaptureEvent, int, void*)
{
    return 0;
}
__attribute__((visibility("default"))) int32_t UpdateContentSharingPickerExcludedWindow(int, uint32_t) { return 0; }
__attribute__((visibility("default"))) int32_t UpdateContentSharingPickerExcludedApplication(int, uint32_t)
{
    return 0;
}
__attribute__((visibility("default"))) zeq::ZeqShareType GetContentSharingPickerFilterType(uint64_t)
{
    return static_cast<zeq::ZeqShareType>(0);
}
__attribute__((visibility("default"))) int32_t StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo&)
{
    return 0;
}
__attribute__((visibility("default"))) int32_t StopWaylandSharingSession(uint32_t) { return 0; }
__attribute__((visibility("default"))) int32_t ConfigureContentSharingPicker(bool, zeq::_ShareContentPickerConfigParam*)
{
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_ShareEngineInitCount() { return g_nInit.load(); }
__attribute__((visibility("default"))) int DeskcastTesting_ShareEngineUninitCount() { return g_nUninit.load(); }
__attribute__((visibility("default"))) zeq::ShareFrameBufferFactory* DeskcastTesting_Factory()
{
    return g_pFactory.load();
}

} // extern "C"
