#pragma once
#include <algorithm>
#include <vector>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqUnknown.h"

namespace zeq {

// The registered observers of one observer interface, in registration
// order. Holds raw pointers only: observers are not reference counted.
template <class O>
class CZeqObserverGroup : public IZeqUnknown, public CZeqUnknown {
public:
    CZeqObserverGroup() = default;
    ~CZeqObserverGroup() override = default;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
    }

    [[nodiscard]] ZEQRESULT addMember(O* pObserver)
    {
        if (!pObserver)
            return ZEQ_E_FAIL;
        CRkMutexGuard guard(m_mutex);
        if (std::find(m_members.begin(), m_members.end(), pObserver) != m_members.end())
            return ZEQ_E_ALREADYEXIST;
        m_members.push_back(pObserver);
        ZEQ_TRACE_INFO_LINE("CZeqObserverManager::addMember, obs=" << static_cast<const void*>(pObserver)
                                                                     << self(this));
        return ZEQ_S_OK;
    }

    [[nodiscard]] ZEQRESULT removeMember(O* pObserver)
    {
        if (!pObserver)
            return ZEQ_E_FAIL;
        CRkMutexGuard guard(m_mutex);
        auto it = std::find(m_members.begin(), m_members.end(), pObserver);
        if (it == m_members.end())
            return ZEQ_E_FAIL;
        m_members.erase(it);
        ZEQ_TRACE_INFO_LINE("CZeqObserverManager::removeMember, obs=" << static_cast<const void*>(pObserver)
                                                                        << self(this));
        return ZEQ_S_OK;
    }

    ZEQRESULT removeAllMembers()
    {
        CRkMutexGuard guard(m_mutex);
        m_members.clear();
        return ZEQ_S_OK;
    }

    size_t count()
    {
        CRkMutexGuard guard(m_mutex);
        return m_members.size();
    }

    // Calls `fn` for each member in registration order, under the group's
    // mutex. The walk goes over a snapshot, and a member that a callback
    // removed is skipped, so callbacks may add or remove observers (their
    // own entry included) without breaking the walk; observers added during
    // the walk are first told of the next event.
    template <class F>
    void forEachMember(const char* where, F&& fn)
    {
        CRkMutexGuard guard(m_mutex);
        const std::vector<O*> snapshot = m_members;
        for (O* observer : snapshot) {
            if (!observer) {
                ZEQ_TRACE_WARNING_LINE(where << ", event observer dynamic_cast return null, observer = "
                                             << static_cast<const void*>(observer));
                continue;
            }
            if (std::find(m_members.begin(), m_members.end(), observer) == m_members.end())
                continue;
            fn(observer);
        }
    }

private:
    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<O*> m_members;
};

} // namespace zeq
