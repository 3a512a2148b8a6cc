#pragma once
#include "corekit/mutex.h"

namespace zeq {

// Scope guard over a recursive mutex of the utility framework. When Lock
// fails the guard holds nothing and unlocks nothing.
class CRkMutexGuard {
public:
    explicit CRkMutexGuard(corekit::CRkMutexThreadRecursive& mutex) : m_mutex(mutex), m_bLocked(mutex.Lock() == 0) {}
    ~CRkMutexGuard()
    {
        if (m_bLocked) {
            m_bLocked = false;
            m_mutex.UnLock();
        }
    }
    CRkMutexGuard(const CRkMutexGuard&) = delete;
    CRkMutexGuard& operator=(const CRkMutexGuard&) = delete;

    bool IsLocked() const { return m_bLocked; }

private:
    corekit::CRkMutexThreadRecursive& m_mutex;
    bool m_bLocked;
};

} // namespace zeq
