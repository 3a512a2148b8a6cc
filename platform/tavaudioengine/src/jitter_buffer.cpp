/*
 * Keeps packets in sequence order by moving one-byte slot indices while the packets stay where
 * they are. Add takes the first free index and inserts it at its place; PopFront puts the freed
 * index back behind those in use, so m_order stays a permutation of the slots.
 */
#include "jitter_buffer.h"

#include <cstring>

namespace tavaudioengine {
namespace detail {

static_assert(kPlayBufferSlots <= 256, "slot indices are one byte");

CJitterBuffer::CJitterBuffer() : m_slots(kPlayBufferSlots)
{
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<uint8_t>(i);
}

CJitterBuffer::AddResult CJitterBuffer::Add(const BufferedPacket& header, const uint8_t* payload, size_t length)
{
    if (length > kPlayBufferMaxPayload)
        return AddResult::TooLarge;
    size_t at = m_uCount;
    // Searches from the newest end, so a packet in order needs one comparison. The comparison
    // wraps: 65535 lies before 0. A duplicate is reported even when the buffer is full.
    while (at > 0 && !SequenceBefore(At(at - 1).uSequence, header.uSequence)) {
        if (At(at - 1).uSequence == header.uSequence)
            return AddResult::Duplicate;
        --at;
    }
    if (m_uCount == m_order.size())
        return AddResult::Full;
    const uint8_t slot = m_order[m_uCount];
    for (size_t i = m_uCount; i > at; --i)
        m_order[i] = m_order[i - 1];
    m_order[at] = slot;
    ++m_uCount;

    BufferedPacket& packet = m_slots[slot];
    packet.uSequence = header.uSequence;
    packet.uTimestamp = header.uTimestamp;
    packet.uFrameTicks = header.uFrameTicks;
    packet.iPayloadType = header.iPayloadType;
    packet.bVoice = header.bVoice;
    packet.uCaptureUs = header.uCaptureUs;
    packet.uLength = static_cast<uint32_t>(length);
    if (length)
        std::memcpy(packet.payload, payload, length);
    return AddResult::Taken;
}

bool CJitterBuffer::Holds(uint16_t sequence) const
{
    for (size_t i = 0; i < m_uCount; ++i) {
        if (At(i).uSequence == sequence)
            return true;
    }
    return false;
}

void CJitterBuffer::PopFront()
{
    if (m_uCount == 0)
        return;
    const uint8_t slot = m_order[0];
    for (size_t i = 1; i < m_uCount; ++i)
        m_order[i - 1] = m_order[i];
    --m_uCount;
    // The next Add takes this very slot, so a reference from Front() must not be used beyond it.
    m_order[m_uCount] = slot;
}

} // namespace detail
} // namespace tavaudioengine
