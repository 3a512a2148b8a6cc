#pragma once
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zeqtest {

// A PNG file in memory of `width` x `height` pixels given as RGBA bytes, row
// by row; empty when libpng refuses.
inline std::vector<uint8_t> PngOf(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

// RGBA pixels of one colour.
inline std::vector<uint8_t> SolidRgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t{width} * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

} // namespace zeqtest
