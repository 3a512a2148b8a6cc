// Reading options back from the external-input video track: stored flags
// and values, the engine's bandwidth report, the encode configuration, and
// two values the source channel answers itself.
#include <cstring>
#include <shared_mutex>

#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "ZeqSourceChannelMetrics.h"
#include "kodo/IVyrVideoMetricsGetter.h"

namespace zeq {

namespace {

// Passed as the first argument of the channel's GetParams; the trace in ReadDynamicPerf calls it
// VYR_VIDEO_DYNAMIC_PERF.
constexpr int32_t kParamDynamicPerf = 37;

} // namespace

// Gate for the reads that know their exact size. Callers test the result as a condition, so zero
// means go on and anything else is returned unchanged. The size is compared before the pointer, so
// a null pointer with a wrong size is reported as a size error. Nothing is written to the buffer
// here.
ZEQRESULT CZeqLocalVideoExternalTrack::CheckReadValue(const char* name, const void* pValue, uint32_t uSize,
                                                      uint32_t uRequired)
{
    if (uSize != uRequired) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption("
                             << name << "), Invalid argument, uSize = " << uRequired << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(" << name << "), Invalid argument, pValue = NULL"
                                                                       << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

// The flag arrives by value, read once by the caller, so a change on another thread during the
// check cannot alter the answer. The caller gets exactly one byte, 0 or 1, and on a refusal its
// buffer stays untouched.
ZEQRESULT CZeqLocalVideoExternalTrack::ReadFlag(const char* name, bool flag, void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckReadValue(name, pValue, uSize, 1))
        return checked;
    *static_cast<uint8_t*>(pValue) = flag ? 1 : 0;
    return ZEQ_S_OK;
}

// Each case either answers from the track's own state or hands over to a Read method that asks the
// source channel. Options not listed fall to VideoLayer, which then does its own checking.
ZEQRESULT CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_MetricCommon:
        return ReadMetrics(pValue, uSize);
    case ZeqTrackOption_VideoEncodeConfiguraion: {
        if (const ZEQRESULT checked = CheckReadValue(
                "ZeqTrackOption_VideoEncodeConfiguraion", pValue, uSize, sizeof(_tagVideoEncodeConfiguration)))
            return checked;
        // The record is taken as one local copy and then copied out as bytes, so the caller's
        // buffer needs the right size but no particular alignment.
        const _tagVideoEncodeConfiguration config = ReadEncodedParameter();
        std::memcpy(pValue, &config, sizeof config);
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return ReadFlag("ZeqTrackOption_EnableHardwareVideoCapencoder", m_bEnableHardwareAccelerator, pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return ReadFlag("ZeqTrackOption_LandscapeForce", m_bLandscapeForce, pValue, uSize);
    case ZeqTrackOption_EnableCVO:
        return ReadFlag("ZeqTrackOption_EnableCVO", m_bEnableCVO, pValue, uSize);
    case ZeqTrackOption_EnableAdjustContrast: {
        const ZEQRESULT read = ReadFlag("ZeqTrackOption_EnableAdjustContrast", m_bEnableAdjustContrast, pValue, uSize);
        // Only a successful read may be traced this way, because pValue can be null otherwise. The
        // line shows the byte the caller received, not a second read of the flag, which might have
        // changed meanwhile.
        if (read == ZEQ_S_OK)
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption_EnableAdjustContrast), "
                                "m_bEnableAdjustContrast = "
                                << static_cast<int>(*static_cast<const uint8_t*>(pValue)) << self(this));
        return read;
    }
    case ZeqTrackOption_CaptureStartAsync:
        return ReadFlag("ZeqTrackOption_CaptureStartAsync", m_bCaptureStartAsync, pValue, uSize);
    case ZeqTrackOption_SendingData:
        return ReadFlag("ZeqTrackOption_SendingData", m_bSendingData, pValue, uSize);
    case ZeqTrackOption_DynamicPerf:
        return ReadDynamicPerf(pValue, uSize);
    case ZeqTrackOption_Bandwidth:
        return ReadBandwidth(pValue, uSize);
    case ZeqTrackOption_VideoResizeMethod: {
        if (const ZEQRESULT checked = CheckReadValue("ZeqTrackOption_VideoResizeMethod", pValue, uSize, 4))
            return checked;
        // The int32_t local fixes the width at the four bytes checked above, whatever type the
        // member is stored as.
        const int32_t method = m_eVideoResizeMethod;
        std::memcpy(pValue, &method, sizeof method);
        return ZEQ_S_OK;
    }
    default:
        return VideoLayer::GetOption(eOption, pValue, uSize);
    }
}

