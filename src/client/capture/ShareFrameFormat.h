#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace kodo {
class IVyrVideoSample;
struct video_frame_stride_struct_;
}

namespace zeq {

// The video engine's raw type of a framework frame format; 0 outside 1 to 6.
uint32_t ShareFrameFormat2VyrVideoType(SHARE_FRAME_FORMAT eFormat);

// Fills the full frame record (the caller zeroes it first). A timestamp of 0
// is the current time in milliseconds. 0, or ZEQ_E_FAIL for a format outside
// 1 to 6 (the record is filled all the same, with raw type 0).
int32_t FillVyrVideoFormatWithStride(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                     uint32_t timestamp, kodo::video_frame_stride_struct_& record);

// The bytes one row of the described frame needs; 0 for an unknown raw type
// (and for a width whose row size does not fit 64 bits).
uint64_t GetVideoDataStride(const kodo::video_frame_stride_struct_& record);

// A new sample for the description, with one reference for the caller, from
// the process-wide allocator; its memory holds two rows more than the frame
// needs. Null without an allocator, for a width or height of 0 or less, for
// sizes that overflow, and when the allocator or the format setting refuses.
kodo::IVyrVideoSample* GetVyrVideoSample(const kodo::video_frame_stride_struct_& record);
kodo::IVyrVideoSample* GetVyrVideoSample(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                         uint32_t timestamp);

// The sample of a buffer that the library's factory made, with one added
// reference; null for null, for a buffer without a sample and for a buffer
// of anyone else.
kodo::IVyrVideoSample* GetVideoSample(ShareFrameBuffer* buffer);

} // namespace zeq
