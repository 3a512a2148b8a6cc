// Encoder options of the external-input video track: the encode
// configuration, layer type, entropy coder, IDR period, payload size,
// dynamic performance, encoder capabilities and the multi-stream
// subscription, each handed to the source channel in the engine's form.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

constexpr int32_t kParamP2P = 0;
constexpr int32_t kParamIntraPeriod = 6;
constexpr int32_t kParamEntropyMode = 16;
constexpr int32_t kParamMaxPayloadSize = 19;
constexpr int32_t kParamMaxEncoderCapability = 20;
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParamDPCEncoderCapability = 41;
constexpr uint32_t kMaxSpacialLayers = 8;

// The fields both capability forms copy; the VIDs in use, never more than
// the record holds (the caller checked the count).
void CopyCapability(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    CopyEncoderLimits(from, to);
}

} // namespace

bool CZeqLocalVideoExternalTrack::VidsFit(const char* name, const _tagVideoEncoderCapability& capability)
{
    if (capability.nNumVids <= kZeqMaxCapabilityVids)
        return true;
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(" << name << "), Invalid parameters, nNumVids = "
                                                                   << capability.nNumVids << self(this));
    return false;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetEncoderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoEncodeConfiguraion:
        return SetEncodeConfiguration(pValue, uSize);
    case ZeqTrackOption_VideoEncodeLayerType:
        return SetEncodeLayerType(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetMaxCapability(pValue, uSize);
    case ZeqTrackOption_DPCEncodeCapability:
        return SetDPCCapability(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return SetMultiStreamSubscribe(pValue, uSize);
    default:
        return SetEncoderValue(eOption, pValue, uSize);
    }
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetEncodeConfiguration(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeConfiguraion";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
        return checked;
    const auto requested = OptionValueOf<_tagVideoEncodeConfiguration>(pValue);
    if (SameEncodeConfiguration(requested, ReadEncodedParameter()))
        return ZEQ_S_OK;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), Video encode "
                        "configuration changed to: maxWidth="
                        << requested.iMaxWidth << ",maxHeight=" << requested.iMaxHeight
                        << ",maxFPS=" << requested.iMaxFrameRate << ",spacialLayer=" << requested.iMaxSpacialLayer
                        << self(this));
    // The configuration is kept only once the engine took it, so that the
    // same request tried again reaches the engine.
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    kodo::st_VyrSourceConfigParams config;
    std::memset(&config, 0, sizeof config);
    int32_t ret = m_pVideoSourceChannel->GetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), "
                             "m_pVideoSourceChannel->GetConfigParams(&config) return "
                             << ret << self(this));
        return ret;
    }
    config.uNumLayers = requested.iMaxSpacialLayer;
    if (requested.iMaxSpacialLayer >= kMaxSpacialLayers) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), Invalid "
                             "parameters, iMaxSpacialLayer over "
                             << kMaxSpacialLayers << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // No count names no layer: nothing would be written but the entry
    // before the first.
    if (requested.iMaxSpacialLayer == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), Invalid "
                             "argument, iMaxSpacialLayer = 0"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    kodo::st_VyrSourceLayerConfig& top = config.stLayers[requested.iMaxSpacialLayer - 1];
    top.uWidth = requested.iMaxWidth;
    top.uHeight = requested.iMaxHeight;
    top.fMaxFrameRate = requested.iMaxFrameRate;
    ret = m_pVideoSourceChannel->SetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), "
                             "m_pVideoSourceChannel->SetConfigParams(&config) return "
                             << ret << self(this));
        return ret;
    }
    std::lock_guard<std::mutex> lock(m_mutexStats);
    m_stEncodedParameter = requested;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetEncodeLayerType(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeLayerType";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
        return checked;
    const auto layerType = OptionValueOf<uint32_t>(pValue);
    int64_t p2p = 0;
    if (layerType == 0) {
        p2p = 1;
    } else if (layerType == 1) {
        if (!m_pCodec) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), "
                                 "Invalid pointer, m_pCodec = NULL"
                                 << self(this));
            return ZEQ_E_POINTER;
        }
        ZeqCodecType codecType = static_cast<ZeqCodecType>(0);
        (void)m_pCodec->GetCodecType(codecType);
        if (codecType == ZeqCodecType_H264) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), Codec "
                                 "can't support multi layer, wCodecType = "
                                 << static_cast<int32_t>(codecType) << self(this));
            return ZEQ_E_FAIL;
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), p2p_enable="
                        << p2p << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, p2p_enable, NULL, 0) return ",
                           kParamP2P, p2p, nullptr, 0);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetMaxCapability(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeMaxCapability";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    const auto given = OptionValueOf<_tagVideoEncoderCapability>(pValue);
    if (!VidsFit(kName, given))
        return ZEQ_E_INVALIDARG;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeMaxCapability), MaxBitRate = "
                        << given.MaxBitRate << ", MaxFPS = " << given.MaxFPS << ", MaxFS = " << given.MaxFS
                        << ", MaxMBPS = " << given.MaxMBPS << ", MaxNalUnitSize = " << given.MaxNalUnitSize
                        << ", ProfileLevelID = " << given.ProfileLevelID << ", MaxDPB = " << given.MaxDPB
                        << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    CopyCapability(given, stEncCapability);
    return SetChannelParam(kName,
                           ", m_pVideoSourceChannel->SetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, &stEncCapability, "
                           "sizeof(stEncCapability)) return ",
                           kParamMaxEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetDPCCapability(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_DPCEncodeCapability";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    stEncCapability.MaxMBPS = OptionValueOf<_tagVideoEncoderCapability>(pValue).MaxMBPS;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_DPCEncodeCapability), uMaxMBPS = "
                        << stEncCapability.MaxMBPS << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName,
                           ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DPC_ENCODER_CAPABILITY, uValue, "
                           "&stEncCapability, sizeof(stEncCapability)) return ",
                           kParamDPCEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetMultiStreamSubscribe(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    if (const ZEQRESULT checked =
            CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoSubscribeMultiStream), ZEQ_E_POINTER))
        return checked;
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    auto* caller = static_cast<uint8_t*>(pValue);
    _tagVideoSubscribeMultiStream sMulStr;
    std::memset(&sMulStr, 0, sizeof sMulStr);
    sMulStr.uNumbStreams = OptionValueOf<uint32_t>(caller);
    const uint32_t streams = sMulStr.uNumbStreams;
    if (streams == 0 || streams > kZeqMaxSubscribedStreams) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe) Invalid "
                             "arguments, pVideoSubscribeMulStr->uNumbStreams = "
                             << streams << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The caller's entries, read without assuming the record's alignment.
    _tagVideoSubscribeMultiStream given;
    std::memcpy(&given, caller, sizeof given);
    for (uint32_t i = 0; i < streams; ++i)
        if (!VidsFit(kName, given.stStreams[i]))
            return ZEQ_E_INVALIDARG;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe),  "
                        "pVideoSubscribeMulStr->uNumbStreams = "
                        << streams << self(this));
    for (uint32_t i = 0; i < streams; ++i) {
        const _tagVideoEncoderCapability& from = given.stStreams[i];
        _tagVideoEncoderCapability& to = sMulStr.stStreams[i];
        CopyCapability(from, to);
        to.bMAvatar = from.bMAvatar;
        to.uMaxNumRef = from.uMaxNumRef;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe) Index = "
                            << i << ", MaxBitRate = " << to.MaxBitRate << ", MaxFPS = " << to.MaxFPS
                            << ", MaxFS = " << to.MaxFS << ", MaxMBPS = " << to.MaxMBPS
                            << ", MaxNalUnitSize = " << to.MaxNalUnitSize << ", ProfileLevelID = " << to.ProfileLevelID
                            << ", bMAvatar = " << static_cast<int>(to.bMAvatar) << ", nNumVids = " << to.nNumVids
                            << ", uMaxWidth = " << to.uMaxWidth << ", uMaxHeight = " << to.uMaxHeight
                            << ", uMaxNumRef = " << static_cast<int>(to.uMaxNumRef) << self(this));
    }
    const ZEQRESULT ret = SetChannelParam(kName,
                                          ", m_pVideoSourceChannel->SetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                          "&sMulStr, sizeof(sMulStr)) return ",
                                          kParamSubscribeMultiStream, 0, &sMulStr, sizeof sMulStr);
    if (ret != 0)
        return ret;
    // Only the engine's answer per used stream goes back.
    CopySubscriptionAnswers(caller, sMulStr, streams);
    return ZEQ_S_OK;
}

