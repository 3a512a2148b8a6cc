// Frames of a desktop capturer: the selected display (the first one when
// none is selected) with its windows in stacking order over the background
// colour, in BGRA; each window's ticker changes with every frame.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "capturer.h"
#include "scene.h"

namespace deskcast {

namespace {

// A frame in memory of the capturer's own or in a buffer of the library.
class CapturedFrame final : public zeq::IShareFrame {
public:
    CapturedFrame(zeq::ShareFrameBuffer* buffer, uint8_t* data, int32_t width, int32_t height, uint32_t timestamp)
        : m_pBuffer(buffer), m_pData(data), m_iWidth(width), m_iHeight(height), m_uTimestamp(timestamp)
    {
    }
    zeq::ShareFrameBuffer* GetFrameBuffer() override { return m_pBuffer; }
    void* GetNativeImage() override { return nullptr; }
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
};

void Fill(std::vector<uint32_t>& pixels, int32_t width, const zeq::TAVRect& area, const zeq::TAVRect& clip,
          uint32_t colour)
{
    const int32_t left = std::max(area.left, clip.left), right = std::min(area.right, clip.right);
    const int32_t top = std::max(area.top, clip.top), bottom = std::min(area.bottom, clip.bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            pixels[static_cast<size_t>(y - clip.top) * static_cast<size_t>(width) + static_cast<size_t>(x - clip.left)] =
                colour;
}

// The bounding box of what differs; empty when nothing does.
zeq::TAVRect Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width, int32_t height)
{
    zeq::TAVRect box{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (a[i] == b[i])
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box.right > box.left ? box : zeq::TAVRect{0, 0, 0, 0};
}

} // namespace

int32_t ShareCapturer::CaptureOneFrame(zeq::ShareFrameBufferFactory* factory)
{
    zeq::IShareCaptureEngineSink* sink = nullptr;
    std::vector<uint32_t> pixels;
    zeq::TAVRect update{0, 0, 0, 0};
    int32_t width = 0, height = 0;
    uint32_t timestamp = 0;
    {
        std::lock_guard<std::mutex> lock(SceneMutex());
        Scene& scene = TheScene();
        const Display* display = m_bDisplaySelected ? scene.FindDisplay(m_uDisplayId)
                                                    : (scene.displays.empty() ? nullptr : &scene.displays.front());
        if (!m_pSink || !display)
            return -1;
        const zeq::TAVRect clip = display->rect;
        width = clip.right - clip.left;
        height = clip.bottom - clip.top;
        auto background = m_settings.find("background");
        const uint32_t backdrop = background != m_settings.end() ? static_cast<uint32_t>(background->second) : 0xFF9E9E9Eu;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), backdrop);
        std::vector<const Window*> order;
        for (const Window& w : scene.windows)
            order.push_back(&w);
        std::sort(order.begin(), order.end(), [](const Window* a, const Window* b) { return a->zOrder < b->zOrder; });
        ++m_uFrameCount;
        for (const Window* w : order) {
            Fill(pixels, width, w->rect, clip, w->colour);
            const zeq::TAVRect ticker{w->rect.left + w->changingRegion.left, w->rect.top + w->changingRegion.top,
                                      w->rect.left + w->changingRegion.right, w->rect.top + w->changingRegion.bottom};
            Fill(pixels, width, ticker, clip, w->colour ^ (m_uFrameCount * 0x00010203u));
        }
        const bool whole = m_lastFrame.empty() || width != m_iLastWidth || height != m_iLastHeight;
        update = whole ? zeq::TAVRect{0, 0, width, height} : Changed(m_lastFrame, pixels, width, height);
        m_lastFrame = pixels;
        m_iLastWidth = width;
        m_iLastHeight = height;
        timestamp = m_uFrameCount * 40;
        sink = m_pSink;
    }
    const int32_t stride = width * 4;
    zeq::ShareFrameBuffer* buffer =
        factory ? factory->CreateBuffer(zeq::SHARE_FRAME_FORMAT_BGRA, width, height, stride, timestamp) : nullptr;
    uint8_t* data = buffer ? static_cast<uint8_t*>(buffer->GetData()) : reinterpret_cast<uint8_t*>(pixels.data());
    if (buffer)
        std::memcpy(data, pixels.data(), pixels.size() * sizeof(uint32_t));
    CapturedFrame frame(buffer, data, width, height, timestamp);
    sink->OnCaptureData(&frame, update);
    if (buffer)
        buffer->Release();
    return 0;
}

} // namespace deskcast
