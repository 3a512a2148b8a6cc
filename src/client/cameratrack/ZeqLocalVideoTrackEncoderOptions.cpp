// The camera track's encoder options: encode configuration, layer type,
// entropy coder, encoder capability, multi-stream subscription, IDR period,
// hardware encoding, AV1 and simulcast AVC, each handed to the source
// channel in the engine's form.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

constexpr int32_t kParamP2P = 0;
constexpr int32_t kParamIntraPeriod = 6;
constexpr int32_t kParamEntropyMode = 16;
constexpr int32_t kParamMaxEncoderCapability = 20;
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamEnableAV1 = 51;
constexpr uint32_t kMaxSpacialLayers = 8;

// What the encoder limit and a subscribed stream both hand on: everything
// but the avatar flag, the engine's answer, the reference count and the
// two sizes of 16 bits. The caller checked the VID count.
void CopyLimits(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    CopyEncoderLimits(from, to);
    to.uTier = from.uTier;
    to.uProfile = from.uProfile;
    to.uLevel = from.uLevel;
    to.maxPicSize = from.maxPicSize;
    to.maxDecodeRate = from.maxDecodeRate;
}

} // namespace

_tagVideoEncodeConfiguration CZeqLocalVideoTrack::ReadEncodeConfiguration() const
{
    std::lock_guard<std::mutex> lock(m_mutexEncodedParameter);
    return m_stEncodedParameter;
}

void CZeqLocalVideoTrack::StoreEncodeConfiguration(const _tagVideoEncodeConfiguration& configuration)
{
    std::lock_guard<std::mutex> lock(m_mutexEncodedParameter);
    m_stEncodedParameter = configuration;
}

bool CZeqLocalVideoTrack::VidsFit(const char* name, uint32_t nNumVids)
{
    if (nNumVids <= kZeqMaxCapabilityVids)
        return true;
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(" << name << "), Invalid parameters, nNumVids = " << nNumVids
                                                           << self(this));
    return false;
}

ZEQRESULT CZeqLocalVideoTrack::SetEncoderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoEncodeConfiguraion:
        return SetEncodeConfiguration(pValue, uSize);
    case ZeqTrackOption_VideoEncodeLayerType:
        return SetEncodeLayerType(pValue, uSize);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return SetMaxCapability(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return SetMultiStreamSubscribe(pValue, uSize);
    case ZeqTrackOption_VideoEncodeIdrPeriod:
        return SetIdrPeriod(pValue, uSize);
    case ZeqTrackOption_EnableSimulcastAVC:
        return SetSimulcastAVC(pValue, uSize);
    default:
        return SetEncoderByte(eOption, pValue, uSize);
    }
}

// The record is kept only once the engine took it: a refused one leaves
// the track's configuration as it was, so the same request tried again
// reaches the engine.
ZEQRESULT CZeqLocalVideoTrack::SetEncodeConfiguration(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeConfiguraion";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
        return checked;
    const auto requested = OptionValueOf<_tagVideoEncodeConfiguration>(pValue);
    if (SameEncodeConfiguration(requested, ReadEncodeConfiguration()))
        return ZEQ_S_OK;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), iMaxWidth = "
                        << requested.iMaxWidth << ", iMaxHeight = " << requested.iMaxHeight
                        << ", iMaxSpacialLayer = " << requested.iMaxSpacialLayer
                        << ", iMaxFrameRate = " << requested.iMaxFrameRate << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    auto config = std::make_unique<kodo::st_VyrSourceConfigParams>();
    std::memset(config.get(), 0, sizeof *config);
    int32_t ret = m_pVideoSourceChannel->GetConfigParams(config.get());
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), "
                             "m_pVideoSourceChannel->GetConfigParams(&config) return "
                             << ret << self(this));
        return ret;
    }
    if (requested.iMaxSpacialLayer >= kMaxSpacialLayers) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), Invalid "
                             "argument, iMaxSpacialLayer over  "
                             << kMaxSpacialLayers << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // No count names no layer: only the entry before the first would be written.
    if (requested.iMaxSpacialLayer == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), Invalid "
                             "argument, iMaxSpacialLayer = 0"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    config->uNumLayers = requested.iMaxSpacialLayer;
    kodo::st_VyrSourceLayerConfig& top = config->stLayers[requested.iMaxSpacialLayer - 1];
    top.uWidth = requested.iMaxWidth;
    top.uHeight = requested.iMaxHeight;
    top.fMaxFrameRate = requested.iMaxFrameRate;
    ret = m_pVideoSourceChannel->SetConfigParams(config.get());
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeConfiguraion), "
                             "m_pVideoSourceChannel->SetConfigParams(&config) return "
                             << ret << self(this));
        return ret;
    }
    StoreEncodeConfiguration(requested);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetEncodeLayerType(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeLayerType";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
        return checked;
    const auto layerType = OptionValueOf<uint32_t>(pValue);
    int64_t p2p_enable = 0;
    if (layerType == 1) {
        if (!m_pCodec) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), Invalid "
                                 "pointer, m_pCodec = NULL"
                                 << self(this));
            return ZEQ_E_POINTER;
        }
        ZeqCodecType wCodecType = static_cast<ZeqCodecType>(0);
        (void)m_pCodec->GetCodecType(wCodecType);
        if (wCodecType == ZeqCodecType_H264) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), Codec can't "
                                 "support multi layer, wCodecType = "
                                 << static_cast<int32_t>(wCodecType) << self(this));
            return ZEQ_E_FAIL;
        }
    } else if (layerType == 0) {
        p2p_enable = 1;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeLayerType), p2p_enable = "
                        << p2p_enable << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, p2p_enable, NULL, 0) return ",
                           kParamP2P, p2p_enable, nullptr, 0);
}

