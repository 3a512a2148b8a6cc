// The preview track's options and what it does with the capture engine's
// callbacks: six reach the capture observers, three are logged, the rest
// are answered and dropped. No callback changes the track's state.
#include <cstring>

#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "ZeqVideoPreviewTrack.h"

namespace zeq {

namespace {

// SetVideoQuality wants this size exactly, neither less nor more, although it reads only the first
// four of the eight bytes.
constexpr uint32_t kVideoQualitySize = 8;
constexpr uint32_t kCaptureStartAsyncSize = 1;
// Inclusive upper bound: SetCid passes lengths 1 to 127 on to the layer and refuses 0 and 128
// itself.
constexpr uint32_t kCidMaxSize = 127;

} // namespace

// ---- options and events ----

ZEQRESULT CZeqVideoPreviewTrack::SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // The cases handled here need the track's own checks or members. Cid is the mixed one: SetCid
    // calls the layer itself, so it must not go through the default branch as well.
    switch (eOption) {
    case ZeqTrackOption_VideoQuality:
        return SetVideoQuality(pValue, uSize);
    case ZeqTrackOption_CaptureStartAsync:
        return SetCaptureStartAsync(pValue, uSize);
    case ZeqTrackOption_Cid:
        return SetCid(pValue, uSize);
    default:
        return VideoLayer::SetOption(eOption, pValue, uSize);
    }
}

// Takes effect at the next default-size search (another camera), not at
// the next Start.
ZEQRESULT CZeqVideoPreviewTrack::SetVideoQuality(void* pValue, uint32_t uSize)
{
    // The state is tested before the arguments, so a live track answers ZEQ_E_FAIL even for a null
    // pValue or a wrong size.
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality) state fail. Invalid in "
                             "ZeqTrackState_Live state"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    if (!pValue || uSize != kVideoQualitySize) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality) Invalid parameters. "
                             "pValue = "
                             << pValue << ", uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Copying the bytes puts no alignment demand on the caller's buffer, which a cast to int32_t*
    // would. Only sizeof level, four bytes, is taken; the rest of the buffer is ignored.
    int32_t level = 0;
    std::memcpy(&level, pValue, sizeof level);
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_VideoQuality), Change quality type from "
                        << static_cast<int32_t>(m_eVideoQualityType) << " to " << level << self(this));
    m_eVideoQualityType = static_cast<ZeqVideoQualityType>(level);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoPreviewTrack::SetCaptureStartAsync(void* pValue, uint32_t uSize)
{
    static constexpr const char* kWhere = "CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_CaptureStartAsync)";
    // The size is tested before the pointer, so a call with both wrong is logged as a size error.
    // Both failures leave the flag as it was.
    if (uSize != kCaptureStartAsyncSize) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid argument, uSize = " << kCaptureStartAsyncSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The byte is read as a number because a bool object may hold only 0 or 1. Any nonzero byte
    // sets the flag: a caller passing 2 turns it on, and GetOption then hands back true.
    m_bAsyncStartCamera = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE(kWhere << ", Change m_bAsyncStartCamera flag to " << (m_bAsyncStartCamera ? 1 : 0)
                               << self(this));
    return ZEQ_S_OK;
}

// The layer decides; a capture engine that exists learns the track's call.
// Observers set this from the engine's callbacks while Start or Stop may
// replace the engine: it is read with a reference of its own.
ZEQRESULT CZeqVideoPreviewTrack::SetCid(void* pValue, uint32_t uSize)
{
    if (!pValue || uSize < 1 || uSize > kCidMaxSize) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetOption(ZeqTrackOption_Cid) Invalid parameters. pValue = "
                             << pValue << ", uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The layer goes first and its refusal ends the call, so the capture engine is never given a
    // call the layer did not accept.
    const ZEQRESULT result = VideoLayer::SetOption(ZeqTrackOption_Cid, pValue, uSize);
    if (result != ZEQ_S_OK)
        return result;
    // CaptureEngine returns a reference that belongs to the caller. Adopt takes it over without
    // adding another, and the holder gives it back when the if statement ends. That reference
    // keeps the engine alive through SetCid even if Stop takes it out of the track meanwhile.
    // Without an engine the holder is empty and the step is skipped. The engine's own answer is
    // dropped, so the caller sees only the layer's result.
    if (const CZeqObjectRef<kodo::IVyrVideoCapEngine> engine =
            CZeqObjectRef<kodo::IVyrVideoCapEngine>::Adopt(CaptureEngine()))
        (void)engine->SetCid(m_uCallId);
    return result;
}

