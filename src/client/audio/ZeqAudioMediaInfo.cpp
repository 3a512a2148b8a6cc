#include "ZeqAudioMediaInfo.h"

#include <cstring>

#include "ZeqAudioCodec.h"
#include "ZeqTrace.h"
#include "zeq/ZeqAudioMediaCapability.h"

namespace zeq {

CZeqAudioMediaInfo::CZeqAudioMediaInfo(CZeqAudioCodec* pCodec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioMediaInfo::CZeqAudioMediaInfo() begin" << self(this));
    if (!pCodec) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioMediaInfo::CZeqAudioMediaInfo(), Invalid arguments, cAudioCodec="
                             << static_cast<const void*>(pCodec) << self(this));
    } else {
        m_pCodec = pCodec;
        m_pCodec->AddRef();
        AddCapbility(pCodec);
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioMediaInfo::CZeqAudioMediaInfo() end" << self(this));
}

CZeqAudioMediaInfo::~CZeqAudioMediaInfo()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioMediaInfo::~CZeqAudioMediaInfo() begin" << self(this));
    for (CZeqAudioCodec* codec : m_capabilities)
        codec->Release();
    m_capabilities.clear();
    if (m_pCodec)
        m_pCodec->Release();
    m_pCodec = nullptr;
    ZEQ_TRACE_INFO_LINE("CZeqAudioMediaInfo::~CZeqAudioMediaInfo() end" << self(this));
}

ZEQRESULT CZeqAudioMediaInfo::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaInfo*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioMediaInfo::SetEnableSimulcast(bool /*bEnable*/) { return ZEQ_S_OK; }

ZEQRESULT CZeqAudioMediaInfo::GetMediaType(ZeqMediaType& eMediaType)
{
    eMediaType = m_eMediaType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioMediaInfo::GetCapabilityNumber(int& iNumber)
{
    iNumber = static_cast<int>(m_capabilities.size());
    return ZEQ_S_OK;
}

void CZeqAudioMediaInfo::AddCapbility(CZeqAudioCodec* pCodec)
{
    if (!pCodec || !m_pCodec)
        return;
    if (pCodec->Description().eCodecType != m_pCodec->Description().eCodecType)
        return;
    pCodec->AddRef();
    m_capabilities.push_back(pCodec);
}

ZEQRESULT CZeqAudioMediaInfo::GetMediaCapabilities(int iIndex, ZeqMediaBaseCapability* pCapability, int iSize)
{
    if (iIndex < 0 || !pCapability || iSize != static_cast<int>(sizeof(ZeqAudioMediaCapability)) ||
        static_cast<size_t>(iIndex) >= m_capabilities.size())
        return ZEQ_E_INVALIDARG;
    const ZeqAudioCodecStruct& codec = m_capabilities[static_cast<size_t>(iIndex)]->Description();
    // The record is the caller's, of the size checked above; its head stays
    // as the caller wrote it.
    auto* record = reinterpret_cast<ZeqAudioMediaCapability*>(pCapability);
    record->eCodecType = static_cast<uint32_t>(codec.eCodecType);
    record->uPayloadType = codec.uPayload;
    size_t nameLength = codec.iCodecNameLen > 0 ? static_cast<size_t>(codec.iCodecNameLen) : 0;
    if (nameLength > sizeof(record->szCodecName))
        nameLength = sizeof(record->szCodecName);
    if (nameLength)
        std::memcpy(record->szCodecName, codec.szCodecName, nameLength);
    record->uCodecNameLen = static_cast<uint32_t>(nameLength);
    record->uClockRate = codec.uClockRate;
    record->uChannels = codec.uChannels;
    record->uBitRate = codec.uBitRate;
    const uint32_t frame = codec.uClockRate ? codec.uEncodeFrameSize / codec.uClockRate : 0;
    record->uFrameDuration = frame;
    record->uFrameDurationAgain = frame;
    record->uSampleRate = codec.uClockRate;
    record->uReserved = 0;
    record->uOne = 1;
    return ZEQ_S_OK;
}

} // namespace zeq
