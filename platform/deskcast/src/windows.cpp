// The framework's window listing over the synthetic screen: front to back,
// every window, the visible ones, or those the picker does not keep out.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "scene.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqShareFramework.h"

namespace {

uint32_t DisplayOf(const deskcast::Scene& scene, const zeq::TAVRect& rect)
{
    const int32_t x = rect.left + (rect.right - rect.left) / 2;
    const int32_t y = rect.top + (rect.bottom - rect.top) / 2;
    for (const deskcast::Display& d : scene.displays)
        if (x >= d.rect.left && x < d.rect.right && y >= d.rect.top && y < d.rect.bottom)
            return d.id;
    return 0;
}

} // namespace

extern "C" {

// Calls `callback` once per window before it returns; a false answer ends
// the listing. 0, or 0x46004003 without a callback.
__attribute__((visibility("default"))) int32_t TavEnumWindows(zeq::WindowCallback* callback,
                                                              zeq::EnumWindowsOption option)
{
    if (!callback)
        return ZEQ_E_INVALIDARG;
    std::vector<zeq::TavWindowInfo> listed;
    {
        std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
        const deskcast::Scene& scene = deskcast::TheScene();
        std::vector<const deskcast::Window*> order;
        for (const deskcast::Window& w : scene.windows) {
            if (option == zeq::EnumWindowsOption_Visible && !w.visible)
                continue;
            if (option == zeq::EnumWindowsOption_Shareable &&
                scene.pickerExcludedWindows.count(static_cast<uint32_t>(w.handle)) != 0)
                continue;
            order.push_back(&w);
        }
        std::sort(order.begin(), order.end(),
                  [](const deskcast::Window* a, const deskcast::Window* b) { return a->zOrder > b->zOrder; });
        for (const deskcast::Window* w : order) {
            zeq::TavWindowInfo info{};
            info.handle = w->handle;
            info.processId = w->processId;
            const size_t n = std::min(w->title.size(), sizeof info.title - 1);
            std::memcpy(info.title, w->title.data(), n);
            info.rect = w->rect;
            info.displayId = DisplayOf(scene, w->rect);
            info.visible = w->visible;
            listed.push_back(info);
        }
    }
    for (const zeq::TavWindowInfo& info : listed)
        if (!callback->OnEnumWindow(info))
            break;
    return 0;
}

// Shows or hides a window; 0, or -1 for an unknown window.
__attribute__((visibility("default"))) int DeskcastTesting_SetWindowVisible(int64_t window, int visible)
{
    std::lock_guard<std::mutex> lock(deskcast::SceneMutex());
    deskcast::Window* w = deskcast::TheScene().FindWindow(window);
    if (!w)
        return -1;
    w->visible = visible != 0;
    return 0;
}

} // extern "C"
