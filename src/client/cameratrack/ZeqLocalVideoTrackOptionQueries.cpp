// The camera track's option queries: its settings, camera values, encoder
// records and bandwidths read back into the caller's buffer. Every query
// checks the size first (an exact match), then the pointer, then the object
// that holds the answer; a refused query writes nothing. The values the
// engine's threads write in several words are read under
// their locks (m_mutexQueryValues; the encode configuration under its own),
// so a caller never gets half of an old record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

// These numbers belong to three different receivers: 20, 22 and 37 go to the source channel's
// GetParams, 16 to the video processor, and 21 and the second 22 to the portrait filter. The two
// values of 22 therefore do not clash, but a constant must not be used with another receiver.
constexpr int32_t kParamMaxEncoderCapability = 20;
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kProcessingRotation = 16;
constexpr int32_t kPortraitModelVersion = 21;
constexpr int32_t kPortraitFramework = 22;

std::string Prefix(const char* name) { return std::string("CZeqLocalVideoTrack::GetOption(") + name + ")"; }

// The size, then the pointer; true when both pass. `nullResult` is what a
// null pointer gets.
[[nodiscard]] bool Accept(const char* name, const void* pValue, uint32_t uSize, uint32_t required, ZEQRESULT& refusal,
                          const void* track, ZEQRESULT nullResult = ZEQ_E_INVALIDARG)
{
    // The size has to match exactly; a larger buffer is refused as well. `refusal` is written only
    // when the answer is false, so callers read it only then.
    if (uSize != required) {
        ZEQ_TRACE_ERROR_LINE(Prefix(name) << ", Invalid argument, uSize = " << required << self(track));
        refusal = ZEQ_E_INVALIDARG;
        return false;
    }
    if (!pValue) {
        // The text follows the result code. The subscription query is the one that asks for
        // ZEQ_E_POINTER here; the others keep the default, ZEQ_E_INVALIDARG.
        ZEQ_TRACE_ERROR_LINE(Prefix(name) << (nullResult == ZEQ_E_POINTER ? ", Invalid pointer, pValue = NULL"
                                                                          : ", Invalid argument, pValue = NULL")
                                          << self(track));
        refusal = nullResult;
        return false;
    }
    return true;
}

ZEQRESULT NoChannel(const char* name, const void* track)
{
    // A missing channel gives ZEQ_E_POINTER in each query that needs one, so a caller can tell it
    // from a wrong size, which gives ZEQ_E_INVALIDARG.
    ZEQ_TRACE_ERROR_LINE(Prefix(name) << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(track));
    return ZEQ_E_POINTER;
}

// The size the caller must pass is sizeof(T), taken from the value handed in. Changing the type of
// a member answered through here therefore changes what callers have to send: a uint32_t needs 4
// bytes, an array of three of them needs 12.
template <class T>
ZEQRESULT Answer(const char* name, void* pValue, uint32_t uSize, const T& value, const void* track)
{
    ZEQRESULT refusal = ZEQ_S_OK;
    if (!Accept(name, pValue, uSize, sizeof(T), refusal, track))
        return refusal;
    // Copied as bytes, so the caller's buffer need not be aligned for T. T has to be a plain type
    // that may be copied this way.
    std::memcpy(pValue, &value, sizeof(T));
    return ZEQ_S_OK;
}

ZEQRESULT AnswerFlag(const char* name, void* pValue, uint32_t uSize, bool flag, const void* track)
{
    // The type is spelled out so that a flag always takes one byte holding 0 or 1, and does not
    // depend on the size of bool.
    return Answer<uint8_t>(name, pValue, uSize, flag ? 1 : 0, track);
}

