#include "rate_window.h"

#include <algorithm>

namespace velo {

void CRateWindow::Advance(uint32_t nowMs)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_uFirstMs = nowMs;
        m_uSlotStartMs = nowMs;
        return;
    }
    // A clock that went back leaves the window where it is.
    const uint32_t since = nowMs - m_uSlotStartMs;
    if (static_cast<int32_t>(since) < 0)
        return;
    const uint32_t steps = std::min<uint32_t>(since / kSlotMs, kSlots);
    for (uint32_t i = 0; i < steps; ++i) {
        m_uNewest = (m_uNewest + 1) % kSlots;
        m_slots[m_uNewest] = 0;
    }
    m_uSlotStartMs += since / kSlotMs * kSlotMs;
}

void CRateWindow::Add(uint32_t nowMs, uint32_t bytes)
{
    Advance(nowMs);
    m_slots[m_uNewest] += bytes;
}

uint32_t CRateWindow::BitsPerSecond(uint32_t nowMs)
{
    if (!m_bStarted)
        return 0;
    Advance(nowMs);
    uint64_t bytes = 0;
    for (uint64_t slot : m_slots)
        bytes += slot;
    // The window reaches from the oldest slot kept to now, never before the
    // first byte, and is at least one slot long.
    const uint32_t windowMs = (nowMs - m_uSlotStartMs) + (kSlots - 1) * kSlotMs;
    const uint32_t spanMs = std::max(std::min(windowMs, nowMs - m_uFirstMs), kSlotMs);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes * 8 * 1000 / spanMs, UINT32_MAX));
}

} // namespace velo
