#include "ZeqVideoSVCMediaInfo.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqVideoSVCMediaInfo::CZeqVideoSVCMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoSVCMediaInfo::CZeqVideoSVCMediaInfo, begin" << self(this));
    m_eCodecType = ZeqCodecType_Video1;
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoSVCMediaInfo::CZeqVideoSVCMediaInfo, end" << self(this));
}

CZeqVideoSVCMediaInfo::~CZeqVideoSVCMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoSVCMediaInfo::~CZeqVideoSVCMediaInfo, begin" << self(this));
    Uninit();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoSVCMediaInfo::~CZeqVideoSVCMediaInfo, end" << self(this));
}

ZEQRESULT CZeqVideoSVCMediaInfo::Uninit()
{
    ReleaseCapabilities();
    return CZeqVideoMediaInfo::Uninit();
}

void CZeqVideoSVCMediaInfo::UpdateMediaCapabilities() { ComputeCapabilities(1); }

} // namespace zeq
