#include "ZeqGamestateCodec.h"

#include "ZeqDefaultSlots.h"
#include "ZeqSafeMem.h"
#include "ZeqTrace.h"

namespace zeq {

CZeqGamestateCodec::CZeqGamestateCodec(const ZeqGamestateCodecStruct& codec) : m_eMediaType(ZeqMediaType_Gamestate)
{
    (void)memcpy_s(&m_stCodec, sizeof m_stCodec, &codec, sizeof codec);
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodec::CZeqGamestateCodec, end, eCodecType = "
                          << m_stCodec.eCodecType << ", uPayload = " << m_stCodec.uPayload
                          << ", uClockRate = " << m_stCodec.uClockRate << self(this));
}

CZeqGamestateCodec::~CZeqGamestateCodec()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodec::~CZeqGamestateCodec, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodec::~CZeqGamestateCodec, end, eCodecType = " << m_stCodec.eCodecType
                                                                                       << self(this));
}

ZEQRESULT CZeqGamestateCodec::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaCodec, IZeqMediaCodec)
    return QueryUnknown(static_cast<IZeqMediaCodec*>(this), iid, ppInterface);
}

ZEQRESULT CZeqGamestateCodec::GetMediaType(ZeqMediaType& type)
{
    type = m_eMediaType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodec::GetCodecType(ZeqCodecType& type)
{
    type = m_stCodec.eCodecType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodec::GetCodecName(char* name, int& length)
{
    if (!name || length < static_cast<int>(m_stCodec.uCodecNameLen))
        return ZEQ_E_INVALIDARG;
    (void)memcpy_s(name, m_stCodec.uCodecNameLen, m_stCodec.szCodecName, m_stCodec.uCodecNameLen);
    length = static_cast<int>(m_stCodec.uCodecNameLen);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodec::GetPayloadType(unsigned int& payloadType)
{
    payloadType = m_stCodec.uPayload;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodec::GetClockRate(unsigned int& clockRate)
{
    clockRate = m_stCodec.uClockRate;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodec::SetCodecBandwidth(unsigned int) { return NotImplementedSlot(); }

ZEQRESULT CZeqGamestateCodec::GetCodecBandwidth(unsigned int&) { return NotImplementedSlot(); }

} // namespace zeq
