#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

// Decodes one encoded still image into a picture sample. Reference counted:
// the last Release frees it.
class IVyrImageDecoder : public IVyrUnknown {
public:
    // Writes the image given as `data` (`length` bytes, image raw type
    // `rawType`) into `sample`, whose format gives the picture's size and
    // layout. VYR_OK when the sample holds the picture; on a failure the
    // sample is left as it was.
    virtual int32_t Decode(uint32_t rawType, const uint8_t* data, uint32_t length, IVyrVideoSample* sample) = 0;
};

} // namespace kodo