ZEQRESULT CZeqLocalVideoTrack::SetMaxCapability(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeMaxCapability";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    const auto given = OptionValueOf<_tagVideoEncoderCapability>(pValue);
    if (!VidsFit(kName, given.nNumVids))
        return ZEQ_E_INVALIDARG;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    CopyLimits(given, stEncCapability);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeMaxCapability), ProfileLevelID = "
                        << stEncCapability.ProfileLevelID << ", MaxMBPS = " << stEncCapability.MaxMBPS
                        << ", MaxFS = " << stEncCapability.MaxFS << ", MaxFPS = " << stEncCapability.MaxFPS
                        << ", MaxBitRate = " << stEncCapability.MaxBitRate
                        << ", MaxNalUnitSize = " << stEncCapability.MaxNalUnitSize
                        << ", uMaxDPB = " << stEncCapability.MaxDPB << ", nNumVids = " << stEncCapability.nNumVids
                        << ", MaxWidth = " << stEncCapability.uMaxWidth
                        << ", MaxHeight = " << stEncCapability.uMaxHeight << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName,
                           ", m_pVideoSourceChannel->SetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, &stEncCapability, "
                           "sizeof(stEncCapability)) return ",
                           kParamMaxEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

// Only the engine's answer per subscribed stream goes back into the
// caller's record.
ZEQRESULT CZeqLocalVideoTrack::SetMultiStreamSubscribe(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    if (const ZEQRESULT checked =
            CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoSubscribeMultiStream), ZEQ_E_POINTER))
        return checked;
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    auto* caller = static_cast<uint8_t*>(pValue);
    auto sMulStr = std::make_unique<_tagVideoSubscribeMultiStream>();
    std::memset(sMulStr.get(), 0, sizeof *sMulStr);
    sMulStr->uNumbStreams = OptionValueOf<uint32_t>(caller);
    const uint32_t streams = sMulStr->uNumbStreams;
    if (streams == 0 || streams > kZeqMaxSubscribedStreams) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe) Invalid "
                             "arguments, pVideoSubscribeMulStr->uNumbStreams = "
                             << streams << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The caller's entries, read without assuming the record's alignment.
    auto given = std::make_unique<_tagVideoSubscribeMultiStream>();
    std::memcpy(given.get(), caller, sizeof *given);
    for (uint32_t i = 0; i < streams; ++i)
        if (!VidsFit(kName, given->stStreams[i].nNumVids))
            return ZEQ_E_INVALIDARG;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe), uNumbStreams = "
                        << streams << self(this));
    for (uint32_t i = 0; i < streams; ++i) {
        const _tagVideoEncoderCapability& from = given->stStreams[i];
        _tagVideoEncoderCapability& to = sMulStr->stStreams[i];
        CopyLimits(from, to);
        to.bMAvatar = from.bMAvatar;
        to.uMaxNumRef = from.uMaxNumRef;
        to.maxHSize = from.maxHSize;
        to.maxVSize = from.maxVSize;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe), Index = "
                            << i << ", ProfileLevelID = " << to.ProfileLevelID << ", MaxMBPS = " << to.MaxMBPS
                            << ", MaxFS = " << to.MaxFS << ", MaxFPS = " << to.MaxFPS
                            << ", MaxBitRate = " << to.MaxBitRate << ", nNumVids = " << to.nNumVids
                            << ", MaxWidth = " << to.uMaxWidth << ", MaxHeight = " << to.uMaxHeight << self(this));
    }
    const ZEQRESULT ret = SetChannelParam(kName,
                                          ", m_pVideoSourceChannel->SetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                          "&sMulStr, sizeof(sMulStr)) return ",
                                          kParamSubscribeMultiStream, 0, sMulStr.get(), sizeof *sMulStr);
    if (ret != 0)
        return ret;
    CopySubscriptionAnswers(caller, *sMulStr, OptionValueOf<uint32_t>(caller));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetIdrPeriod(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeIdrPeriod";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 4))
        return checked;
    uint32_t uIdrInterval = OptionValueOf<uint32_t>(pValue);
    const int64_t bEnableIdrPeriod = uIdrInterval != 0 ? 1 : 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeIdrPeriod), uIdrInterval = "
                        << uIdrInterval << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName,
                           ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, "
                           "&uIdrInterval, sizeof(uIdrInterval)) return ",
                           kParamIntraPeriod, bEnableIdrPeriod, &uIdrInterval, sizeof uIdrInterval);
}

