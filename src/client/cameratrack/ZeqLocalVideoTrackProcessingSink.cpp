// What the video processor, the filters and the source channel's denoise
// report tell the camera track, on the engine's threads. The processing
// output, gestures and be-right-back results go to the application's
// observers while the track is live; the denoise and scene-change reports
// become engine parameters; the effects status switches the camera's BGRA
// pictures while a chained portrait filter is added.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"

namespace zeq {

namespace {

constexpr int32_t kProcessingEarlyDenoise = 27;
constexpr int32_t kSourceParamDisableDenoise = 53;
constexpr int32_t kSourceParamSceneChange = 66;

} // namespace

// The group's result is not the caller's: no group, or an observer that
// fails, leaves it 0.
template <class Call>
ZEQRESULT CZeqLocalVideoTrack::NotifyTrackObservers(const char* where, Call&& call)
{
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)NotifyObservers<IZeqLocalVideoTrackObserver>(where, call);
    ZEQ_TRACE_INFO_LINE(where << " end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnVideoUseEarlyDenoise(bool use)
{
    if (m_pVideoProcessor) {
        uint8_t value = use ? 0 : 1;
        (void)m_pVideoProcessor->SetOption(kProcessingEarlyDenoise, &value, sizeof value);
    }
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo* info)
{
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_FALSE;
    // The record is copied whole; without one there is nothing to copy.
    if (!info) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::OnProcessingOutputChanged, Invalid argument, pInfo = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    kodo::tagVyrVideoSizeInfo copy;
    std::memcpy(&copy, info, sizeof copy);
    return NotifyTrackObservers(
        "CZeqLocalVideoTrack::OnProcessingOutputChanged",
        [&copy](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnProcessingOutputChanged(&copy); });
}

int32_t CZeqLocalVideoTrack::DisableDenoise(bool bDisable)
{
    {
        const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
        kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
        int64_t value = bDisable ? 1 : 0;
        if (sourceChannel)
            (void)sourceChannel->SetParams(kSourceParamDisableDenoise, value, nullptr, 0);
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::DisableDenoise, bDisable = " << bDisable << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnTransferSceneChangeType(int32_t type)
{
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    int64_t value = 0;
    if (sourceChannel)
        (void)sourceChannel->SetParams(kSourceParamSceneChange, value, &type, sizeof type);
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnGestureDetectionResult(kodo::eGestureType type)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnGestureDetectionResult begin, gesture = " << static_cast<int32_t>(type)
                                                                                          << self(this));
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_FALSE;
    return NotifyTrackObservers(
        "CZeqLocalVideoTrack::OnGestureDetectionResult",
        [type](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnGestureDetectionResult(type); });
}

int32_t CZeqLocalVideoTrack::OnBrbResult(bool bBrb)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnBrbResult begin, brb state = " << bBrb << self(this));
    if (m_bPresenterOverlayOn) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnBrbResult skipped, [Presenter Overlay] is ON" << self(this));
        return ZEQ_S_FALSE;
    }
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_FALSE;
    return NotifyTrackObservers("CZeqLocalVideoTrack::OnBrbResult",
                                [bBrb](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnBrbResult(bBrb); });
}

int32_t CZeqLocalVideoTrack::OnEffectsStatusChanged(bool bAnyEffectActive)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnEffectsStatusChanged, bAnyEffectActive = "
                        << bAnyEffectActive << ", m_bAnyVideoEffectActive = " << m_bAnyVideoEffectActive.load()
                        << self(this));
    if (m_bAnyVideoEffectActive.load() == bAnyEffectActive)
        return ZEQ_S_OK;
    (void)m_bAnyVideoEffectActive.exchange(bAnyEffectActive);
    if (!m_bPortraitEffectAdded)
        return ZEQ_S_OK;
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnEffectsStatusChanged, SetOption ENABLE_BGRA=" << bAnyEffectActive
                                                                                                  << self(this));
        uint8_t value = bAnyEffectActive ? 1 : 0;
        (void)instance->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &value, sizeof value);
        instance->Release();
    }
    return ZEQ_S_OK;
}

// The effect's parameters are the effect's business; only a record that is
// missing is worth a line.
void CZeqLocalVideoTrack::OnEffectParamChange(ZeqVideoEffectType, void* pParam, int)
{
    if (!pParam)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::OnEffectParamChange, Invalid argument, pParam = NULL" << self(this));
}

} // namespace zeq
