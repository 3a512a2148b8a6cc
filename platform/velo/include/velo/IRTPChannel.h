#pragma once
#include <cstdint>

#include "zeq/IZeqMediaPackage.h"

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

protected:
    virtual ~IRTPChannel() = default;
};

} // namespace velo
