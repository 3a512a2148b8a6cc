#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The video engine's short record of a pushed raw picture: raw type, size
// (sign-extended), frame rate and timestamp; everything else zero.
[[nodiscard]] kodo::video_frame_struct_ ShortVideoRecordOf(const _tagVideoRawFormat& raw);
// The full record of a pushed picture with its plane layout: the short
// record's fields, then the plane layout field by field (int32 values
// sign-extended); everything else zero.
[[nodiscard]] kodo::video_frame_stride_struct_ FullVideoRecordOf(const _tagVideoRawFormatWithStride& raw);

// The sample for a stride-described frame is as large as its strides say,
// and the frame's data must fill it exactly. Every row of every plane takes
// at least half its stride in bytes per picture row (chroma planes of 4:2:0
// have half the rows), so a stride beyond that bound cannot match the data:
// refusing it before the allocation keeps an absurd stride from asking for
// gigabytes. The planes the strides describe, laid out as the engine lays
// out its sample, must also fit the data, or the engine would read past it.
[[nodiscard]] bool StridesFitData(const kodo::video_frame_stride_struct_& frame, uint32_t uLength);
// Every raw layout takes at least a byte per pixel: a picture larger than
// that cannot match the data, and is refused before a sample is asked for.
[[nodiscard]] bool PictureFitsData(int64_t width, int64_t height, uint32_t uLength);

} // namespace zeq
