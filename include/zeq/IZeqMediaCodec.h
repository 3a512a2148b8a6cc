#pragma once
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// A codec description (IID_IZeqMediaCodec), handed out by the codec lists.
// Tracks hold one reference on the codec they are given.
class IZeqMediaCodec : public IZeqUnknown {
public:
    virtual ZEQRESULT GetMediaType(ZeqMediaType& type) = 0;
    virtual ZEQRESULT GetCodecType(ZeqCodecType& type) = 0;
    // `length` is the buffer size on entry and the name length on return;
    // the name is copied without a terminating NUL.
    virtual ZEQRESULT GetCodecName(char* name, int& length) = 0;
    virtual ZEQRESULT GetPayloadType(unsigned int& payloadType) = 0;
    virtual ZEQRESULT GetClockRate(unsigned int& clockRate) = 0;
    // Bits per second.
    virtual ZEQRESULT SetCodecBandwidth(unsigned int bps) = 0;
    virtual ZEQRESULT GetCodecBandwidth(unsigned int& bps) = 0;
};

} // namespace zeq
