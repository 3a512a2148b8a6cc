#pragma once
#include <cstddef>
#include <cstdint>

#include "ZeqCodecDescription.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// What a video codec object is built from. The name is a text that lives as
// long as the process (a literal); neither the record nor the codec owns it.
struct ZeqVideoCodecStruct {
    ZeqCodecType eCodecType;
    const char* szCodecName;
    int32_t iCodecNameLen; // bytes without a terminator
    uint32_t uPayload;     // RTP payload type
    uint32_t uClockRate;   // Hz
};
static_assert(offsetof(ZeqVideoCodecStruct, eCodecType) == 0, "codec type at 0");
static_assert(offsetof(ZeqVideoCodecStruct, szCodecName) == 8, "name at 8");
static_assert(offsetof(ZeqVideoCodecStruct, iCodecNameLen) == 16, "name length at 16");
static_assert(offsetof(ZeqVideoCodecStruct, uPayload) == 20, "payload type at 20");
static_assert(offsetof(ZeqVideoCodecStruct, uClockRate) == 24, "clock rate at 24");
static_assert(sizeof(ZeqVideoCodecStruct) == 32, "video codec descriptions are 32 bytes");

// One video codec description; nothing of it changes after construction.
class CZeqVideoCodec : public CZeqCodecDescription<ZeqVideoCodecStruct, &ZeqVideoCodecStruct::iCodecNameLen> {
public:
    explicit CZeqVideoCodec(const ZeqVideoCodecStruct& codec);
    ~CZeqVideoCodec() override;
};

} // namespace zeq
