// The share track's read-backs: the encode configuration it computes, its
// own form of the stream subscription, the AV1 switches, the capture
// engine's status, the down-sampling heights, the capture mode and the
// performance control's counters and decisions. The rest go to the send
// layer. A refused read writes nothing.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareTrackValues.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

[[nodiscard]] std::string Prefix(const char* name)
{
    return std::string("CZeqLocalScreenShareTrackNew::GetOption(") + name + ")";
}

// `width` x `height` / `divisor` in 64 bits, held to the int32 range.
[[nodiscard]] uint32_t ScaledWidth(int64_t width, int64_t height, int64_t divisor)
{
    const int64_t scaled = width * height / divisor;
    return static_cast<uint32_t>(std::clamp<int64_t>(scaled, 0, std::numeric_limits<int32_t>::max()));
}

template <class V>
void Write(void* pValue, const V& value)
{
    std::memcpy(pValue, &value, sizeof value);
}

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_VideoEncodeConfiguraion:
        return GetEncodeConfiguration(pValue, uSize);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return GetMultiStreamSubscribe(pValue, uSize);
    case ZeqTrackOption_CaptureStatus:
        return GetCaptureStatus(pValue, uSize);
    case ZeqTrackOption_CaptureStartAsync:
        return GetCaptureStartAsync(pValue, uSize);
    case ZeqTrackOption_ConfigCaptureMode:
        return GetCaptureMode(pValue, uSize);
    default:
        break;
    }
    bool flag = false;
    const char* flagName = nullptr;
    switch (option) {
    case ZeqTrackOption_DisableAV1Encode:
        flagName = "ZeqTrackOption_DisableAV1Encode";
        flag = m_bDisableAV1Encode;
        break;
    case ZeqTrackOption_DisableAV1EncodeInNormalShare:
        flagName = "ZeqTrackOption_DisableAV1EncodeInNormalShare";
        flag = m_bDisableAV1EncodeInNormalShare;
        break;
    case ZeqTrackOption_EnableAV1RGBEncoding:
        flagName = "ZeqTrackOption_EnableAV1RGBEncoding";
        flag = m_bEnableAV1RGBEncoding;
        break;
    case ZeqTrackOption_GetNewShareDpcCanDown:
        if (!ShareReadValid("ZeqTrackOption_GetNewShareDpcCanDown", pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        Write<uint8_t>(pValue, _GetNewShareDpcCanDown() ? 1 : 0);
        return ZEQ_S_OK;
    case ZeqTrackOption_GetNewShareDpcCanUp:
        if (!ShareReadValid("ZeqTrackOption_GetNewShareDpcCanUp", pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        Write<uint8_t>(pValue, _GetNewShareDpcCanUp() ? 1 : 0);
        return ZEQ_S_OK;
    default:
        break;
    }
    if (flagName) {
        if (!ShareReadValid(flagName, pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        Write<uint8_t>(pValue, flag ? 1 : 0);
        return ZEQ_S_OK;
    }
    uint32_t number = 0;
    const char* numberName = nullptr;
    switch (option) {
    case ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight:
        numberName = "ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight";
        number = static_cast<uint32_t>(m_nSourceDownSampleMinHeight.load());
        break;
    case ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight:
        numberName = "ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight";
        number = static_cast<uint32_t>(m_nSourceDownSampleMaxHeight.load());
        break;
    case ZeqTrackOption_GetNewShareDpcUpActionCnt:
        numberName = "ZeqTrackOption_GetNewShareDpcUpActionCnt";
        number = m_newShareDpcUpActionCnt.load();
        break;
    case ZeqTrackOption_GetNewShareDpcDownActionCnt:
        numberName = "ZeqTrackOption_GetNewShareDpcDownActionCnt";
        number = m_newShareDpcDownActionCnt.load();
        break;
    default:
        return SendLayer::GetOption(option, pValue, uSize);
    }
    if (!ShareReadValid(numberName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    Write(pValue, number);
    return ZEQ_S_OK;
}

bool CZeqLocalScreenShareTrackNew::ShareReadValid(const char* name, const void* pValue, uint32_t uSize,
                                                  uint32_t uRequired)
{
    return share_values::SizeAndPointerValid(Prefix(name), pValue, uSize, uRequired, this);
}

// Computed from the current values each time: the table row, or the
// down-sampling height with the source's aspect (the table's when the
// source size is not known).
ZEQRESULT CZeqLocalScreenShareTrackNew::GetEncodeConfiguration(void* pValue, uint32_t uSize)
{
    if (!ShareReadValid("ZeqTrackOption_VideoEncodeConfiguraion", pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
        return ZEQ_E_INVALIDARG;
    const ShareMaxCaptureSize& row = ShareMaxCaptureSizeOf(m_uMaxSharingVideoQuality);
    _tagVideoEncodeConfiguration config{row.width, row.height, 1, static_cast<float>(m_nFPSMax.load())};
    const int32_t maxHeight = m_nSourceDownSampleMaxHeight.load();
    if (maxHeight > 0) {
        const int32_t sourceWidth = m_nSourceWidth.load();
        const int32_t sourceHeight = m_nSourceHeight.load();
        config.iMaxHeight = static_cast<uint32_t>(maxHeight);
        config.iMaxWidth = sourceWidth >= 1 && sourceHeight >= 1 ? ScaledWidth(sourceWidth, maxHeight, sourceHeight)
                                                                 : ScaledWidth(row.width, maxHeight, row.height);
    }
    Write(pValue, config);
    return ZEQ_S_OK;
}

// Without simulcast the track answers one stream, the encoder's capability.
ZEQRESULT CZeqLocalScreenShareTrackNew::GetMultiStreamSubscribe(void* pValue, uint32_t uSize)
{
    if (m_bEnalbeSimulcastAVC)
        return SendLayer::GetOption(ZeqTrackOption_VideoMultiStreamSubscribe, pValue, uSize);
    constexpr const char* kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    if (uSize != sizeof(_tagVideoSubscribeMultiStream)) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName)
                             << ", Invalid argument, uSize = " << sizeof(_tagVideoSubscribeMultiStream) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", Invalid pointer, pValue = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    _tagVideoEncoderCapability stEncCapability{};
    if (const ZEQRESULT ret = ReadEncoderCapability(Prefix(kName), stEncCapability); ret != 0)
        return ret;
    _tagVideoSubscribeMultiStream answer;
    std::memcpy(&answer, pValue, sizeof answer);
    answer.uNumbStreams = 1;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << ", uNumStreams=1");
    if (stEncCapability.nNumVids > kZeqMaxCapabilityVids)
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, Prefix(kName) << ", nNumVids=" << stEncCapability.nNumVids << " is more than "
                                                        << kZeqMaxCapabilityVids);
    _tagVideoEncoderCapability& entry = answer.stStreams[0];
    CopyCapability(entry, stEncCapability, true);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << ", MaxMBPS=" << entry.MaxMBPS << ", MaxFS=" << entry.MaxFS
                                                 << ", MaxFPS=" << entry.MaxFPS << ", MaxBitRate=" << entry.MaxBitRate
                                                 << ", nNumVids=" << entry.nNumVids << ", MaxWidth=" << entry.uMaxWidth
                                                 << ", MaxHeight=" << entry.uMaxHeight
                                                 << ", MaxNumRef=" << static_cast<uint32_t>(entry.uMaxNumRef));
    std::memcpy(pValue, &answer, sizeof answer);
    return ZEQ_S_OK;
}

// The status is written whatever the engine answered; its result is
// passed on.
ZEQRESULT CZeqLocalScreenShareTrackNew::GetCaptureStatus(void* pValue, uint32_t uSize)
{
    constexpr const char* kLine = "CZeqLocalScreenShareTrackNew::GetOption, ZeqTrackOption_CaptureStatus";
    if (!pValue || uSize != sizeof(int32_t)) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, kLine << ", invalid parameters, pValue = " << static_cast<const void*>(pValue)
                                              << ", uSize = " << uSize);
        return ZEQ_E_INVALIDARG;
    }
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, kLine << ", invalid screen capture");
        return ZEQ_E_POINTER;
    }
    ZeqExternalCapturerStatus eStatus = static_cast<ZeqExternalCapturerStatus>(0);
    const ZEQRESULT result = engine->GetCapturerStatus(eStatus);
    Write(pValue, static_cast<int32_t>(eStatus));
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, kLine << ", eStatus = " << eStatus << ", result = " << result);
    return result;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::GetCaptureStartAsync(void* pValue, uint32_t uSize)
{
    constexpr const char* kLine = "CZeqLocalScreenShareTrackNew::GetOption, ZeqTrackOption_CaptureStartAsync";
    if (!pValue || uSize != 1) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, kLine << ", invalid parameters, pValue = " << static_cast<const void*>(pValue)
                                              << ", uSize = " << uSize);
        return ZEQ_E_INVALIDARG;
    }
    if (!ScreenCapturer()) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, kLine << ", invalid screen capture");
        return ZEQ_E_POINTER;
    }
    Write<uint8_t>(pValue, 1);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::GetCaptureMode(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_ConfigCaptureMode";
    if (!ShareReadValid(kName, pValue, uSize, sizeof(int32_t)))
        return ZEQ_E_INVALIDARG;
    const auto mode = static_cast<int32_t>(m_eZeqScreenCaptureMode);
    Write(pValue, mode);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, Prefix(kName) << ", m_eZeqScreenCaptureMode = " << mode);
    return ZEQ_S_OK;
}

} // namespace zeq
