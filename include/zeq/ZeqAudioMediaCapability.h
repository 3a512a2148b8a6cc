#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqMediaBaseCapability.h"

namespace zeq {

// One audio codec as an audio media information object reports it: the
// record behind the ZeqMediaBaseCapability head. The codec name is not
// terminated; uCodecNameLen counts its bytes.
struct ZeqAudioMediaCapability {
    ZeqMediaBaseCapability stBase; // the caller's; not written
    uint32_t eCodecType;           // a ZeqCodecType
    uint32_t uPayloadType;
    char szCodecName[1024];
    uint32_t uCodecNameLen;
    uint32_t uClockRate;
    uint32_t uChannels;
    uint32_t uBitRate;
    uint32_t uFrameDuration; // frame size in samples divided by the clock rate
    uint32_t uFrameDurationAgain;
    uint32_t uSampleRate; // the clock rate again
    uint32_t uReserved;   // 0
    uint32_t uOne;        // 1
};
static_assert(sizeof(ZeqAudioMediaCapability) == 1072, "the audio capability record is 1072 bytes");
static_assert(offsetof(ZeqAudioMediaCapability, eCodecType) == 4, "codec type at 4");
static_assert(offsetof(ZeqAudioMediaCapability, uPayloadType) == 8, "payload type at 8");
static_assert(offsetof(ZeqAudioMediaCapability, szCodecName) == 12, "codec name at 12");
static_assert(offsetof(ZeqAudioMediaCapability, uCodecNameLen) == 1036, "name length at 1036");
static_assert(offsetof(ZeqAudioMediaCapability, uClockRate) == 1040, "clock rate at 1040");
static_assert(offsetof(ZeqAudioMediaCapability, uFrameDuration) == 1052, "frame fields at 1052");
static_assert(offsetof(ZeqAudioMediaCapability, uOne) == 1068, "last field at 1068");

} // namespace zeq
