#include "ZeqAudioMediaInfoGetter.h"

#include <new>
#include <utility>

#include "ZeqAudioCodec.h"
#include "ZeqAudioCodecEnumerator.h"
#include "ZeqAudioMediaInfo.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAECodecInst.h"

namespace zeq {

CZeqAudioMediaInfoGetter::CZeqAudioMediaInfoGetter(std::weak_ptr<ITavAudioEngine> engine)
    : m_pAudioEngine(std::move(engine))
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioMediaInfoGetter::CZeqAudioMediaInfoGetter() begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqAudioMediaInfoGetter::CZeqAudioMediaInfoGetter() end" << self(this));
}

CZeqAudioMediaInfoGetter::~CZeqAudioMediaInfoGetter()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioMediaInfoGetter::~CZeqAudioMediaInfoGetter() begin" << self(this));
    ReleaseInfos();
    m_pAudioEngine.reset();
    ZEQ_TRACE_INFO_LINE("CZeqAudioMediaInfoGetter::~CZeqAudioMediaInfoGetter() end" << self(this));
}

ZEQRESULT CZeqAudioMediaInfoGetter::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaInfoGetter*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioMediaInfoGetter::SetConfig(ZeqMediaInfoConfiguration /*eConfig*/, void* /*pValue*/, int /*iSize*/)
{
    return ZEQ_E_NOTIMPL;
}

void CZeqAudioMediaInfoGetter::ReleaseInfos()
{
    for (CZeqAudioMediaInfo* info : m_infos)
        info->Release();
    m_infos.clear();
}

bool CZeqAudioMediaInfoGetter::AppendInfo(const TavAECodecInst& record)
{
    ZeqAudioCodecStruct description;
    if (!ZeqAudioCodecFromEngineRecord(record, description))
        return false;
    auto* codec = new (std::nothrow) CZeqAudioCodec(description);
    if (!codec)
        return false;
    codec->AddRef();
    auto* info = new (std::nothrow) CZeqAudioMediaInfo(codec);
    codec->Release();
    if (!info)
        return false;
    info->AddRef();
    m_infos.push_back(info);
    return true;
}

ZEQRESULT CZeqAudioMediaInfoGetter::GetInfoNumber(int& iNumber)
{
    ReleaseInfos();
    iNumber = 0;
    const std::shared_ptr<ITavAudioEngine> engine = m_pAudioEngine.lock();
    if (!engine)
        return ZEQ_S_OK;
    const int32_t records = engine->GetCodecCount();
    for (int32_t index = 0; index < records; ++index) {
        TavAECodecInst record{};
        if (engine->GetCodecByIndex(index, record) == -1)
            continue;
        if (AppendInfo(record))
            ++iNumber;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioMediaInfoGetter::GetMediaInfo(int iIndex, IZeqMediaInfo** ppMediaInfo)
{
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_infos.size()) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioMediaInfoGetter::GetMediaInfo, Invalid arguments, iIndex = " << iIndex
                                                                                                    << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!ppMediaInfo) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioMediaInfoGetter::GetMediaInfo, Invalid arguments, ppMediaInfo = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    CZeqAudioMediaInfo* info = m_infos[static_cast<size_t>(iIndex)];
    info->AddRef();
    *ppMediaInfo = info;
    return ZEQ_S_OK;
}

IZeqMediaInfoGetter* CreateAudioMediaInfoGetter_(std::weak_ptr<ITavAudioEngine> engine)
{
    auto* getter = new (std::nothrow) CZeqAudioMediaInfoGetter(std::move(engine));
    if (getter)
        getter->AddRef();
    return getter;
}

} // namespace zeq
