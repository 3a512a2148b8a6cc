#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/ref_counted.h"
#include "corekit/testing.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"

namespace kodo {

namespace {

std::atomic<int> g_liveAllocators{0};
std::atomic<int> g_liveSamples{0};

uint64_t Max(uint64_t a, int64_t b) { return std::max<uint64_t>(a, b > 0 ? static_cast<uint64_t>(b) : 0u); }

uint64_t PackedRow(uint64_t width, unsigned bitsPerPixel, int64_t stride)
{
    return Max(((width * bitsPerPixel + 31) / 8) & ~uint64_t{3}, stride);
}

// Bytes of one row of the picture (planar layouts: all planes together),
// 0 for a raw type the engine does not know.
uint64_t RowBytes(const video_frame_stride_struct_& f)
{
    const uint64_t w = static_cast<uint64_t>(f.iWidth);
    const int64_t* ps = f.iPlaneStrides;
    switch (f.eRawType) {
    case 1:
    case 2:
        return Max(w, ps[0]) + (Max(w / 2, ps[1]) + Max(w / 2, ps[2])) / 2;
    case 3:
    case 4:
        return Max(w, ps[0]) + Max(w, ps[1]);
    case 5:
    case 6:
        return PackedRow(w, 16, f.iStride);
    case 7:
    case 8:
    case 9:
    case 10:
        return PackedRow(w, 24, f.iStride);
    default:
        break;
    }
    if (f.eRawType >= 11 && f.eRawType <= 18)
        return Max(w * 4, f.iStride);
    return 0;
}

video_frame_stride_struct_ Widen(const video_frame_struct_& s)
{
    video_frame_stride_struct_ f{};
    f.eRawType = s.eRawType;
    f.iWidth = s.iWidth;
    f.iHeight = s.iHeight;
    f.fFrameRate = s.fFrameRate;
    f.uTimestamp = s.uTimestamp;
    f.uReserved = s.uReserved;
    return f;
}

bool IsPlanar(uint32_t rawType) { return rawType >= 1 && rawType <= 4; }

// Rows of a chroma plane of a 4:2:0 layout: an odd last luma row has a
// chroma row of its own, as an odd last column has a chroma column.
uint64_t ChromaRows(uint64_t height) { return (height + 1) / 2; }

// Where each plane starts (from the data) and its row stride; planar
// layouts keep their planes one after the other, chroma planes of 4:2:0
// layouts at half height.
struct PlaneLayout {
    uint32_t count = 0;
    uint64_t offsets[4] = {};
    uint64_t strides[4] = {};
};

PlaneLayout LayoutOf(const video_frame_stride_struct_& f, uint64_t packedStride)
{
    PlaneLayout layout;
    const uint64_t w = static_cast<uint64_t>(f.iWidth > 0 ? f.iWidth : 0);
    const uint64_t h = static_cast<uint64_t>(f.iHeight > 0 ? f.iHeight : 0);
    const int64_t* ps = f.iPlaneStrides;
    if (f.eRawType == 1 || f.eRawType == 2) {
        layout.count = 3;
        layout.strides[0] = Max(w, ps[0]);
        layout.strides[1] = Max((w + 1) / 2, ps[1]);
        layout.strides[2] = Max((w + 1) / 2, ps[2]);
        layout.offsets[1] = layout.strides[0] * h;
        layout.offsets[2] = layout.offsets[1] + layout.strides[1] * ChromaRows(h);
    } else if (f.eRawType == 3 || f.eRawType == 4) {
        layout.count = 2;
        layout.strides[0] = Max(w, ps[0]);
        layout.strides[1] = Max(w, ps[1]);
        layout.offsets[1] = layout.strides[0] * h;
    } else {
        layout.count = 1;
        layout.strides[0] = packedStride;
    }
    return layout;
}

// Bytes of the whole picture, 0 for a raw type the engine does not know or
// a size beyond 64 bits: planar pictures end where their last plane ends
// (the planes of LayoutOf, one after the other), packed ones after `height`
// rows.
uint64_t PictureBytes(const video_frame_stride_struct_& f)
{
    const uint64_t row = RowBytes(f);
    const uint64_t h = static_cast<uint64_t>(f.iHeight > 0 ? f.iHeight : 0);
    uint64_t bytes = 0;
    if (row == 0)
        return 0;
    if (!IsPlanar(f.eRawType))
        return __builtin_mul_overflow(row, h, &bytes) ? 0 : bytes;
    const PlaneLayout layout = LayoutOf(f, 0);
    for (uint32_t plane = 0; plane < layout.count; ++plane) {
        uint64_t planeBytes = 0;
        if (__builtin_mul_overflow(layout.strides[plane], plane ? ChromaRows(h) : h, &planeBytes) ||
            __builtin_add_overflow(bytes, planeBytes, &bytes))
            return 0;
    }
    return bytes;
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One pixel of BT.601 limited-range YUV as blue, green, red, alpha.
void YuvToBgra(int y, int u, int v, uint8_t* out)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    out[0] = Clamp8((c + 516 * d + 128) >> 8);
    out[1] = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp8((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

// The raw type of four bytes per pixel, blue first, that pictures convert to.
constexpr uint32_t kBgraRawType = 11;

class CVideoSample : public corekit::CRefCounted<IVyrVideoSample> {
public:
    CVideoSample(const video_frame_stride_struct_& format, uint8_t* memory, uint64_t length, uint64_t size)
        : m_format(format), m_pMemory(memory), m_pData(memory), m_uLength(length), m_uSize(size)
    {
        g_liveSamples.fetch_add(1);
    }

    int32_t GetFormat(video_frame_struct_* format) override
    {
        if (!format)
            return VYR_E_INVALIDARG;
        std::memcpy(format, &m_format, sizeof(*format));
        return VYR_OK;
    }
    int32_t SetFormat(const video_frame_struct_& format) override
    {
        std::memcpy(&m_format, &format, sizeof(format));
        return VYR_OK;
    }
    int32_t SetFormatWithStride(const video_frame_stride_struct_& format) override
    {
        if (RowBytes(format) == 0)
            return VYR_E_INVALIDARG;
        m_format = format;
        return VYR_OK;
    }
    int32_t GetDataPointer(uint8_t** data) override
    {
        if (!data)
            return VYR_E_INVALIDARG;
        *data = m_pData;
        return VYR_OK;
    }
    int32_t GetStride(uint64_t* stride) override
    {
        if (!stride)
            return VYR_E_INVALIDARG;
        *stride = m_format.iStride > 0 ? static_cast<uint64_t>(m_format.iStride) : RowBytes(m_format);
        return VYR_OK;
    }
    int32_t GetDataLength(uint64_t* length) override
    {
        if (!length)
            return VYR_E_INVALIDARG;
        *length = m_uLength;
        return VYR_OK;
    }
    int32_t SetDataPointer(uint8_t* data) override
    {
        m_pData = data;
        return VYR_OK;
    }
    int32_t SetDataLength(uint64_t length) override
    {
        m_uLength = length;
        return VYR_OK;
    }
    int32_t GetDataSize(uint64_t* size) override
    {
        if (!size)
            return VYR_E_INVALIDARG;
        *size = m_pData == m_pMemory ? m_uSize : m_uLength;
        return VYR_OK;
    }
    int32_t GetPlaneFlag(uint8_t* planar) override
    {
        if (!planar)
            return VYR_E_INVALIDARG;
        *planar = IsPlanar(m_format.eRawType) ? 1 : 0;
        return VYR_OK;
    }
    int32_t GetPlaneCount(uint32_t* count) override
    {
        if (!count)
            return VYR_E_INVALIDARG;
        *count = Layout().count;
        return VYR_OK;
    }
    int32_t GetPlaneDataPointer(uint32_t plane, uint8_t** start) override
    {
        const PlaneLayout layout = Layout();
        if (!start || plane >= layout.count)
            return VYR_E_INVALIDARG;
        *start = m_pData ? m_pData + layout.offsets[plane] : nullptr;
        return VYR_OK;
    }
    int32_t GetPlaneStride(uint32_t plane, uint64_t* stride) override
    {
        const PlaneLayout layout = Layout();
        if (!stride || plane >= layout.count)
            return VYR_E_INVALIDARG;
        *stride = layout.strides[plane];
        return VYR_OK;
    }
    int32_t GetPixelAspectRatio(uint32_t* numerator, uint32_t* denominator, uint8_t* measured) override
    {
        if (!numerator || !denominator || !measured)
            return VYR_E_INVALIDARG;
        *numerator = 1;
        *denominator = 1;
        *measured = 0;
        return VYR_OK;
    }
    // Pictures of this engine carry no updated rectangles or regions: it has
    // no processing that would find them. A mask is what a caller set.
    int32_t GetUpdateRects(VyrRect*, uint32_t, uint32_t* count) override { return ReportNone(count); }
    bool HasMask() override { return !m_mask.empty(); }
    int32_t GetMaskSize(uint32_t* width, uint32_t* height) override
    {
        if (!width || !height)
            return VYR_E_INVALIDARG;
        *width = m_uMaskWidth;
        *height = m_uMaskHeight;
        return VYR_OK;
    }
    int32_t GetMaskDataPointer(uint8_t** mask) override
    {
        if (!mask)
            return VYR_E_INVALIDARG;
        *mask = m_mask.empty() ? nullptr : m_mask.data();
        return VYR_OK;
    }
    int32_t ResampleMask(uint8_t*, uint32_t, uint32_t) override { return VYR_E_NOTIMPL; }
    int32_t GetPeopleFocusRegions(VyrVideoROI*, uint32_t, uint32_t* count) override { return ReportNone(count); }
    int32_t ConvertTo(uint32_t rawType, uint8_t* buffer, uint32_t* size) override
    {
        if (!buffer || !size)
            return VYR_E_INVALIDARG;
        if (rawType != kBgraRawType || !m_pData)
            return VYR_E_NOTIMPL;
        const uint64_t w = static_cast<uint64_t>(m_format.iWidth);
        const uint64_t h = static_cast<uint64_t>(m_format.iHeight);
        const uint64_t needed = w * h * 4;
        if (needed > *size)
            return VYR_E_OUTOFMEMORY;
        const int32_t converted = Convert(buffer, w, h);
        if (converted == VYR_OK)
            *size = static_cast<uint32_t>(needed);
        return converted;
    }

    int32_t SetMaskData(const uint8_t* mask, uint32_t width, uint32_t height) override
    {
        const uint64_t bytes = uint64_t{width} * height;
        if ((!mask && bytes) || bytes > kMaxMaskBytes)
            return VYR_E_INVALIDARG;
        m_mask.assign(mask, mask + bytes);
        m_uMaskWidth = bytes ? width : 0;
        m_uMaskHeight = bytes ? height : 0;
        return VYR_OK;
    }
    int32_t GetMaskState(uint32_t* state) override
    {
        if (!state)
            return VYR_E_INVALIDARG;
        *state = m_uMaskState;
        return VYR_OK;
    }
    int32_t SetMaskState(uint32_t state) override
    {
        m_uMaskState = state;
        return VYR_OK;
    }
    int32_t GetSideData(uint8_t* buffer, uint32_t room, uint32_t* size) override
    {
        if (!buffer || !size)
            return VYR_E_INVALIDARG;
        if (m_sideData.empty())
            return VYR_E_FAIL;
        if (m_sideData.size() > room)
            return VYR_E_OUTOFMEMORY;
        std::memcpy(buffer, m_sideData.data(), m_sideData.size());
        *size = static_cast<uint32_t>(m_sideData.size());
        return VYR_OK;
    }
    int32_t SetSideData(const uint8_t* data, uint32_t size) override
    {
        if ((!data && size) || size > kMaxSampleSideData)
            return VYR_E_INVALIDARG;
        m_sideData.assign(data, data + size);
        return VYR_OK;
    }

private:
    // Masks are one byte per pixel of the largest picture the engine takes.
    static constexpr uint64_t kMaxMaskBytes = uint64_t{8192} * 8192;

    static int32_t ReportNone(uint32_t* count)
    {
        if (!count)
            return VYR_E_INVALIDARG;
        *count = 0;
        return VYR_OK;
    }

    PlaneLayout Layout() const
    {
        const uint64_t packed = m_format.iStride > 0 ? static_cast<uint64_t>(m_format.iStride) : RowBytes(m_format);
        return LayoutOf(m_format, packed);
    }

    // Rows of w x h pixels into a tight four-bytes-per-pixel picture.
    int32_t Convert(uint8_t* out, uint64_t w, uint64_t h) const
    {
        const PlaneLayout layout = Layout();
        if (m_format.eRawType == kBgraRawType) {
            for (uint64_t row = 0; row < h; ++row)
                std::memcpy(out + row * w * 4, m_pData + row * layout.strides[0], w * 4);
            return VYR_OK;
        }
        if (m_format.eRawType != 1 && m_format.eRawType != 2)
            return VYR_E_NOTIMPL;
        // YV12 keeps V before U.
        const int u = m_format.eRawType == 1 ? 1 : 2;
        const int v = 3 - u;
        for (uint64_t row = 0; row < h; ++row) {
            const uint8_t* ys = m_pData + row * layout.strides[0];
            const uint8_t* us = m_pData + layout.offsets[u] + (row / 2) * layout.strides[u];
            const uint8_t* vs = m_pData + layout.offsets[v] + (row / 2) * layout.strides[v];
            for (uint64_t col = 0; col < w; ++col)
                YuvToBgra(ys[col], us[col / 2], vs[col / 2], out + (row * w + col) * 4);
        }
        return VYR_OK;
    }

    ~CVideoSample() override
    {
        std::free(m_pMemory);
        g_liveSamples.fetch_sub(1);
    }

    video_frame_stride_struct_ m_format;
    uint8_t* m_pMemory;
    uint8_t* m_pData;
    uint64_t m_uLength;
    const uint64_t m_uSize;
    std::vector<uint8_t> m_mask;
    uint32_t m_uMaskWidth = 0;
    uint32_t m_uMaskHeight = 0;
    uint32_t m_uMaskState = 0;
    std::vector<uint8_t> m_sideData;
};

class CVideoSampleAllocator : public corekit::CRefCounted<IVyrVideoSampleAllocator> {
public:
    CVideoSampleAllocator(uint32_t alignment, uint32_t maxWidth, uint32_t maxHeight)
        : m_uAlignment(alignment), m_uMaxWidth(maxWidth), m_uMaxHeight(maxHeight)
    {
        g_liveAllocators.fetch_add(1);
    }

    int32_t GetVideoSample(const video_frame_struct_& format, IVyrVideoSample** sample, int32_t flag) override
    {
        return GetVideoSampleWithStride(Widen(format), sample, flag);
    }

    int32_t GetVideoSampleWithStride(const video_frame_stride_struct_& format, IVyrVideoSample** sample,
                                     int32_t /*flag*/) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        *sample = nullptr;
        if (format.iWidth <= 0 || format.iHeight <= 0 || static_cast<uint64_t>(format.iWidth) > m_uMaxWidth ||
            static_cast<uint64_t>(format.iHeight) > m_uMaxHeight)
            return VYR_E_INVALIDARG;
        const uint64_t length = PictureBytes(format);
        if (length == 0 || length > UINT64_MAX - m_uAlignment)
            return VYR_E_INVALIDARG;
        const uint64_t rounded = (length + m_uAlignment - 1) / m_uAlignment * m_uAlignment;
        auto* memory = static_cast<uint8_t*>(std::aligned_alloc(m_uAlignment, rounded));
        if (!memory)
            return VYR_E_OUTOFMEMORY;
        auto* made = new CVideoSample(format, memory, length, rounded);
        made->AddRef();
        *sample = made;
        return VYR_OK;
    }

private:
    ~CVideoSampleAllocator() override
    {
        corekit::testing::RecordCall("kodo::IVyrVideoSampleAllocator destroyed");
        g_liveAllocators.fetch_sub(1);
    }

    const uint32_t m_uAlignment;
    const uint32_t m_uMaxWidth;
    const uint32_t m_uMaxHeight;
};

bool PowerOfTwo(uint32_t v) { return v && (v & (v - 1)) == 0; }

} // namespace

int32_t CreateVideoSampleAllocator2(uint32_t alignment, IVyrVideoSampleAllocator** allocator, uint32_t maxWidth,
                                    uint32_t maxHeight)
{
    corekit::testing::RecordCall("kodo::CreateVideoSampleAllocator2(" + std::to_string(alignment) + "," +
                                 std::to_string(maxWidth) + "," + std::to_string(maxHeight) + ")");
    if (!allocator)
        return VYR_E_INVALIDARG;
    *allocator = nullptr;
    if (!PowerOfTwo(alignment) || alignment < sizeof(void*) || maxWidth == 0 || maxHeight == 0)
        return VYR_E_INVALIDARG;
    auto* made = new CVideoSampleAllocator(alignment, maxWidth, maxHeight);
    made->AddRef();
    *allocator = made;
    return VYR_OK;
}

namespace testing {
int LiveAllocators() { return g_liveAllocators.load(); }
int LiveSamples() { return g_liveSamples.load(); }
} // namespace testing

} // namespace kodo
