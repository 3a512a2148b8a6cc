#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSample.h"

namespace kodo {

// The raw type of two-plane 4:2:0 pictures (luma, then interleaved U and
// V), which cameras shared as a screen deliver.
constexpr uint32_t kRawNV12 = 3;

// Paints picture number `n` of a camera in NV12: the same moving luma ramp
// and counter block as the I420 cameras, chroma bars.
void PaintNV12(IVyrVideoSample* sample, int64_t width, int64_t height, uint64_t n);

// An I420 copy of an NV12 picture with one reference for the caller, its
// format otherwise the same; VYR_OK, or the failure with no copy.
[[nodiscard]] int32_t NV12ToI420(IVyrVideoSample* sample, IVyrVideoSample** converted);

} // namespace kodo
