#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// What an encoder may produce, or what one subscribed stream asks for
// (ZeqTrackOption_VideoEncodeMaxCapability, ZeqTrackOption_DPCEncodeCapability
// and each entry of ZeqTrackOption_VideoMultiStreamSubscribe).
struct alignas(8) _tagVideoEncoderCapability {
    uint32_t ProfileLevelID;
    uint32_t MaxMBPS;
    uint32_t MaxFS;
    uint32_t MaxFPS;
    uint32_t MaxBitRate;
    uint32_t MaxNalUnitSize;
    uint32_t MaxDPB;
    uint8_t VIDs[8];
    uint32_t nNumVids; // VID bytes in use, at most 8
    uint8_t bMAvatar;
    uint8_t uEngineFeedback; // the engine's answer for a subscribed stream
    uint8_t aReserved1[2];
    uint32_t uMaxWidth;
    uint32_t uMaxHeight;
    uint8_t uMaxNumRef;
    uint8_t uTier;
    uint8_t aReserved2[2];
    uint32_t uProfile;
    uint8_t uLevel;
    uint8_t aReserved3[1];
    uint16_t maxHSize;
    uint16_t maxVSize;
    uint8_t aReserved4[2];
    uint32_t maxPicSize;
    uint64_t maxDecodeRate;
};
static_assert(sizeof(_tagVideoEncoderCapability) == 80, "encoder capabilities are 80 bytes");
static_assert(offsetof(_tagVideoEncoderCapability, MaxMBPS) == 4, "MaxMBPS at 4");
static_assert(offsetof(_tagVideoEncoderCapability, MaxFS) == 8, "MaxFS at 8");
static_assert(offsetof(_tagVideoEncoderCapability, MaxFPS) == 12, "MaxFPS at 12");
static_assert(offsetof(_tagVideoEncoderCapability, MaxBitRate) == 16, "MaxBitRate at 16");
static_assert(offsetof(_tagVideoEncoderCapability, MaxNalUnitSize) == 20, "MaxNalUnitSize at 20");
static_assert(offsetof(_tagVideoEncoderCapability, MaxDPB) == 24, "MaxDPB at 24");
static_assert(offsetof(_tagVideoEncoderCapability, VIDs) == 28, "VIDs at 28");
static_assert(offsetof(_tagVideoEncoderCapability, nNumVids) == 36, "nNumVids at 36");
static_assert(offsetof(_tagVideoEncoderCapability, bMAvatar) == 40, "bMAvatar at 40");
static_assert(offsetof(_tagVideoEncoderCapability, uEngineFeedback) == 41, "engine feedback at 41");
static_assert(offsetof(_tagVideoEncoderCapability, uMaxWidth) == 44, "uMaxWidth at 44");
static_assert(offsetof(_tagVideoEncoderCapability, uMaxHeight) == 48, "uMaxHeight at 48");
static_assert(offsetof(_tagVideoEncoderCapability, uMaxNumRef) == 52, "uMaxNumRef at 52");
static_assert(offsetof(_tagVideoEncoderCapability, uTier) == 53, "uTier at 53");
static_assert(offsetof(_tagVideoEncoderCapability, uProfile) == 56, "uProfile at 56");
static_assert(offsetof(_tagVideoEncoderCapability, uLevel) == 60, "uLevel at 60");
static_assert(offsetof(_tagVideoEncoderCapability, maxHSize) == 62, "maxHSize at 62");
static_assert(offsetof(_tagVideoEncoderCapability, maxVSize) == 64, "maxVSize at 64");
static_assert(offsetof(_tagVideoEncoderCapability, maxPicSize) == 68, "maxPicSize at 68");
static_assert(offsetof(_tagVideoEncoderCapability, maxDecodeRate) == 72, "maxDecodeRate at 72");

// The share track's name of the same record.
using _tagVideoEncodeCapability = _tagVideoEncoderCapability;

constexpr uint32_t kZeqMaxSubscribedStreams = 6;
constexpr uint32_t kZeqMaxCapabilityVids = 8;

// The streams a send track is asked for (ZeqTrackOption_VideoMultiStreamSubscribe).
struct _tagVideoSubscribeMultiStream {
    uint32_t uNumbStreams; // 1 to 6
    uint8_t aReserved[4];
    _tagVideoEncoderCapability stStreams[kZeqMaxSubscribedStreams];
};
static_assert(sizeof(_tagVideoSubscribeMultiStream) == 488, "subscriptions are 488 bytes");
static_assert(offsetof(_tagVideoSubscribeMultiStream, stStreams) == 8, "streams from 8");
static_assert(offsetof(_tagVideoSubscribeMultiStream, stStreams) + sizeof(_tagVideoEncoderCapability) == 88,
              "the second stream at 88");

// The meeting quality of a send track (ZeqTrackOption_VideoQuality).
struct _tagVideoQuality {
    uint32_t eQualityType; // a ZeqVideoQualityType
    uint8_t uQualityFlag;  // passed on to the engine unchanged
    uint8_t aReserved[3];
};
static_assert(sizeof(_tagVideoQuality) == 8, "quality records are 8 bytes");
static_assert(offsetof(_tagVideoQuality, uQualityFlag) == 4, "flag at 4");

// One strategy setting of the encoder or the processing
// (ZeqTrackOption_VideoStrategy, ZeqTrackOption_VideoProcessingStrategy);
// processing strategy 8 is EnableLanczosTune.
struct ZeqVideoStrategyParam {
    uint32_t Id;
    uint32_t value;
};
static_assert(sizeof(ZeqVideoStrategyParam) == 8, "strategy records are 8 bytes");
static_assert(offsetof(ZeqVideoStrategyParam, value) == 4, "value at 4");

} // namespace zeq
