#pragma once
#include <cstdint>
#include <vector>

#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

// Cuts an I420 picture, centred and on even offsets, to the aspect ratio
// of `output` (width to height) and hands the cut sample to every
// deliverer. Pictures of other raw types, or an output without a size, are
// handed on as they are. VYR_OK, or the failure of making the cut sample.
[[nodiscard]] int32_t CropAndDeliver(IVyrVideoSample* sample, const video_frame_struct_& output,
                                     const std::vector<IVyrVideoDeliverer*>& deliverers);

} // namespace kodo
