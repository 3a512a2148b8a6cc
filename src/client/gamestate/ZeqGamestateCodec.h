#pragma once
#include <cstddef>
#include <cstdint>

#include "ZeqCodecDescription.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// What a gamestate codec object is built from. The name points at a text
// that lives as long as the process; neither the record nor a codec owns it.
struct ZeqGamestateCodecStruct {
    ZeqCodecType eCodecType;
    const char* szCodecName;
    uint32_t uCodecNameLen; // bytes without a terminator
    uint32_t uPayload;      // RTP payload type
    uint32_t uClockRate;    // Hz
};
static_assert(offsetof(ZeqGamestateCodecStruct, szCodecName) == 8, "name at 8");
static_assert(offsetof(ZeqGamestateCodecStruct, uCodecNameLen) == 16, "name length at 16");
static_assert(offsetof(ZeqGamestateCodecStruct, uPayload) == 20, "payload type at 20");
static_assert(offsetof(ZeqGamestateCodecStruct, uClockRate) == 24, "clock rate at 24");

// The description of the gamestate pseudo-codec: nothing is encoded, the
// values only let the application negotiate the stream.
class CZeqGamestateCodec
    : public CZeqCodecDescription<ZeqGamestateCodecStruct, &ZeqGamestateCodecStruct::uCodecNameLen> {
public:
    explicit CZeqGamestateCodec(const ZeqGamestateCodecStruct& codec);
    ~CZeqGamestateCodec() override;
};

} // namespace zeq
