#pragma once
#include <cstdint>

#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The face of a track (IID_IZeqExternalInputter) through which the
// application pushes media into it. It shares the track's reference count.
class IZeqExternalInputter : public IZeqUnknown {
public:
    virtual ZEQRESULT InputMediaData(IZeqMediaPackage* package) = 0;
    // `format` is the record of `formatType` (a _tagAudioRawFormat for
    // ZeqMediaFormatAudioRaw).
    virtual ZEQRESULT InputMediaData(int64_t timestamp, ZeqMediaFormatType formatType, void* format, uint8_t* data,
                                     uint32_t length) = 0;
    // The same with how the data is to be played or mixed; `config` may be
    // null.
    virtual ZEQRESULT InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType formatType, void* format, uint8_t* data,
                                       uint32_t length, const _tagInputMediaDataConfig* config) = 0;
};

} // namespace zeq
