#include "corekit/mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "testing_state.h"

namespace corekit {

// The futex calls work on the lock word itself.
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the lock word is a plain int");

namespace detail {
std::atomic<int> g_pendingLockFailures{0};

std::atomic<int>& PendingLockFailures() { return g_pendingLockFailures; }

bool TakePendingLockFailure() { return TakePendingFailure(g_pendingLockFailures); }
} // namespace detail

// Marks the lock word as waited for, then sleeps until an unlock frees it;
// the thread that takes it this way leaves it marked, so that its unlock
// wakes the next sleeper.
void CRkMutexPlain::LockContended()
{
    while (m_state.exchange(kWaiting, std::memory_order_acquire) != kFree)
        (void)syscall(SYS_futex, reinterpret_cast<int*>(&m_state), FUTEX_WAIT_PRIVATE, kWaiting, nullptr, nullptr, 0);
}

void CRkMutexPlain::WakeOne()
{
    (void)syscall(SYS_futex, reinterpret_cast<int*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace corekit
