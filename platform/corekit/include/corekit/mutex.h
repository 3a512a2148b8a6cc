#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace corekit {

namespace detail {
// Locks still to fail, set through corekit/testing.h; read on every Lock.
extern std::atomic<int> g_pendingLockFailures;
// Takes one of them; false when none is left.
bool TakePendingLockFailure();
} // namespace detail

// Recursive mutex. Lock answers 0 when the lock was taken.
//
// Every media packet takes a few of these, so the uncontended path is
// inlined and costs what a plain mutex costs: one compare-and-swap to take,
// one exchange to give back. The owner's id makes it recursive; a waiting
// thread sleeps on the lock word (futex) and is woken by the unlock that
// sees it waiting.
class CRkMutexThreadRecursive {
public:
    CRkMutexThreadRecursive() = default;
    ~CRkMutexThreadRecursive() = default;
    CRkMutexThreadRecursive(const CRkMutexThreadRecursive&) = delete;
    CRkMutexThreadRecursive& operator=(const CRkMutexThreadRecursive&) = delete;

    int Lock()
    {
        if (detail::g_pendingLockFailures.load(std::memory_order_relaxed) > 0 && detail::TakePendingLockFailure())
            return -1;
        const uintptr_t self = CurrentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uDepth;
            return 0;
        }
        int expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
        Own(self);
        return 0;
    }
    int UnLock()
    {
        if (--m_uDepth == 0) {
            m_owner.store(0, std::memory_order_relaxed);
            if (m_state.exchange(kFree, std::memory_order_release) == kWaiting)
                WakeOne();
        }
        return 0;
    }
    // 0 when the lock was taken without waiting.
    int TryLock()
    {
        const uintptr_t self = CurrentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uDepth;
            return 0;
        }
        int expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return -1;
        Own(self);
        return 0;
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kLocked = 1;
    static constexpr int kWaiting = 2; // locked, and some thread sleeps on it

    // Only the owner ever finds its own id here: every other thread reads
    // 0 or another owner's id. The thread pointer is one register read and
    // differs between live threads.
    static uintptr_t CurrentThread()
    {
#if defined(__x86_64__) || defined(__aarch64__)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return static_cast<uintptr_t>(pthread_self());
#endif
    }
    void Own(uintptr_t self)
    {
        m_owner.store(self, std::memory_order_relaxed);
        m_uDepth = 1;
    }
    void LockContended();
    void WakeOne();

    std::atomic<int> m_state{kFree};
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uDepth = 0; // only the owner reads or writes it
};

// Plain (non-recursive) mutex for the per-packet paths of the stand-ins:
// the same lock word as the recursive one, without its owner, its depth or
// the failures tests can ask of it. BasicLockable, so std::lock_guard and
// std::unique_lock take it. Locking it again on the owning thread deadlocks,
// as with std::mutex.
class CRkMutexPlain {
public:
    CRkMutexPlain() = default;
    ~CRkMutexPlain() = default;
    CRkMutexPlain(const CRkMutexPlain&) = delete;
    CRkMutexPlain& operator=(const CRkMutexPlain&) = delete;

    void lock()
    {
        int expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    void unlock()
    {
        if (m_state.exchange(kFree, std::memory_order_release) == kWaiting)
            WakeOne();
    }
    bool try_lock()
    {
        int expected = kFree;
        return m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kLocked = 1;
    static constexpr int kWaiting = 2; // locked, and some thread sleeps on it

    void LockContended();
    void WakeOne();

    std::atomic<int> m_state{kFree};
};

} // namespace corekit
