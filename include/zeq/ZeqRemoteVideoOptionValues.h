#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// ZeqTrackOption_EnableFaceDetect on a remote video track: only `enable` is
// read; the rest belongs to the video engine.
struct ZeqFaceEffectPara {
    bool enable;
    uint8_t reserved[23];
};
static_assert(sizeof(ZeqFaceEffectPara) == 24, "face effect record is 24 bytes");

// ZeqTrackOption_RoundRectRender
struct ZeqRoundRectRenderValue {
    bool bEnable;
    float fRadius;
};
static_assert(sizeof(ZeqRoundRectRenderValue) == 8, "round-rect value is 8 bytes");
static_assert(offsetof(ZeqRoundRectRenderValue, fRadius) == 4, "radius at 4");

// ZeqTrackOption_ExternalRenderBufferTime
struct ZeqExternalRenderBufferTime {
    uint32_t uVideoNtpTimeStamp;
    uint32_t uRenderJitterTime;
};
static_assert(sizeof(ZeqExternalRenderBufferTime) == 8, "render buffer time is 8 bytes");

} // namespace zeq
