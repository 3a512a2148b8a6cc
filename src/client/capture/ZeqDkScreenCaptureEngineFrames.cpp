// The frame road of the screen-capture engine: every captured frame becomes
// a video-engine sample (the buffer's own sample, re-pointed when only part
// of the frame changed; a copy only for frames without a library buffer)
// and goes to the appended deliverers, then to the owner, on the capture
// thread.
#include <algorithm>
#include <cstring>

#include "ShareFrameFormat.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqKodoHook.h"
#include "kodo/IVyrVideoSample.h"

namespace zeq {

namespace {

int64_t BytesPerPixel(SHARE_FRAME_FORMAT format)
{
    switch (static_cast<int32_t>(format)) {
    case 1:
    case 2:
    case 4:
    case 5:
        return 4;
    default:
        return 3;
    }
}

// The part of the frame a conversion takes.
struct Crop {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t Width() const { return x1 - x0; }
    int64_t Height() const { return y1 - y0; }
};

constexpr int64_t kMinCropSide = 16;

} // namespace

ZEQRESULT CZeqDkScreenCaptureEngine::AppendVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer)
{
    return m_deliverers.Append(pDeliverer);
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer)
{
    return m_deliverers.Remove(pDeliverer);
}

ZEQRESULT CZeqDkScreenCaptureEngine::ConfigVideoDeliverInterval(kodo::IVyrVideoDeliverer* pDeliverer,
                                                                uint32_t intervalMs)
{
    return m_deliverers.ConfigInterval(pDeliverer, intervalMs);
}

void CZeqDkScreenCaptureEngine::OnCaptureData(IShareFrame* frame, TAVRect& rcUpdate)
{
    // A deliverer may stop the share and drop the last reference from
    // inside its call: the frame still goes on to the others and the owner,
    // and the engine goes once it is delivered. A frame that races the last
    // Release finds the engine on its way out and is dropped (destroying
    // the capturer waits for it).
    const CZeqObjectRef<CZeqDkScreenCaptureEngine> self = HoldUnlessDestroying(this);
    if (!self)
        return;
    DeliverCaptureDataToEncode(frame, rcUpdate);
}

void CZeqDkScreenCaptureEngine::DeliverCaptureDataToEncode(IShareFrame* frame, TAVRect& rcUpdate)
{
    if (!m_pDeliverer || !frame)
        return;
    kodo::IVyrVideoSample* sample = nullptr;
    if (void* image = frame->GetNativeImage()) {
        const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        if (!hook || hook->KodoVyrCreatePixelBufferSample(image, &sample) != 0 || !sample)
            return;
        kodo::video_frame_struct_ format{};
        static_cast<void>(sample->GetFormat(&format));
        format.uTimestamp = frame->GetTimestamp();
        static_cast<void>(sample->SetFormat(format));
    } else {
        sample = ConvertIShareFrame2IVyrVideoSample(frame, rcUpdate, 0);
        if (!sample)
            return;
    }
    m_deliverers.DoDeliverImage(sample);
    static_cast<void>(m_pDeliverer->DeliverImage(sample));
    sample->Release();
}

kodo::IVyrVideoSample* CZeqDkScreenCaptureEngine::ConvertIShareFrame2IVyrVideoSample(IShareFrame* frame,
                                                                                     TAVRect& rcUpdate,
                                                                                     uint32_t extraStride)
{
    if (!frame || !m_pDeliverer || rcUpdate.right == rcUpdate.left || rcUpdate.bottom == rcUpdate.top)
        return nullptr;
    const SHARE_FRAME_FORMAT format = frame->GetFormat();
    int32_t width = 0, height = 0;
    frame->GetSize(&width, &height);
    uint8_t* data = frame->GetData();
    const int64_t length = frame->GetDataLength();
    const int64_t stride = frame->GetStride();
    const int64_t bpp = BytesPerPixel(format);
    if (!data || length <= 0 || stride <= 0 || width == 0 || height == 0)
        return nullptr;

    const int64_t W = width, H = height;
    Crop crop;
    const bool horizontal = rcUpdate.right >= 0 && rcUpdate.left <= W;
    if (horizontal) {
        crop.x0 = std::max<int64_t>(rcUpdate.left, 0);
        crop.x1 = std::min<int64_t>(rcUpdate.right, W);
    }
    const bool vertical = rcUpdate.bottom >= 0 && rcUpdate.top <= H;
    if (vertical) {
        crop.y0 = std::max<int64_t>(rcUpdate.top, 0);
        crop.y1 = std::min<int64_t>(rcUpdate.bottom, H);
    }
    if (!vertical || crop.Width() < kMinCropSide || crop.Height() < kMinCropSide) {
        const bool positive = vertical && crop.Width() > 0 && crop.Height() > 0;
        ZEQ_SHARE_LINE(ZEQ_TRACE_PACKET,
                       "CZeqDkScreenCaptureEngine::ConvertIShareFrame2IVyrVideoSample, rcIntersect Exception!!"
                           << ",szFrame{w:" << W << ",h:" << H << "}"
                           << ",rcUpdate{x:" << rcUpdate.left << ",y:" << rcUpdate.top
                           << ",w:" << static_cast<int64_t>(rcUpdate.right) - rcUpdate.left
                           << ",h:" << static_cast<int64_t>(rcUpdate.bottom) - rcUpdate.top << "}"
                           << ",rcIntersect{x:" << (positive ? crop.x0 : 0) << ",y:" << (positive ? crop.y0 : 0)
                           << ",w:" << (positive ? crop.Width() : 0) << ",h:" << (positive ? crop.Height() : 0) << "}");
        return nullptr;
    }
    if (crop.Width() % 2 != 0)
        --crop.x1;
    if (crop.Height() % 2 != 0)
        --crop.y1;
    const int64_t cw = crop.Width(), ch = crop.Height();
    const bool cropped = crop.x0 != 0 || crop.y0 != 0 || crop.x1 != W || crop.y1 != H;
    const int64_t offset = cropped ? crop.y0 * stride + crop.x0 * bpp : 0;
    const int64_t span = cropped ? cw * bpp + (ch - 1) * stride : length;
    // The geometry comes from the framework: a span beyond the frame's own
    // data is not read.
    if (offset + span > length) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "CZeqDkScreenCaptureEngine::ConvertIShareFrame2IVyrVideoSample, "
                                          "frame geometry exceeds its data"
                                              << kv("offset", offset) << kv("span", span) << kv("length", length));
        return nullptr;
    }
    uint8_t* origin = data + offset;
    if (ShareFrameBuffer* buffer = frame->GetFrameBuffer())
        return RepointBufferSample(buffer, origin, cropped, format, cw, ch, stride, frame->GetTimestamp());
    return CopyFrameSample(origin, span, format, cw, ch, stride, extraStride, frame->GetTimestamp());
}

