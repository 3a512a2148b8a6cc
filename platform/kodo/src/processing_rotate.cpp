#include "processing_rotate.h"

#include <algorithm>
#include <cstring>

#include "kodo/VyrResult.h"
#include "processing_sample.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;

bool IsRotation(int32_t degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

// Where source pixel (x, y) of a w x h plane lands.
void Target(int32_t degrees, uint64_t x, uint64_t y, uint64_t w, uint64_t h, uint64_t& tx, uint64_t& ty)
{
    switch (degrees) {
    case 90:
        tx = h - 1 - y;
        ty = x;
        break;
    case 180:
        tx = w - 1 - x;
        ty = h - 1 - y;
        break;
    default: // 270
        tx = y;
        ty = w - 1 - x;
        break;
    }
}

} // namespace

bool IsUnsupportedProcessingSwitch(int32_t option)
{
    static constexpr int32_t kUnsupported[] = {1, 10, 12, 13, 27, 34};
    return std::find(std::begin(kUnsupported), std::end(kUnsupported), option) != std::end(kUnsupported);
}

int32_t CheckProcessingValue(int32_t option, const void* value, uint32_t size)
{
    if (IsUnsupportedProcessingSwitch(option) && value && size == 1 && *static_cast<const uint8_t*>(value) != 0)
        return VYR_E_NOTIMPL;
    if (option == kProcessingParam23)
        return !value && size ? VYR_E_INVALIDARG : VYR_OK;
    if (!value || size == 0)
        return VYR_E_INVALIDARG;
    if (option == kProcessingRotation) {
        int32_t degrees = 0;
        if (size != sizeof degrees)
            return VYR_E_INVALIDARG;
        std::memcpy(&degrees, value, sizeof degrees);
        return IsRotation(degrees) ? VYR_OK : VYR_E_INVALIDARG;
    }
    return VYR_OK;
}

int32_t RotationOf(const std::vector<uint8_t>* kept)
{
    int32_t degrees = 0;
    if (kept && kept->size() == sizeof degrees)
        std::memcpy(&degrees, kept->data(), sizeof degrees);
    return IsRotation(degrees) ? degrees : 0;
}

int32_t RotateThen(IVyrVideoSample* sample, int32_t degrees, const std::function<int32_t(IVyrVideoSample*)>& next)
{
    video_frame_struct_ format{};
    if (!sample || sample->GetFormat(&format) != VYR_OK)
        return VYR_E_INVALIDARG;
    if (degrees == 0 || format.eRawType != kRawTypeI420 || format.iWidth < 2 || format.iHeight < 2)
        return next(sample);
    video_frame_struct_ turned = format;
    if (degrees != 180) {
        turned.iWidth = format.iHeight;
        turned.iHeight = format.iWidth;
    }
    IVyrVideoSample* target = nullptr;
    if (const int32_t made = NewSampleOf(turned, &target))
        return made;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        PlanePair p;
        if (!PlanesOf(sample, target, plane, p)) {
            target->Release();
            return VYR_E_FAIL;
        }
        const int shift = plane ? 1 : 0;
        const auto w = static_cast<uint64_t>(format.iWidth) >> shift;
        const auto h = static_cast<uint64_t>(format.iHeight) >> shift;
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x) {
                uint64_t tx = 0;
                uint64_t ty = 0;
                Target(degrees, x, y, w, h, tx, ty);
                p.to[ty * p.toStride + tx] = p.from[y * p.fromStride + x];
            }
    }
    const int32_t result = next(target);
    target->Release();
    return result;
}

} // namespace kodo
