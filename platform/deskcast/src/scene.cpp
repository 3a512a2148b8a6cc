/*
 * Builds the synthetic desktop and answers lookups on it. TheScene makes the one scene on first
 * use and fills it through Reset, which can later restore the same state. The lookups search the
 * vectors in order and return pointers into them, so a result is good only until that vector
 * changes, and the scene's mutex must stay held while it is used.
 */
#include "scene.h"

#include <algorithm>
#include <chrono>

namespace deskcast {

namespace {

Window MakeWindow(int64_t handle, const char* title, uint32_t processId, zeq::TAVRect rect, int32_t z, uint32_t colour)
{
    // A 64 x 32 ticker 16 pixels inside the window's corner.
    return Window{handle, title, processId, rect, z, colour, zeq::TAVRect{16, 16, 80, 48}};
}

// The capture clock's zero: when the framework was loaded.
const std::chrono::steady_clock::time_point g_clockOrigin = std::chrono::steady_clock::now();

} // namespace

void Scene::Reset()
{
    // The displays meet at x = 1920, and right and bottom are edges, not sizes: the second display
    // is 1280 x 720.
    displays = {Display{1, zeq::TAVRect{0, 0, 1920, 1080}}, Display{2, zeq::TAVRect{1920, 0, 3200, 720}}};
    processes = {Process{101, "Editor"}, Process{102, "Browser"}, Process{103, "Terminal"}};
    windows = {
        MakeWindow(0x1001, "notes.txt - Editor", 101, zeq::TAVRect{100, 100, 900, 700}, 1, 0xFF3366CCu),
        MakeWindow(0x1002, "Search - Browser", 102, zeq::TAVRect{600, 200, 1500, 900}, 2, 0xFF22AA44u),
        MakeWindow(0x1003, "Terminal", 103, zeq::TAVRect{2000, 100, 2800, 600}, 3, 0xFF202020u),
        MakeWindow(0x1004, "Settings - Editor", 101, zeq::TAVRect{2200, 300, 3000, 700}, 4, 0xFFCC8833u),
    };
    // Both counters continue after the windows above, whose last handle is 0x1004 and highest
    // order 4; they must move along when that list grows.
    nextHandle = 0x1005;
    nextZOrder = 5;
    held.clear();
    pickerSink = nullptr;
    pickerExcludedWindows.clear();
    pickerExcludedApplications.clear();
    captureExcludedWindows.clear();
    manualFrames = false;
    frameRoad = 0;
    manualClockMs = -1;
    desktopContent = 0;
    statistics = StatisticsOverride{};
}

uint32_t Scene::CaptureClockMs() const
{
    // Zero is a valid standing time. The result has 32 bits, so either clock wraps to 0 after
    // 4294967296 ms, about 49.7 days.
    if (manualClockMs >= 0)
        return static_cast<uint32_t>(manualClockMs);
    const auto elapsed = std::chrono::steady_clock::now() - g_clockOrigin;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::string DisplayName(uint32_t id) { return "Display " + std::to_string(id); }

const Display* Scene::FindDisplay(uint32_t id) const
{
    for (const Display& d : displays)
        if (d.id == id)
            return &d;
    return nullptr;
}

const Process* Scene::FindProcess(uint32_t id) const
{
    for (const Process& p : processes)
        if (p.id == id)
            return &p;
    return nullptr;
}

Window* Scene::FindWindow(int64_t handle)
{
    for (Window& w : windows)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

bool Scene::Capturable(const Window& window) const
{
    return window.visible && captureExcludedWindows.count(window.handle) == 0;
}

bool Scene::SourceExists(int32_t type, uint64_t id) const
{
    // Checked before the narrowing below: 4294967297 would otherwise be cut to 1 and match display
    // 1.
    if (id > UINT32_MAX)
        return false;
    if (type == zeq::ShareSourceTypeDesktop)
        return FindDisplay(static_cast<uint32_t>(id)) != nullptr;
    if (type == zeq::ShareSourceTypeApplication)
        return FindProcess(static_cast<uint32_t>(id)) != nullptr;
    return false;
}

bool Scene::SourceRect(int32_t type, uint64_t id, zeq::TAVRect& rect) const
{
    // An unknown source leaves the caller's rectangle untouched.
    if (!SourceExists(type, id))
        return false;
    if (type == zeq::ShareSourceTypeDesktop) {
        rect = FindDisplay(static_cast<uint32_t>(id))->rect;
        return true;
    }
    // The first window sets the box and later ones widen it; starting from the zero rectangle
    // would pull it to the origin. Process 101 with {100, 100, 900, 700} and {2200, 300, 3000,
    // 700} yields {100, 100, 3000, 700}. Windows that are not visible count as well.
    bool any = false;
    rect = zeq::TAVRect{0, 0, 0, 0};
    for (const Window& w : windows) {
        if (w.processId != id)
            continue;
        if (!any) {
            rect = w.rect;
            any = true;
            continue;
        }
        rect.left = std::min(rect.left, w.rect.left);
        rect.top = std::min(rect.top, w.rect.top);
        rect.right = std::max(rect.right, w.rect.right);
        rect.bottom = std::max(rect.bottom, w.rect.bottom);
    }
    return true;
}

std::mutex& SceneMutex()
{
    static std::mutex mutex;
    return mutex;
}

Scene& TheScene()
{
    static Scene scene = [] {
        Scene s;
        s.Reset();
        return s;
    }();
    return scene;
}

} // namespace deskcast
