#pragma once
#include "corekit/mutex.h"

namespace zeq {

// Gives back, when it goes, a lock that was taken before it was made (a
// polling TryLock that succeeded).
class CZeqAdoptedLock {
public:
    explicit CZeqAdoptedLock(corekit::CRkMutexThreadRecursive& mutex) : m_mutex(mutex) {}
    ~CZeqAdoptedLock() { m_mutex.UnLock(); }
    CZeqAdoptedLock(const CZeqAdoptedLock&) = delete;
    CZeqAdoptedLock& operator=(const CZeqAdoptedLock&) = delete;

private:
    corekit::CRkMutexThreadRecursive& m_mutex;
};

} // namespace zeq
