// Encoder options of the external-input video track: the encode
// configuration, layer type, entropy coder, IDR period, payload size,
// dynamic performance, encoder capabilities and the multi-stream
// subscription, each handed to the source channel in the engine's form.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "ZeqVideoSendOptions.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

constexpr int32_t kParamIntraPeriod = 6;
constexpr int32_t kParamEntropyMode = 16;
constexpr int32_t kParamMaxPayloadSize = 19;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParamDPCEncoderCapability = 41;

// A subscribed stream as the track hands it on: the limits, the avatar flag
// and the reference count; the fields from the tier on stay zero.
void CopySubscribedStream(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    CopyCapability(to, from, true);
}

void TraceLimits(const void* object, const _tagVideoEncoderCapability& sent)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeMaxCapability), MaxBitRate = "
                        << sent.MaxBitRate << ", MaxFPS = " << sent.MaxFPS << ", MaxFS = " << sent.MaxFS
                        << ", MaxMBPS = " << sent.MaxMBPS << ", MaxNalUnitSize = " << sent.MaxNalUnitSize
                        << ", ProfileLevelID = " << sent.ProfileLevelID << ", MaxDPB = " << sent.MaxDPB
                        << self(object));
}

void TraceSubscribedStream(const void* object, uint32_t index, const _tagVideoEncoderCapability& to)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe) Index = "
                        << index << ", MaxBitRate = " << to.MaxBitRate << ", MaxFPS = " << to.MaxFPS
                        << ", MaxFS = " << to.MaxFS << ", MaxMBPS = " << to.MaxMBPS
                        << ", MaxNalUnitSize = " << to.MaxNalUnitSize << ", ProfileLevelID = " << to.ProfileLevelID
                        << ", bMAvatar = " << static_cast<int>(to.bMAvatar) << ", nNumVids = " << to.nNumVids
                        << ", uMaxWidth = " << to.uMaxWidth << ", uMaxHeight = " << to.uMaxHeight
                        << ", uMaxNumRef = " << static_cast<int>(to.uMaxNumRef) << self(object));
}

constexpr VideoSendOptionStyle kExternalSendOptions{
    "CZeqLocalVideoExternalTrack",
    true,
    "Invalid parameters, iMaxSpacialLayer over ",
    "m_pCodec",
    nullptr,
    ", p2p_enable=",
    ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, p2p_enable, NULL, 0) return ",
    CopyEncoderLimits,
    TraceLimits,
    "),  pVideoSubscribeMulStr->uNumbStreams = ",
    CopySubscribedStream,
    TraceSubscribedStream,
};

} // namespace

CZeqVideoSendOptions CZeqLocalVideoExternalTrack::SendOptions() const
{
    return CZeqVideoSendOptions(kExternalSendOptions, this, m_pVideoSourceChannel, m_pCodec);
}

bool CZeqLocalVideoExternalTrack::VidsFit(const char* name, const _tagVideoEncoderCapability& capability)
{
    return SendOptions().VidsFit(name, capability.nNumVids);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetEncoderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    if (const std::optional<ZEQRESULT> shared =
            SendOptions().SetSharedOption(eOption, pValue, uSize, {m_stEncodedParameter, m_mutexStats}))
        return *shared;
    switch (eOption) {
    case ZeqTrackOption_DPCEncodeCapability:
        return SetDPCCapability(pValue, uSize);
    default:
        return SetEncoderValue(eOption, pValue, uSize);
    }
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
