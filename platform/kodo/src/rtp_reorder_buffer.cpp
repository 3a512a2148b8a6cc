#include "rtp_reorder_buffer.h"

#include <algorithm>

namespace kodo {

void CRtpReorderBuffer::Reset()
{
    m_held.clear();
    m_bStarted = false;
    m_iNext = 0;
    m_iHighest = 0;
    m_history.fill(0);
}

int64_t CRtpReorderBuffer::Extend(uint16_t sequence) const
{
    const auto step = static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(m_iNext)));
    return m_iNext + step;
}

void CRtpReorderBuffer::Remember(int64_t extended, bool handedOn)
{
    m_history[static_cast<size_t>(extended) % kHistory] = handedOn ? extended + 1 : -(extended + 1);
}

bool CRtpReorderBuffer::WasHandedOn(int64_t extended) const
{
    return m_history[static_cast<size_t>(extended) % kHistory] == extended + 1;
}

void CRtpReorderBuffer::Push(ListenPacket packet, const Sink& sink)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_iNext = kFirstExtended + packet.sequence;
        m_iHighest = m_iNext;
    }
    const int64_t extended = Extend(packet.sequence);
    const uint64_t now = packet.arrivalMs;
    Relax(now);
    if (extended < m_iNext) {
        if (m_iNext - extended <= kRestartBehind) {
            const bool duplicate = WasHandedOn(extended);
            ++(duplicate ? m_counts.duplicates : m_counts.late);
            if (!duplicate && m_uGaveUpMs != 0 && now >= m_uGaveUpMs)
                Grow(m_uWindowMs + (now - m_uGaveUpMs), now);
            return;
        }
        // The sender started its sequence again: what is held goes first.
        Flush(sink);
        m_iNext = extended;
        m_iHighest = extended;
    }
    if (m_held.count(extended)) {
        ++m_counts.duplicates;
        return;
    }
    if (extended < m_iHighest) {
        ++m_counts.reordered;
        const uint64_t deadline = DeadlineMs();
        if (deadline != 0 && now + m_uWindowMs >= deadline)
            Grow(now + m_uWindowMs - deadline, now);
    }
    m_iHighest = std::max(m_iHighest, extended);
    m_held.emplace(extended, std::move(packet));
    Release(sink);
    while (m_held.size() > m_uMaxPackets) {
        m_uGaveUpMs = now;
        SkipToHeld(sink);
    }
}

void CRtpReorderBuffer::Grow(uint64_t waitedMs, uint64_t nowMs)
{
    const uint64_t wanted = std::min(waitedMs + kMarginMs, kMaxWindowMs);
    if (wanted <= m_uWindowMs)
        return;
    m_uWindowMs = wanted;
    m_uChangedMs = nowMs;
}

void CRtpReorderBuffer::Relax(uint64_t nowMs)
{
    if (m_uWindowMs <= m_uBaseWindowMs) {
        m_uChangedMs = nowMs;
        return;
    }
    if (nowMs < m_uChangedMs + kShrinkEveryMs)
        return;
    m_uWindowMs -= std::max<uint64_t>((m_uWindowMs - m_uBaseWindowMs) / 4, 1);
    m_uChangedMs = nowMs;
}

void CRtpReorderBuffer::Release(const Sink& sink)
{
    while (!m_held.empty() && m_held.begin()->first == m_iNext) {
        auto node = m_held.extract(m_held.begin());
        Remember(m_iNext, true);
        ++m_iNext;
        if (sink)
            sink(node.mapped());
    }
}

void CRtpReorderBuffer::SkipToHeld(const Sink& sink)
{
    if (m_held.empty())
        return;
    const int64_t first = m_held.begin()->first;
    m_counts.lost += static_cast<uint64_t>(first - m_iNext);
    for (int64_t s = std::max(m_iNext, first - static_cast<int64_t>(kHistory)); s < first; ++s)
        Remember(s, false);
    m_iNext = first;
    Release(sink);
}

uint64_t CRtpReorderBuffer::DeadlineMs() const
{
    if (m_held.empty())
        return 0;
    uint64_t oldest = m_held.begin()->second.arrivalMs;
    for (const auto& held : m_held)
        oldest = std::min(oldest, held.second.arrivalMs);
    return oldest + m_uWindowMs;
}

void CRtpReorderBuffer::Expire(uint64_t nowMs, const Sink& sink)
{
    Relax(nowMs);
    while (!m_held.empty() && nowMs >= DeadlineMs()) {
        m_uGaveUpMs = nowMs;
        SkipToHeld(sink);
    }
}

void CRtpReorderBuffer::Flush(const Sink& sink)
{
    while (!m_held.empty())
        SkipToHeld(sink);
}

} // namespace kodo
