#pragma once
#include <atomic>

namespace zeq {

// The counter of a trace line written only on some passes: on the 1st,
// (N+1)th, (2N+1)th pass and so on. One process-wide counter per line, shared
// by every object of a class. The counter steps whether or not the trace mask
// lets the line out. Relaxed steps are enough: the count only decides which
// pass writes a line, and no other data is published through it.
class CZeqTraceRateLimit {
public:
    constexpr CZeqTraceRateLimit() = default;
    CZeqTraceRateLimit(const CZeqTraceRateLimit&) = delete;
    CZeqTraceRateLimit& operator=(const CZeqTraceRateLimit&) = delete;

    // One pass: below `every` the counter grows, at `every` it starts again
    // at 1. True when this pass is to write its line.
    [[nodiscard]] bool Step(int every) noexcept
    {
        int current = m_iCount.load(std::memory_order_relaxed);
        int next;
        do {
            next = current < every ? current + 1 : 1;
        } while (!m_iCount.compare_exchange_weak(current, next, std::memory_order_relaxed));
        return next == 1;
    }

    void Reset() noexcept { m_iCount.store(0, std::memory_order_relaxed); }

private:
    std::atomic<int> m_iCount{0};
};

} // namespace zeq
