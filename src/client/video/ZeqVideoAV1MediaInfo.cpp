/*
 * Ties the shared capability computation of the base class to the AV1 codec type.
 */
#include "ZeqVideoAV1MediaInfo.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqVideoAV1MediaInfo::CZeqVideoAV1MediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAV1MediaInfo::CZeqVideoAV1MediaInfo, begin" << self(this));
    m_eCodecType = ZeqCodecType_AV1;
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAV1MediaInfo::CZeqVideoAV1MediaInfo, end" << self(this));
}

CZeqVideoAV1MediaInfo::~CZeqVideoAV1MediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAV1MediaInfo::~CZeqVideoAV1MediaInfo, begin" << self(this));
    // Inside a destructor this call resolves to this class's own Uninit, which releases the
    // capabilities first and then runs the base's part.
    Uninit();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoAV1MediaInfo::~CZeqVideoAV1MediaInfo, end" << self(this));
}

ZEQRESULT CZeqVideoAV1MediaInfo::Uninit()
{
    ReleaseCapabilities();
    return CZeqVideoMediaInfo::Uninit();
}

void CZeqVideoAV1MediaInfo::UpdateMediaCapabilities() { ComputeCapabilities(0); }

} // namespace zeq
