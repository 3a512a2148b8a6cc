#include "ZeqVideoMediaInfo.h"

#include <cstring>
#include <new>

#include "ZeqTrace.h"
#include "zeq/ZeqH264SpatialLayerInfo.h"

namespace zeq {

namespace {
constexpr int32_t kMaxCapabilities = 6;
} // namespace

CZeqVideoMediaInfo::CZeqVideoMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::CZeqVideoMediaInfo, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::CZeqVideoMediaInfo, end" << self(this));
}

CZeqVideoMediaInfo::~CZeqVideoMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::~CZeqVideoMediaInfo, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::~CZeqVideoMediaInfo, end" << self(this));
}

ZEQRESULT CZeqVideoMediaInfo::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaInfo*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoMediaInfo::SetEnableSimulcast(bool bEnable)
{
    m_bEnableSimulcast = bEnable;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::GetMediaType(ZeqMediaType& eMediaType)
{
    eMediaType = ZeqMediaType_Video;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::GetCapabilityNumber(int& iNumber)
{
    iNumber = m_iCapabilityNumber;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::GetMediaCapabilities(int iIndex, ZeqMediaBaseCapability* pCapability, int iSize)
{
    if (!pCapability || iSize != static_cast<int>(sizeof(ZeqVideoMediaCapability)) || iIndex < 0 ||
        iIndex >= m_iCapabilityNumber || pCapability->eMediaType != static_cast<uint32_t>(ZeqMediaType_Video))
        return ZEQ_E_INVALIDARG;
    std::memcpy(pCapability, &m_pCapabilities[static_cast<size_t>(iIndex)], sizeof(ZeqVideoMediaCapability));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::Init(int iMaxWidth, int iMaxHeight, float fMaxFrameRate, int iMaxLayerNumber)
{
    m_iMaxWidth = iMaxWidth;
    m_iMaxHeight = iMaxHeight;
    m_fMaxFrameRate = fMaxFrameRate;
    m_iMaxLayerNumber = iMaxLayerNumber;
    const int32_t count = iMaxLayerNumber < kMaxCapabilities ? iMaxLayerNumber : kMaxCapabilities;
    if (!MakeCapabilities(count > 0 ? count : 0))
        return ZEQ_E_OUTOFMEMORY;
    for (int32_t i = 0; i < m_iCapabilityNumber; ++i) {
        const int32_t halvings = m_iCapabilityNumber - 1 - i;
        m_pCapabilities[i].uWidth = static_cast<uint32_t>(iMaxWidth >> halvings);
        m_pCapabilities[i].uHeight = static_cast<uint32_t>(iMaxHeight >> halvings);
    }
    UpdateMediaCapabilities();
    TraceInitEnd();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::Init(_ZeqMediaInfo_VideoMax stVideoMax)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::Init, begin" << self(this));
    // The largest layer is the last one in use; a count beyond the six
    // entries would name one outside the record.
    const int32_t layers = stVideoMax.iLayerNumber;
    if (layers <= 0 || layers > kMaxCapabilities)
        return ZEQ_E_FAIL;
    const _ZeqMediaInfo_VideoMax::Layer& largest = stVideoMax.stLayers[layers - 1];
    if (largest.iWidth == 0 || largest.iHeight == 0)
        return ZEQ_E_FAIL;
    if (!MakeCapabilities(m_bEnableSimulcast ? layers : 1))
        return ZEQ_E_OUTOFMEMORY;
    m_iMaxWidth = largest.iWidth;
    m_iMaxHeight = largest.iHeight;
    m_fMaxFrameRate = stVideoMax.fMaxFrameRate;
    m_iMaxLayerNumber = layers;
    if (m_bEnableSimulcast) {
        for (int32_t i = 0; i < m_iCapabilityNumber; ++i) {
            m_pCapabilities[i].uWidth = static_cast<uint32_t>(stVideoMax.stLayers[i].iWidth);
            m_pCapabilities[i].uHeight = static_cast<uint32_t>(stVideoMax.stLayers[i].iHeight);
        }
    } else {
        m_pCapabilities[0].uWidth = static_cast<uint32_t>(largest.iWidth);
        m_pCapabilities[0].uHeight = static_cast<uint32_t>(largest.iHeight);
    }
    UpdateMediaCapabilities();
    TraceInitEnd();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfo::Uninit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::Uninit, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfo::Uninit, end" << self(this));
    return ZEQ_S_OK;
}

void CZeqVideoMediaInfo::ComputeCapabilities(int32_t iTemporalScalable)
{
    for (int32_t i = 0; i < m_iCapabilityNumber; ++i)
        m_pCapabilities[i].eCodecType = static_cast<uint32_t>(m_eCodecType);
    const ZeqH264SpatialLayerRequest request{iTemporalScalable, m_iMaxWidth, m_iMaxHeight, m_fMaxFrameRate, 0};
    // No records (a layer number of 0 or less) is refused and leaves nothing
    // to fill; the list is complete either way.
    (void)ZeqGetH264SpatialLayerInfo(&request, m_pCapabilities.get(), &m_iCapabilityNumber);
}

void CZeqVideoMediaInfo::ReleaseCapabilities()
{
    m_pCapabilities.reset();
    m_iCapabilityNumber = 0;
}

// A fresh list of `count` records, each 0 but its media type.
bool CZeqVideoMediaInfo::MakeCapabilities(int32_t count)
{
    ReleaseCapabilities();
    if (count == 0)
        return true;
    m_pCapabilities.reset(new (std::nothrow) ZeqVideoMediaCapability[static_cast<size_t>(count)]());
    if (!m_pCapabilities)
        return false;
    for (int32_t i = 0; i < count; ++i)
        m_pCapabilities[i].stBase.eMediaType = static_cast<uint32_t>(ZeqMediaType_Video);
    m_iCapabilityNumber = count;
    return true;
}

void CZeqVideoMediaInfo::TraceInitEnd()
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoMediaInfo::Init, end, eCodecType = "
                        << m_eCodecType << ", iMaxWidth = " << m_iMaxWidth << ", iMaxHeight = " << m_iMaxHeight
                        << ", fMaxFrameRate = " << m_fMaxFrameRate << ", iMaxLayerNumber = " << m_iMaxLayerNumber
                        << self(this));
}

} // namespace zeq
