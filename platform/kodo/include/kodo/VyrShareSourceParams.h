#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSourceChannel.h"

// Source-channel parameters of a screen share (SetParams and GetParams).
namespace kodo {

// Record of 16 bytes {uint32 source type, int32 width, int32 height, float
// frame rate}: SetParams gives the source, GetParams answers what the
// encode control requires of the capture.
constexpr int32_t VYR_ENCODE_CONTROL_SOURCE_INFO = VYR_SOURCE_RESOLUTION;
constexpr int32_t VYR_LANDSCAPE_FORCE = 29;            // 1-byte flag as data
constexpr int32_t VYR_DOWNSAMPLE_MIN_HEIGHT = 0x10001;  // int32 as data
constexpr int32_t VYR_DOWNSAMPLE_MAX_HEIGHT = 0x10002;  // int32 as data
constexpr int32_t VYR_CAPTURE_MAX_FS = 0x10007;         // int32 macroblocks as data
constexpr int32_t VYR_SHARE_SPC_FPS = 0x10012;          // int32 frame-rate limit read back; 0 none

} // namespace kodo
