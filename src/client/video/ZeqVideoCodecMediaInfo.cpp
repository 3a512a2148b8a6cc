#include "ZeqVideoCodecMediaInfo.h"

#include "ZeqTrace.h"

namespace zeq {

template <class Kind>
CZeqVideoCodecMediaInfo<Kind>::CZeqVideoCodecMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE(Kind::kClassName << "::" << Kind::kClassName << ", begin" << self(this));
    m_eCodecType = Kind::kCodecType;
    ZEQ_TRACE_DETAIL_LINE(Kind::kClassName << "::" << Kind::kClassName << ", end" << self(this));
}

template <class Kind>
CZeqVideoCodecMediaInfo<Kind>::~CZeqVideoCodecMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE(Kind::kClassName << "::~" << Kind::kClassName << ", begin" << self(this));
    Uninit();
    ZEQ_TRACE_DETAIL_LINE(Kind::kClassName << "::~" << Kind::kClassName << ", end" << self(this));
}

template <class Kind>
ZEQRESULT CZeqVideoCodecMediaInfo<Kind>::Uninit()
{
    ReleaseCapabilities();
    return CZeqVideoMediaInfo::Uninit();
}

template <class Kind>
void CZeqVideoCodecMediaInfo<Kind>::UpdateMediaCapabilities()
{
    ComputeCapabilities(Kind::kTemporalScalable);
}

template class CZeqVideoCodecMediaInfo<ZeqVideoAVCKind>;
template class CZeqVideoCodecMediaInfo<ZeqVideoSVCKind>;
template class CZeqVideoCodecMediaInfo<ZeqVideoAV1Kind>;

} // namespace zeq
