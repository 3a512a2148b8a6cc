#include "ZeqAudioCodec.h"

#include <cstring>

#include "ZeqTrace.h"

namespace zeq {

namespace {

// Bits per second a codec starts with: the G.729 and G.722.1 rates, and
// 25000 for every other codec.
uint32_t InitialBandwidth(ZeqCodecType type)
{
    switch (type) {
    case ZeqCodecType_G729:
        return 8000;
    case ZeqCodecType_G7221_24:
        return 24000;
    case ZeqCodecType_G7221_32:
        return 32000;
    default:
        return 25000;
    }
}

// What GetEncodeFrameSize reports for a codec whose frame size is unknown.
constexpr uint32_t kDefaultEncodeFrameSize = 20;

} // namespace

CZeqAudioCodec::CZeqAudioCodec(const ZeqAudioCodecStruct& codec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodec::CZeqAudioCodec() begin" << self(this));
    m_stCodec = codec;
    m_uBandwidth = InitialBandwidth(m_stCodec.eCodecType);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodec::CZeqAudioCodec() end, , eCodecType = "
                          << m_stCodec.eCodecType << ", uPayload = " << m_stCodec.uPayload
                          << ", uClockRate = " << m_stCodec.uClockRate << self(this));
}

CZeqAudioCodec::~CZeqAudioCodec()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodec::~CZeqAudioCodec() end, eCodecType = " << m_stCodec.eCodecType << self(this));
}

ZEQRESULT CZeqAudioCodec::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaCodec, IZeqMediaCodec)
    return QueryUnknown(static_cast<IZeqMediaCodec*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioCodec::GetMediaType(ZeqMediaType& type)
{
    type = m_eMediaType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetCodecType(ZeqCodecType& type)
{
    type = m_stCodec.eCodecType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetCodecName(char* name, int& length)
{
    if (!name)
        return ZEQ_E_INVALIDARG;
    const int32_t nameLength = m_stCodec.iCodecNameLen;
    if (static_cast<uint32_t>(nameLength) > kZeqAudioCodecNameSize || length < nameLength)
        return ZEQ_E_INVALIDARG;
    length = nameLength;
    std::memcpy(name, m_stCodec.szCodecName, static_cast<size_t>(nameLength));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetPayloadType(unsigned int& payloadType)
{
    payloadType = m_stCodec.uPayload;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetClockRate(unsigned int& clockRate)
{
    clockRate = m_stCodec.uClockRate;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::SetCodecBandwidth(unsigned int bps)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioCodec::SetCodecBandwidth() bps = " << bps << self(this));
    m_uBandwidth = bps;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetCodecBandwidth(unsigned int& bps)
{
    bps = m_uBandwidth;
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodec::GetCodecBandwidth() bps = " << m_uBandwidth << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::SetEncodeFrameSize(unsigned int frameSize)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioCodec::SetEncodeFrameSize() frame_size = " << frameSize << self(this));
    m_stCodec.uEncodeFrameSize = frameSize;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetEncodeFrameSize(unsigned int& frameSize)
{
    frameSize = m_stCodec.uEncodeFrameSize != 0 ? m_stCodec.uEncodeFrameSize : kDefaultEncodeFrameSize;
    ZEQ_TRACE_INFO_LINE("CZeqAudioCodec::GetEncodeFrameSize() frame_size = " << frameSize << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::GetCodecVersion(unsigned char& version)
{
    version = m_stCodec.uCodecVersion;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodec::SetCodecVersion(unsigned char version)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioCodec::SetCodecVersion() version = " << version << self(this));
    m_stCodec.uCodecVersion = version;
    return ZEQ_S_OK;
}

} // namespace zeq