kodo::IVyrVideoSample* CZeqDkScreenCaptureEngine::RepointBufferSample(ShareFrameBuffer* buffer, uint8_t* origin,
                                                                      bool cropped, SHARE_FRAME_FORMAT format,
                                                                      int64_t cw, int64_t ch, int64_t stride,
                                                                      uint32_t timestamp)
{
    kodo::IVyrVideoSample* sample = GetVideoSample(buffer);
    if (!sample || !cropped)
        return sample;
    // The re-pointed rows must lie inside the sample's own memory.
    uint8_t* memory = nullptr;
    uint64_t size = 0;
    const bool inside = sample->GetDataPointer(&memory) == 0 && sample->GetDataSize(&size) == 0 && memory &&
                        origin >= memory &&
                        static_cast<uint64_t>(origin - memory) + static_cast<uint64_t>(ch * stride) <= size;
    if (!inside) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "CZeqDkScreenCaptureEngine::ConvertIShareFrame2IVyrVideoSample, "
                                          "crop lies outside the sample"
                                              << kv("size", size));
        sample->Release();
        return nullptr;
    }
    kodo::video_frame_stride_struct_ record{};
    if (sample->SetDataPointer(origin) != 0 || sample->SetDataLength(static_cast<uint64_t>(ch * stride)) != 0 ||
        FillVyrVideoFormatWithStride(format, static_cast<int32_t>(cw), static_cast<int32_t>(ch),
                                     static_cast<int32_t>(stride), timestamp, record) != 0 ||
        sample->SetFormatWithStride(record) != 0) {
        sample->Release();
        return nullptr;
    }
    return sample;
}

kodo::IVyrVideoSample* CZeqDkScreenCaptureEngine::CopyFrameSample(const uint8_t* origin, int64_t span,
                                                                  SHARE_FRAME_FORMAT format, int64_t cw, int64_t ch,
                                                                  int64_t stride, uint32_t extraStride,
                                                                  uint32_t timestamp)
{
    kodo::IVyrVideoSample* sample = GetVyrVideoSample(format, static_cast<int32_t>(cw), static_cast<int32_t>(ch),
                                                      static_cast<int32_t>(stride + extraStride), timestamp);
    uint8_t* target = nullptr;
    if (!sample || sample->GetDataPointer(&target) != 0 || !target) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::DeliverCaptureDataToEncode, Get video sample fail");
        if (sample)
            sample->Release();
        return nullptr;
    }
    uint64_t targetStride = 0, room = 0;
    static_cast<void>(sample->GetStride(&targetStride));
    static_cast<void>(sample->GetDataLength(&room));
    const uint64_t n = static_cast<uint64_t>(span), s = static_cast<uint64_t>(stride);
    if (targetStride == 0 || room < n) {
        sample->Release();
        return nullptr;
    }
    if (targetStride == s) {
        std::memcpy(target, origin, n);
        return sample;
    }
    if (targetStride < s) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqDkScreenCaptureEngine::DeliverCaptureDataToEncode, sample stride too small"
                                            << kv("sampleStride", targetStride) << kv("frameStride", s));
        sample->Release();
        return nullptr;
    }
    uint64_t read = 0, written = 0;
    for (int64_t row = 0; row < ch && read < n && written < room; ++row) {
        const uint64_t bytes = std::min({s, n - read, room - written});
        std::memcpy(target + written, origin + read, bytes);
        read += s;
        written += targetStride;
    }
    return sample;
}

} // namespace zeq