ZEQRESULT QueryCapability(kodo::IVyrVideoSourceChannel* channel, void* pValue, uint32_t uSize, const void* track)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoEncodeMaxCapability";
    ZEQRESULT refusal = ZEQ_S_OK;
    if (!Accept(kName, pValue, uSize, sizeof(_tagVideoEncoderCapability), refusal, track))
        return refusal;
    if (!channel)
        return NoChannel(kName, track);
    int64_t uValue = 0;
    // The engine fills a zeroed local record, and the caller's buffer is written only after the
    // call succeeded. Handing pValue to GetParams directly could leave a partly written record
    // behind a failure.
    _tagVideoEncoderCapability stEncCapability{};
    const int32_t ret =
        channel->GetParams(kParamMaxEncoderCapability, uValue, &stEncCapability, sizeof(stEncCapability));
    // The engine's own code is passed on unchanged, so callers can see values here that are not
    // among the ZEQ results.
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->GetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, "
                                              "&stEncCapability, sizeof(stEncCapability)) return "
                                           << ret << self(track));
        return ret;
    }
    // The destination comes first in CopyCapability, the other way round from CopyLimits among the
    // encoder options. Both arguments are the same type, so a mix-up may go unnoticed by the
    // compiler.
    CopyCapability(*static_cast<_tagVideoEncoderCapability*>(pValue), stEncCapability, false);
    ZEQ_TRACE_INFO_LINE(Prefix(kName) << ", MaxBitRate=" << stEncCapability.MaxBitRate
                                      << ", MaxFPS=" << stEncCapability.MaxFPS << ", MaxFS=" << stEncCapability.MaxFS
                                      << ", MaxMBPS=" << stEncCapability.MaxMBPS
                                      << ", MaxNalUnitSize=" << stEncCapability.MaxNalUnitSize
                                      << ", ProfileLevelID=" << stEncCapability.ProfileLevelID
                                      << ", MaxDPBSize=" << stEncCapability.MaxDPB << self(track));
    return ZEQ_S_OK;
}

// At most the record's six entries are copied; the count written is the
// one held to them.
ZEQRESULT QuerySubscription(kodo::IVyrVideoSourceChannel* channel, void* pValue, uint32_t uSize, const void* track)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    ZEQRESULT refusal = ZEQ_S_OK;
    if (!Accept(kName, pValue, uSize, sizeof(_tagVideoSubscribeMultiStream), refusal, track, ZEQ_E_POINTER))
        return refusal;
    if (!channel)
        return NoChannel(kName, track);
    int64_t uValue = 0;
    // Zeroed and filled locally for the same reason as the capability record: a failed call leaves
    // the caller's buffer as it was.
    _tagVideoSubscribeMultiStream sMulStr{};
    const int32_t ret = channel->GetParams(kParamSubscribeMultiStream, uValue, &sMulStr, sizeof(sMulStr));
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->GetParams(VYR_SUBSCRIBE_MULTI_STREAM, uValue, "
                                              "&sMulStr, sizeof(sMulStr)) return "
                                           << ret << self(track));
        return ret;
    }
    auto& out = *static_cast<_tagVideoSubscribeMultiStream*>(pValue);
    // Holds the engine's count to the size of the array: a reported 9 becomes 6, and the loop
    // below, which runs on the held count, then stays inside both records.
    out.uNumbStreams = std::min(sMulStr.uNumbStreams, kZeqMaxSubscribedStreams);
    ZEQ_TRACE_INFO_LINE(Prefix(kName) << ", uNumbStreams=" << out.uNumbStreams << self(track));
    // Only the counted entries are written. With a count of 2, the caller's entries from index 2
    // on keep their old content, so the count has to be read first.
    for (uint32_t k = 0; k < out.uNumbStreams; ++k) {
        CopyCapability(out.stStreams[k], sMulStr.stStreams[k], true);
        ZEQ_TRACE_INFO_LINE(Prefix(kName) << ", stream " << k << ": MaxFS=" << sMulStr.stStreams[k].MaxFS
                                          << ", MaxFPS=" << sMulStr.stStreams[k].MaxFPS
                                          << ", MaxBitRate=" << sMulStr.stStreams[k].MaxBitRate << self(track));
    }
    return ZEQ_S_OK;
}

ZEQRESULT QueryHardwareEncoder(kodo::IVyrVideoSourceChannel* channel, bool stored, void* pValue, uint32_t uSize,
                               const void* track)
{
    static constexpr const char* kName = "ZeqTrackOption_EnableHardwareVideoCapencoder";
    ZEQRESULT refusal = ZEQ_S_OK;
    // Once the size and the pointer pass, the stored flag is written to the buffer, before the
    // channel is asked. The engine's answer replaces it later if there is one.
    if (!Accept(kName, pValue, uSize, 1, refusal, track))
        return refusal;
    *static_cast<uint8_t*>(pValue) = stored ? 1 : 0;
    // The caller gets ZEQ_E_POINTER here, but the byte already holds the track's stored flag. The
    // same goes for a failing GetParams below: an error code together with the stored value.
    if (!channel)
        return NoChannel(kName, track);
    int64_t uValue = 0;
    // This parameter answers through uValue, so no buffer goes along. The 64-bit number is brought
    // down to 0 or 1 for the caller's single byte.
    const int32_t ret = channel->GetParams(kodo::VYR_HARDWARE_ACCELERATOR, uValue, nullptr, 0);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->GetParams(VYR_HARDWARE_ACCELERATOR, uValue, "
                                              "nullptr, 0) return "
                                           << ret << self(track));
        return ret;
    }
    *static_cast<uint8_t*>(pValue) = uValue != 0 ? 1 : 0;
    return ZEQ_S_OK;
}