// The one-byte options: the entropy coder needs the channel; the hardware
// and AV1 switches are kept for the next channel without one.
ZEQRESULT CZeqLocalVideoTrack::SetEncoderByte(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoEncoderCabacSupport: {
        static constexpr const char* kName = "ZeqTrackOption_VideoEncoderCabacSupport";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        const uint8_t cabac = *static_cast<const uint8_t*>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncoderCabacSupport), bCabacSupport = "
                            << static_cast<int>(cabac) << self(this));
        if (!HasOptionChannel(kName))
            return ZEQ_E_POINTER;
        return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, ulValue, NULL, 0) return ",
                               kParamEntropyMode, cabac, nullptr, 0);
    }
    case ZeqTrackOption_EnableHardwareVideoCapencoder: {
        static constexpr const char* kName = "ZeqTrackOption_EnableHardwareVideoCapencoder";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        // Asked on every call, for H.264 whatever the send codec.
        const bool supported = HardwareH264Supported();
        m_bEnableHardwareAccelerator = *static_cast<const uint8_t*>(pValue) != 0 && supported;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder), "
                            "m_bEnableHardwareAccelerator = "
                            << m_bEnableHardwareAccelerator << self(this));
        // Init hands the stored flag to the channel it makes.
        if (!m_pVideoSourceChannel)
            return ZEQ_S_OK;
        return SetChannelParam(kName,
                               ", m_pVideoSourceChannel->SetParams(VYR_HARDWARE_ACCELERATOR, ulValue, NULL, 0) return ",
                               kodo::VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator ? 1 : 0, nullptr, 0);
    }
    default: {
        static constexpr const char* kName = "ZeqTrackOption_EnableAV1";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        const uint8_t av1 = *static_cast<const uint8_t*>(pValue);
        m_bEnableAV1 = av1 != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAV1), bEnableAV1 = "
                            << static_cast<int>(av1) << self(this));
        if (!m_pVideoSourceChannel)
            return ZEQ_S_OK;
        return SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1, ulValue, NULL, 0) return ",
                               kParamEnableAV1, av1, nullptr, 0);
    }
    }
}

// Only the start's trace reads the switch; the engine is not told.
ZEQRESULT CZeqLocalVideoTrack::SetSimulcastAVC(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_EnableSimulcastAVC";
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVIdeoTrack::SetOption(ZeqTrackOption_ZeqTrackOption_EnableSimulcastAVC) fialed! "
                            << m_bEnalbeSimulcastAVC << self(this));
        return ZEQ_E_FAIL;
    }
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
        return checked;
    m_bEnalbeSimulcastAVC = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableSimulcastAVC), m_bEnalbeSimulcastAVC = "
                        << m_bEnalbeSimulcastAVC << self(this));
    if (!m_pVideoSourceChannel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableSimulcastAVC), Invalid argument, "
                             "m_pVideoSourceChannel = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

} // namespace zeq