// Fills three 32-bit words, 12 bytes in all, in the order maximum, minimum, maximum subscribed.
// With stored values 2000, 300 and 1500 the caller reads 2000, 300, 1500. Changing the order of
// the array changes what callers see.
ZEQRESULT CZeqLocalVideoExternalTrack::ReadBandwidth(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckReadValue("ZeqTrackOption_Bandwidth", pValue, uSize, 3 * sizeof(uint32_t)))
        return checked;
    auto* words = static_cast<uint8_t*>(pValue);
    // An inactive track still answers success, with zeros in the first 8 bytes. The flag is set
    // through SetOption with ZeqTrackOption_IsActiveLocalVideoExternalTrack.
    if (!m_bIsActiveLocalVideoExternalTrack) {
        // The third word stays as the caller had it.
        std::memset(words, 0, 2 * sizeof(uint32_t));
        return ZEQ_S_OK;
    }
    const SourceBandwidth bandwidth = ReadSourceBandwidth();
    const uint32_t triple[3] = {bandwidth.dwMaxBw, bandwidth.dwMinBw, bandwidth.dwMaxSubscribeBw};
    std::memcpy(words, triple, sizeof triple);
    return ZEQ_S_OK;
}

// The engine writes into the caller's buffer; a buffer that cannot take
// anything is refused before the engine sees it.
ZEQRESULT CZeqLocalVideoExternalTrack::ReadMetrics(void* pValue, uint32_t uSize)
{
    // This reference is held until the method returns, so the channel stays usable during the
    // engine call. The channel is tested before the arguments, so without one even a bad buffer
    // gets ZEQ_E_POINTER.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption_MetricCommon), Invalid pointer, "
                             "m_pVideoSourceChannel = NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    if (!pValue || uSize == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption_MetricCommon), Invalid argument, "
                             "pValue = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The size is passed on as given; apart from zero, no size is refused here. Any nonzero
    // answer, positive or negative, counts as a failure and goes back to the caller unchanged.
    const int32_t ret = ReadSourceChannelMetrics(channel.Get(), pValue, uSize);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption_MetricCommon), "
                             "m_pVideoSourceChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_Common, "
                             "(char*)pValue, uSize) return "
                             << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

// The checks run in the order size, channel, pointer, which is why CheckReadValue is not used.
// With uSize 4, a null pValue and no channel the answer is ZEQ_E_POINTER; with a channel it is
// ZEQ_E_INVALIDARG. A size of 8 gives ZEQ_E_INVALIDARG in both cases.
ZEQRESULT CZeqLocalVideoExternalTrack::ReadDynamicPerf(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_DynamicPerf";
    if (uSize != sizeof(uint32_t)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption("
                             << kName << "), Invalid argument, uSize = " << sizeof(uint32_t) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel)
        return ZEQ_E_POINTER;
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(" << kName << "), Invalid argument, pValue = NULL"
                                                                       << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // GetParams needs a place for its integer result, but this method drops it; the caller sees
    // only what the channel puts into pValue.
    int64_t uValue = 0;
    const int32_t ret = channel->GetParams(kParamDynamicPerf, uValue, pValue, uSize);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetOption(ZeqTrackOption_DynamicPerf), "
                             "m_pVideoSourceChannel->GetParams(VYR_VIDEO_DYNAMIC_PERF, uValue, "
                             "(ZeqVideoQualityType*)pValue, uSize) return "
                             << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

} // namespace zeq
