#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace velo {

// The bit rate of a stream over the last second or two: bytes counted in
// slots of kSlotMs on the RTCP clock's milliseconds. Not thread-safe: its
// owner's lock guards it.
class CRateWindow {
public:
    static constexpr uint32_t kSlotMs = 100;
    static constexpr uint32_t kSlots = 20; // a 2 s window

    // `bytes` went by at `nowMs`.
    void Add(uint32_t nowMs, uint32_t bytes);
    // Bits per second over the window up to `nowMs`; over the time since
    // the first byte while that is shorter (0 before anything went by).
    [[nodiscard]] uint32_t BitsPerSecond(uint32_t nowMs);

private:
    // Moves the window on to the slot of `nowMs`, emptying the slots left.
    void Advance(uint32_t nowMs);

    std::array<uint64_t, kSlots> m_slots{};
    bool m_bStarted = false;
    uint32_t m_uFirstMs = 0;
    uint32_t m_uSlotStartMs = 0; // start of the newest slot
    size_t m_uNewest = 0;
};

} // namespace velo
