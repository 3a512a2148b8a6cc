#pragma once
#include "zeq/IZeqMediaCodec.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// The codecs of one media kind (IID_IZeqMediaCodecEnumerator).
class IZeqMediaCodecEnumerator : public IZeqUnknown {
public:
    virtual ZEQRESULT GetNumber(int& count) = 0;
    // The codec at `index` with one reference for the caller.
    virtual ZEQRESULT GetCodec(int index, IZeqMediaCodec** ppCodec) = 0;
};

} // namespace zeq
