// Frames of a capturer, in BGRA: a desktop capturer takes the selected
// portion or display (the first one when none is selected) with its
// windows in stacking order over the background colour; an application
// capturer the windows of its processes over the background colour; a
// window capturer its window alone; a user capturer its portion. Excluded
// windows, the windows of excluded processes, hidden windows and windows
// whose display affinity excludes them are left out as a compositor leaves
// them out: what lies beneath them shows. A transparent
// window shows what lies beneath it at half strength. Each window's ticker
// changes with every frame (unless the desktop shows its text-like or
// video-like picture). The rows of a frame are painted by as many workers
// as the thread count says. Frames are scaled down to the maximum frame
// size. Every frame's update is the whole captured region, and its time
// stamp is the capture clock's (milliseconds), so the time of a share
// follows wall time at every capture rate.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "capturer.h"
#include "scene.h"
#include "scene_content.h"

namespace deskcast {

namespace {

// A frame in memory of the capturer's own or in a buffer of the library.
class CapturedFrame final : public zeq::IShareFrame {
public:
    CapturedFrame(zeq::ShareFrameBuffer* buffer, uint8_t* data, int32_t width, int32_t height, uint32_t timestamp,
                  void* nativeImage)
        : m_pBuffer(buffer),
          m_pData(data),
          m_iWidth(width),
          m_iHeight(height),
          m_uTimestamp(timestamp),
          m_pNativeImage(nativeImage)
    {}
    zeq::ShareFrameBuffer* GetFrameBuffer() override { return m_pBuffer; }
    void* GetNativeImage() override { return m_pNativeImage; }
    uint32_t GetTimestamp() override { return m_uTimestamp; }
    uint8_t* GetData() override { return m_pData; }
    int32_t GetDataLength() override { return GetStride() * m_iHeight; }
    int32_t GetStride() override { return m_iWidth * 4; }
    zeq::SHARE_FRAME_FORMAT GetFormat() override { return zeq::SHARE_FRAME_FORMAT_BGRA; }
    void GetSize(int32_t* width, int32_t* height) override
    {
        *width = m_iWidth;
        *height = m_iHeight;
    }

private:
    zeq::ShareFrameBuffer* m_pBuffer;
    uint8_t* m_pData;
    int32_t m_iWidth, m_iHeight;
    uint32_t m_uTimestamp;
    void* m_pNativeImage;
};

void Fill(std::vector<uint32_t>& pixels, int32_t width, const zeq::TAVRect& area, const zeq::TAVRect& clip,
          uint32_t colour)
{
    const int32_t left = std::max(area.left, clip.left), right = std::min(area.right, clip.right);
    const int32_t top = std::max(area.top, clip.top), bottom = std::min(area.bottom, clip.bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            pixels[static_cast<size_t>(y - clip.top) * static_cast<size_t>(width) +
                   static_cast<size_t>(x - clip.left)] = colour;
}

// Each channel halfway between `over` and `under`, rounded down.
uint32_t HalfOver(uint32_t over, uint32_t under) { return (over & under) + (((over ^ under) & 0xFEFEFEFEu) >> 1); }

void BlendOver(std::vector<uint32_t>& pixels, const std::vector<uint32_t>& under, int32_t width,
               const zeq::TAVRect& rect, const zeq::TAVRect& clip)
{
    const int32_t left = std::max(rect.left, clip.left), right = std::min(rect.right, clip.right);
    const int32_t top = std::max(rect.top, clip.top), bottom = std::min(rect.bottom, clip.bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const size_t i =
                static_cast<size_t>(y - clip.top) * static_cast<size_t>(width) + static_cast<size_t>(x - clip.left);
            pixels[i] = HalfOver(pixels[i], under[i]);
        }
}

} // namespace

std::vector<const Window*> ShareCapturer::PaintedWindowsLocked(const Window* alone,
                                                               const std::set<uint32_t>& processes) const
{
    std::vector<const Window*> order;
    for (const Window& w : TheScene().windows) {
        const bool target = alone ? &w == alone : (m_eType != 3 || processes.count(w.processId) != 0);
        // A hidden window, or one whose display affinity keeps it out, is
        // in no capture, even one of that window alone.
        const bool excluded = m_unsharedWindows.count(w.handle) != 0 || m_unsharedProcesses.count(w.processId) != 0 ||
                              !TheScene().Capturable(w);
        if (target && !excluded)
            order.push_back(&w);
    }
    std::sort(order.begin(), order.end(), [](const Window* a, const Window* b) { return a->zOrder < b->zOrder; });
    return order;
}

void ShareCapturer::PaintLocked(std::vector<uint32_t>& pixels, const zeq::TAVRect& area, uint32_t backdrop,
                                const std::vector<const Window*>& order) const
{
    const int32_t width = area.right - area.left;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(area.bottom - area.top), backdrop);
    const int content = TheScene().desktopContent;
    Canvas canvas{pixels, area};
    const int64_t rate = CaptureRateLocked();
    std::vector<uint32_t> under;
    for (const Window* w : order) {
        const bool seeThrough = m_transparentWindows.count(w->handle) != 0;
        if (seeThrough)
            under = pixels;
        Fill(pixels, width, w->rect, area, w->colour);
        if (content == kTextContent) {
            PaintTextWindow(canvas, *w, m_uFrameCount, rate);
        } else {
            const zeq::TAVRect ticker{w->rect.left + w->changingRegion.left, w->rect.top + w->changingRegion.top,
                                      w->rect.left + w->changingRegion.right, w->rect.top + w->changingRegion.bottom};
            Fill(pixels, width, ticker, area, w->colour ^ (m_uFrameCount * 0x00010203u));
        }
        if (seeThrough)
            BlendOver(pixels, under, width, w->rect, area);
    }
    if (content == kVideoContent)
        PaintMovingPicture(canvas, m_uFrameCount);
}

bool ShareCapturer::ComposeLocked(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    Scene& scene = TheScene();
    zeq::TAVRect area{0, 0, 0, 0};
    const Window* alone = nullptr;
    std::set<uint32_t> processes;
    switch (static_cast<int32_t>(m_eType)) {
    case 1: // user: the portion
    case 2: // desktop: the portion, or the display
        if (m_bPortionSelected) {
            area = m_rcPortion;
        } else if (m_eType == 2) {
            const Display* display = m_bDisplaySelected ? scene.FindDisplay(m_uDisplayId)
                                                        : (scene.displays.empty() ? nullptr : &scene.displays.front());
            if (!display)
                return false;
            area = display->rect;
        }
        break;
    case 3: { // application: the bounding box of its processes' windows
        processes.insert(m_sharedProcesses.begin(), m_sharedProcesses.end());
        for (const auto& source : m_vecSources)
            if (source.first == zeq::ShareSourceTypeApplication)
                processes.insert(static_cast<uint32_t>(source.second));
        bool any = false;
        for (const Window& w : scene.windows) {
            if (!processes.count(w.processId))
                continue;
            area = any ? zeq::TAVRect{std::min(area.left, w.rect.left), std::min(area.top, w.rect.top),
                                      std::max(area.right, w.rect.right), std::max(area.bottom, w.rect.bottom)}
                       : w.rect;
            any = true;
        }
        break;
    }
    case 4: // window: the first shared window that exists
        for (int64_t handle : m_sharedWindows)
            if ((alone = scene.FindWindow(handle)) != nullptr)
                break;
        if (alone)
            area = alone->rect;
        break;
    default:
        break;
    }
    // Nothing is captured beyond the screen.
    if (scene.displays.empty())
        return false;
    zeq::TAVRect screen = scene.displays.front().rect;
    for (const Display& d : scene.displays)
        screen = zeq::TAVRect{std::min(screen.left, d.rect.left), std::min(screen.top, d.rect.top),
                              std::max(screen.right, d.rect.right), std::max(screen.bottom, d.rect.bottom)};
    area = zeq::TAVRect{std::max(area.left, screen.left), std::max(area.top, screen.top),
                        std::min(area.right, screen.right), std::min(area.bottom, screen.bottom)};
    width = area.right - area.left;
    height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return false;
    auto background = m_settings.find("background");
    const uint32_t backdrop = background != m_settings.end() ? static_cast<uint32_t>(background->second) : 0xFF9E9E9Eu;
    const std::vector<const Window*> order = PaintedWindowsLocked(alone, processes);
    ++m_uFrameCount;
    m_uLastWorkers = std::min(CaptureWorkersLocked(), static_cast<uint32_t>(height));
    if (m_uLastWorkers == 1) {
        PaintLocked(pixels, area, backdrop, order);
        return true;
    }
    // Each worker paints a band of rows; the bands, in order, are the
    // frame. The workers only read what the scene's mutex, held here until
    // they are joined, guards.
    std::vector<std::vector<uint32_t>> bands(m_uLastWorkers);
    std::vector<std::thread> workers;
    for (uint32_t i = 0; i < m_uLastWorkers; ++i) {
        const auto row = [&](uint32_t k) {
            return area.top + static_cast<int32_t>(int64_t{height} * k / m_uLastWorkers);
        };
        const zeq::TAVRect band{area.left, row(i), area.right, row(i + 1)};
        try {
            workers.emplace_back(
                [this, &bands, i, band, backdrop, &order] { PaintLocked(bands[i], band, backdrop, order); });
        } catch (const std::system_error&) {
            PaintLocked(bands[i], band, backdrop, order); // no thread to be had: this one paints it
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    pixels.clear();
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (const std::vector<uint32_t>& band : bands)
        pixels.insert(pixels.end(), band.begin(), band.end());
    return true;
}

void ShareCapturer::FitLocked(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const
{
    auto maxWidth = m_settings.find("maxWidth"), maxHeight = m_settings.find("maxHeight");
    if (maxWidth == m_settings.end() || maxHeight == m_settings.end() || maxWidth->second <= 0 ||
        maxHeight->second <= 0 || (width <= maxWidth->second && height <= maxHeight->second))
        return;
    const double scale =
        std::min(static_cast<double>(maxWidth->second) / width, static_cast<double>(maxHeight->second) / height);
    const int32_t w = std::max(1, static_cast<int32_t>(width * scale));
    const int32_t h = std::max(1, static_cast<int32_t>(height * scale));
    std::vector<uint32_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * height / h);
        for (int32_t x = 0; x < w; ++x) {
            const size_t sx = static_cast<size_t>(static_cast<int64_t>(x) * width / w);
            scaled[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                pixels[sy * static_cast<size_t>(width) + sx];
        }
    }
    pixels.swap(scaled);
    width = w;
    height = h;
}

int32_t ShareCapturer::CaptureOneFrame(zeq::ShareFrameBufferFactory* factory, bool paced)
{
    zeq::IShareCaptureEngineSink* sink = nullptr;
    std::vector<uint32_t> pixels;
    zeq::TAVRect update{0, 0, 0, 0};
    int32_t width = 0, height = 0;
    uint32_t timestamp = 0;
    void* nativeImage = nullptr;
    {
        std::lock_guard<std::mutex> lock(SceneMutex());
        // A Stop or Pause since the capture thread decided on this frame
        // wins.
        if (paced && (m_eStatus != zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING || TheScene().manualFrames))
            return 0;
        ObserveSceneLocked();
        if (!m_pSink || m_bQuit || !ComposeLocked(pixels, width, height))
            return -1;
        FitLocked(pixels, width, height);
        ReportCapturedSizeLocked(width, height);
        // The update is the whole captured region (display, window or
        // portion): a receiver decodes whole pictures. What changed only
        // decides, with the duplicate check on, whether a frame goes at
        // all.
        const bool anew = m_bKeyFrame || m_lastFrame.empty() || width != m_iLastWidth || height != m_iLastHeight;
        const bool unchanged = !anew && m_lastFrame == pixels;
        update = zeq::TAVRect{0, 0, width, height};
        m_bKeyFrame = false;
        m_lastFrame = pixels;
        m_iLastWidth = width;
        m_iLastHeight = height;
        if (unchanged && OptionOnLocked(1))
            return 0;
        timestamp = TheScene().CaptureClockMs();
        if (TheScene().frameRoad == 1)
            factory = nullptr;
        else if (TheScene().frameRoad == 2)
            nativeImage = reinterpret_cast<void*>(static_cast<uintptr_t>(0xD5C00000u + m_uFrameCount));
        const auto now = std::chrono::steady_clock::now();
        if (m_uCaptured++ == 0)
            m_firstCapture = now;
        m_lastCapture = now;
        m_iCapturedWidth = width;
        m_iCapturedHeight = height;
        sink = m_pSink;
        m_sinkCallers.push_back(std::this_thread::get_id());
    }
    const int32_t stride = width * 4;
    zeq::ShareFrameBuffer* buffer =
        factory && !nativeImage ? factory->CreateBuffer(zeq::SHARE_FRAME_FORMAT_BGRA, width, height, stride, timestamp)
                                : nullptr;
    uint8_t* data = buffer ? static_cast<uint8_t*>(buffer->GetData()) : reinterpret_cast<uint8_t*>(pixels.data());
    if (buffer)
        std::memcpy(data, pixels.data(), pixels.size() * sizeof(uint32_t));
    CapturedFrame frame(buffer, data, width, height, timestamp, nativeImage);
    sink->OnCaptureData(&frame, update);
    if (buffer)
        buffer->Release();
    std::lock_guard<std::mutex> lock(SceneMutex());
    auto self = std::find(m_sinkCallers.begin(), m_sinkCallers.end(), std::this_thread::get_id());
    if (self != m_sinkCallers.end())
        m_sinkCallers.erase(self);
    m_sinkIdle.notify_all();
    // Destroyed from inside this call on a thread of the caller's: it goes
    // now (the capture thread deletes it when its loop ends).
    if (m_bDeleteOnExit && m_sinkCallers.empty() && std::this_thread::get_id() != m_captureThreadId)
        delete this;
    return 0;
}

} // namespace deskcast
