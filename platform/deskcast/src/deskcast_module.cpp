// The screen-capture framework stand-in, loaded by the library at run time.
// It exports the framework's 25 entry points by name: it keeps the buffer
// factory it is given, makes capturers and source lists over its synthetic
// desktop (scene.h) and takes every other setting (0) but a change of the
// composition mode, which it does not have (module_config.cpp). The sharing
// host, the dump switch and the content-sharing picker keep their state; a
// window's display affinity, kept in the scene, keeps it out of every
// capture. The DeskcastTesting_* exports let tests see what the loader and
// the library did (testing.cpp for the desktop and capturers).
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "capturer.h"
#include "module_config.h"
#include "registry.h"
#include "scene.h"
#include "share_source.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqShareFramework.h"

namespace {
std::atomic<zeq::ShareFrameBufferFactory*> g_pFactory{nullptr};
std::atomic<int> g_nInit{0};
std::atomic<int> g_nUninit{0};

// The framework's answer for a call that had nothing to do.
constexpr int32_t kNothingDone = -305;

struct FrameworkState {
    std::mutex mutex;
    bool bDumpEnabled = false;
    bool bHostRunning = false;
    bool bPickerActive = false;
    int32_t iPickerMode = 0;
    bool bPickerConfigured = false;
    bool bPickerEnabled = false;
    zeq::_ShareContentPickerConfigParam pickerConfig{};
    // The framework's own share configuration, the last value per id, and
    // the capture events the library handed back.
    std::map<int32_t, std::vector<uint8_t>> shareConfig;
    int iHandledEvents = 0;
    int32_t iHandledEvent = 0;
    int32_t iHandledData = 0;
    void* pHandledDetail = nullptr;
};

// Lives as long as the framework stays loaded.
FrameworkState& State()
{
    static FrameworkState state;
    return state;
}
} // namespace

namespace deskcast {
zeq::ShareFrameBufferFactory* CurrentFrameFactory() { return g_pFactory.load(); }
} // namespace deskcast

extern "C" {

__attribute__((visibility("default"))) zeq::IShareCaptureEngine* CreateShareCaptureEngine(zeq::ZeqShareType type)
{
    return deskcast::CreateCapturer(type);
}
__attribute__((visibility("default"))) int32_t DestroyShareCaptureEngine(zeq::IShareCaptureEngine* engine)
{
    return deskcast::DestroyCapturer(engine);
}
__attribute__((visibility("default"))) int32_t EnableScreenShareHWEncode(bool) { return 0; }
__attribute__((visibility("default"))) int32_t EnableScreenShareDump(bool enable)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().bDumpEnabled = enable;
    return 0;
}
__attribute__((visibility("default"))) zeq::IShareSourceEnumerator*
CreateShareSourceEnumerator(zeq::ShareSourceType type, bool autoUpdate)
{
    if (type != zeq::ShareSourceTypeApplication && type != zeq::ShareSourceTypeDesktop)
        return nullptr;
    return new deskcast::ShareSourceEnumerator(type, autoUpdate);
}
__attribute__((visibility("default"))) int32_t DestroyShareSourceEnumerator(zeq::IShareSourceEnumerator* enumerator)
{
    auto* own = dynamic_cast<deskcast::ShareSourceEnumerator*>(enumerator);
    if (!own)
        return ZEQ_E_INVALIDARG;
    deskcast::ShareSourceEnumerator::Destroy(own);
    return 0;
}

__attribute__((visibility("default"))) int32_t ShareEngineInit(zeq::ShareFrameBufferFactory* factory)
{
    g_pFactory.store(factory);
    g_nInit.fetch_add(1);
    return 0;
}

__attribute__((visibility("default"))) void ShareEngineUninit()
{
    g_pFactory.store(nullptr);
    g_nUninit.fetch_add(1);
}

__attribute__((visibility("default"))) int32_t EnableChangeAeroMode(bool enable)
{
    return deskcast::ModuleEnableChangeAeroMode(enable);
}
__attribute__((visibility("default"))) int32_t ShareConfig(zeq::ZeqShareConfigOption option, void* value, uint32_t size)
{
    // A refusal a test asked for keeps nothing.
    if (const int32_t refused = deskcast::ModuleShareConfig(option, value, size))
        return refused;
    // Nothing to keep: taken as the framework takes it.
    if (!value || size == 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(value);
    std::lock_guard<std::mutex> lock(State().mutex);
    State().shareConfig[static_cast<int32_t>(option)].assign(bytes, bytes + size);
    return 0;
}
__attribute__((visibility("default"))) int32_t LaunchPLXHost()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().bHostRunning)
        return kNothingDone;
    State().bHostRunning = true;
    return 0;
}

__attribute__((visibility("default"))) int32_t StopPLXHost()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!State().bHostRunning)
        return kNothingDone;
    State().bHostRunning = false;
    return 0;
}

// 1 while the window is kept out of captures, 0 otherwise.
__attribute__((visibility("default"))) int32_t DkGetWindowDisplayAffinity(void* window)
{
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    const auto handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(window));
    return deskcast::TheScene().captureExcludedWindows.count(handle) != 0 ? 1 : 0;
}

