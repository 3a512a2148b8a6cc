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

namespace {
// Marks the lock word as waited for, then sleeps until an unlock frees it;
// the thread that takes it this way leaves it marked, so that its unlock
// wakes the next sleeper.
void WaitForLockWord(std::atomic<int>& state, int free, int waiting)
{
    while (state.exchange(waiting, std::memory_order_acquire) != free)
        (void)syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAIT_PRIVATE, waiting, nullptr, nullptr, 0);
}

void WakeOneOnLockWord(std::atomic<int>& state)
{
    (void)syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
} // namespace

void CRkMutexThreadRecursive::LockContended() { WaitForLockWord(m_state, kFree, kWaiting); }

void CRkMutexThreadRecursive::WakeOne() { WakeOneOnLockWord(m_state); }

void CRkMutexPlain::LockContended() { WaitForLockWord(m_state, kFree, kWaiting); }

void CRkMutexPlain::WakeOne() { WakeOneOnLockWord(m_state); }

} // namespace corekit
