/*
 * Decides whether a video sample can be used as it is or needs an I420 copy, and makes that copy.
 * ConvertForSource first proves that the picture lies inside the sample's data, since the
 * conversion loops do not check bounds themselves. Packed three- and four-byte pixels then go
 * through PackedToI420, which finds the colours by the offsets from ChannelOrderOf and applies the
 * BT.601 formulas. I420 is only checked, and other types pass unconverted.
 */
#include "processing_convert.h"

#include "kodo/VyrResult.h"
#include "processing_sample.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;
constexpr uint32_t kFirstThreeByteType = 7;
constexpr uint32_t kLastThreeByteType = 10;
constexpr uint32_t kFirstFourByteType = 11;
constexpr uint32_t kLastFourByteType = 18;

// Zero stands for a type not packed in three or four bytes, which ConvertForSource does not
// convert.
uint32_t BytesPerPixel(uint32_t rawType)
{
    if (rawType >= kFirstThreeByteType && rawType <= kLastThreeByteType)
        return 3;
    if (rawType >= kFirstFourByteType && rawType <= kLastFourByteType)
        return 4;
    return 0;
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The bytes from the first pixel to the last one the picture reads.
[[nodiscard]] bool Holds(uint64_t length, uint64_t stride, uint64_t rowBytes, uint64_t rows)
{
    if (rows == 0 || rowBytes == 0)
        return true;
    if (stride < rowBytes)
        return false;
    // (rows - 1) * stride + rowBytes <= length, without overflow.
    if (length < rowBytes)
        return false;
    // The last row needs only its pixels, not a full stride: 100 bytes with stride 32 and 30 bytes
    // a row hold 3 rows (94 bytes), as 2 <= 70 / 32, but not 4. The stride is at least `rowBytes`
    // here, so it is not zero.
    return (rows - 1) <= (length - rowBytes) / stride;
}

// The sample's data and the bytes of it that hold the picture: its data
// length, never more than its memory.
[[nodiscard]] bool DataOf(IVyrVideoSample* sample, uint8_t*& data, uint64_t& length)
{
    uint64_t size = 0;
    if (sample->GetDataPointer(&data) != VYR_OK || !data || sample->GetDataLength(&length) != VYR_OK)
        return false;
    if (sample->GetDataSize(&size) == VYR_OK && size < length)
        length = size;
    return true;
}

// An I420 sample whose planes lie inside its data.
[[nodiscard]] bool I420Holds(IVyrVideoSample* sample, uint64_t width, uint64_t height)
{
    uint8_t* data = nullptr;
    uint64_t length = 0;
    if (!DataOf(sample, data, length))
        return false;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        uint8_t* start = nullptr;
        uint64_t stride = 0;
        if (sample->GetPlaneDataPointer(plane, &start) != VYR_OK || !start ||
            sample->GetPlaneStride(plane, &stride) != VYR_OK || start < data)
            return false;
        // Planes are given by pointer, so each is turned into an offset from the data's start. One
        // that lies past the end is rejected next, before `length - offset` could wrap.
        const auto offset = static_cast<uint64_t>(start - data);
        if (offset > length)
            return false;
        const uint64_t w = plane ? width / 2 : width;
        const uint64_t h = plane ? height / 2 : height;
        if (!Holds(length - offset, stride, w, h))
            return false;
    }
    return true;
}

void PackedToI420(const uint8_t* source, uint64_t stride, uint32_t bytes, ChannelOrder order, uint64_t width,
                  uint64_t height, IVyrVideoSample* target)
{
    uint8_t* planes[3] = {};
    uint64_t strides[3] = {};
    for (uint32_t plane = 0; plane < 3; ++plane) {
        (void)target->GetPlaneDataPointer(plane, &planes[plane]);
        (void)target->GetPlaneStride(plane, &strides[plane]);
    }
    for (uint64_t row = 0; row < height; ++row) {
        const uint8_t* line = source + row * stride;
        uint8_t* luma = planes[0] + row * strides[0];
        for (uint64_t col = 0; col < width; ++col) {
            const uint8_t* px = line + col * bytes;
            luma[col] = Clamp8(Bt601Luma(px[order.r], px[order.g], px[order.b]));
        }
    }
    // One chroma sample averages a 2 x 2 block. Halving rounds down, so `bottom` stays inside the
    // picture, and an odd last row or column adds nothing to chroma.
    for (uint64_t row = 0; row < height / 2; ++row) {
        const uint8_t* top = source + (row * 2) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* u = planes[1] + row * strides[1];
        uint8_t* v = planes[2] + row * strides[2];
        for (uint64_t col = 0; col < width / 2; ++col) {
            const uint8_t* p[4] = {top + col * 2 * bytes, top + (col * 2 + 1) * bytes, bottom + col * 2 * bytes,
                                   bottom + (col * 2 + 1) * bytes};
            int r = 0;
            int g = 0;
            int b = 0;
            for (const uint8_t* px : p) {
                r += px[order.r];
                g += px[order.g];
                b += px[order.b];
            }
            // Adding 2 rounds the average: reds of 10, 10, 11 and 11 sum to 42 and give 11.
            u[col] = Clamp8(Bt601ChromaU((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
            v[col] = Clamp8(Bt601ChromaV((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
        }
    }
}

} // namespace

// Returns byte positions within one pixel; a type without a case gets {0, 1, 2}.
ChannelOrder ChannelOrderOf(uint32_t rawType)
{
    switch (rawType) {
    case 9:
    case 10:
    case 13:
    case 14:
        return {2, 1, 0};
    case 15:
    case 16:
        return {3, 2, 1};
    case 17:
    case 18:
        return {1, 2, 3};
    default:
        return {0, 1, 2};
    }
}

// Limited range: black gives a luma of 16 and white 235. The factors in each chroma formula cancel
// out for greys, which therefore give 128.
int Bt601Luma(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
int Bt601ChromaU(int r, int g, int b) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; }
int Bt601ChromaV(int r, int g, int b) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; }

// VYR_OK with `*converted` null means that the sample itself can be used; otherwise `*converted`
// is a new I420 sample handed to the caller. On failure it stays null.
int32_t ConvertForSource(IVyrVideoSample* sample, IVyrVideoSample** converted)
{
    *converted = nullptr;
    video_frame_struct_ format{};
    if (!sample || sample->GetFormat(&format) != VYR_OK || format.iWidth < 0 || format.iHeight < 0)
        return VYR_E_INVALIDARG;
    const auto width = static_cast<uint64_t>(format.iWidth);
    const auto height = static_cast<uint64_t>(format.iHeight);
    if (format.eRawType == kRawTypeI420)
        return I420Holds(sample, width, height) ? VYR_OK : VYR_E_INVALIDARG;
    const uint32_t bytes = BytesPerPixel(format.eRawType);
    if (bytes == 0)
        return VYR_OK;
    uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t stride = 0;
    if (!DataOf(sample, data, length) || sample->GetStride(&stride) != VYR_OK)
        return VYR_E_INVALIDARG;
    // The width is bounded first, so that `width * bytes` stays within 32 bits.
    if (width > UINT32_MAX / bytes || !Holds(length, stride, width * bytes, height))
        return VYR_E_INVALIDARG;
    video_frame_struct_ i420 = format;
    i420.eRawType = kRawTypeI420;
    IVyrVideoSample* target = nullptr;
    if (const int32_t made = NewSampleOf(i420, &target))
        return made;
    PackedToI420(data, stride, bytes, ChannelOrderOf(format.eRawType), width, height, target);
    *converted = target;
    return VYR_OK;
}

} // namespace kodo
