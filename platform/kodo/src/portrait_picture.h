#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kodo/IVyrVideoSample.h"

namespace kodo {

// What a portrait filter does to one picture.
struct PortraitLook {
    int32_t mode = 3;                                       // 0 blur, 1 and 2 replacement, anything else none
    float blurSigma = 0.0f;                                 // the blur's box radius in pixels (at least 1)
    float edgeSigma = 0.0f;                                 // width of the soft edge around the person
    float gamma = 1.0f;                                     // applied to the background
    std::shared_ptr<const std::vector<uint8_t>> background; // null: none
    video_frame_stride_struct_ backgroundFormat{};
};

// The person: an ellipse centred in the picture, its half axes these parts
// of the picture's width and height.
constexpr double kPersonHalfWidth = 0.3;
constexpr double kPersonHalfHeight = 0.4;

// Grey of the flat replacement used while no usable background is set.
constexpr uint8_t kFlatBackground = 128;

// Paints `look` onto a copy of `picture` taken from `allocator`: the new
// sample with one reference, or null when the look leaves the picture as it
// is (mode none, or a layout the filter does not paint: only I420, YV12
// and BGRA are).
[[nodiscard]] IVyrVideoSample* PaintPortrait(IVyrVideoSample* picture, const PortraitLook& look,
                                             IVyrVideoSampleAllocator* allocator);

} // namespace kodo
