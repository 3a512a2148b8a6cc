#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velo {

// The packets of one received stream that are missing and may still be
// asked for again (RFC 4585 generic NACK). A gap is asked for as soon as a
// later packet shows it, again while it stays missing after a retry wait,
// at most kMaxTries times, and never once it is older than kMaxAgeMs: by
// then the picture it belonged to is past being shown. Times are
// milliseconds on any clock that only goes forward (modulo 2^32).
class CNackList {
public:
    static constexpr uint32_t kMaxTries = 3;
    static constexpr uint32_t kMaxAgeMs = 1000;
    // Missing packets tracked; a longer gap keeps its newest ones.
    static constexpr size_t kMaxMissing = 256;

    // A packet came at `nowMs`: the gap it leaves behind the highest is
    // added. True when it fills a gap that was missing.
    bool OnPacket(uint16_t sequence, uint32_t nowMs);
    // Appends to `due` the packets to ask for at `nowMs` (first asks, and
    // retries `retryMs` after the last ask), oldest first, and notes them
    // asked; forgets those past their tries or their age.
    void TakeDue(uint32_t nowMs, uint32_t retryMs, std::vector<uint16_t>& due);
    size_t Missing() const { return m_missing.size(); }

private:
    struct Entry {
        uint16_t uSequence;
        uint32_t uSeenMs;  // when the gap was seen
        uint32_t uAskedMs; // when last asked
        uint32_t uTries;
    };
    void AddGap(uint16_t from, uint16_t to, uint32_t nowMs);

    std::vector<Entry> m_missing; // oldest first
    bool m_bStarted = false;
    uint16_t m_uHighest = 0;
};

} // namespace velo
