#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// What a pull-mode renderer asks for media through. The renderer passes the
// room of its buffer in `length`; the answerer fills the buffer, may rewrite
// the format block and type, and answers the bytes it supplied in `length`.
class IZeqExternalRenderAnswerer {
public:
    virtual ZEQRESULT OnRequestData(int64_t& timestamp, ZeqMediaFormatType& type, void* format, uint8_t* buffer,
                                    uint32_t& length) = 0;
    virtual ~IZeqExternalRenderAnswerer() {}
};

} // namespace zeq
