// The DeskcastTesting_* controls of the synthetic desktop and the
// capturers (see include/deskcast/testing.h).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "capturer.h"
#include "registry.h"
#include "scene.h"
#include "scene_content.h"
#include "share_source.h"
#include "deskcast/testing.h"

namespace {

using deskcast::SceneMutex;
using deskcast::TheScene;

// Compares addresses without dereferencing `engine`, so a pointer to a capturer already gone is
// simply not found. The caller holds the scene's mutex, which guards the live list.
deskcast::ShareCapturer* LiveCapturer(zeq::IShareCaptureEngine* engine)
{
    auto& live = deskcast::LiveCapturersLocked();
    auto it = std::find(live.begin(), live.end(), engine);
    return it == live.end() ? nullptr : *it;
}

// Returns the size of the whole set, not the number written: {3, 5, 9} with room for 2 writes 3
// and 5 and returns 3. A null `values` only counts, so a caller can ask for the size first.
int CopyValues(const std::set<uint32_t>& set, uint32_t* values, int room)
{
    int i = 0;
    for (uint32_t v : set) {
        if (values && i < room)
            values[i] = v;
        ++i;
    }
    return i;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void DeskcastTesting_ResetScene()
{
    // The hooks are cleared before the scene's mutex is taken, just as DeskcastTesting_SetCallHook
    // sets them without it.
    deskcast::SetCallHook(0, nullptr, nullptr);
    deskcast::SetCallHook(1, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(SceneMutex());
    TheScene().Reset();
    // An override is handed to each capturer itself, so every live one is given an empty one here,
    // besides the reset of the scene.
    for (deskcast::ShareCapturer* capturer : deskcast::LiveCapturersLocked())
        capturer->SetStatisticsOverrideLocked(deskcast::StatisticsOverride{});
}

__attribute__((visibility("default"))) int64_t DeskcastTesting_OpenWindow(uint32_t processId, const char* title,
                                                                          zeq::TAVRect rect, uint32_t colour)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::Scene& scene = TheScene();
    // Handle and z-order come from counters that grow with each window, so a window opened later
    // gets the higher z-order.
    const int64_t handle = scene.nextHandle++;
    scene.windows.push_back(deskcast::Window{
        handle, title ? title : "", processId, rect, scene.nextZOrder++, colour, zeq::TAVRect{16, 16, 80, 48}});
    // The first window of a process also creates its record, for example "Process 7". This has to
    // come before the sources are compared, because applications are found by walking the process
    // records; without one the new application would not be announced.
    if (!scene.FindProcess(processId))
        scene.processes.push_back(deskcast::Process{processId, "Process " + std::to_string(processId)});
    // Only queues events, which the notification threads deliver later, so it can run with the
    // mutex held.
    deskcast::SourcesChangedLocked();
    return handle;
}

__attribute__((visibility("default"))) int DeskcastTesting_CloseWindow(int64_t window)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    auto& windows = TheScene().windows;
    auto it =
        std::find_if(windows.begin(), windows.end(), [&](const deskcast::Window& w) { return w.handle == window; });
    if (it == windows.end())
        return -1;
    // The process record stays. An application counts as a source only while some window carries
    // its process id, so erasing the last one is enough for the comparison below to report it as
    // removed.
    windows.erase(it);
    deskcast::SourcesChangedLocked();
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_MoveWindow(int64_t window, int32_t left, int32_t top)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::Window* w = TheScene().FindWindow(window);
    if (!w)
        return -1;
    // The size is taken before the rectangle is replaced: a window from 100 to 300 moved to left
    // 50 ends at 250. No source comes or goes by moving, so no list is told.
    const int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    w->rect = zeq::TAVRect{left, top, left + width, top + height};
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_ResizeWindow(int64_t window, int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::Window* w = TheScene().FindWindow(window);
    // Zero is accepted and gives an empty rectangle; the window still exists and keeps its
    // application in the source lists. The top left corner stays where it is.
    if (!w || width < 0 || height < 0)
        return -1;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_RetitleWindow(int64_t window, const char* title)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::Window* w = TheScene().FindWindow(window);
    if (!w)
        return -1;
    // A null title becomes an empty one, since a std::string must not be assigned from a null
    // pointer.
    w->title = title ? title : "";
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_WindowInfo(int64_t window, zeq::TAVRect* rect,
                                                                      uint32_t* processId)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::Window* w = TheScene().FindWindow(window);
    if (!w)
        return -1;
    // Either output may be null when the caller wants just the other.
    if (rect)
        *rect = w->rect;
    if (processId)
        *processId = w->processId;
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_LiveCapturers()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return static_cast<int>(deskcast::LiveCapturersLocked().size());
}

__attribute__((visibility("default"))) int DeskcastTesting_CreatedCapturers()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return deskcast::CreatedCapturersLocked();
}

// The index is a position in the list of live capturers, not a lasting number: it may mean another
// capturer once the list changes. Out of range gives null.
__attribute__((visibility("default"))) zeq::IShareCaptureEngine* DeskcastTesting_Capturer(int index)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    auto& live = deskcast::LiveCapturersLocked();
    return index >= 0 && static_cast<size_t>(index) < live.size() ? live[static_cast<size_t>(index)] : nullptr;
}