ZEQRESULT CZeqVideoPreviewTrack::GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // This is the one option read here. The quality level and the cid, though set through this
    // class, are asked of the layer.
    if (eOption != ZeqTrackOption_CaptureStartAsync)
        return VideoLayer::GetOption(eOption, pValue, uSize);
    static constexpr const char* kWhere = "CZeqVideoPreviewTrack::GetOption(ZeqTrackOption_CaptureStartAsync)";
    // The same one-byte contract as in SetCaptureStartAsync, so a caller can use one buffer for
    // both directions. Nothing is written to pValue on failure.
    if (uSize != kCaptureStartAsyncSize) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid argument, uSize = " << kCaptureStartAsyncSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    *static_cast<bool*>(pValue) = m_bAsyncStartCamera;
    return ZEQ_S_OK;
}

// The track adds no events of its own; the layer's answer is returned unchanged.
ZEQRESULT CZeqVideoPreviewTrack::SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize)
{
    return VideoLayer::SendEvent(eEvent, pValue, uSize);
}

// ---- capture-engine callbacks ----

template <class F>
int32_t CZeqVideoPreviewTrack::NotifyCaptureObservers(const char* where, ZEQRESULT noGroup, F&& fn)
{
    // Any failure of NotifyObservers is replaced by noGroup, so each callback chooses what the
    // capture engine hears when nobody could be told. With ZEQ_E_FAIL, as OnStarted passes, the
    // failure shows; with ZEQ_S_OK the callback succeeds either way. What an observer itself
    // returns has no influence, because the callers' lambdas discard it.
    const ZEQRESULT result = NotifyObservers<IZeqMediaCaptureObserver>(where, fn);
    return result == ZEQ_S_OK ? ZEQ_S_OK : noGroup;
}

int32_t CZeqVideoPreviewTrack::OnStarted(kodo::IVyrVideoCapDevice* pCapDevice, int lResult, long long extError)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnStarted, begin, pCapDevice = "
                        << static_cast<const void*>(pCapDevice) << ", lResult = " << lResult
                        << ", extError = " << extError << self(this));
    // Leaving here skips the closing trace, so a begin line without an end line in the log means
    // there was no observer manager.
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    IZeqMediaTrack* track = PrimaryPart();
    // Observers get only success or failure: 0 stays 0, and any other value, such as -5, becomes
    // 1. The original lResult is found only in the begin trace, while extError is passed on in
    // full.
    const int32_t failed = lResult != 0 ? 1 : 0;
    const int64_t ext = extError;
    const int32_t result = NotifyCaptureObservers(
        "CZeqVideoPreviewTrack::OnStarted", ZEQ_E_FAIL,
        [&](IZeqMediaCaptureObserver* observer) { (void)observer->OnStarted(track, failed, ext); });
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnStarted, end, result = " << result << self(this));
    return result;
}

int32_t CZeqVideoPreviewTrack::OnCaptureResolutionChanged(unsigned long uWidth, unsigned long uHeight)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnCaptureResolutionChanged begin, uWidth=" << uWidth << ", uHeight="
                                                                                           << uHeight << self(this));
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    IZeqMediaTrack* track = PrimaryPart();
    // Having no one to tell is not an error for a format change, hence ZEQ_S_OK, unlike OnStarted.
    // The lambda captures locals by reference, so it must not be kept beyond this call.
    const int32_t result = NotifyCaptureObservers(
        "CZeqVideoPreviewTrack::OnCaptureResolutionChanged", ZEQ_S_OK, [&](IZeqMediaCaptureObserver* observer) {
            (void)observer->OnCaptureResolutionChanged(track, uWidth, uHeight);
        });
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnCaptureResolutionChanged end" << self(this));
    return result;
}

