// The events through which the network's and the sender's reports, the
// key-frame requests and the stream description reach the send layer's
// source channel.
#include <atomic>
#include <optional>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqVideoSendEvents.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

// The stream event is the layer's; the uplink line ends with the receive
// rate; the buffer line names the current frames first.
constexpr VideoSendEventStyle kLayerSendEvents{
    "CZeqLocalVideoTrackBase", true, ", ", false, false, ", Resolution = ", kKeyFrameCallText};

} // namespace

// The detail lines carry the track's kind and source tags.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    const CZeqVideoSendEvents events(this, kLayerSendEvents, {KindTag(), SourceTag()},
                                     {m_mutexChannel, m_pVideoSourceChannel},
                                     [this] { return m_dwMaxBw.load(std::memory_order_relaxed); });
    if (const std::optional<ZEQRESULT> handled = events.Handle(event, pValue, uSize))
        return *handled;
    return VideoLayer::SendEvent(event, pValue, uSize);
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendEvent(ZeqTrackEvent, void*, uint32_t);

} // namespace zeq
