#pragma once
#include <atomic>

namespace corekit {
namespace detail {

// Locks that are still to fail, set through corekit/testing.h.
std::atomic<int>& PendingLockFailures();

// Wall-clock reads that are still to fail.
std::atomic<int>& PendingWallClockFailures();

// Takes one injected failure from `pending`; false when none is left.
inline bool TakePendingFailure(std::atomic<int>& pending)
{
    int left = pending.load();
    while (left > 0) {
        if (pending.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

} // namespace detail
} // namespace corekit
