/*
 * Implements a read-only codec description: the constructor copies the record, and the getters
 * answer from that copy. With no state changing afterwards, the getters need no lock. The
 * bandwidth calls answer "not implemented".
 */
#include "ZeqVideoCodec.h"

#include <cstring>

#include "ZeqDefaultSlots.h"
#include "ZeqTrace.h"

namespace zeq {

// Copies the name's pointer, not its characters, so the text must outlive the object.
CZeqVideoCodec::CZeqVideoCodec(const ZeqVideoCodecStruct& codec) : m_stCodec(codec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::CZeqVideoCodec, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::CZeqVideoCodec, end, eCodecType = "
                          << m_stCodec.eCodecType << ", uPayload = " << m_stCodec.uPayload
                          << ", uClockRate = " << m_stCodec.uClockRate << self(this));
}

CZeqVideoCodec::~CZeqVideoCodec()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::~CZeqVideoCodec, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::~CZeqVideoCodec, end, eCodecType = " << m_stCodec.eCodecType
                                                                               << self(this));
}

ZEQRESULT CZeqVideoCodec::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // The codec's own interface is tried first; other ids go on to QueryUnknown.
    ZEQ_QI_OWN(IID_IZeqMediaCodec, IZeqMediaCodec)
    return QueryUnknown(static_cast<IZeqMediaCodec*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoCodec::GetMediaType(ZeqMediaType& type)
{
    type = m_eMediaType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodec::GetCodecType(ZeqCodecType& type)
{
    type = m_stCodec.eCodecType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodec::GetCodecName(char* name, int& length)
{
    // On entry length is the buffer's capacity, on success the name's size. With a 4-byte name,
    // capacity 3 is refused and leaves length unchanged, while capacity 16 returns 4.
    if (!name || length < m_stCodec.iCodecNameLen)
        return ZEQ_E_INVALIDARG;
    // Skips the copy for a missing or empty name, since memcpy must not be given a null source.
    if (m_stCodec.szCodecName && m_stCodec.iCodecNameLen > 0)
        std::memcpy(name, m_stCodec.szCodecName, static_cast<size_t>(m_stCodec.iCodecNameLen));
    length = m_stCodec.iCodecNameLen;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodec::GetPayloadType(unsigned int& payloadType)
{
    payloadType = m_stCodec.uPayload;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodec::GetClockRate(unsigned int& clockRate)
{
    clockRate = m_stCodec.uClockRate;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodec::SetCodecBandwidth(unsigned int) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCodec::GetCodecBandwidth(unsigned int&) { return NotImplementedSlot(); }

} // namespace zeq