ZEQRESULT QueryDynamicPerf(kodo::IVyrVideoSourceChannel* channel, void* pValue, uint32_t uSize, const void* track)
{
    static constexpr const char* kName = "ZeqTrackOption_DynamicPerf";
    ZEQRESULT refusal = ZEQ_S_OK;
    if (!Accept(kName, pValue, uSize, 4, refusal, track))
        return refusal;
    if (!channel)
        return NoChannel(kName, track);
    int64_t uValue = 0;
    // The engine writes straight into the caller's 4 bytes, with no local copy between, so what
    // the buffer holds after a failure is up to the engine.
    const int32_t ret = channel->GetParams(kParamDynamicPerf, uValue, pValue, uSize);
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->GetParams(VYR_VIDEO_DYNAMIC_PERF, uValue, "
                                              "(ZeqVideoQualityType*)pValue, uSize) return "
                                           << ret << self(track));
    return ret;
}

// The caller's buffer goes to the engine as it is; a missing buffer or a
// size of 0 is refused before.
ZEQRESULT QueryMetrics(kodo::IVyrVideoSourceChannel* channel, void* pValue, uint32_t uSize, const void* track)
{
    static constexpr const char* kName = "ZeqTrackOption_MetricCommon";
    // The channel is tested before the buffer here, unlike in the other queries: with no channel
    // and a null pointer the answer is ZEQ_E_POINTER. Accept is not used because the length is the
    // caller's choice and there is no single size to compare with.
    if (!channel)
        return NoChannel(kName, track);
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", Invalid argument, pValue = NULL" << self(track));
        return ZEQ_E_INVALIDARG;
    }
    if (uSize == 0) {
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", Invalid argument, uSize = 0" << self(track));
        return ZEQ_E_INVALIDARG;
    }
    void* view = nullptr;
    // Preset so that a channel without the metrics interface ends as ZEQ_E_NOINTERFACE and is
    // traced below like a failing GetMetrics.
    int32_t ret = ZEQ_E_NOINTERFACE;
    // Both conditions are needed: a call that reports success but leaves `view` null also falls
    // through to ZEQ_E_NOINTERFACE.
    if (channel->QueryInterface(kodo::VYRIID_IVyrVideoMetricsGetter, &view) == 0 && view) {
        auto* metrics = static_cast<kodo::IVyrVideoMetricsGetter*>(view);
        ret =
            metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, static_cast<char*>(pValue), uSize);
        // Gives back the reference QueryInterface handed out. It comes after GetMetrics, the last
        // use of the pointer.
        metrics->Release();
    }
    if (ret != 0)
        ZEQ_TRACE_ERROR_LINE(Prefix(kName) << ", m_pVideoSourceChannel->GetMetrics(IVyrVideoMetricsGetter::"
                                              "MetricsGetter_Common, (char*)pValue, uSize) return "
                                           << ret << self(track));
    return ret;
}

} // namespace

