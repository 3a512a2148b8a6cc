#pragma once
#include <thread>

#include "corekit/mutex.h"

namespace zeq {

// Scope guard for locks that guard object lifetimes, where going on without
// the lock is never safe: a failed Lock is retried until the lock is held.
class CZeqWaitingMutexGuard {
public:
    explicit CZeqWaitingMutexGuard(corekit::CRkMutexThreadRecursive& mutex) : m_mutex(mutex)
    {
        while (m_mutex.Lock() != 0)
            std::this_thread::yield();
    }
    ~CZeqWaitingMutexGuard() { m_mutex.UnLock(); }
    CZeqWaitingMutexGuard(const CZeqWaitingMutexGuard&) = delete;
    CZeqWaitingMutexGuard& operator=(const CZeqWaitingMutexGuard&) = delete;

private:
    corekit::CRkMutexThreadRecursive& m_mutex;
};

} // namespace zeq
