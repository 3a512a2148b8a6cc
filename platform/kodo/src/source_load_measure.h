#pragma once
#include <cstdint>
#include <mutex>

namespace kodo {

// Status bits of OnNewShareDpcStatus as the channel reports its load.
constexpr int32_t kShareDpcBusy = 1 << 0;
constexpr int32_t kShareDpcRoom = 1 << 1;

// The load of one screen channel's encoder: each encoded picture's encode
// time against the frame interval to the picture encoded before it (by
// their timestamps), over windows of 2 s of media. A window above 80 % is
// busy, one below 30 % has room; either is reported at most once per 5 s
// of media, the first time 5 s after the first picture. Thread-safe.
class CSourceLoadMeasure {
public:
    // One picture of `timestampMs` encoded in `encodeMicros` (the time a
    // test fixed, while it does); the status to report, 0 for none.
    [[nodiscard]] int32_t Measure(uint64_t timestampMs, uint64_t encodeMicros);

private:
    std::mutex m_mutex;
    bool m_started = false;
    uint64_t m_windowStartMs = 0;
    uint64_t m_lastReportMs = 0;
    uint64_t m_encodeMicros = 0;
};

} // namespace kodo
