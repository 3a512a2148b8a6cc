#pragma once
#include <thread>

#include "corekit/mutex.h"

namespace zeq {

// Scope guard for locks that guard object lifetimes, where going on without
// the lock is never safe: a failed Lock is retried, up to kMaxTries times in
// all. A lock that still fails then is taken for failed for good: the guard
// holds nothing (IsLocked() is false) and its owner takes its refusing path
// instead of hanging.
class CZeqWaitingMutexGuard {
public:
    static constexpr int kMaxTries = 100;

    explicit CZeqWaitingMutexGuard(corekit::CRkMutexThreadRecursive& mutex) : m_mutex(mutex)
    {
        for (int tries = 0; tries < kMaxTries && !m_bLocked; ++tries) {
            if (tries > 0)
                std::this_thread::yield();
            m_bLocked = m_mutex.Lock() == 0;
        }
    }
    ~CZeqWaitingMutexGuard()
    {
        if (m_bLocked)
            m_mutex.UnLock();
    }
    CZeqWaitingMutexGuard(const CZeqWaitingMutexGuard&) = delete;
    CZeqWaitingMutexGuard& operator=(const CZeqWaitingMutexGuard&) = delete;

    [[nodiscard]] bool IsLocked() const { return m_bLocked; }

private:
    corekit::CRkMutexThreadRecursive& m_mutex;
    bool m_bLocked = false;
};

} // namespace zeq
