#include "ZeqVideoMediaInfoGetter.h"

#include <cstring>
#include <new>

#include "ZeqTrace.h"
#include "ZeqVideoCodecMediaInfo.h"

namespace zeq {

namespace {

constexpr int kVideoCodecKinds = 3;
constexpr int kVideoMaxLayers = 6;

// The object of one codec kind with one reference, simulcast-flagged as the
// record asks; SVC always sends one stream per spatial layer.
[[nodiscard]] CZeqVideoMediaInfo* MakeMediaInfo(int iIndex, const _ZeqMediaInfo_VideoMax& record)
{
    CZeqVideoMediaInfo* info = nullptr;
    if (iIndex == 0)
        info = new (std::nothrow) CZeqVideoAVCMediaInfo();
    else if (iIndex == 1)
        info = new (std::nothrow) CZeqVideoSVCMediaInfo();
    else
        info = new (std::nothrow) CZeqVideoAV1MediaInfo();
    if (!info)
        return nullptr;
    info->AddRef();
    if (iIndex == 0)
        info->SetEnableSimulcast(record.bEnableSimulcastAVC != 0);
    else if (iIndex == 1)
        info->SetEnableSimulcast(true);
    else if (record.bEnableSimulcastAV1 != 0)
        info->SetEnableSimulcast(true);
    return info;
}

} // namespace

CZeqVideoMediaInfoGetter::CZeqVideoMediaInfoGetter()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfoGetter::CZeqVideoMediaInfoGetter, begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqVideoMediaInfoGetter::CZeqVideoMediaInfoGetter, end" << self(this));
}

CZeqVideoMediaInfoGetter::~CZeqVideoMediaInfoGetter()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoMediaInfoGetter::~CZeqVideoMediaInfoGetter, begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqVideoMediaInfoGetter::~CZeqVideoMediaInfoGetter, end" << self(this));
}

ZEQRESULT CZeqVideoMediaInfoGetter::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaInfoGetter*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoMediaInfoGetter::SetConfig(ZeqMediaInfoConfiguration eConfig, void* pValue, int iSize)
{
    if (eConfig != ZeqMediaInfoConfiguration_VideoMax) {
        ZEQ_TRACE_WARNING_LINE("CZeqVideoMediaInfoGetter::SetConfig not supported type, config = " << eConfig
                                                                                                   << self(this));
        return ZEQ_E_NOTIMPL;
    }
    if (pValue) {
        if (iSize != static_cast<int>(sizeof(_ZeqMediaInfo_VideoMax)))
            return ZEQ_E_INVALIDARG;
        std::memcpy(&m_stVideoMax, pValue, sizeof(_ZeqMediaInfo_VideoMax));
    }
    // The largest layer is the last one in use, kept within the six entries
    // for a count the record cannot hold (or none at all).
    const int32_t layers = m_stVideoMax.iLayerNumber;
    const int largest = layers <= 0 ? 0 : (layers > kVideoMaxLayers ? kVideoMaxLayers : layers) - 1;
    ZEQ_TRACE_INFO_LINE("CZeqVideoMediaInfoGetter::SetConfig, video capability/parameter set MAX to w:"
                        << m_stVideoMax.stLayers[largest].iWidth << ",h:" << m_stVideoMax.stLayers[largest].iHeight
                        << ",layer:" << m_stVideoMax.iLayerNumber << ",fps:" << m_stVideoMax.fMaxFrameRate
                        << ", enableSimulcastAVC:" << m_stVideoMax.bEnableSimulcastAVC << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfoGetter::GetInfoNumber(int& iNumber)
{
    iNumber = kVideoCodecKinds;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoMediaInfoGetter::GetMediaInfo(int iIndex, IZeqMediaInfo** ppMediaInfo)
{
    if (iIndex < 0 || iIndex >= kVideoCodecKinds || !ppMediaInfo)
        return ZEQ_E_INVALIDARG;
    CZeqVideoMediaInfo* info = MakeMediaInfo(iIndex, m_stVideoMax);
    if (!info)
        return ZEQ_E_OUTOFMEMORY;
    if (info->Init(m_stVideoMax) != ZEQ_S_OK) {
        info->Release();
        return ZEQ_E_FAIL;
    }
    *ppMediaInfo = info;
    return ZEQ_S_OK;
}

IZeqMediaInfoGetter* CreateVideoMediaInfoGetter_()
{
    auto* getter = new (std::nothrow) CZeqVideoMediaInfoGetter();
    if (!getter)
        return nullptr;
    getter->AddRef();
    return getter;
}

} // namespace zeq
