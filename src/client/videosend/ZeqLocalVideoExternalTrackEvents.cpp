// The events that carry the network's and the sender's reports and the
// key-frame requests into the external-input track's source channel; the
// stream description goes on to the video layer.
#include <optional>

#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqVideoSendEvents.h"

namespace zeq {

namespace {

// The stream event is the video layer's; the uplink line ends with the
// receive rate; the buffer line names the total size first.
constexpr VideoSendEventStyle kExternalSendEvents{
    "CZeqLocalVideoExternalTrack",
    false,
    ": ",
    false,
    true,
    ", Resolution=",
    "ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex,pKeyFrameReq->uTimestamp, reason)"};

} // namespace

ZEQRESULT CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    const CZeqVideoSendEvents events(this, kExternalSendEvents, {}, {m_mutexInput, m_pVideoSourceChannel},
                                     [this] { return ReadSourceBandwidth().dwMaxBw; });
    if (const std::optional<ZEQRESULT> handled = events.Handle(event, pValue, uSize))
        return *handled;
    return VideoLayer::SendEvent(event, pValue, uSize);
}

} // namespace zeq
