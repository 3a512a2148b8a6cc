#pragma once
#include <atomic>
#include <cstdio>
#include <new>

#include "corekit/mutex.h"
#include "corekit/trace.h"

namespace corekit {

// An object the framework destroys when it cleans up its singletons: newest
// first, at the last RkRidoCleanup and at process exit.
class CRkCleanUpBase {
public:
    CRkCleanUpBase() = default;
    virtual ~CRkCleanUpBase() = default;
    CRkCleanUpBase(const CRkCleanUpBase&) = delete;
    CRkCleanUpBase& operator=(const CRkCleanUpBase&) = delete;
};

// Hands a heap object to the clean-up; it is deleted there.
void RkRegisterCleanUp(CRkCleanUpBase* object);
// Deletes every registered object, newest first.
void RkRunSingletonCleanUp();

// The one mutex under which singletons are created; null when the framework
// cannot give one.
CRkMutexThreadRecursive* RkGetSingletonMutex();

// The holder of one process-wide T: a clean-up object followed by the T.
// The class that owns the singleton creates the holder through Create under
// RkGetSingletonMutex; the clean-up destroys it.
template <class T>
class CRkSingletonT : public CRkCleanUpBase {
public:
    // The holder's T, or null while none exists.
    static T* Get()
    {
        CRkSingletonT* holder = m_psInstance.load(std::memory_order_acquire);
        return holder ? &holder->m_Instance : nullptr;
    }

    // Only under the singleton mutex: makes the holder when there is none.
    static T* Create()
    {
        if (!m_psInstance.load(std::memory_order_acquire)) {
            auto* holder = new (std::nothrow) CRkSingletonT();
            if (!holder)
                return nullptr;
            m_psInstance.store(holder, std::memory_order_release);
            RkRegisterCleanUp(holder);
        }
        return Get();
    }

    ~CRkSingletonT() override
    {
        char text[96];
        std::snprintf(
            text, sizeof(text), "CRkSingletonT::~CRkSingletonT() instance = %p", static_cast<void*>(&m_Instance));
        rido_trace_write(2, "COREKIT", text);
        m_psInstance.store(nullptr, std::memory_order_release);
    }

private:
    CRkSingletonT() = default;

    T m_Instance;
    static inline std::atomic<CRkSingletonT*> m_psInstance{nullptr};
};

} // namespace corekit
