#include "processing_crop.h"

#include <cstring>

#include "kodo/VyrResult.h"
#include "processing_sample.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;

void DeliverAll(IVyrVideoSample* sample, const std::vector<IVyrVideoDeliverer*>& deliverers)
{
    for (IVyrVideoDeliverer* deliverer : deliverers)
        (void)deliverer->DeliverImage(sample);
}

// The largest even-sized window of the output's aspect ratio in w x h.
void CutSize(int64_t w, int64_t h, int64_t aw, int64_t ah, int64_t& cw, int64_t& ch)
{
    if (w * ah > h * aw) {
        ch = h;
        cw = (h * aw / ah) & ~int64_t{1};
    } else {
        cw = w;
        ch = (w * ah / aw) & ~int64_t{1};
    }
}

} // namespace

int32_t CropAndDeliver(IVyrVideoSample* sample, const video_frame_struct_& output,
                       const std::vector<IVyrVideoDeliverer*>& deliverers)
{
    video_frame_struct_ format{};
    if (!sample || sample->GetFormat(&format) != VYR_OK)
        return VYR_E_INVALIDARG;
    if (format.eRawType != kRawTypeI420 || output.iWidth <= 0 || output.iHeight <= 0 || format.iWidth < 2 ||
        format.iHeight < 2) {
        DeliverAll(sample, deliverers);
        return VYR_OK;
    }
    int64_t cw = 0;
    int64_t ch = 0;
    CutSize(format.iWidth, format.iHeight, output.iWidth, output.iHeight, cw, ch);
    if (cw < 2 || ch < 2 || (cw == format.iWidth && ch == format.iHeight)) {
        DeliverAll(sample, deliverers);
        return VYR_OK;
    }
    const int64_t left = ((format.iWidth - cw) / 2) & ~int64_t{1};
    const int64_t top = ((format.iHeight - ch) / 2) & ~int64_t{1};

    video_frame_struct_ cut = format;
    cut.iWidth = cw;
    cut.iHeight = ch;
    IVyrVideoSample* target = nullptr;
    if (const int32_t made = NewSampleOf(cut, &target))
        return made;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        PlanePair p;
        if (!PlanesOf(sample, target, plane, p)) {
            target->Release();
            return VYR_E_FAIL;
        }
        uint8_t* const from = p.from;
        uint8_t* const to = p.to;
        const uint64_t fromStride = p.fromStride;
        const uint64_t toStride = p.toStride;
        const int64_t shift = plane ? 1 : 0;
        const auto rowBytes = static_cast<size_t>(cw >> shift);
        for (int64_t row = 0; row < (ch >> shift); ++row)
            std::memcpy(
                to + static_cast<uint64_t>(row) * toStride,
                from + static_cast<uint64_t>((top >> shift) + row) * fromStride + static_cast<uint64_t>(left >> shift),
                rowBytes);
    }
    DeliverAll(target, deliverers);
    target->Release();
    return VYR_OK;
}

} // namespace kodo
