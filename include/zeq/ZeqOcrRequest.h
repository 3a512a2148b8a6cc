#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// ZeqTrackEvent_OCR on a remote screen-share track: a frame to recognise
// text in. The timestamp, format kind and region are only logged.
struct _tagOcrRequest {
    uint32_t uTimestamp;
    ZeqMediaFormatType eFormatType;
    _tagVideoRawFormat* pFormat;
    uint8_t* pData;
    uint32_t uLength; // bytes at pData
    uint32_t region[4];
};
static_assert(sizeof(_tagOcrRequest) == 48, "OCR requests are 48 bytes");
static_assert(offsetof(_tagOcrRequest, eFormatType) == 4, "format kind at 4");
static_assert(offsetof(_tagOcrRequest, pFormat) == 8, "format at 8");
static_assert(offsetof(_tagOcrRequest, pData) == 16, "data at 16");
static_assert(offsetof(_tagOcrRequest, uLength) == 24, "length at 24");
static_assert(offsetof(_tagOcrRequest, region) == 28, "region at 28");

} // namespace zeq
