/*
 * Turns the screen-capture framework's frame formats into the video engine's frame records, works
 * out the bytes a row needs, and gets samples of that size from the process-wide allocator. The
 * GetVyrVideoSample overload that takes a format fills a record and passes it to the one that
 * takes a record, which sizes the row with RowBytes. GetVideoSample goes the other way, from a
 * framework buffer back to the sample inside it. Each sample handed out carries a reference that
 * the caller must release.
 */
#include "ShareFrameFormat.h"

#include <algorithm>

#include "VideoSampleBuffer.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/clock.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqResult.h"

namespace zeq {

namespace {

// The utility framework's current time in milliseconds, from the test clock
// while it is set.
uint32_t NowMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    const unsigned long long us =
        mock != corekit::kMockTimeUnset ? mock : static_cast<unsigned long long>(corekit::tick_policy::now());
    // The cast keeps the low 32 bits, so the value wraps about every 49.7 days; 1234567
    // microseconds give 1234.
    return static_cast<uint32_t>(us / 1000);
}

// ((width * bits + 31) / 8) rounded down to a multiple of 4; false when the
// arithmetic leaves 64 bits.
[[nodiscard]] bool PackedRow(uint64_t width, uint64_t bits, uint64_t& row)
{
    uint64_t product = 0;
    if (__builtin_mul_overflow(width, bits, &product) || product > UINT64_MAX - 31)
        return false;
    // Width 5 at 24 bits: 120 + 31 = 151, 151 / 8 = 18, and clearing the low two bits gives 16,
    // which holds the 15 pixel bytes.
    row = ((product + 31) / 8) & ~uint64_t{3};
    return true;
}

// The row size of GetVideoDataStride; false when it does not fit 64 bits.
[[nodiscard]] bool RowBytes(const kodo::video_frame_stride_struct_& r, uint64_t& row)
{
    const uint64_t width = static_cast<uint64_t>(r.iWidth);
    const uint64_t rowStride = static_cast<uint64_t>(r.iStride);
    const uint64_t plane0 = static_cast<uint64_t>(r.iPlaneStrides[0]);
    const uint64_t plane1 = static_cast<uint64_t>(r.iPlaneStrides[1]);
    const uint64_t plane2 = static_cast<uint64_t>(r.iPlaneStrides[2]);
    uint64_t packed = 0;
    switch (r.eRawType) {
    case 1:
    case 2: {
        // Half the sum of the two chroma strides, rounded down; each is halved first so that the
        // sum cannot overflow. Strides 3 and 5 give 1 + 2 + 1 = 4. Width 1920 with zero plane
        // strides makes a row of 1920 + 960 = 2880 bytes.
        const uint64_t chroma = std::max(width / 2, plane1) / 2 + std::max(width / 2, plane2) / 2 +
                                (std::max(width / 2, plane1) % 2 + std::max(width / 2, plane2) % 2) / 2;
        const uint64_t luma = std::max(width, plane0);
        if (luma > UINT64_MAX - chroma)
            return false;
        row = luma + chroma;
        return true;
    }
    case 3:
    case 4: {
        const uint64_t a = std::max(width, plane0);
        const uint64_t b = std::max(width, plane1);
        if (a > UINT64_MAX - b)
            return false;
        row = a + b;
        return true;
    }
    case 5:
    case 6:
        if (!PackedRow(width, 16, packed))
            return false;
        row = std::max(packed, rowStride);
        return true;
    case 7:
    case 8:
    case 9:
    case 10:
        if (!PackedRow(width, 24, packed))
            return false;
        row = std::max(packed, rowStride);
        return true;
    default:
        if (r.eRawType >= 11 && r.eRawType <= 18) {
            if (__builtin_mul_overflow(width, uint64_t{4}, &packed))
                return false;
            row = std::max(packed, rowStride);
            return true;
        }
        // An unknown raw type counts as success with row 0; false is kept for overflow.
        row = 0;
        return true;
    }
}

} // namespace

uint32_t ShareFrameFormat2VyrVideoType(SHARE_FRAME_FORMAT eFormat)
{
    switch (static_cast<int32_t>(eFormat)) {
    case 1:
        return 11;
    case 2:
        return 13;
    case 3:
        return 7;
    case 4:
        return 12;
    case 5:
        return 14;
    case 6:
        return 8;
    default:
        return 0;
    }
}

int32_t FillVyrVideoFormatWithStride(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                     uint32_t timestamp, kodo::video_frame_stride_struct_& record)
{
    // The plane strides are not written here, which is why the caller zeroes the record. RowBytes
    // does not use them for the raw types that a framework format can give.
    record.iPlaneFirst = 0;
    record.iStride = stride;
    record.bPlaneFlag = 0;
    record.uPlaneValue = 0;
    record.uTimestamp = timestamp != 0 ? timestamp : NowMs();
    record.iWidth = width;
    record.iHeight = height;
    record.eRawType = ShareFrameFormat2VyrVideoType(eFormat);
    record.fFrameRate = 0;
    record.uReserved = 0;
    return record.eRawType != 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

uint64_t GetVideoDataStride(const kodo::video_frame_stride_struct_& record)
{
    uint64_t row = 0;
    return RowBytes(record, row) ? row : 0;
}

kodo::IVyrVideoSample* GetVyrVideoSample(const kodo::video_frame_stride_struct_& record)
{
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator || record.iWidth <= 0 || record.iHeight <= 0)
        return nullptr;
    uint64_t row = 0;
    if (!RowBytes(record, row))
        return nullptr;
    // Room for two rows more than the frame needs: ceil((H + 2) * S / H).
    const uint64_t height = static_cast<uint64_t>(record.iHeight);
    // A negative stride is huge once cast to unsigned, so where RowBytes picks it this product
    // overflows and the request is refused.
    uint64_t span = 0;
    if (__builtin_mul_overflow(height + 2, row, &span) || span > UINT64_MAX - (height - 1))
        return nullptr;
    kodo::video_frame_stride_struct_ request = record;
    // For 1080 rows of 7680 bytes the span is 1082 * 7680 = 8309760, and the stride asked for
    // rounds up to 7695.
    request.iStride = static_cast<int64_t>((height + span - 1) / height);
    kodo::IVyrVideoSample* sample = nullptr;
    if (allocator->GetVideoSampleWithStride(request, &sample, 1) != 0 || !sample)
        return nullptr;
    // The sample was requested with the widened stride, so the real description has to be set
    // before anyone reads its format.
    if (sample->SetFormatWithStride(record) != 0) {
        sample->Release();
        return nullptr;
    }
    return sample;
}

kodo::IVyrVideoSample* GetVyrVideoSample(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                         uint32_t timestamp)
{
    kodo::video_frame_stride_struct_ record{};
    if (FillVyrVideoFormatWithStride(eFormat, width, height, stride, timestamp, record) != ZEQ_S_OK)
        return nullptr;
    return GetVyrVideoSample(record);
}

kodo::IVyrVideoSample* GetVideoSample(ShareFrameBuffer* buffer)
{
    auto* own = dynamic_cast<VideoSampleBuffer*>(buffer);
    if (!own || !own->Sample())
        return nullptr;
    // The buffer's own reference ends with the buffer, so the caller needs a separate one to keep
    // the sample longer.
    own->Sample()->AddRef();
    return own->Sample();
}

} // namespace zeq
