#pragma once
#include <cstdint>

#include "zeq/IZeqMediaPackage.h"

namespace velo {
class IRTPChannel;
}

namespace zeq {

// The packet view of a track (IID_IZeqRTPPackObject), through which a media
// session binds the track's RTP channel and hands it received RTP. The four
// operations of one track are serialised by its channel lock, so a packet is
// never handed to a channel that is being replaced.
class IZeqRTPPackObject : public IZeqUnknown {
public:
    // Keeps a reference on `channel` and drops the one on the channel held
    // so far; null leaves the track without a channel. 0.
    virtual ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) = 0;
    // The held channel, without a reference. 0.
    virtual ZEQRESULT GetRTPChannel(velo::IRTPChannel** ppChannel) = 0;
    // Hands one received packet to the held channel and answers its result;
    // ZEQ_E_POINTER without a channel.
    virtual ZEQRESULT ReceiveRTPPacket(IZeqMediaPackage* package) = 0;
    virtual ZEQRESULT ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) = 0;
};

} // namespace zeq
