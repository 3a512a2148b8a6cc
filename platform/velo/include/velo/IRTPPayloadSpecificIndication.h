#pragma once
#include <cstdint>

#include "velo/SessionCallbacks.h"

namespace velo {

// Payload-specific feedback of a session: the sink that hears remote
// picture-loss and active-speaker indications, and the requests the session
// sends to remote senders.
class IRTPPayloadSpecificIndication {
public:
    // Null withdraws the sink.
    virtual int32_t SetPayloadSpecificIndicationSink(IRTPPayloadSpecificIndicationSink* sink) = 0;
    // Asks the sender of `ssrc` for a key picture: a picture loss indication,
    // or a full intra request when `bFir`. `sent` tells whether the request
    // left through the transport. 0 on success.
    virtual int32_t IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& sent) = 0;
    // The request of `sourceId` went unanswered.
    virtual int32_t IndicatePictureLossTimeout(uint32_t sourceId) = 0;

protected:
    virtual ~IRTPPayloadSpecificIndication() = default;
};

} // namespace velo
