#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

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

class CVideoSample : public IVyrVideoSample {
public:
    CVideoSample(const video_frame_stride_struct_& format, uint8_t* memory, uint64_t length)
        : m_format(format), m_pMemory(memory), m_pData(memory), m_uLength(length)
    {
        g_liveSamples.fetch_add(1);
    }

    uint32_t AddRef() override { return m_nRef.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_nRef.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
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

private:
    ~CVideoSample() override
    {
        std::free(m_pMemory);
        g_liveSamples.fetch_sub(1);
    }

    std::atomic<uint32_t> m_nRef{0};
    video_frame_stride_struct_ m_format;
    uint8_t* m_pMemory;
    uint8_t* m_pData;
    uint64_t m_uLength;
};

class CVideoSampleAllocator : public IVyrVideoSampleAllocator {
public:
    CVideoSampleAllocator(uint32_t alignment, uint32_t maxWidth, uint32_t maxHeight)
        : m_uAlignment(alignment), m_uMaxWidth(maxWidth), m_uMaxHeight(maxHeight)
    {
        g_liveAllocators.fetch_add(1);
    }

    uint32_t AddRef() override { return m_nRef.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_nRef.fetch_sub(1) - 1;
        if (count == 0) {
            corekit::testing::RecordCall("kodo::IVyrVideoSampleAllocator destroyed");
            delete this;
        }
        return count;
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
        const uint64_t row = RowBytes(format);
        if (row == 0)
            return VYR_E_INVALIDARG;
        const uint64_t length = row * static_cast<uint64_t>(format.iHeight);
        const uint64_t rounded = (length + m_uAlignment - 1) / m_uAlignment * m_uAlignment;
        auto* memory = static_cast<uint8_t*>(std::aligned_alloc(m_uAlignment, rounded));
        if (!memory)
            return VYR_E_OUTOFMEMORY;
        auto* made = new CVideoSample(format, memory, length);
        made->AddRef();
        *sample = made;
        return VYR_OK;
    }

private:
    ~CVideoSampleAllocator() override { g_liveAllocators.fetch_sub(1); }

    std::atomic<uint32_t> m_nRef{0};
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