// The options of one 32-bit or one-byte value.
ZEQRESULT CZeqLocalVideoExternalTrack::SetEncoderValue(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoEncoderCabacSupport: {
        static constexpr const char* kName = "ZeqTrackOption_VideoEncoderCabacSupport";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        const uint8_t cabac = *static_cast<const uint8_t*>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncoderCabacSupport), "
                            "bCabacSupport="
                            << static_cast<int>(cabac) << self(this));
        if (!HasOptionChannel(kName))
            return ZEQ_E_POINTER;
        return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, ulValue, NULL, 0) return ",
                               kParamEntropyMode, cabac, nullptr, 0);
    }
    case ZeqTrackOption_VideoEncodeIdrPeriod: {
        static constexpr const char* kName = "ZeqTrackOption_VideoEncodeIdrPeriod";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
            return checked;
        uint32_t uIdrInterval = OptionValueOf<uint32_t>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeIdrPeriod), "
                            "uIdrInterval = "
                            << uIdrInterval << self(this));
        if (!HasOptionChannel(kName))
            return ZEQ_E_POINTER;
        return SetChannelParam(kName,
                               ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, "
                               "&uIdrInterval, sizeof(uIdrInterval)) return ",
                               kParamIntraPeriod, uIdrInterval != 0 ? 1 : 0, &uIdrInterval, sizeof uIdrInterval);
    }
    case ZeqTrackOption_MaxPayloadSize: {
        static constexpr const char* kName = "ZeqTrackOption_MaxPayloadSize";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
            return checked;
        const auto uMaxPayloadSize = OptionValueOf<uint32_t>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_MaxPayloadSize), uMaxPayloadSize = "
                            << uMaxPayloadSize << self(this));
        if (!HasOptionChannel(kName))
            return ZEQ_E_POINTER;
        return SetChannelParam(kName,
                               ", m_pVideoSourceChannel->SetParams(VYR_MAX_PAYLOAD_SIZE, uMaxPayloadSize, NULL, 0) "
                               "return ",
                               kParamMaxPayloadSize, uMaxPayloadSize, nullptr, 0);
    }
    default: {
        static constexpr const char* kName = "ZeqTrackOption_DynamicPerf";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
            return checked;
        const auto quality = OptionValueOf<uint32_t>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_DynamicPerf), quality_type = "
                            << quality << self(this));
        if (!HasOptionChannel(kName))
            return ZEQ_E_POINTER;
        return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DYNAMIC_PERF, q_type, NULL, 0) return ",
                               kParamDynamicPerf, quality, nullptr, 0);
    }
    }
}

} // namespace zeq