ZEQRESULT CZeqLocalVideoTrack::QueryCameraControl(const char* name, int32_t capOption, uint32_t size, void* pValue,
                                                  uint32_t uSize)
{
    ZEQRESULT refusal = ZEQ_S_OK;
    if (!Accept(name, pValue, uSize, size, refusal, this))
        return refusal;
    // The result of GetOption is dropped. If there is no capture instance, or it declines, the
    // caller still gets ZEQ_S_OK and the buffer keeps what it held, so a caller that must tell the
    // difference should preset it.
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        (void)instance->GetOption(static_cast<kodo::VyrCapEngineOption>(capOption), pValue, uSize);
        // QueryCaptureInstance hands out a counted pointer, so each instance received is released
        // here once its answer is in.
        instance->Release();
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::QueryPortraitFilter(const char* name, int32_t param, void* pValue, uint32_t uSize)
{
    // Only the pointer is checked. The size differs by parameter and goes to the filter as the
    // caller gave it.
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(Prefix(name) << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Held by a reference of its own, so the filter stays alive through GetParam even if the track
    // lets go of it meanwhile.
    const CZeqObjectRef<kodo::IVyrPortraitFilter> filter = PortraitFilter();
    // With no portrait effect added there is nothing to ask. That is no error, and the buffer is
    // left as it was.
    if (!m_bPortraitEffectAdded || !filter)
        return ZEQ_S_OK;
    (void)filter->GetParam(param, pValue, static_cast<int32_t>(uSize));
    if (param == kPortraitModelVersion) {
        // The version is text in the caller's buffer and may fill it without a terminator. strnlen
        // stops at uSize, so the trace does not read past the end: four characters in a 4-byte
        // buffer are traced as four.
        const auto* text = static_cast<const char*>(pValue);
        ZEQ_TRACE_INFO_LINE(Prefix(name) << ", model version = " << std::string(text, strnlen(text, uSize))
                                         << self(this));
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // This reference lives until the function returns, so the raw pointer below stays valid for
    // the whole query even if the track replaces its channel in the meantime.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    switch (option) {
    case ZeqTrackOption_MetricCommon:
        return QueryMetrics(sourceChannel, pValue, uSize, this);
    case ZeqTrackOption_VideoEncodeConfiguraion:
        // ReadEncodeConfiguration returns a copy and has let go of its lock by the time Answer
        // runs, so the checks and traces happen outside the mutex.
        return Answer("ZeqTrackOption_VideoEncodeConfiguraion", pValue, uSize, ReadEncodeConfiguration(), this);
    case ZeqTrackOption_VideoEncodeMaxCapability:
        return QueryCapability(sourceChannel, pValue, uSize, this);
    case ZeqTrackOption_VideoMultiStreamSubscribe:
        return QuerySubscription(sourceChannel, pValue, uSize, this);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        // The stored flag goes along as the fallback for a track that has no channel yet.
        return QueryHardwareEncoder(sourceChannel, m_bEnableHardwareAccelerator, pValue, uSize, this);
    case ZeqTrackOption_VideoStabilization:
        return AnswerFlag("ZeqTrackOption_VideoStabilization", pValue, uSize, m_bEnableVideoStabilization, this);
    case ZeqTrackOption_LandscapeForce:
        return AnswerFlag("ZeqTrackOption_LandscapeForce", pValue, uSize, m_bLandscapeForce, this);
    case ZeqTrackOption_EnableCVO:
        return AnswerFlag("ZeqTrackOption_EnableCVO", pValue, uSize, m_bEnableCVO, this);
    case ZeqTrackOption_EnableAdapFpsAdj:
        return AnswerFlag("ZeqTrackOption_EnableAdapFpsAdj", pValue, uSize, m_bEnableAdapFpsAdj, this);
    case ZeqTrackOption_GetCaptureFormat: {
        // The guard covers the whole Answer call, since the member is passed by reference and read
        // only in the copy there. The braces of the case end the lock.
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        return Answer("ZeqTrackOption_GetCaptureFormat", pValue, uSize, m_stCurrentCaptureFormat, this);
    }
    case ZeqTrackOption_VideoZoomFactor:
        // The first number is the capture engine's option, the second the exact size in bytes.
        // Both are plain integers, so swapping them compiles. Option 20 wants 24 bytes, 21 and 22
        // want 12, the others 4.
        return QueryCameraControl("ZeqTrackOption_VideoZoomFactor", 14, 4, pValue, uSize);
    case ZeqTrackOption_VideoFlashMode:
        return QueryCameraControl("ZeqTrackOption_VideoFlashMode", 16, 4, pValue, uSize);
    case ZeqTrackOption_VideoTorchMode:
        return QueryCameraControl("ZeqTrackOption_VideoTorchMode", 17, 4, pValue, uSize);
    case ZeqTrackOption_VideoExposureDuration:
        return QueryCameraControl("ZeqTrackOption_VideoExposureDuration", 20, 24, pValue, uSize);
    case ZeqTrackOption_VideoExposureTargetBias:
        return QueryCameraControl("ZeqTrackOption_VideoExposureTargetBias", 21, 12, pValue, uSize);
    case ZeqTrackOption_VideoExposureISO:
        return QueryCameraControl("ZeqTrackOption_VideoExposureISO", 22, 12, pValue, uSize);
    case ZeqTrackOption_VideoBoostingMode:
        return Answer("ZeqTrackOption_VideoBoostingMode", pValue, uSize, m_uVideoBoostingMode, this);
    case ZeqTrackOption_EnableAdjustContrast:
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_EnableAdjustContrast")
                            << ", m_bEnableAdjustContrast = " << m_bEnableAdjustContrast << self(this));
        return AnswerFlag("ZeqTrackOption_EnableAdjustContrast", pValue, uSize, m_bEnableAdjustContrast, this);
    case ZeqTrackOption_CameraStatus:
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_CameraStatus")
                            << ", m_eState = " << static_cast<int32_t>(m_eState) << self(this));
        // Live is the one state answered with 1; any other state reads as 0, and the trace above
        // shows which one it was.
        return AnswerFlag("ZeqTrackOption_CameraStatus", pValue, uSize, m_eState == ZeqTrackState_Live, this);
    case ZeqTrackOption_CameraShutter:
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_CameraShutter")
                            << ", m_lShutter = " << static_cast<long long>(m_lShutter) << self(this));
        return Answer("ZeqTrackOption_CameraShutter", pValue, uSize, m_lShutter, this);
    case ZeqTrackOption_CameraRetried:
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_CameraRetried")
                            << ", m_bCameraRetryAllowed = " << m_bCameraRetryAllowed << self(this));
        // The answer is the inverse of the member: 1 means that a retry is no longer allowed, 0
        // that it still is.
        return AnswerFlag("ZeqTrackOption_CameraRetried", pValue, uSize, !m_bCameraRetryAllowed, this);
    case ZeqTrackOption_CameraType: {
        ZEQRESULT refusal = ZEQ_S_OK;
        if (!Accept("ZeqTrackOption_CameraType", pValue, uSize, 4, refusal, this))
            return refusal;
        // Starts at 0, which is also the answer when there is no device or the device leaves the
        // value alone. The caller cannot tell these cases apart from a device whose type is 0.
        ZeqDeviceTransType type = static_cast<ZeqDeviceTransType>(0);
        if (const CZeqObjectRef<IZeqMediaDevice> device = CZeqObjectRef<IZeqMediaDevice>::Adopt(QueryCapDevice()))
            (void)device->GetDeviceTransType(type);
        // Brought to 32 bits so the copy matches the 4 bytes checked above, whatever type the
        // enumeration is stored in.
        const auto value = static_cast<int32_t>(type);
        std::memcpy(pValue, &value, sizeof value);
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_CameraType") << ", type = " << value << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_CaptureFailCount: {
        // Loaded once, so the trace and the answer show the same count even if another thread
        // changes it in between.
        const int32_t count = m_iCaptureFailCount.load();
        ZEQ_TRACE_INFO_LINE(Prefix("ZeqTrackOption_CaptureFailCount")
                            << ", m_iCaptureFailCount = " << count << self(this));
        return Answer("ZeqTrackOption_CaptureFailCount", pValue, uSize, count, this);
    }
    case ZeqTrackOption_CaptureStartAsync:
        return AnswerFlag("ZeqTrackOption_CaptureStartAsync", pValue, uSize, m_bAsyncStartCamera, this);
    case ZeqTrackOption_SendingData:
        return AnswerFlag("ZeqTrackOption_SendingData", pValue, uSize, m_bSendingData, this);
    case ZeqTrackOption_DynamicPerf:
        return QueryDynamicPerf(sourceChannel, pValue, uSize, this);
    case ZeqTrackOption_Bandwidth: {
        const SourceBandwidth bandwidth = ReadSourceBandwidth();
        // The order of the three words is the layout the caller sees: maximum, minimum, maximum
        // subscribed. The array makes the required size 12 bytes, so a caller that passes 8 is
        // refused.
        const uint32_t words[3] = {bandwidth.dwMaxBw, bandwidth.dwMinBw, bandwidth.dwMaxSubscribeBw};
        return Answer("ZeqTrackOption_Bandwidth", pValue, uSize, words, this);
    }
    case ZeqTrackOption_VideoRotation: {
        ZEQRESULT refusal = ZEQ_S_OK;
        if (!Accept("ZeqTrackOption_VideoRotation", pValue, uSize, 4, refusal, this))
            return refusal;
        // Without a processor the query succeeds and writes nothing, so the caller's four bytes
        // keep their earlier content.
        if (m_pVideoProcessor)
            (void)m_pVideoProcessor->GetOption(kProcessingRotation, pValue, 4);
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_VideoResizeMethod:
        return Answer("ZeqTrackOption_VideoResizeMethod", pValue, uSize, m_uVideoResizeMethod, this);
    case ZeqTrackOption_VBG_MODEL_VERSION:
        return QueryPortraitFilter("ZeqTrackOption_VBG_MODEL_VERSION", kPortraitModelVersion, pValue, uSize);
    case ZeqTrackOption_VBG_FRAMEWORK_TYPE:
        return QueryPortraitFilter("ZeqTrackOption_VBG_FRAMEWORK_TYPE", kPortraitFramework, pValue, uSize);
    // Options that are not the camera's own go to the base class, with the buffer unchecked and
    // untouched so far.
    default:
        return VideoLayer::GetOption(option, pValue, uSize);
    }
}

} // namespace zeq
