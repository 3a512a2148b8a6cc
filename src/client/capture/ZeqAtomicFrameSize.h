#pragma once
#include <atomic>
#include <cstdint>

namespace zeq {

// A width and height that several threads set and read: kept as one value,
// so that a reader never sees the width of one setting with the height of
// another.
class CZeqAtomicFrameSize {
public:
    struct Size {
        uint32_t width;
        uint32_t height;
        bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    };

    CZeqAtomicFrameSize(uint32_t width, uint32_t height) : m_packed(Pack({width, height})) {}

    [[nodiscard]] Size Load() const { return Unpack(m_packed.load()); }
    // Stores `size` and hands back the size it replaces.
    Size Exchange(Size size) { return Unpack(m_packed.exchange(Pack(size))); }

private:
    static uint64_t Pack(Size size) { return static_cast<uint64_t>(size.width) << 32 | size.height; }
    static Size Unpack(uint64_t packed)
    {
        return {static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed & 0xFFFFFFFFu)};
    }

    std::atomic<uint64_t> m_packed;
};

} // namespace zeq
