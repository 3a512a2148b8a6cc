// The events that carry the network's and the sender's reports, the
// key-frame requests and the stream description into the camera track's
// source channel.
#include <optional>

#include "ZeqLocalVideoTrack.h"
#include "ZeqVideoSendEvents.h"

namespace zeq {

namespace {

// The stream event is the track's; the uplink line ends with the maximum
// bandwidth; the buffer line names the current frames first.
constexpr VideoSendEventStyle kCameraSendEvents{
    "CZeqLocalVideoTrack", true, ", ", true, false, ", Resolution = ", kKeyFrameCallText};

} // namespace

ZEQRESULT CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    const CZeqVideoSendEvents events(
        this, kCameraSendEvents, {}, {m_mutexChannel, m_pVideoSourceChannel}, [this] { return m_dwMaxBw.load(); });
    if (const std::optional<ZEQRESULT> handled = events.Handle(event, pValue, uSize))
        return *handled;
    return VideoLayer::SendEvent(event, pValue, uSize);
}

} // namespace zeq
