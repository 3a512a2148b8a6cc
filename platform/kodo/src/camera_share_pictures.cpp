// Pictures of a camera that is shared as a screen: the camera engine paints
// them in NV12, the camera-share processing object turns them into I420.
#include "camera_share_pictures.h"

#include <algorithm>
#include <cstring>

#include "kodo/VyrResult.h"
#include "processing_sample.h"

namespace kodo {

namespace {
// The raw type put into the format handed to NewSampleOf for the three-plane copy.
constexpr uint32_t kRawI420 = 1;
} // namespace

// Returns with the sample unpainted when a pointer or stride of either plane can't be had. The
// sample itself is used unchecked, so it must not be null. Luma is x + y + n cut to a byte, so the
// ramp wraps at 256 and shifts by one with each picture.
void PaintNV12(IVyrVideoSample* sample, int64_t width, int64_t height, uint64_t n)
{
    uint8_t* luma = nullptr;
    uint8_t* chroma = nullptr;
    uint64_t lumaStride = 0;
    uint64_t chromaStride = 0;
    if (sample->GetPlaneDataPointer(0, &luma) != VYR_OK || sample->GetPlaneDataPointer(1, &chroma) != VYR_OK ||
        sample->GetPlaneStride(0, &lumaStride) != VYR_OK || sample->GetPlaneStride(1, &chromaStride) != VYR_OK ||
        !luma || !chroma)
        return;
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = luma + static_cast<uint64_t>(y) * lumaStride;
        for (int64_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(x + y + static_cast<int64_t>(n));
        // Written after the ramp so that the block stays on top of it. It carries the low byte of
        // n: picture 300 shows 44.
        if (y < 8)
            std::memset(row, static_cast<int>(n & 0xFF), static_cast<size_t>(std::min<int64_t>(8, width)));
    }
    for (int64_t y = 0; y < height / 2; ++y) {
        uint8_t* row = chroma + static_cast<uint64_t>(y) * chromaStride;
        for (int64_t x = 0; x < width / 2; ++x) {
            // The integer division comes first and makes eight steps of U: at width 640 there are
            // 320 pairs, so pair 40 gives 40 * 8 / 320 = 1 and U = 32, and the last bar has 224.
            row[2 * x] = static_cast<uint8_t>((x * 8 / std::max<int64_t>(1, width / 2)) * 32);
            row[2 * x + 1] = 128;
        }
    }
}

int32_t NV12ToI420(IVyrVideoSample* sample, IVyrVideoSample** converted)
{
    *converted = nullptr;
    video_frame_struct_ format{};
    if (!sample || sample->GetFormat(&format) != VYR_OK || format.eRawType != kRawNV12 || format.iWidth <= 0 ||
        format.iHeight <= 0)
        return VYR_E_INVALIDARG;
    video_frame_struct_ target = format;
    target.eRawType = kRawI420;
    IVyrVideoSample* out = nullptr;
    const int32_t made = NewSampleOf(target, &out);
    if (made != VYR_OK)
        return made;
    const auto width = static_cast<uint64_t>(format.iWidth);
    const auto height = static_cast<uint64_t>(format.iHeight);
    PlanePair y{};
    uint8_t* from = nullptr;
    uint64_t fromStride = 0;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    uint64_t uStride = 0;
    uint64_t vStride = 0;
    // From here on this function owns a reference to out, so a failure has to release it before
    // returning.
    if (!PlanesOf(sample, out, 0, y) || sample->GetPlaneDataPointer(1, &from) != VYR_OK ||
        sample->GetPlaneStride(1, &fromStride) != VYR_OK || out->GetPlaneDataPointer(1, &u) != VYR_OK ||
        out->GetPlaneDataPointer(2, &v) != VYR_OK || out->GetPlaneStride(1, &uStride) != VYR_OK ||
        out->GetPlaneStride(2, &vStride) != VYR_OK || !from || !u || !v) {
        out->Release();
        return VYR_E_FAIL;
    }
    // Copied row by row because the two strides may differ; only the visible width is taken, not
    // the padding.
    for (uint64_t row = 0; row < height; ++row)
        std::memcpy(y.to + row * y.toStride, y.from + row * y.fromStride, width);
    for (uint64_t row = 0; row < height / 2; ++row) {
        const uint8_t* pairs = from + row * fromStride;
        for (uint64_t col = 0; col < width / 2; ++col) {
            // Column 3 reads bytes 6 and 7 of the row: U first, then V.
            u[row * uStride + col] = pairs[2 * col];
            v[row * vStride + col] = pairs[2 * col + 1];
        }
    }
    *converted = out;
    // The reference held on out passes to the caller, hence no Release here.
    return VYR_OK;
}

} // namespace kodo
