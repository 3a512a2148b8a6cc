/*
 * Hands the gamestate record and its media type to the base class description; the bodies here
 * only trace the life of the object.
 */
#include "ZeqGamestateCodec.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqGamestateCodec::CZeqGamestateCodec(const ZeqGamestateCodecStruct& codec)
    : CZeqCodecDescription(ZeqMediaType_Gamestate, codec)
{
    // The base class is complete before this body runs, so its m_stCodec can be read here.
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

} // namespace zeq
