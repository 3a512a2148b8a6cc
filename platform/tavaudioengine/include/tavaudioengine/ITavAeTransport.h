#pragma once
#include <cstdint>

#include "tavaudioengine/TAV_RtpMediaData.h"
#include "zeq/ZeqDTMFEvent.h"

// Where the audio engine delivers what one send channel produces; called
// on the engine's threads, never twice at once for one channel. Results go
// back to the engine.
class ITavAeTransport {
public:
    virtual ~ITavAeTransport() = default;
    // One encoded packet of the channel.
    virtual int32_t SendPacket(int32_t channelId, TAV_RtpMediaData* data) = 0;
    // An RTCP packet the engine made itself (the stand-in makes none).
    virtual int32_t SendRTCPPacket(int32_t channelId, const void* data, int32_t length) = 0;
    // An out-of-band DTMF event: volume in dB below full scale, duration in ms.
    virtual int32_t SendDTMFPacket(zeq::ZeqDTMFEvent event, int16_t volume, int16_t duration) = 0;
};
