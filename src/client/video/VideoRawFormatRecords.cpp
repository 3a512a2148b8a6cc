#include "VideoRawFormatRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zeq {

kodo::video_frame_struct_ ShortVideoRecordOf(const _tagVideoRawFormat& raw)
{
    kodo::video_frame_struct_ frame;
    std::memset(&frame, 0, sizeof frame);
    frame.eRawType = static_cast<uint32_t>(raw.eRawType);
    frame.iWidth = raw.iWidth;
    frame.iHeight = raw.iHeight;
    frame.fFrameRate = raw.fFrameRate;
    frame.uTimestamp = raw.uReserved1;
    return frame;
}

kodo::video_frame_stride_struct_ FullVideoRecordOf(const _tagVideoRawFormatWithStride& raw)
{
    kodo::video_frame_stride_struct_ frame;
    std::memset(&frame, 0, sizeof frame);
    const _tagVideoRawFormat& head = raw.stVideoRawFormat;
    frame.eRawType = static_cast<uint32_t>(head.eRawType);
    frame.iWidth = head.iWidth;
    frame.iHeight = head.iHeight;
    frame.fFrameRate = head.fFrameRate;
    frame.uTimestamp = head.uReserved1;
    frame.iPlaneFirst = raw.iPlaneFirst;
    frame.iStride = raw.iStride;
    frame.bPlaneFlag = raw.bPlaneFlag;
    frame.uPlaneValue = raw.uPlaneCount;
    for (int i = 0; i < 4; ++i) {
        frame.iPlaneValues[i] = raw.iPlaneOffset[i];
        frame.iPlaneStrides[i] = raw.iPlaneStride[i];
    }
    return frame;
}

bool StridesFitData(const kodo::video_frame_stride_struct_& frame, uint32_t uLength)
{
    if (frame.iHeight <= 0)
        return true; // the allocation refuses the side itself
    const uint64_t bound = 2ull * uLength / static_cast<uint64_t>(frame.iHeight);
    auto fits = [bound](int64_t stride) { return stride <= 0 || static_cast<uint64_t>(stride) <= bound; };
    return fits(frame.iStride) && std::all_of(std::begin(frame.iPlaneStrides), std::end(frame.iPlaneStrides), fits);
}

bool PictureFitsData(int64_t width, int64_t height, uint32_t uLength)
{
    if (width <= 0 || height <= 0)
        return true; // the allocator refuses the side itself
    return static_cast<uint64_t>(width) <= uLength / static_cast<uint64_t>(height);
}

} // namespace zeq
