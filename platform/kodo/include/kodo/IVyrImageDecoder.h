#pragma once
#include <cstdint>

namespace kodo {

class IVyrVideoSample;

// Decodes an encoded still image into a picture sample. Reference counted:
// the last Release frees it.
class IVyrImageDecoder {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Decodes `length` bytes of an image of raw type `imageType` (19 or 22)
    // into `sample`, whose description says what picture to make.
    virtual int32_t DecodeImage(uint32_t imageType, const uint8_t* data, uint32_t length, IVyrVideoSample* sample) = 0;

protected:
    virtual ~IVyrImageDecoder() = default;
};

} // namespace kodo
