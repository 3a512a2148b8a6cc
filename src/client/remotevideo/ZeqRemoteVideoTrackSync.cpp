// The remote video track as a member of a sync box (IZeqMediaSyncObject)
// and as the listen channel's play-decision view (IAVSyncListenController).
// Every use of the controller happens under m_SyncMutex, so that a
// controller the box replaces cannot be released under a call through it.
#include "ZeqRemoteVideoTrack.h"

#include "ZeqTrace.h"
#include "zeq/IZeqMediaSyncController.h"

namespace zeq {

namespace {

// Numbers under which GetFeatureToggle is asked; SetSyncController reads both afresh for each
// non-null controller.
constexpr uint32_t kToggleImproveAVSync = 318;
constexpr uint32_t kToggleAudioWaitVideoSync = 319;

} // namespace

ZEQRESULT CZeqRemoteVideoTrack::GetSyncPriority(int32_t& priority)
{
    priority = m_iSyncPriority;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetSyncSource(bool bSyncSource)
{
    m_bSyncSource = bSyncSource;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::SetSyncSource, bSyncSource = " << bSyncSource << self(this));
    return ZEQ_S_OK;
}

// Swaps the controller under m_SyncMutex, then registers the track itself with the channel. The
// channel thus never holds the controller: DecidePlay and the other callbacks look up the current
// one per call. A null controller clears the old one and still registers the track.
ZEQRESULT CZeqRemoteVideoTrack::SetSyncController(IZeqMediaSyncController* pController)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::SetSyncController, begin, pController = "
                        << static_cast<const void*>(pController) << self(this));
    {
        CRkMutexGuard sync(m_SyncMutex);
        // The new reference comes first, so that the same controller set
        // twice never drops to zero in between.
        if (pController)
            pController->AddRef();
        if (m_pSyncController)
            m_pSyncController->Release();
        m_pSyncController = pController;
        if (pController) {
            // The track and its controller receive the same value, so the two agree after each
            // change. Setting null skips this block and leaves both flags as they were.
            const bool improve = GetFeatureToggle(kToggleImproveAVSync).ToBool();
            (void)m_bImproveAVSync.exchange(improve);
            (void)pController->SetAvsyncImprovementFlag(improve);
            const bool audioWait = GetFeatureToggle(kToggleAudioWaitVideoSync).ToBool();
            (void)m_bAudioWaitVideoSync.exchange(audioWait);
            (void)pController->SetAudioWaitVideoSyncFlag(audioWait);
        }
    }
    // Done after the block above, so that m_SyncMutex is not held while the channel is entered.
    // Having no channel costs an error line only; the controller stays set and the result is still
    // ZEQ_S_OK.
    if (!WithChannel([this](kodo::IVyrVideoListenChannel* c) {
            (void)c->SetAVSyncListenController(static_cast<IAVSyncListenController*>(this), 0);
        })) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetSyncController, invalid video listen channel" << self(this));
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::SetSyncController, end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqRemoteVideoTrack::GetSyncListenerRole(int32_t&) { return ZEQ_S_OK; }
int32_t CZeqRemoteVideoTrack::SetSyncListenerLabel(uint32_t) { return ZEQ_S_OK; }

int32_t CZeqRemoteVideoTrack::DecidePlay(AV_SYNC_MEDIA_TYPE, AV_SYNC_ID_TYPE, uint64_t, uint64_t timestamp)
{
    // Preset because the controller's result is ignored: with no controller, or one that leaves
    // the mode alone, the picture is played.
    ZeqSyncPlayMode mode = ZeqSyncPlayMode_SyncPlay;
    {
        CRkMutexGuard sync(m_SyncMutex);
        // The controller takes 32 bits, so the upper half of the timestamp is cut off.
        if (m_pSyncController)
            (void)m_pSyncController->DecidePlay(static_cast<uint32_t>(timestamp), mode);
    }
    // Translates the mode into the channel's numbers: Drop gives 0, Buffer gives 2, and SyncPlay
    // or an unlisted mode gives 1.
    switch (mode) {
    case ZeqSyncPlayMode_Drop:
        return 0;
    case ZeqSyncPlayMode_Buffer:
        return 2;
    default:
        return 1;
    }
}

// Without a controller the status is dropped, not kept for a later one; the two updates below
// behave alike.
int32_t CZeqRemoteVideoTrack::SetNtpTimeRecoveredStatus(bool recovered)
{
    CRkMutexGuard sync(m_SyncMutex);
    if (m_pSyncController)
        (void)m_pSyncController->SetNtpTimeRecoveredStatus(recovered, true);
    return ZEQ_S_OK;
}

int32_t CZeqRemoteVideoTrack::UpdateAvSyncVideoShrunk(bool shrunk)
{
    CRkMutexGuard sync(m_SyncMutex);
    if (m_pSyncController)
        (void)m_pSyncController->UpdateAvSyncVideoShrunk(shrunk);
    return ZEQ_S_OK;
}

int32_t CZeqRemoteVideoTrack::SetReceivingBufferFrameCount(uint32_t count)
{
    CRkMutexGuard sync(m_SyncMutex);
    if (m_pSyncController)
        (void)m_pSyncController->SetReceivingBufferFrameCount(count);
    return ZEQ_S_OK;
}

// Reads the atomic without m_SyncMutex, so the answer does not wait for a controller call in
// progress.
bool CZeqRemoteVideoTrack::IsAudioWaitVideoSyncEnabled() { return m_bAudioWaitVideoSync.load(); }

int32_t CZeqRemoteVideoTrack::SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteVideoTrack::SetRenderJitterTime, begin" << self(this));
    CRkMutexGuard sync(m_SyncMutex);
    if (!m_pSyncController)
        return ZEQ_S_OK;
    // Unlike the other forwards, this one returns the controller's own result; the mutex stays
    // held until the call is back.
    return m_pSyncController->SetRenderJitterTime(uVideoNtpTimeStamp, uRenderJitterTime);
}

} // namespace zeq
