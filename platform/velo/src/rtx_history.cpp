/*
 * Keeps sent packets in a ring and answers repeat requests from it: a request is met only if the
 * slot still holds that exact sequence number.
 */
#include "rtx_history.h"

namespace velo {

void CRtxHistory::Store(uint16_t sequence, const uint8_t* packet, size_t bytes, uint32_t nowMs)
{
    Slot& slot = m_slots[sequence % kSlots];
    slot.bUsed = true;
    slot.bResent = false;
    slot.uSequence = sequence;
    slot.uSentMs = nowMs;
    slot.bytes.assign(packet, packet + bytes);
}

const std::vector<uint8_t>* CRtxHistory::TakeForResend(uint16_t sequence, uint32_t nowMs, uint32_t maxAgeMs,
                                                       uint32_t resendGapMs)
{
    Slot& slot = m_slots[sequence % kSlots];
    // Sequence 700 shares slot 188 with 188, hence the number check; unsigned subtraction keeps
    // ages right when the millisecond clock wraps.
    if (!slot.bUsed || slot.uSequence != sequence || nowMs - slot.uSentMs > maxAgeMs)
        return nullptr;
    if (slot.bResent && nowMs - slot.uResentMs < resendGapMs)
        return nullptr;
    slot.bResent = true;
    slot.uResentMs = nowMs;
    return &slot.bytes;
}

} // namespace velo
