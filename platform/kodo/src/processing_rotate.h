#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "kodo/IVyrVideoSample.h"

namespace kodo {

// The processing parameter that rotates what the object passes on, as a
// 32-bit number of degrees clockwise: 0, 90, 180 or 270.
constexpr int32_t kProcessingRotation = 16;
// The processing parameter that takes bytes of any size.
constexpr int32_t kProcessingParam23 = 23;

// VYR_OK when a processing object takes `value` (`size` bytes) for
// `option`, else the failure it answers: VYR_E_NOTIMPL for a one-byte
// switch turned on whose work the stand-in does not do (landscape forcing
// 1, face detection 10 and 12, lip detection 13, early denoising 27,
// contrast adjustment 34); off is what it does.
[[nodiscard]] int32_t CheckProcessingValue(int32_t option, const void* value, uint32_t size);
// The one-byte switches of work the stand-in does not do (see above); they
// always read back as off.
[[nodiscard]] bool IsUnsupportedProcessingSwitch(int32_t option);
// The rotation that the kept bytes of parameter 16 give; 0 without any.
[[nodiscard]] int32_t RotationOf(const std::vector<uint8_t>* kept);

// Hands `next` the picture rotated clockwise by `degrees`: an I420 picture
// as a new sample with the sides swapped for 90 and 270; other raw types,
// and 0 degrees, as they are. The result of `next`, or the failure of
// making the rotated sample.
[[nodiscard]] int32_t RotateThen(IVyrVideoSample* sample, int32_t degrees,
                                 const std::function<int32_t(IVyrVideoSample*)>& next);

} // namespace kodo
