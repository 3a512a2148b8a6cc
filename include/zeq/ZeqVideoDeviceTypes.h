#pragma once
#include <cstdint>

namespace zeq {

// The video engine's codec numbering as the library sees it.
enum ZeqVideoCodecType : int32_t {
    ZeqVideoCodecType_H264 = 0,
    ZeqVideoCodecType_H264SVC = 1,
    ZeqVideoCodecType_None = 2, // no codec of the library
    ZeqVideoCodecType_AV1 = 3,
};

// Capture quality levels 0 to 7; 3 is not a level.
enum ZeqVideoQualityType : int32_t {
    ZeqVideoQualityType_90P = 0,
    ZeqVideoQualityType_180P = 1,
    ZeqVideoQualityType_360P = 2,
    ZeqVideoQualityType_720P = 4,
    ZeqVideoQualityType_1080P = 5,
    ZeqVideoQualityType_1440P = 6,
    ZeqVideoQualityType_2160P = 7,
};

// A camera's position and kind, passed through from the video engine.
typedef int32_t ZeqVideoCapDevicePosition;
typedef int32_t ZeqVideoCapDeviceType;

} // namespace zeq
