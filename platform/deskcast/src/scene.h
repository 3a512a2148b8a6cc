#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture_statistics.h"
#include "zeq/ZeqShareFramework.h"

namespace deskcast {

// One display of the synthetic screen, in screen coordinates.
struct Display {
    uint32_t id;
    zeq::TAVRect rect;
};

// One window: its handle, title, owner, place on the screen, stacking
// order (higher is in front), own colour (BGRA) and the part of it whose
// content changes with every frame.
struct Window {
    int64_t handle;
    std::string title;
    uint32_t processId;
    zeq::TAVRect rect;
    int32_t zOrder;
    uint32_t colour;
    zeq::TAVRect changingRegion; // relative to the window's top-left corner
    bool visible = true;
};

struct Process {
    uint32_t id;
    std::string name;
};

// The framework's model of the desktop: two displays side by side and a
// few windows of a few processes. Everything in the stand-in is guarded by
// the scene's one mutex.
struct Scene {
    std::vector<Display> displays;
    std::vector<Process> processes;
    std::vector<Window> windows;
    int64_t nextHandle = 0;
    int32_t nextZOrder = 0;
    // How many capturers hold each source (type, identifier).
    std::map<std::pair<int32_t, uint64_t>, int> held;

    // The content-sharing picker.
    zeq::IShareCaptureEngineSink* pickerSink = nullptr;
    std::set<uint32_t> pickerExcludedWindows;
    std::set<uint32_t> pickerExcludedApplications;
    // The windows whose display affinity keeps them out of every capture,
    // by handle (a handle that names no window yet is kept as well).
    std::set<int64_t> captureExcludedWindows;

    // Test controls of the capture threads: frames only by manual steps,
    // and the road frames take (0 a library buffer, 1 memory of the
    // capturer's own, 2 a native image handle).
    bool manualFrames = false;
    int frameRoad = 0;
    // The capture clock stands at this many milliseconds while it is not
    // negative; it follows the steady clock otherwise.
    int64_t manualClockMs = -1;

    // What the desktop shows (a DesktopContent) and the statistics every
    // capturer without its own override reports.
    int desktopContent = 0;
    StatisticsOverride statistics;

    void Reset();
    const Display* FindDisplay(uint32_t id) const;
    const Process* FindProcess(uint32_t id) const;
    Window* FindWindow(int64_t handle);
    // Whether a capture may show the window at all: it is visible and its
    // display affinity does not keep it out.
    [[nodiscard]] bool Capturable(const Window& window) const;
    // The rectangle of a source: its display's, or the bounding box of its
    // process's windows (empty without windows); false for an unknown one.
    bool SourceRect(int32_t type, uint64_t id, zeq::TAVRect& rect) const;
    bool SourceExists(int32_t type, uint64_t id) const;
    // The capture clock in milliseconds, which stamps every frame: the
    // steady clock since the framework was loaded, or where a test set it.
    [[nodiscard]] uint32_t CaptureClockMs() const;
};

// The name a display is known by ("Display 2").
std::string DisplayName(uint32_t id);

std::mutex& SceneMutex();
// Only with SceneMutex held.
Scene& TheScene();

} // namespace deskcast