int32_t CZeqVideoPreviewTrack::OnCaptureFPSChanged(unsigned long uFPS)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnCaptureFPSChanged begin, uFPS = " << uFPS << self(this));
    if (!m_pObserverManager)
        return ZEQ_E_FAIL;
    IZeqMediaTrack* track = PrimaryPart();
    // Answers as the resolution change does: ZEQ_E_FAIL without a manager, otherwise ZEQ_S_OK
    // whether or not an observer was reached.
    const int32_t result = NotifyCaptureObservers(
        "CZeqVideoPreviewTrack::OnCaptureFPSChanged", ZEQ_S_OK,
        [&](IZeqMediaCaptureObserver* observer) { (void)observer->OnCaptureFPSChanged(track, uFPS); });
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnCaptureFPSChanged end" << self(this));
    return result;
}

template <class F>
int32_t CZeqVideoPreviewTrack::NotifyCameraEvent(const char* where, kodo::IVyrVideoCapDevice* pCapDevice, F&& fn)
{
    ZEQ_TRACE_INFO_LINE(where << ", pCapDevice: " << static_cast<const void*>(pCapDevice) << self(this));
    // Camera events answer ZEQ_E_POINTER and log an error here, where the start and format
    // callbacks return ZEQ_E_FAIL without an error line.
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    IZeqMediaTrack* track = PrimaryPart();
    // The lambda adds the track to the one-argument call NotifyCaptureObservers makes, so each
    // camera event supplies just the observer method to call.
    const int32_t result =
        NotifyCaptureObservers(where, ZEQ_S_OK, [&](IZeqMediaCaptureObserver* observer) { fn(observer, track); });
    ZEQ_TRACE_INFO_LINE(where << " end" << self(this));
    return result;
}

// The reason is not logged.
int32_t CZeqVideoPreviewTrack::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* pCapDevice, unsigned int uReason)
{
    // Observers receive the engine's reason code untranslated.
    const uint32_t reason = uReason;
    return NotifyCameraEvent("CZeqVideoPreviewTrack::OnCameraRuntimeDie", pCapDevice,
                             [reason](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) {
                                 (void)observer->OnCameraRuntimeDie(track, reason);
                             });
}

int32_t CZeqVideoPreviewTrack::OnCameraNoAuth(kodo::IVyrVideoCapDevice* pCapDevice)
{
    return NotifyCameraEvent(
        "CZeqVideoPreviewTrack::OnCameraNoAuth", pCapDevice,
        [](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) { (void)observer->OnCameraNoAuth(track); });
}

int32_t CZeqVideoPreviewTrack::OnCameraResume(kodo::IVyrVideoCapDevice* pCapDevice)
{
    return NotifyCameraEvent(
        "CZeqVideoPreviewTrack::OnCameraResume", pCapDevice,
        [](IZeqMediaCaptureObserver* observer, IZeqMediaTrack* track) { (void)observer->OnCameraResume(track); });
}

// Answered with ZEQ_S_OK even without an observer manager, since nothing is forwarded.
int32_t CZeqVideoPreviewTrack::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice*)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnNotifyGLRenderError" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqVideoPreviewTrack::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice*)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnNotifyErrorEvicted" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqVideoPreviewTrack::OnHWEncoderError(kodo::IVyrVideoCapDevice*)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::OnHWEncoderError" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqVideoPreviewTrack::OnCaptureVideoTypeChanged(ZeqVideoRawType) { return ZEQ_S_OK; }
int32_t CZeqVideoPreviewTrack::OnCaptureStartTime(unsigned long) { return ZEQ_S_OK; }
int32_t CZeqVideoPreviewTrack::OnCameraProperty(kodo::tagCameraProperty*) { return ZEQ_S_OK; }
// The sample is not touched and no reference to it is taken, so nothing of it outlives the
// callback.
int32_t CZeqVideoPreviewTrack::OnCapturePhotoOutput(kodo::IVyrVideoSample*) { return ZEQ_S_OK; }
int32_t CZeqVideoPreviewTrack::OnSetCameraCapability(const char*, unsigned int, const char*, unsigned int)
{
    return ZEQ_S_OK;
}
int32_t CZeqVideoPreviewTrack::OnGetCameraCapablity(const char*, unsigned int, unsigned int) { return ZEQ_S_OK; }
int32_t CZeqVideoPreviewTrack::OnCameraCapabilityComplete(const _tagZeqResultEx&) { return ZEQ_S_OK; }

} // namespace zeq
