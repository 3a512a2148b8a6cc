#pragma once
#include <cstddef>
#include <cstdint>

class ISVCDecoder;

namespace kodo {

// A decoded picture: three planes with their strides, valid until the next
// Decode.
struct DecodedPicture {
    const uint8_t* planes[3];
    int strides[2]; // luma, chroma
    int width;
    int height;
};

// OpenH264's decoder over whole Annex B access units, single-threaded.
class CH264Decoder {
public:
    CH264Decoder();
    ~CH264Decoder();
    CH264Decoder(const CH264Decoder&) = delete;
    CH264Decoder& operator=(const CH264Decoder&) = delete;

    [[nodiscard]] bool Ready() const { return m_decoder != nullptr; }
    // True with a picture.
    [[nodiscard]] bool Decode(const uint8_t* data, size_t size, DecodedPicture& picture);

private:
    ISVCDecoder* m_decoder = nullptr;
};

} // namespace kodo
