#pragma once
// What the fuzz targets share: reading the input as little-endian values
// (0 past its end) and stopping at a broken invariant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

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
    // The next `count` bytes (zeros past the end), in a block of exactly
    // that size so that a read past it is caught.
    std::vector<uint8_t> TakeBytes(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (uint8_t& b : bytes)
            b = Take8();
        return bytes;
    }
};

// Blocks that the records of an input point at: they stay where they are
// until the input ends, as an application's key material or texts stay
// valid while the object that was handed them uses them.
class Arena {
public:
    // `count` bytes of the input; null for none.
    uint8_t* Bytes(Reader& in, size_t count)
    {
        if (count == 0)
            return nullptr;
        m_blocks.push_back(in.TakeBytes(count));
        return m_blocks.back().data();
    }
    // A zero-terminated text of up to `most` bytes of the input.
    char* Text(Reader& in, size_t most)
    {
        std::vector<uint8_t> text = in.TakeBytes(in.Take8() % (most + 1));
        text.push_back(0);
        m_blocks.push_back(std::move(text));
        return reinterpret_cast<char*>(m_blocks.back().data());
    }

private:
    std::deque<std::vector<uint8_t>> m_blocks;
};

} // namespace zeqfuzz
