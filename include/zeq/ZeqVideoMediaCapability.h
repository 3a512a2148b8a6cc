#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqMediaBaseCapability.h"

namespace zeq {

// The largest video the application sends, given to the video getter's
// SetConfig (ZeqMediaInfoConfiguration_VideoMax).
struct _ZeqMediaInfo_VideoMax {
    struct Layer {
        int32_t iWidth;
        int32_t iHeight;
    };
    Layer stLayers[6];    // layer 0 the smallest; the last one used is the largest
    int32_t iLayerNumber; // layers in use, 1 to 6
    float fMaxFrameRate;
    uint8_t bEnableSimulcastAVC;
    uint8_t bEnableSimulcastAV1;
    uint8_t uReserved[2];
};
static_assert(sizeof(_ZeqMediaInfo_VideoMax) == 60, "the video maximum record is 60 bytes");
static_assert(offsetof(_ZeqMediaInfo_VideoMax, stLayers) == 0, "layer sizes at 0");
static_assert(offsetof(_ZeqMediaInfo_VideoMax, iLayerNumber) == 48, "layer count at 48");
static_assert(offsetof(_ZeqMediaInfo_VideoMax, fMaxFrameRate) == 52, "frame rate at 52");
static_assert(offsetof(_ZeqMediaInfo_VideoMax, bEnableSimulcastAVC) == 56, "AVC simulcast flag at 56");
static_assert(offsetof(_ZeqMediaInfo_VideoMax, bEnableSimulcastAV1) == 57, "AV1 simulcast flag at 57");

// One spatial layer a video codec can send: the record behind the
// ZeqMediaBaseCapability head of the video media information objects.
struct ZeqVideoMediaCapability {
    ZeqMediaBaseCapability stBase; // media type 1, video
    uint32_t eCodecType;           // a ZeqCodecType: 100 AVC, 101 SVC, 104 AV1
    uint32_t uWidth;
    uint32_t uHeight;
    uint32_t uProfileLevelId;  // H.264 profile-level-id, three bytes
    uint32_t uMaxMBPS;         // macroblocks per second
    uint32_t uMaxFS;           // frame size in macroblocks
    uint32_t uFrameRateNumber; // entries of uFrameRates in use
    uint32_t uMaxBitRate;
    uint32_t uFrameRates[3]; // frames per second times 100, lowest temporal layer first
    uint8_t uReserved[32];
};
static_assert(sizeof(ZeqVideoMediaCapability) == 80, "the video capability record is 80 bytes");
static_assert(offsetof(ZeqVideoMediaCapability, stBase) == 0, "media type at 0");
static_assert(offsetof(ZeqVideoMediaCapability, eCodecType) == 4, "codec type at 4");
static_assert(offsetof(ZeqVideoMediaCapability, uWidth) == 8, "width at 8");
static_assert(offsetof(ZeqVideoMediaCapability, uHeight) == 12, "height at 12");
static_assert(offsetof(ZeqVideoMediaCapability, uProfileLevelId) == 16, "profile-level-id at 16");
static_assert(offsetof(ZeqVideoMediaCapability, uMaxMBPS) == 20, "macroblock rate at 20");
static_assert(offsetof(ZeqVideoMediaCapability, uMaxFS) == 24, "frame size at 24");
static_assert(offsetof(ZeqVideoMediaCapability, uFrameRateNumber) == 28, "frame-rate count at 28");
static_assert(offsetof(ZeqVideoMediaCapability, uMaxBitRate) == 32, "bit rate at 32");
static_assert(offsetof(ZeqVideoMediaCapability, uFrameRates) == 36, "frame rates at 36");
static_assert(offsetof(ZeqVideoMediaCapability, uReserved) == 48, "reserved bytes at 48");

} // namespace zeq