// Every capturer leaves an excluded window out of its frames from the next
// frame on, whatever it shares.
__attribute__((visibility("default"))) int32_t DkSetWindowDisplayAffinity(void* window, bool exclude)
{
    if (!window)
        return ZEQ_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    const auto handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(window));
    std::set<int64_t>& excluded = deskcast::TheScene().captureExcludedWindows;
    if (exclude)
        excluded.insert(handle);
    else
        excluded.erase(handle);
    return 0;
}
__attribute__((visibility("default"))) int32_t GetGPUDetectorResult() { return 0; }
__attribute__((visibility("default"))) int32_t SetContentSharingPickerSink(zeq::IShareCaptureEngineSink* sink)
{
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    deskcast::TheScene().pickerSink = sink;
    return 0;
}
__attribute__((visibility("default"))) int32_t ActivateContentSharingPicker(bool activate,
                                                                            zeq::ShareContentPickingMode mode)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().bPickerActive = activate;
    State().iPickerMode = static_cast<int32_t>(mode);
    return 0;
}
__attribute__((visibility("default"))) int32_t HandleShareCaptureEvent(zeq::ZeqShareCaptureEvent event, int data,
                                                                       void* detail)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    ++State().iHandledEvents;
    State().iHandledEvent = static_cast<int32_t>(event);
    State().iHandledData = data;
    State().pHandledDetail = detail;
    return 0;
}
// 1 adds, -1 removes, 0 clears the excluded windows.
__attribute__((visibility("default"))) int32_t UpdateContentSharingPickerExcludedWindow(int change, uint32_t window)
{
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    return deskcast::UpdateExclusion(deskcast::TheScene().pickerExcludedWindows, change, window);
}
__attribute__((visibility("default"))) int32_t UpdateContentSharingPickerExcludedApplication(int change,
                                                                                             uint32_t application)
{
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    return deskcast::UpdateExclusion(deskcast::TheScene().pickerExcludedApplications, change, application);
}
// The share type in the sequence's low four bits when that is 1 to 4.
__attribute__((visibility("default"))) zeq::ZeqShareType GetContentSharingPickerFilterType(uint64_t sequence)
{
    const uint64_t type = sequence & 0xF;
    return static_cast<zeq::ZeqShareType>(type >= 1 && type <= 4 ? type : 0);
}
__attribute__((visibility("default"))) int32_t StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo&)
{
    return 0;
}
__attribute__((visibility("default"))) int32_t StopWaylandSharingSession(uint32_t) { return 0; }
__attribute__((visibility("default"))) int32_t
ConfigureContentSharingPicker(bool enable, zeq::_ShareContentPickerConfigParam* config)
{
    if (!config)
        return ZEQ_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().bPickerConfigured = true;
    State().bPickerEnabled = enable;
    State().pickerConfig = *config;
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_ShareEngineInitCount() { return g_nInit.load(); }
__attribute__((visibility("default"))) int DeskcastTesting_ShareEngineUninitCount() { return g_nUninit.load(); }
__attribute__((visibility("default"))) zeq::ShareFrameBufferFactory* DeskcastTesting_Factory()
{
    return g_pFactory.load();
}

__attribute__((visibility("default"))) int DeskcastTesting_DumpEnabled()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().bDumpEnabled ? 1 : 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_HostRunning()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().bHostRunning ? 1 : 0;
}

// The picker's state: active flag and mode, and whether it was configured
// (then enabled flag and range).
__attribute__((visibility("default"))) int DeskcastTesting_PickerActive()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().bPickerActive ? 1 : 0;
}

__attribute__((visibility("default"))) int32_t DeskcastTesting_PickerMode()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().iPickerMode;
}

__attribute__((visibility("default"))) int DeskcastTesting_PickerConfigured(int* enabled, int32_t* range)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (enabled)
        *enabled = State().bPickerEnabled ? 1 : 0;
    if (range)
        *range = State().pickerConfig.iRange;
    return State().bPickerConfigured ? 1 : 0;
}

// The framework's kept share configuration value of `id`: its size, the
// first `room` bytes into `buffer`; -1 when it was never given.
__attribute__((visibility("default"))) int DeskcastTesting_FrameworkShareConfig(int32_t id, uint8_t* buffer, int room)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().shareConfig.find(id);
    if (it == State().shareConfig.end())
        return -1;
    for (size_t i = 0; buffer && i < it->second.size() && i < static_cast<size_t>(room); ++i)
        buffer[i] = it->second[i];
    return static_cast<int>(it->second.size());
}

// How many capture events the library handed back, and the last one.
__attribute__((visibility("default"))) int DeskcastTesting_HandledCaptureEvent(int32_t* event, int32_t* data,
                                                                               void** detail)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (event)
        *event = State().iHandledEvent;
    if (data)
        *data = State().iHandledData;
    if (detail)
        *detail = State().pHandledDetail;
    return State().iHandledEvents;
}

} // extern "C"
