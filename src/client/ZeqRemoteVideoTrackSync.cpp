// The listen channel's notifications and the synchronisation views of the
// remote video track. They stand in the track's table in their places and
// answer "not implemented" until the notifications and the audio/video
// synchronisation are wired in; the video engine ignores the answers.
#include "ZeqRemoteVideoTrack.h"

#include "ZeqDefaultSlots.h"

namespace zeq {

// The parameters are unnamed because none is used. The bool reference is not written either, so
// the caller's variable keeps the value it had.
int32_t CZeqRemoteVideoTrack::OnKeyFrameLost(uint64_t, uint32_t, bool, bool&) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::OnRenderBlocked(uint64_t, bool, uint32_t) { return NotImplementedSlot(); }
// Answers success where its neighbours answer "not implemented"; nothing is recorded.
int32_t CZeqRemoteVideoTrack::OnListenChannelReserved() { return ZEQ_S_OK; }
int32_t CZeqRemoteVideoTrack::OnRenderIndication(uint64_t) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::OnListenParameterChanged(uint64_t, uint64_t, uint64_t) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::OnKeyFrameLostTimeout() { return NotImplementedSlot(); }
// The line array is neither read nor kept, so its lifetime stays wholly the caller's matter.
int32_t CZeqRemoteVideoTrack::OnOcrOutput(uint32_t, int32_t, int32_t, _tagOcrLine*) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::OnVideoListenChannelError(uint32_t, uint32_t) { return NotImplementedSlot(); }
// The last parameter is an output that stays unwritten; the return code tells the caller not to
// rely on it.
int32_t CZeqRemoteVideoTrack::OnVideoOverlapShareFramePos(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                          int32_t, int32_t&)
{
    return NotImplementedSlot();
}
int32_t CZeqRemoteVideoTrack::OnDetectFlickering(bool, ZeqSessionType, uint64_t, uint32_t)
{
    return NotImplementedSlot();
}
int32_t CZeqRemoteVideoTrack::SetRenderJitterTime(uint32_t, uint32_t) { return NotImplementedSlot(); }

ZEQRESULT CZeqRemoteVideoTrack::GetSyncPriority(int32_t&) { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::SetSyncSource(bool) { return NotImplementedSlot(); }
// The controller is not stored and no reference to it is taken, so the caller may release it
// without telling this track.
ZEQRESULT CZeqRemoteVideoTrack::SetSyncController(IZeqMediaSyncController*) { return NotImplementedSlot(); }

// Success here does not mean that a role was delivered: the reference stays untouched, so the
// caller's initial value stands.
int32_t CZeqRemoteVideoTrack::GetSyncListenerRole(int32_t&) { return ZEQ_S_OK; }
int32_t CZeqRemoteVideoTrack::SetSyncListenerLabel(uint32_t) { return ZEQ_S_OK; }
// No play decision is made from the identifiers and times; the caller gets only the code.
int32_t CZeqRemoteVideoTrack::DecidePlay(AV_SYNC_MEDIA_TYPE, AV_SYNC_ID_TYPE, uint64_t, uint64_t)
{
    return NotImplementedSlot();
}
int32_t CZeqRemoteVideoTrack::SetNtpTimeRecoveredStatus(bool) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::UpdateAvSyncVideoShrunk(bool) { return NotImplementedSlot(); }
int32_t CZeqRemoteVideoTrack::SetReceivingBufferFrameCount(uint32_t) { return NotImplementedSlot(); }
// The one function of this group that reads the track's state. The atomic load lets it be called
// without a lock while another thread changes the flag.
bool CZeqRemoteVideoTrack::IsAudioWaitVideoSyncEnabled() { return m_bAudioWaitVideoSync.load(); }

} // namespace zeq
