#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSample.h"

namespace kodo {

// A new sample of `format` from an allocator of its own; VYR_OK, or the
// failure (with no sample).
[[nodiscard]] int32_t NewSampleOf(const video_frame_struct_& format, IVyrVideoSample** sample);

// One plane of a source and a target sample.
struct PlanePair {
    uint8_t* from = nullptr;
    uint8_t* to = nullptr;
    uint64_t fromStride = 0;
    uint64_t toStride = 0;
};
// False when either sample lacks the plane.
[[nodiscard]] bool PlanesOf(IVyrVideoSample* from, IVyrVideoSample* to, uint32_t plane, PlanePair& out);

} // namespace kodo
