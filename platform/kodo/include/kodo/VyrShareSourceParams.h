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
constexpr int32_t VYR_DOWNSAMPLE_MIN_HEIGHT = 0x10001; // int32 as data
constexpr int32_t VYR_DOWNSAMPLE_MAX_HEIGHT = 0x10002; // int32 as data
constexpr int32_t VYR_CAPTURE_MAX_FS = 0x10007;        // int32 macroblocks as data
constexpr int32_t VYR_SHARE_SPC_FPS = 0x10012;         // int32 frame-rate limit read back; 0 none
// The captured resolution, uint32 width << 16 | height as data.
constexpr int32_t VYR_SOURCE_CAPTURER_SOURCE_INFO = 0x10020;

} // namespace kodo

namespace kodo {

// The encoding and content-detection parameters of a share.
constexpr int32_t VYR_MAX_PAYLOAD_SIZE = 0x13;                         // value: bytes
constexpr int32_t VYR_MAX_ENCODER_CAPABILITY = 0x14;                   // data: 80-byte capability
constexpr int32_t VYR_SUBSCRIBE_MULTI_STREAM = 0x16;                   // data: 488-byte subscription
constexpr int32_t VYR_ENABLE_CVO = 0x1f;                               // value: flag
constexpr int32_t VYR_VIDEO_CONTENT_DETECT = 0x24;                     // value: flag
constexpr int32_t VYR_TEMPORAL_LAYER_NUM = 0x26;                       // data: int32
constexpr int32_t VYR_AV1_ENCODER_SPEED = 0x28;                        // data: int32
constexpr int32_t VYR_VIDEO_ENABLE_AV1 = 0x33;                         // value: flag
constexpr int32_t VYR_VIDEO_DISABLE_AV1_ENCODE_IN_NORMAL_SHARE = 0x34; // value: flag
constexpr int32_t VYR_HIGH_FIDELITY_HFPS = 0x37;                       // value: flag
constexpr int32_t VYR_VIDEO_CONTENT_DETECT_BY_AI = 0x38;               // value: flag
constexpr int32_t VYR_VIDEO_DISABLE_AV1_ENCODE = 0x40;                 // value: flag
constexpr int32_t VYR_VIDEO_OCR_BY_AI = 0x41;                          // value: flag
constexpr int32_t VYR_SHARE_SPC_FPS_INFO = 0x10011;                    // data: 16-byte frame-rate table
constexpr int32_t VYR_VIDEO_ENABLE_AV1_RGB_ENCODING = 0x10015;         // value: flag
constexpr int32_t VYR_SHARE_DPC_STATUS = 0x10017;                      // data: int32

} // namespace kodo

namespace kodo {

// What the share is and how it is coded.
constexpr int32_t VYR_SCREEN_CODE_MODE = 33;        // value: the coding mode
constexpr int32_t VYR_VIDEO_DYNAMIC_PERF = 37;      // value: the quality level
constexpr int32_t VYR_SOURCE_TYPE = 0x10005;        // data: uint32 source type
constexpr int32_t VYR_SHARE_CONTENT_TYPE = 0x10009; // value: the applied content type
// value: the content type the presenter prefers; 0 for none
constexpr int32_t VYR_SHARE_CONTENT_TYPE_PREFERRED = 0x10019;
// The track's identity, as the camera's source identity: call id in bits
// 0-31, session type in bits 32-35 (8 bytes as data).
constexpr int32_t VYR_TRACK_IDENTITY = VYR_SOURCE_IDENTITY;

} // namespace kodo
