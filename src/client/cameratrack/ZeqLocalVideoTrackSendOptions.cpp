// The camera track's sending and quality options of its own: the sending
// switch, the meeting quality and the AV1 speed (the payload size, the
// dynamic-performance level and the DPC capability have the shared bodies).
#include <cstring>

#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

constexpr int32_t kParamMeetingQuality = 3;
constexpr int32_t kParamAV1Speed = 40;

} // namespace

ZEQRESULT CZeqLocalVideoTrack::SetSendOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoQuality:
        return SetVideoQuality(pValue, uSize);
    case ZeqTrackOption_SendingData:
        return SetSendingData(pValue, uSize);
    default:
        return SetAV1Speed(pValue, uSize);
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
                        << given.eQualityType
                        << ", m_eVideoQualityType = " << static_cast<uint32_t>(m_eVideoQualityType) << self(this));
    m_eVideoQualityType = static_cast<ZeqVideoQualityType>(given.eQualityType);
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    _tagVideoQuality quality;
    std::memset(&quality, 0, sizeof quality);
    quality.eQualityType = given.eQualityType;
    quality.uQualityFlag = given.uQualityFlag;
    return SetChannelParam(
        kName,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, q_type, &quality, sizeof(quality)) return ",
        kParamMeetingQuality, static_cast<int64_t>(given.eQualityType), &quality, sizeof quality);
}

// While not live the flag waits for the next Start. A start or stop the
// channel refused leaves the flag as it was, so that the same value again
// is tried again.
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
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel();
    if (m_eState != ZeqTrackState_Live || !channel)
        return ZEQ_S_OK;
    const int32_t ret = sending ? channel->StartSend() : channel->StopSend();
    if (ret != 0) {
        m_bSendingData = !sending;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SendingData)"
                             << (sending ? ", m_pVideoSourceChannel->StartSend() return "
                                         : ", m_pVideoSourceChannel->StopSend() return ")
                             << ret << self(this));
    }
    return ret;
}

// Sent once per change. An engine that refuses the speed has it refused to
// the caller, and the track keeps the speed it had; without a channel the
// speed is kept for the camera start, which hands it on.
ZEQRESULT CZeqLocalVideoTrack::SetAV1Speed(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_AV1_ENCODER_SPEED", pValue, uSize, 4))
        return checked;
    int32_t speed = OptionValueOf<int32_t>(pValue);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_AV1_ENCODER_SPEED), nValue = " << speed
                                                                                                      << self(this));
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel();
    if (channel && speed != m_iAV1EncoderSpeed) {
        int64_t value = 0;
        if (const int32_t refused = channel->SetParams(kParamAV1Speed, value, &speed, sizeof speed))
            return refused;
    }
    m_iAV1EncoderSpeed = speed;
    return ZEQ_S_OK;
}

} // namespace zeq
