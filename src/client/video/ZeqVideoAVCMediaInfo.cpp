/*
 * Selects H.264 as the codec type for the capability handling inherited from the base class.
 */
#include "ZeqVideoAVCMediaInfo.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqVideoAVCMediaInfo::CZeqVideoAVCMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAVCMediaInfo::CZeqVideoAVCMediaInfo, begin" << self(this));
    m_eCodecType = ZeqCodecType_H264;
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAVCMediaInfo::CZeqVideoAVCMediaInfo, end" << self(this));
}

CZeqVideoAVCMediaInfo::~CZeqVideoAVCMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAVCMediaInfo::~CZeqVideoAVCMediaInfo, begin" << self(this));
    // No override of a further derived class runs from here; this class's Uninit does, and it
    // chains to the base's.
    Uninit();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAVCMediaInfo::~CZeqVideoAVCMediaInfo, end" << self(this));
}

ZEQRESULT CZeqVideoAVCMediaInfo::Uninit()
{
    ReleaseCapabilities();
    return CZeqVideoMediaInfo::Uninit();
}

void CZeqVideoAVCMediaInfo::UpdateMediaCapabilities() { ComputeCapabilities(0); }

} // namespace zeq
