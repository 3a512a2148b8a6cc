#pragma once
#include <atomic>

namespace corekit {
namespace detail {

// Locks that are still to fail, set through corekit/testing.h.
std::atomic<int>& PendingLockFailures();

} // namespace detail
} // namespace corekit
