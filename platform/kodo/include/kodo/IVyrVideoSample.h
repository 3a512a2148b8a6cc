#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/VyrInterfaceId.h"
#include "kodo/VyrResult.h"

namespace kodo {

// The short description of a picture.
struct video_frame_struct_ {
    uint32_t eRawType;
    int64_t iWidth;
    int64_t iHeight;
    float fFrameRate;
    uint64_t uTimestamp; // milliseconds
    uint32_t uReserved;
    uint8_t uFrameTag; // the encoder's mark of an encoded frame; 0 for pictures
    uint8_t aPadding[3];
};
static_assert(sizeof(video_frame_struct_) == 48, "short frame record is 48 bytes");
static_assert(offsetof(video_frame_struct_, iWidth) == 8, "width at 8");
static_assert(offsetof(video_frame_struct_, iHeight) == 16, "height at 16");
static_assert(offsetof(video_frame_struct_, fFrameRate) == 24, "frame rate at 24");
static_assert(offsetof(video_frame_struct_, uTimestamp) == 32, "timestamp at 32");
static_assert(offsetof(video_frame_struct_, uReserved) == 40, "reserved at 40");
static_assert(offsetof(video_frame_struct_, uFrameTag) == 44, "frame tag at 44");

// The full description: the short one followed by the plane layout.
struct video_frame_stride_struct_ {
    uint32_t eRawType;
    int64_t iWidth;
    int64_t iHeight;
    float fFrameRate;
    uint64_t uTimestamp;
    uint32_t uReserved;
    int64_t iPlaneFirst;
    int64_t iStride; // row stride of a packed layout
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

// A rectangle the engine reports with a picture (left, top, right, bottom).
struct VyrRect {
    int32_t iLeft;
    int32_t iTop;
    int32_t iRight;
    int32_t iBottom;
};
static_assert(sizeof(VyrRect) == 16, "rectangles are 16 bytes");

// One region of a picture in which the engine's people-focus filter found a
// person, in pixels.
struct VyrVideoROI {
    int32_t iX;
    int32_t iY;
    int32_t iWidth;
    int32_t iHeight;
};
static_assert(sizeof(VyrVideoROI) == 16, "people-focus regions are 16 bytes");

// Room the engine has for regions and rectangles of one picture.
constexpr uint32_t kMaxPeopleFocusRegions = 256;
constexpr uint32_t kMaxSampleRects = 4;

// Bytes of side data a picture carries at most.
constexpr uint32_t kMaxSampleSideData = 256;

// The id under which callers hand a sample around as an interface.
constexpr VyrInterfaceId IID_IVyrVideoSample = {
    0x8abf343d, 0x0e11, 0x4825, {0xa0, 0xb5, 0xd9, 0xeb, 0x5e, 0x96, 0xa5, 0x29}, 0};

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
    // Bytes of memory behind the data pointer (at least the data length).
    virtual int32_t GetDataSize(uint64_t* size) = 0;
    // Planar layouts (raw types 1 to 4) set the flag and report their planes;
    // packed layouts report one plane and no flag.
    virtual int32_t GetPlaneFlag(uint8_t* planar) = 0;
    virtual int32_t GetPlaneCount(uint32_t* count) = 0;
    virtual int32_t GetPlaneDataPointer(uint32_t plane, uint8_t** start) = 0;
    virtual int32_t GetPlaneStride(uint32_t plane, uint64_t* stride) = 0;
    // The pixel aspect ratio and whether it was measured.
    virtual int32_t GetPixelAspectRatio(uint32_t* numerator, uint32_t* denominator, uint8_t* measured) = 0;
    // The updated rectangles of the picture: up to `room` are written,
    // `count` receives how many the picture has.
    virtual int32_t GetUpdateRects(VyrRect* rects, uint32_t room, uint32_t* count) = 0;
    // The segmentation mask (8 bits per pixel) of a processed picture.
    virtual bool HasMask() = 0;
    virtual int32_t GetMaskSize(uint32_t* width, uint32_t* height) = 0;
    virtual int32_t GetMaskDataPointer(uint8_t** mask) = 0;
    // Scales the mask to width x height bytes into `buffer`.
    virtual int32_t ResampleMask(uint8_t* buffer, uint32_t width, uint32_t height) = 0;
    // The people-focus regions: up to `room` are written, `count` receives
    // how many the picture has.
    virtual int32_t GetPeopleFocusRegions(VyrVideoROI* regions, uint32_t room, uint32_t* count) = 0;
    // Converts the picture into `buffer` as raw type `rawType`; `size` holds
    // the room and receives the bytes written.
    virtual int32_t ConvertTo(uint32_t rawType, uint8_t* buffer, uint32_t* size) = 0;
    // Replaces the mask with a copy of width x height bytes.
    virtual int32_t SetMaskData(const uint8_t* mask, uint32_t width, uint32_t height) = 0;
    // A 32-bit word the processing keeps about the mask.
    virtual int32_t GetMaskState(uint32_t* state) = 0;
    virtual int32_t SetMaskState(uint32_t state) = 0;
    // Opaque bytes the engine attaches to a picture (at most
    // kMaxSampleSideData). Get fails when the picture has none or `room` is
    // too small; `size` receives the bytes written.
    virtual int32_t GetSideData(uint8_t* buffer, uint32_t room, uint32_t* size) = 0;
    virtual int32_t SetSideData(const uint8_t* data, uint32_t size) = 0;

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
