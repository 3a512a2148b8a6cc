#pragma once
#include <mutex>

namespace corekit {

// Recursive mutex. Lock answers 0 when the lock was taken.
class CRkMutexThreadRecursive {
public:
    CRkMutexThreadRecursive() = default;
    ~CRkMutexThreadRecursive() = default;
    CRkMutexThreadRecursive(const CRkMutexThreadRecursive&) = delete;
    CRkMutexThreadRecursive& operator=(const CRkMutexThreadRecursive&) = delete;

    int Lock();
    int UnLock();
    // 0 when the lock was taken without waiting.
    int TryLock();

private:
    std::recursive_mutex m_mutex;
};

} // namespace corekit