__attribute__((visibility("default"))) int DeskcastTesting_CapturerCalls(zeq::IShareCaptureEngine* engine, char* buffer,
                                                                         int length)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::ShareCapturer* capturer = LiveCapturer(engine);
    if (!capturer)
        return -1;
    // The result is the length of the full text without its terminator, even when the copy is cut:
    // 10 bytes of text with `length` 4 copy 3 bytes and return 10. A null buffer therefore asks
    // for the size needed.
    const std::string text = capturer->JournalLocked();
    if (buffer && length > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(length) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

__attribute__((visibility("default"))) int DeskcastTesting_CapturerSetting(zeq::IShareCaptureEngine* engine,
                                                                           const char* name, int64_t* value)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::ShareCapturer* capturer = LiveCapturer(engine);
    int64_t kept = 0;
    // Unlike most controls here, this one answers 1 for found and 0 for an unknown capturer, a
    // null name or an unknown setting. `value` is written only on success and may be null to test
    // whether the setting exists.
    if (!capturer || !name || !capturer->SettingLocked(name, kept))
        return 0;
    if (value)
        *value = kept;
    return 1;
}

__attribute__((visibility("default"))) int DeskcastTesting_SetCapturerStatus(zeq::IShareCaptureEngine* engine,
                                                                             int32_t status)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    deskcast::ShareCapturer* capturer = LiveCapturer(engine);
    if (!capturer)
        return -1;
    capturer->ForceStatusLocked(static_cast<zeq::SHARE_CAPTURE_ENGINE_STATUS>(status));
    return 0;
}

__attribute__((visibility("default"))) void DeskcastTesting_SetCallHook(int call, deskcast::CallHook hook,
                                                                        void* context)
{
    deskcast::SetCallHook(call, hook, context);
}

__attribute__((visibility("default"))) zeq::IShareCaptureEngineSink* DeskcastTesting_PickerSink()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return TheScene().pickerSink;
}

__attribute__((visibility("default"))) int DeskcastTesting_PickerExcludedWindows(uint32_t* values, int room)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    // The return value is the full count, which can be larger than `room`.
    return CopyValues(TheScene().pickerExcludedWindows, values, room);
}

__attribute__((visibility("default"))) int DeskcastTesting_PickerExcludedApplications(uint32_t* values, int room)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return CopyValues(TheScene().pickerExcludedApplications, values, room);
}

zeq::ShareFrameBufferFactory* DeskcastTesting_Factory();

__attribute__((visibility("default"))) int DeskcastTesting_CaptureFrame(zeq::IShareCaptureEngine* engine,
                                                                        int withoutBuffer)
{
    deskcast::ShareCapturer* capturer = nullptr;
    {
        std::lock_guard<std::mutex> lock(SceneMutex());
        capturer = LiveCapturer(engine);
    }
    if (!capturer)
        return -1;
    // A nonzero `withoutBuffer` passes null in place of the factory.
    return capturer->CaptureOneFrame(withoutBuffer ? nullptr : DeskcastTesting_Factory());
}

__attribute__((visibility("default"))) void DeskcastTesting_SetManualFrames(int manual)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    // The flag changes before the capturers are woken, under the same hold of the mutex, so a
    // capturer that wakes and takes the mutex finds the new value.
    TheScene().manualFrames = manual != 0;
    for (deskcast::ShareCapturer* capturer : deskcast::LiveCapturersLocked())
        capturer->WakeLocked();
}

