#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSample.h"

namespace kodo {

// The processing kind that feeds a source channel: every picture it passes
// on is I420.
constexpr int32_t kProcessingKindSource = 1;

// The picture of `sample` as I420 for the source channel. Packed pictures
// of three bytes per pixel (7 to 10) and of four (11 to 18) are converted
// into a new sample (BT.601 limited range, chroma averaged over each 2x2
// block), which the caller releases; I420 and the raw types that are not
// pictures of pixels leave `*converted` null and go on as they are.
// VYR_E_INVALIDARG for a sample whose stride or data length cannot hold
// its picture (nothing is read then), or the failure of making the sample.
[[nodiscard]] int32_t ConvertForSource(IVyrVideoSample* sample, IVyrVideoSample** converted);

// Where blue, green and red sit in one pixel of a packed raw type (7 to
// 18): 7, 8, 11 and 12 blue first; 9, 10, 13 and 14 red first; 15 and 16
// alpha, red, green, blue; 17 and 18 alpha, blue, green, red.
struct ChannelOrder {
    uint32_t b;
    uint32_t g;
    uint32_t r;
};
[[nodiscard]] ChannelOrder ChannelOrderOf(uint32_t rawType);

// BT.601 limited range, as every conversion of the stand-in.
[[nodiscard]] int Bt601Luma(int r, int g, int b);
[[nodiscard]] int Bt601ChromaU(int r, int g, int b);
[[nodiscard]] int Bt601ChromaV(int r, int g, int b);

} // namespace kodo
