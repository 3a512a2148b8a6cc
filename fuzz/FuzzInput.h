#pragma once
// What the fuzz targets share: reading the input as little-endian values
// (0 past its end) and stopping at a broken invariant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zeqfuzz {

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The one harness of a target, made on the first input and kept for the
// process (the stand-ins it starts outlive every input).
template <class Harness>
Harness& TheHarness()
{
    static Harness* harness = new Harness();
    return *harness;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool More() const { return pos < size; }
    uint32_t Take32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && pos < size; ++i)
            v |= static_cast<uint32_t>(data[pos++]) << (8 * i);
        return v;
    }
    uint8_t Take8() { return pos < size ? data[pos++] : 0; }
};

} // namespace zeqfuzz
