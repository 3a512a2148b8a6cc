#include "ZeqVideoCodec.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqVideoCodec::CZeqVideoCodec(const ZeqVideoCodecStruct& codec) : CZeqCodecDescription(ZeqMediaType_Video, codec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::CZeqVideoCodec, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::CZeqVideoCodec, end, eCodecType = "
                          << m_stCodec.eCodecType << ", uPayload = " << m_stCodec.uPayload
                          << ", uClockRate = " << m_stCodec.uClockRate << self(this));
}

CZeqVideoCodec::~CZeqVideoCodec()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::~CZeqVideoCodec, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodec::~CZeqVideoCodec, end, eCodecType = " << m_stCodec.eCodecType << self(this));
}

} // namespace zeq
