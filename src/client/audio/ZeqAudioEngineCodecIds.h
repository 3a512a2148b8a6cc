#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The audio engine's codec id (payload type) of a track codec type; every
// type without an id of its own (Opus, comfort noise, unknown) is sent as
// Opus (101).
[[nodiscard]] inline int32_t ZeqEngineCodecIdOf(ZeqCodecType type)
{
    switch (type) {
    case ZeqCodecType_PCMU:
        return 0;
    case ZeqCodecType_PCMA:
        return 8;
    case ZeqCodecType_iLBC:
        return 102;
    case ZeqCodecType_G722:
        return 9;
    case ZeqCodecType_G729:
        return 18;
    case ZeqCodecType_G7221_24:
        return 103;
    case ZeqCodecType_G7221_32:
        return 104;
    case ZeqCodecType_HexelHP:
        return 105;
    case ZeqCodecType_HexelULP:
        return 106;
    case ZeqCodecType_G7222:
        return 107;
    default:
        return 101;
    }
}

} // namespace zeq
