#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// One block of media data (a frame, an RTP or RTCP packet) with an optional
// format block that describes it, a timestamp, a format type and the used
// range of the data block (offset and length).
class IZeqMediaPackage : public IZeqUnknown {
public:
    virtual ZEQRESULT GetTimestamp(int64_t& timestamp) = 0;
    virtual ZEQRESULT SetTimestamp(int64_t timestamp) = 0;
    virtual ZEQRESULT GetFormatType(ZeqMediaFormatType& type) = 0;
    // The size the format block was asked for; 0 without one.
    virtual ZEQRESULT GetFormatSize(uint32_t& size) = 0;
    virtual ZEQRESULT GetPackageConstant(uint32_t& value) = 0;
    // Null without a format block.
    virtual ZEQRESULT GetFormatPointer(uint8_t** ppFormat) = 0;
    // The size the data block was asked for; 0 without one.
    virtual ZEQRESULT GetDataSize(uint32_t& size) = 0;
    virtual ZEQRESULT GetDataPointer(uint8_t** ppData) = 0;
    virtual ZEQRESULT GetDataOffset(uint32_t& offset) = 0;
    virtual ZEQRESULT GetDataLength(uint32_t& length) = 0;
    // Offset plus length never exceeds the data size.
    virtual ZEQRESULT SetDataOffset(uint32_t offset) = 0;
    virtual ZEQRESULT SetDataLength(uint32_t length) = 0;
};

} // namespace zeq
