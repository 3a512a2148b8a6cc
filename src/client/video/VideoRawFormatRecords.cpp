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

namespace {

uint64_t AtLeast(uint64_t least, int64_t stride)
{
    return std::max<uint64_t>(least, stride > 0 ? static_cast<uint64_t>(stride) : 0);
}

struct PlaneRows {
    uint64_t stride;
    uint64_t rows;
};

// The bytes of the engine's sample for the frame: planar layouts keep their
// planes one after the other, each plane's stride at least its width, the
// chroma planes of 4:2:0 layouts (height + 1) / 2 rows of (width + 1) / 2
// samples; any other layout is height rows of its row stride. The caller
// has bounded every stride, so nothing here leaves 64 bits.
uint64_t StridedBytes(const kodo::video_frame_stride_struct_& frame)
{
    const uint64_t w = static_cast<uint64_t>(frame.iWidth > 0 ? frame.iWidth : 0);
    const uint64_t h = static_cast<uint64_t>(frame.iHeight);
    const uint64_t chromaRows = (h + 1) / 2;
    const int64_t* ps = frame.iPlaneStrides;
    PlaneRows planes[3] = {{AtLeast(0, frame.iStride), h}, {0, 0}, {0, 0}};
    if (frame.eRawType == 1 || frame.eRawType == 2) {
        planes[0] = {AtLeast(w, ps[0]), h};
        planes[1] = {AtLeast((w + 1) / 2, ps[1]), chromaRows};
        planes[2] = {AtLeast((w + 1) / 2, ps[2]), chromaRows};
    } else if (frame.eRawType == 3 || frame.eRawType == 4) {
        planes[0] = {AtLeast(w, ps[0]), h};
        planes[1] = {AtLeast(w, ps[1]), chromaRows};
    }
    uint64_t bytes = 0;
    for (const PlaneRows& plane : planes)
        bytes += plane.stride * plane.rows;
    return bytes;
}

} // namespace

bool StridesFitData(const kodo::video_frame_stride_struct_& frame, uint32_t uLength)
{
    if (frame.iHeight <= 0)
        return true; // the allocation refuses the side itself
    const uint64_t bound = 2ull * uLength / static_cast<uint64_t>(frame.iHeight);
    auto fits = [bound](int64_t stride) { return stride <= 0 || static_cast<uint64_t>(stride) <= bound; };
    if (!fits(frame.iStride) || !std::all_of(std::begin(frame.iPlaneStrides), std::end(frame.iPlaneStrides), fits))
        return false;
    return PictureFitsData(frame.iWidth, frame.iHeight, uLength) && StridedBytes(frame) <= uLength;
}

bool PictureFitsData(int64_t width, int64_t height, uint32_t uLength)
{
    if (width <= 0 || height <= 0)
        return true; // the allocator refuses the side itself
    return static_cast<uint64_t>(width) <= uLength / static_cast<uint64_t>(height);
}

} // namespace zeq
