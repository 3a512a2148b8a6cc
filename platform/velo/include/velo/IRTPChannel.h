#pragma once
#include <cstdint>

#include "velo/VELOMediaData.h"
#include "zeq/IZeqMediaPackage.h"

namespace zeq {
class IZeqExternalRenderer;
}

namespace velo {

// The RTP stack's channel of one bound track: received RTP goes into it,
// media of the track is sent through it. Reference counted; the stack owns
// the object and destroys it on the last Release.
class IRTPChannel {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // One received RTP packet, as a media package (its used data range) or as
    // raw bytes; `discard` asks the stack to parse and count the packet
    // without delivering its media. 0 when the packet was taken.
    virtual int32_t ReceiveRTPPacket(zeq::IZeqMediaPackage* package) = 0;
    virtual int32_t ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) = 0;

    // 0 while the channel is usable.
    virtual int32_t CheckChannel() = 0;

    // The RTP data hook: an application renderer that the channel hands its
    // RTP data to. The channel keeps no reference on the renderer, and holds
    // at most one hook; a new one replaces the old. `dataTerminatedAtRTP`
    // and `type9` are the track's settings for the hook. 0 when installed.
    virtual int32_t InsertRTPDataHook(zeq::IZeqExternalRenderer* renderer, bool dataTerminatedAtRTP, bool type9) = 0;
    // Removes the installed hook, if any; also the clean-up a track makes
    // when it goes while it still holds the channel. 0 when done.
    virtual int32_t RemoveRTPDataHook() = 0;
    // Packs one payload of the record into an RTP packet with the channel's
    // SSRC and next sequence number and sends it through the session's
    // transport; the sequence number used is written back into the record.
    virtual int32_t SendMediaData(VELOMediaData* data) = 0;
    // Where the media of received packets goes; null withdraws the sink.
    virtual int32_t SetMediaDataRecvSink(IMediaDataRecvSink* sink) = 0;
    // Sends one telephone event (volume 0 to 63, duration in milliseconds).
    virtual int32_t SendDTMF(uint8_t event, uint16_t duration, uint8_t volume) = 0;

protected:
    virtual ~IRTPChannel() = default;
};

} // namespace velo
