#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The configuration of the video engine's portrait filter (its parameter
// 15). The unnamed fields are the filter's; the effect passes them on.
struct ZeqPortraitFilterConfig {
    uint8_t bFirstFlag;  // [1]
    uint8_t bSecondFlag; // [0; 1 in a type-11 effect]
    uint8_t aPadding0[2];
    uint32_t uField4;        // always sent as 0
    uint8_t uFilterSelector; // 0: the filter on the system's ML framework; else the engine's own
    uint8_t bTrackFlag;      // read by the camera send track
    uint8_t aPadding1[2];
    uint32_t uStrategy; // passed with every background
    uint32_t uField16;  // [1]
    uint32_t uField20;  // [1]
    uint8_t bField24;   // always sent as 1
    uint8_t aPadding2[3];
    uint32_t uField28; // always sent as 2
};
static_assert(sizeof(ZeqPortraitFilterConfig) == 32, "the portrait filter configuration is 32 bytes");
static_assert(offsetof(ZeqPortraitFilterConfig, uField4) == 4, "field at 4");
static_assert(offsetof(ZeqPortraitFilterConfig, uFilterSelector) == 8, "selector at 8");
static_assert(offsetof(ZeqPortraitFilterConfig, bTrackFlag) == 9, "track flag at 9");
static_assert(offsetof(ZeqPortraitFilterConfig, uStrategy) == 12, "strategy at 12");
static_assert(offsetof(ZeqPortraitFilterConfig, uField16) == 16, "field at 16");
static_assert(offsetof(ZeqPortraitFilterConfig, uField20) == 20, "field at 20");
static_assert(offsetof(ZeqPortraitFilterConfig, bField24) == 24, "field at 24");
static_assert(offsetof(ZeqPortraitFilterConfig, uField28) == 28, "field at 28");

// Portrait modes of the parameter record.
enum ZeqPortraitMode : int32_t {
    ZeqPortraitMode_Blur = 0,
    ZeqPortraitMode_BgReplace = 1,
    ZeqPortraitMode_BgReplaceRaw = 2, // set by the effect for background raw types 23 and 24
    ZeqPortraitMode_None = 3,
};

// The portrait effect's parameter record, filled by the application. Bytes
// that are not named here are kept and handed back unchanged.
struct ZeqPortraitEffectParam {
    int32_t iMode;    // a ZeqPortraitMode
    float fBlurSigma; // 0.0 asks for the defaults
    float fEdgeSigma;
    float fGamma;
    void* pBackgroundData;
    uint64_t uBackgroundLength;
    char szModelVersion[256]; // filled by the effect
    int32_t eBackgroundRawType;
    int32_t iBackgroundWidth;
    int32_t iBackgroundHeight;
    uint8_t aReserved0[24];
    int32_t iBackgroundStride;
    uint8_t aReserved1[136];
    ZeqPortraitFilterConfig stFilterConfig; // the configuration asked for
};
static_assert(sizeof(ZeqPortraitEffectParam) == 496, "the portrait parameter record is 496 bytes");
static_assert(offsetof(ZeqPortraitEffectParam, fBlurSigma) == 4, "blur sigma at 4");
static_assert(offsetof(ZeqPortraitEffectParam, fEdgeSigma) == 8, "edge sigma at 8");
static_assert(offsetof(ZeqPortraitEffectParam, fGamma) == 12, "gamma at 12");
static_assert(offsetof(ZeqPortraitEffectParam, pBackgroundData) == 16, "background data at 16");
static_assert(offsetof(ZeqPortraitEffectParam, uBackgroundLength) == 24, "background length at 24");
static_assert(offsetof(ZeqPortraitEffectParam, szModelVersion) == 32, "model version at 32");
static_assert(offsetof(ZeqPortraitEffectParam, eBackgroundRawType) == 288, "background raw type at 288");
static_assert(offsetof(ZeqPortraitEffectParam, iBackgroundWidth) == 292, "background width at 292");
static_assert(offsetof(ZeqPortraitEffectParam, iBackgroundHeight) == 296, "background height at 296");
static_assert(offsetof(ZeqPortraitEffectParam, iBackgroundStride) == 324, "background stride at 324");
static_assert(offsetof(ZeqPortraitEffectParam, stFilterConfig) == 464, "filter configuration at 464");

// Whether the machine-learning SDK's portrait filter is there (type 11).
struct ZeqPortraitAvailability {
    int32_t iValue;        // the application's
    bool bFilterAvailable; // answered on every read
    uint8_t aReserved[3];
};
static_assert(sizeof(ZeqPortraitAvailability) == 8, "the availability record is 8 bytes");
static_assert(offsetof(ZeqPortraitAvailability, bFilterAvailable) == 4, "availability flag at 4");

} // namespace zeq
