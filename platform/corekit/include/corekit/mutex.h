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

// Plain (non-recursive) mutex for the per-packet paths of the stand-ins:
// a lock word taken with one compare-and-swap and given back with one
// exchange; a waiting thread sleeps on the word (futex) and is woken by the
// unlock that sees it waiting. No owner, no depth, and none of the failures
// tests can ask of the framework's recursive mutex. BasicLockable, so
// std::lock_guard and std::unique_lock take it. Locking it again on the
// owning thread deadlocks, as with std::mutex.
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

// The plain mutex made recursive by its owner's id and a depth, for the
// per-packet paths of the stand-ins where a callee may lock again (a sink
// that changes its channel from inside its call). Never fails.
// BasicLockable.
class CRkMutexPlainRecursive {
public:
    CRkMutexPlainRecursive() = default;
    ~CRkMutexPlainRecursive() = default;
    CRkMutexPlainRecursive(const CRkMutexPlainRecursive&) = delete;
    CRkMutexPlainRecursive& operator=(const CRkMutexPlainRecursive&) = delete;

    void lock()
    {
        const uintptr_t self = CurrentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uDepth;
            return;
        }
        m_lock.lock();
        Own(self);
    }
    void unlock()
    {
        if (--m_uDepth == 0) {
            m_owner.store(0, std::memory_order_relaxed);
            m_lock.unlock();
        }
    }
    bool try_lock()
    {
        const uintptr_t self = CurrentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uDepth;
            return true;
        }
        if (!m_lock.try_lock())
            return false;
        Own(self);
        return true;
    }

private:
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

    CRkMutexPlain m_lock;
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uDepth = 0; // only the owner reads or writes it
};

// Recursive mutex. Lock answers 0 when the lock was taken, -1 when a test
// asked it to fail.
//
// Every media packet takes a few of these, so the uncontended path is
// inlined and costs what a plain mutex costs: one compare-and-swap to take,
// one exchange to give back.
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
        m_lock.lock();
        return 0;
    }
    int UnLock()
    {
        m_lock.unlock();
        return 0;
    }
    // 0 when the lock was taken without waiting.
    int TryLock() { return m_lock.try_lock() ? 0 : -1; }

private:
    CRkMutexPlainRecursive m_lock;
};

} // namespace corekit
