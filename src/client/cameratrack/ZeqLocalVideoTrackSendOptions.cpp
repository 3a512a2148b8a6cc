// The camera track's sending, quality and performance options: the sending
// switch, the meeting quality, the largest payload, the dynamic-performance
// level and encoder limit and the AV1 speed.
#include <cstring>

#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

constexpr int32_t kParamMeetingQuality = 3;
constexpr int32_t kParamMaxPayloadSize = 19;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParamAV1Speed = 40;
constexpr int32_t kParamDPCEncoderCapability = 41;

} // namespace

ZEQRESULT CZeqLocalVideoTrack::SetSendOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoQuality:
        return SetVideoQuality(pValue, uSize);
    case ZeqTrackOption_SendingData:
        return SetSendingData(pValue, uSize);
    case ZeqTrackOption_DPCEncodeCapability:
        return SetDPCCapability(pValue, uSize);
    case ZeqTrackOption_AV1_ENCODER_SPEED:
        return SetAV1Speed(pValue, uSize);
    default:
        return SetSendValue(eOption, pValue, uSize);
    }
}

// The type is kept before the channel is looked at: the next call reports
// it as the previous one, whatever became of this one.
ZEQRESULT CZeqLocalVideoTrack::SetVideoQuality(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoQuality";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoQuality)))
        return checked;
    const auto given = OptionValueOf<_tagVideoQuality>(pValue);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoQuality), quality_type = "
                        << given.eQualityType << ", m_eVideoQualityType = " << static_cast<uint32_t>(m_eVideoQualityType)
                        << self(this));
    m_eVideoQualityType = static_cast<ZeqVideoQualityType>(given.eQualityType);
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    _tagVideoQuality quality;
    std::memset(&quality, 0, sizeof quality);
    quality.eQualityType = given.eQualityType;
    quality.uQualityFlag = given.uQualityFlag;
    return SetChannelParam(
        kName, ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, q_type, &quality, sizeof(quality)) return ",
        kParamMeetingQuality, static_cast<int64_t>(given.eQualityType), &quality, sizeof quality);
}

// While not live the flag waits for the next Start. A failed start or stop
// keeps the new flag: the caller hears of the failure, and the same value
// again is taken as nothing new.
ZEQRESULT CZeqLocalVideoTrack::SetSendingData(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_SendingData";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
        return checked;
    const bool sending = *static_cast<const uint8_t*>(pValue) != 0;
    if (sending == m_bSendingData)
        return ZEQ_S_OK;
    m_bSendingData = sending;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SendingData), m_bSendingData="
                        << sending << ",m_eState=" << static_cast<int32_t>(m_eState) << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_OK;
    const int32_t ret = sending ? m_pVideoSourceChannel->StartSend() : m_pVideoSourceChannel->StopSend();
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SendingData)"
                             << (sending ? ", m_pVideoSourceChannel->StartSend() return "
                                         : ", m_pVideoSourceChannel->StopSend() return ")
                             << ret << self(this));
    }
    return ret;
}

// Only the macroblock rate is read; the engine gets every other field as 0.
ZEQRESULT CZeqLocalVideoTrack::SetDPCCapability(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_DPCEncodeCapability";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoEncoderCapability)))
        return checked;
    _tagVideoEncoderCapability stEncCapability;
    std::memset(&stEncCapability, 0, sizeof stEncCapability);
    stEncCapability.MaxMBPS =
        OptionValueOf<uint32_t>(static_cast<const uint8_t*>(pValue) + offsetof(_tagVideoEncoderCapability, MaxMBPS));
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DPCEncodeCapability), MaxMBPS = "
                        << stEncCapability.MaxMBPS << self(this));
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    return SetChannelParam(kName,
                           ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DPC_ENCODER_CAPABILITY, uValue, "
                           "&stEncCapability, sizeof(stEncCapability)) return ",
                           kParamDPCEncoderCapability, 0, &stEncCapability, sizeof stEncCapability);
}

// Sent once per change; the engine's answer is not looked at. The speed is
// kept in any case: the camera start hands it on again.
ZEQRESULT CZeqLocalVideoTrack::SetAV1Speed(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_AV1_ENCODER_SPEED", pValue, uSize, 4))
        return checked;
    int32_t speed = OptionValueOf<int32_t>(pValue);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_AV1_ENCODER_SPEED), nValue = " << speed
                                                                                                       << self(this));
    if (m_pVideoSourceChannel && speed != m_iAV1EncoderSpeed) {
        int64_t value = 0;
        (void)m_pVideoSourceChannel->SetParams(kParamAV1Speed, value, &speed, sizeof speed);
    }
    m_iAV1EncoderSpeed = speed;
    return ZEQ_S_OK;
}

// The payload size and the dynamic-performance level: one 32-bit value
// handed on, nothing kept.
ZEQRESULT CZeqLocalVideoTrack::SetSendValue(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    const bool payload = eOption == ZeqTrackOption_MaxPayloadSize;
    const char* name = payload ? "ZeqTrackOption_MaxPayloadSize" : "ZeqTrackOption_DynamicPerf";
    if (const ZEQRESULT checked = CheckOptionValue(name, pValue, uSize, 4))
        return checked;
    const auto value = OptionValueOf<uint32_t>(pValue);
    if (payload) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_MaxPayloadSize) uMaxPayloadSize = "
                            << value << self(this));
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DynamicPerf), quality_type = "
                            << value << self(this));
    }
    if (!HasOptionChannel(name))
        return ZEQ_E_POINTER;
    return SetChannelParam(
        name,
        payload ? ", m_pVideoSourceChannel->SetParams(VYR_MAX_PAYLOAD_SIZE, uMaxPayloadSize, NULL, 0) return "
                : ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DYNAMIC_PERF, q_type, NULL, 0) return ",
        payload ? kParamMaxPayloadSize : kParamDynamicPerf, static_cast<int64_t>(value), nullptr, 0);
}

} // namespace zeq
