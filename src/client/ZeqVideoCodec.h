#pragma once
#include <cstddef>
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodec.h"

namespace zeq {

// What a video codec object is built from. The name is a text that lives as
// long as the process (a literal); neither the record nor the codec owns it.
struct ZeqVideoCodecStruct {
    ZeqCodecType eCodecType;
    const char* szCodecName;
    int32_t iCodecNameLen;   // bytes without a terminator
    uint32_t uPayload;       // RTP payload type
    uint32_t uClockRate;     // Hz
};
static_assert(offsetof(ZeqVideoCodecStruct, eCodecType) == 0, "codec type at 0");
static_assert(offsetof(ZeqVideoCodecStruct, szCodecName) == 8, "name at 8");
static_assert(offsetof(ZeqVideoCodecStruct, iCodecNameLen) == 16, "name length at 16");
static_assert(offsetof(ZeqVideoCodecStruct, uPayload) == 20, "payload type at 20");
static_assert(offsetof(ZeqVideoCodecStruct, uClockRate) == 24, "clock rate at 24");
static_assert(sizeof(ZeqVideoCodecStruct) == 32, "video codec descriptions are 32 bytes");

// One video codec description; nothing of it changes after construction.
// A new object holds no reference: its creator takes the first.
class CZeqVideoCodec : public IZeqMediaCodec, public CZeqUnknown {
public:
    explicit CZeqVideoCodec(const ZeqVideoCodecStruct& codec);
    ~CZeqVideoCodec() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetMediaType(ZeqMediaType& type) override;
    ZEQRESULT GetCodecType(ZeqCodecType& type) override;
    // Exactly the name's bytes, without a terminator.
    ZEQRESULT GetCodecName(char* name, int& length) override;
    ZEQRESULT GetPayloadType(unsigned int& payloadType) override;
    ZEQRESULT GetClockRate(unsigned int& clockRate) override;
    ZEQRESULT SetCodecBandwidth(unsigned int bps) override;
    ZEQRESULT GetCodecBandwidth(unsigned int& bps) override;

private:
    const ZeqMediaType m_eMediaType = ZeqMediaType_Video;
    const ZeqVideoCodecStruct m_stCodec;
};

} // namespace zeq
