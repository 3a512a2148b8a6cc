#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavaudioengine/detail/engine_constants.h"

namespace tavaudioengine {
namespace detail {

// One received packet waiting for its playout.
struct BufferedPacket {
    uint16_t uSequence = 0;
    uint32_t uTimestamp = 0;
    uint32_t uFrameTicks = 0; // 0: as long as the frame before (comfort noise)
    int32_t iPayloadType = -1;
    bool bVoice = false;
    uint64_t uCaptureUs = 0; // as the sender carried it; 0 unknown
    uint32_t uLength = 0;
    uint8_t payload[kPlayBufferMaxPayload];
};

// The packets of one playback channel, ordered by sequence number (16-bit,
// wrapping). Its slots are made once and reused, so that taking a packet
// allocates nothing.
class CJitterBuffer {
public:
    CJitterBuffer();

    enum class AddResult { Taken, Duplicate, Full, TooLarge };
    // Copies the packet in at its place in sequence order.
    AddResult Add(const BufferedPacket& header, const uint8_t* payload, size_t length);

    bool Empty() const { return m_uCount == 0; }
    [[nodiscard]] bool Holds(uint16_t sequence) const;
    size_t Size() const { return m_uCount; }
    // In sequence order; index below Size().
    const BufferedPacket& At(size_t index) const { return m_slots[m_order[index]]; }
    const BufferedPacket& Front() const { return At(0); }
    void PopFront();
    void Clear() { m_uCount = 0; }

private:
    std::vector<BufferedPacket> m_slots;
    // m_order[0 .. m_uCount) are the slots in use in sequence order; the
    // others follow in any order and are free.
    std::array<uint8_t, kPlayBufferSlots> m_order{};
    size_t m_uCount = 0;
};

// Whether sequence number a lies before b (within half the number space).
inline bool SequenceBefore(uint16_t a, uint16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)) < 0; }

} // namespace detail
} // namespace tavaudioengine
