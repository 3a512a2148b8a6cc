#pragma once
#include <cstddef>
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodec.h"

namespace zeq {

// What a gamestate codec object is built from. The name points at a text
// that lives as long as the process; neither the record nor a codec owns it.
struct ZeqGamestateCodecStruct {
    ZeqCodecType eCodecType;
    const char* szCodecName;
    uint32_t uCodecNameLen;  // bytes without a terminator
    uint32_t uPayload;       // RTP payload type
    uint32_t uClockRate;     // Hz
};
static_assert(offsetof(ZeqGamestateCodecStruct, szCodecName) == 8, "name at 8");
static_assert(offsetof(ZeqGamestateCodecStruct, uCodecNameLen) == 16, "name length at 16");
static_assert(offsetof(ZeqGamestateCodecStruct, uPayload) == 20, "payload type at 20");
static_assert(offsetof(ZeqGamestateCodecStruct, uClockRate) == 24, "clock rate at 24");

// The description of the gamestate pseudo-codec: nothing is encoded, the
// values only let the application negotiate the stream. Immutable after
// construction; a new object holds no reference, its creator takes the
// first.
class CZeqGamestateCodec : public IZeqMediaCodec, public CZeqUnknown {
public:
    explicit CZeqGamestateCodec(const ZeqGamestateCodecStruct& codec);
    ~CZeqGamestateCodec() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetMediaType(ZeqMediaType& type) override;
    ZEQRESULT GetCodecType(ZeqCodecType& type) override;
    // Exactly the name's bytes, without a terminator; the rest of the
    // caller's buffer is left as it was.
    ZEQRESULT GetCodecName(char* name, int& length) override;
    ZEQRESULT GetPayloadType(unsigned int& payloadType) override;
    ZEQRESULT GetClockRate(unsigned int& clockRate) override;
    ZEQRESULT SetCodecBandwidth(unsigned int bps) override;
    ZEQRESULT GetCodecBandwidth(unsigned int& bps) override;

private:
    ZeqMediaType m_eMediaType;
    ZeqGamestateCodecStruct m_stCodec{};
};

} // namespace zeq
