#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "corekit/mutex.h"

namespace velo {

// A recursive lock for a channel's per-packet path: a sink or hook may
// change the channel's sink or hook from inside its own call. The plain
// framework lock underneath is inlined (one compare-and-swap to take, one
// exchange to give back), where a standard recursive mutex goes through the
// thread library on every packet. Unlike the framework's recursive mutex it
// never fails, so the failures tests ask of that one do not land here.
// BasicLockable, for std::lock_guard.
class CRecursiveLock {
public:
    CRecursiveLock() = default;
    CRecursiveLock(const CRecursiveLock&) = delete;
    CRecursiveLock& operator=(const CRecursiveLock&) = delete;

    void lock()
    {
        const uintptr_t self = CurrentThread();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uDepth;
            return;
        }
        m_lock.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_uDepth = 1;
    }
    void unlock()
    {
        if (--m_uDepth == 0) {
            m_owner.store(0, std::memory_order_relaxed);
            m_lock.unlock();
        }
    }

private:
    // Only the owner ever finds its own id in m_owner: every other thread
    // reads 0 or another owner's id.
    static uintptr_t CurrentThread()
    {
#if defined(__x86_64__) || defined(__aarch64__)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return static_cast<uintptr_t>(pthread_self());
#endif
    }

    corekit::CRkMutexPlain m_lock;
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uDepth = 0; // only the owner reads or writes it
};

} // namespace velo
