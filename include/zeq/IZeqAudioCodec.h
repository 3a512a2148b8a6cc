#pragma once
#include <cstdint>

#include "zeq/IZeqMediaCodec.h"

namespace zeq {

// An audio codec description. It answers no interface id of its own: the
// audio codec lists hand out IZeqMediaCodec views of objects that are
// audio codecs.
class IZeqAudioCodec : public IZeqMediaCodec {
public:
    // Samples per frame at the clock rate.
    virtual ZEQRESULT SetEncodeFrameSize(unsigned int frameSize) = 0;
    virtual ZEQRESULT GetEncodeFrameSize(unsigned int& frameSize) = 0;
    virtual ZEQRESULT GetCodecVersion(unsigned char& version) = 0;
    virtual ZEQRESULT SetCodecVersion(unsigned char version) = 0;
};

} // namespace zeq
