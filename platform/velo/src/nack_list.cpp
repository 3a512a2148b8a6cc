#include "nack_list.h"

#include <algorithm>
#include <cstddef>

namespace velo {

namespace {
// A jump this far ahead is a restarted stream, not a gap worth asking for.
constexpr uint16_t kMaxJump = 0x4000;
} // namespace

bool CNackList::OnPacket(uint16_t sequence, uint32_t nowMs)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_uHighest = sequence;
        return false;
    }
    const auto ahead = static_cast<uint16_t>(sequence - m_uHighest);
    if (ahead != 0 && ahead < kMaxJump) {
        AddGap(static_cast<uint16_t>(m_uHighest + 1), sequence, nowMs);
        m_uHighest = sequence;
        return false;
    }
    if (ahead >= kMaxJump && ahead <= 0x10000 - kMaxJump) {
        // Neither just behind nor just ahead: the stream started again.
        m_missing.clear();
        m_uHighest = sequence;
        return false;
    }
    const auto it = std::find_if(
        m_missing.begin(), m_missing.end(), [sequence](const Entry& entry) { return entry.uSequence == sequence; });
    if (it == m_missing.end())
        return false;
    m_missing.erase(it);
    return true;
}

void CNackList::AddGap(uint16_t from, uint16_t to, uint32_t nowMs)
{
    auto count = static_cast<uint16_t>(to - from);
    if (count > kMaxMissing) {
        from = static_cast<uint16_t>(to - kMaxMissing);
        count = kMaxMissing;
    }
    const size_t keep = kMaxMissing - count;
    if (m_missing.size() > keep)
        m_missing.erase(m_missing.begin(), m_missing.end() - static_cast<std::ptrdiff_t>(keep));
    m_missing.reserve(kMaxMissing);
    for (uint16_t sequence = from; sequence != to; ++sequence)
        m_missing.push_back(Entry{sequence, nowMs, 0, 0});
}

void CNackList::TakeDue(uint32_t nowMs, uint32_t retryMs, std::vector<uint16_t>& due)
{
    m_missing.erase(std::remove_if(m_missing.begin(), m_missing.end(),
                                   [&](const Entry& entry) {
                                       const bool spent =
                                           entry.uTries >= kMaxTries && nowMs - entry.uAskedMs >= retryMs;
                                       return spent || nowMs - entry.uSeenMs > kMaxAgeMs;
                                   }),
                    m_missing.end());
    for (Entry& entry : m_missing) {
        if (entry.uTries > 0 && nowMs - entry.uAskedMs < retryMs)
            continue;
        ++entry.uTries;
        entry.uAskedMs = nowMs;
        due.push_back(entry.uSequence);
    }
}

} // namespace velo
