#include "corekit/mutex.h"
#include "testing_state.h"

namespace corekit {

namespace detail {
std::atomic<int>& PendingLockFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}
} // namespace detail

int CRkMutexThreadRecursive::Lock()
{
    if (detail::TakePendingFailure(detail::PendingLockFailures()))
        return -1;
    m_mutex.lock();
    return 0;
}

int CRkMutexThreadRecursive::TryLock() { return m_mutex.try_lock() ? 0 : -1; }

int CRkMutexThreadRecursive::UnLock()
{
    m_mutex.unlock();
    return 0;
}

} // namespace corekit