__attribute__((visibility("default"))) void DeskcastTesting_SetCaptureClock(int64_t ms)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    // Every negative time is stored as -1, so -5 and -1 mean the same; 0 is an ordinary clock
    // value.
    TheScene().manualClockMs = ms < 0 ? -1 : ms;
}

__attribute__((visibility("default"))) uint32_t DeskcastTesting_CaptureClock()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return TheScene().CaptureClockMs();
}

__attribute__((visibility("default"))) int DeskcastTesting_SetFrameRoad(int road)
{
    // Checked before the mutex is taken, so a refused value leaves the scene as it was.
    if (road < 0 || road > 2)
        return -1;
    std::lock_guard<std::mutex> lock(SceneMutex());
    TheScene().frameRoad = road;
    return 0;
}

__attribute__((visibility("default"))) int DeskcastTesting_RaiseNotice(zeq::IShareCaptureEngine* engine,
                                                                       const deskcast::testing::NoticeRequest* request,
                                                                       int onCaptureThread)
{
    if (!request)
        return -1;
    // The notice is built from the request alone, so the mutex is not needed until the capturer is
    // looked up.
    deskcast::ShareCapturer::Notice notice;
    notice.kind = request->kind;
    notice.a = request->a;
    notice.b = request->b;
    notice.c = request->c;
    notice.d = request->d;
    notice.detail = request->detail;
    // A null list and an empty one are kept apart: null sets `nullWindows`, while a valid pointer
    // with count 0 gives an empty list. The identifiers are copied into the notice.
    if (request->kind == deskcast::ShareCapturer::Notice::Windows) {
        if (request->windows)
            notice.windows.assign(request->windows, request->windows + request->count);
        else
            notice.nullWindows = true;
        // Replaces the `a` copied from the request, which is thus ignored for this kind. The count
        // is passed on even for a null list: null with count 3 gives `nullWindows` and 3.
        notice.a = static_cast<int32_t>(request->count);
    }
    // Found live and raised under one hold of the scene's mutex: a capturer
    // destroyed in between would be freed under the call.
    std::unique_lock<std::mutex> lock(SceneMutex());
    deskcast::ShareCapturer* capturer = LiveCapturer(engine);
    if (!capturer)
        return -1;
    // The lock goes along by reference, so the callee is able to let go of it; `capturer` should
    // not be used after this call.
    return capturer->RaiseNotice(lock, notice, onCaptureThread != 0);
}

__attribute__((visibility("default"))) int DeskcastTesting_SetDesktopContent(int content)
{
    // Relies on the content values being contiguous from 0 to 2; a value added after kVideoContent
    // needs this upper bound moved.
    if (content < deskcast::kDefaultContent || content > deskcast::kVideoContent)
        return -1;
    std::lock_guard<std::mutex> lock(SceneMutex());
    TheScene().desktopContent = content;
    return 0;
}

// With an engine the override goes to that capturer, with null to the whole scene. Only the low
// byte of the flag is kept, so 300 becomes 44; a negative flag gives an inactive override with
// rate and flag 0.
__attribute__((visibility("default"))) int DeskcastTesting_SetCaptureStatistics(zeq::IShareCaptureEngine* engine,
                                                                                float fps, int loadFlag)
{
    // Any rate is reported as given (a negative or NaN one too, for the
    // library's handling of them); a negative flag measures again.
    const deskcast::StatisticsOverride values{
        loadFlag >= 0, loadFlag >= 0 ? fps : 0.0f, static_cast<uint8_t>(loadFlag >= 0 ? loadFlag & 0xff : 0)};
    std::lock_guard<std::mutex> lock(SceneMutex());
    if (engine) {
        deskcast::ShareCapturer* capturer = LiveCapturer(engine);
        if (!capturer)
            return -1;
        capturer->SetStatisticsOverrideLocked(values);
        return 0;
    }
    // Setting the scene's values also empties the override of each live capturer, so a value given
    // earlier to one engine does not outlast a later call meant for all.
    TheScene().statistics = values;
    for (deskcast::ShareCapturer* capturer : deskcast::LiveCapturersLocked())
        capturer->SetStatisticsOverrideLocked(deskcast::StatisticsOverride{});
    return 0;
}

} // extern "C"
