#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/VyrResult.h"

namespace kodo {

// The short description of a picture.
struct video_frame_struct_ {
    uint32_t eRawType;
    int64_t iWidth;
    int64_t iHeight;
    float fFrameRate;
    uint64_t uTimestamp;   // milliseconds
    uint32_t uReserved;
};
static_assert(sizeof(video_frame_struct_) == 48, "short frame record is 48 bytes");
static_assert(offsetof(video_frame_struct_, iWidth) == 8, "width at 8");
static_assert(offsetof(video_frame_struct_, iHeight) == 16, "height at 16");
static_assert(offsetof(video_frame_struct_, fFrameRate) == 24, "frame rate at 24");
static_assert(offsetof(video_frame_struct_, uTimestamp) == 32, "timestamp at 32");
static_assert(offsetof(video_frame_struct_, uReserved) == 40, "reserved at 40");

// The full description: the short one followed by the plane layout.
struct video_frame_stride_struct_ {
    uint32_t eRawType;
    int64_t iWidth;
    int64_t iHeight;
    float fFrameRate;
    uint64_t uTimestamp;
    uint32_t uReserved;
    int64_t iPlaneFirst;
    int64_t iStride;          // row stride of a packed layout
    uint8_t bPlaneFlag;
    uint32_t uPlaneValue;
    int64_t iPlaneValues[4];
    int64_t iPlaneStrides[4]; // strides of the planes of a planar layout
};
static_assert(sizeof(video_frame_stride_struct_) == 136, "full frame record is 136 bytes");
static_assert(offsetof(video_frame_stride_struct_, iPlaneFirst) == 48, "plane layout at 48");
static_assert(offsetof(video_frame_stride_struct_, iStride) == 56, "row stride at 56");
static_assert(offsetof(video_frame_stride_struct_, bPlaneFlag) == 64, "plane flag at 64");
static_assert(offsetof(video_frame_stride_struct_, uPlaneValue) == 68, "plane value at 68");
static_assert(offsetof(video_frame_stride_struct_, iPlaneValues) == 72, "plane values at 72");
static_assert(offsetof(video_frame_stride_struct_, iPlaneStrides) == 104, "plane strides at 104");

// One picture in memory of the video engine. Reference counted: the last
// Release frees it. Queries write through their out-pointer and answer
// VYR_OK.
class IVyrVideoSample {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual int32_t GetFormat(video_frame_struct_* format) = 0;
    virtual int32_t SetFormat(const video_frame_struct_& format) = 0;
    virtual int32_t SetFormatWithStride(const video_frame_stride_struct_& format) = 0;
    virtual int32_t GetDataPointer(uint8_t** data) = 0;
    virtual int32_t GetStride(uint64_t* stride) = 0;
    virtual int32_t GetDataLength(uint64_t* length) = 0;
    virtual int32_t SetDataPointer(uint8_t* data) = 0;
    virtual int32_t SetDataLength(uint64_t length) = 0;

protected:
    virtual ~IVyrVideoSample() = default;
};

// Hands out samples whose memory fits a description. Reference counted.
class IVyrVideoSampleAllocator {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // A new sample with one reference for the caller.
    virtual int32_t GetVideoSample(const video_frame_struct_& format, IVyrVideoSample** sample, int32_t flag) = 0;
    virtual int32_t GetVideoSampleWithStride(const video_frame_stride_struct_& format, IVyrVideoSample** sample,
                                             int32_t flag) = 0;

protected:
    virtual ~IVyrVideoSampleAllocator() = default;
};

// A new allocator with one reference for the caller. Sample memory is
// aligned to `alignment` (a power of two); pictures wider than `maxWidth` or
// higher than `maxHeight` are refused.
int32_t CreateVideoSampleAllocator2(uint32_t alignment, IVyrVideoSampleAllocator** allocator, uint32_t maxWidth,
                                    uint32_t maxHeight);

} // namespace kodo
