#pragma once
#include <algorithm>
#include <new>
#include <vector>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqUnknown.h"

namespace zeq {

// The registered observers of one observer interface, in registration
// order. Holds raw pointers only: observers are not reference counted.
//
// A walk goes over the list in place, so raising an event allocates
// nothing. Callbacks may still add or remove observers (their own entry
// included) on the walking thread: a removal during a walk only marks the
// entry, which the walk then skips and the outermost walk drops when it
// ends; an observer added during a walk is appended behind the entries the
// walk visits and is first told of the next event.
//
// Every operation refuses, changing nothing, when the group's lock cannot be
// taken.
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
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::addMember");
        if (Find(pObserver) != m_members.end())
            return ZEQ_E_ALREADYEXIST;
        try {
            m_members.push_back(Member{pObserver, false});
        } catch (const std::bad_alloc&) {
            ZEQ_TRACE_ERROR_LINE("CZeqObserverManager::addMember, out of memory, obs="
                                 << static_cast<const void*>(pObserver) << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
        ZEQ_TRACE_INFO_LINE("CZeqObserverManager::addMember, obs=" << static_cast<const void*>(pObserver)
                                                                   << self(this));
        return ZEQ_S_OK;
    }

    [[nodiscard]] ZEQRESULT removeMember(O* pObserver)
    {
        if (!pObserver)
            return ZEQ_E_FAIL;
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::removeMember");
        auto it = Find(pObserver);
        if (it == m_members.end())
            return ZEQ_E_FAIL;
        if (m_iWalkDepth > 0)
            it->bRemoved = true;
        else
            m_members.erase(it);
        ZEQ_TRACE_INFO_LINE("CZeqObserverManager::removeMember, obs=" << static_cast<const void*>(pObserver)
                                                                      << self(this));
        return ZEQ_S_OK;
    }

    ZEQRESULT removeAllMembers()
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::removeAllMembers");
        if (m_iWalkDepth > 0) {
            for (Member& member : m_members)
                member.bRemoved = true;
        } else {
            m_members.clear();
        }
        return ZEQ_S_OK;
    }

    size_t count()
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return 0;
        return static_cast<size_t>(
            std::count_if(m_members.begin(), m_members.end(), [](const Member& m) { return !m.bRemoved; }));
    }

    // Calls `fn` for each member in registration order, under the group's
    // mutex (see the class comment for changes made by callbacks).
    // ZEQ_E_FAIL when the lock cannot be taken, else 0.
    template <class F>
    ZEQRESULT forEachMember(const char* where, F&& fn)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail(where);
        ++m_iWalkDepth;
        // Entries appended by callbacks lie behind this end.
        const size_t end = m_members.size();
        for (size_t i = 0; i < end; ++i) {
            const Member member = m_members[i];
            if (member.bRemoved)
                continue;
            if (!member.pObserver) {
                ZEQ_TRACE_WARNING_LINE(where << ", event observer dynamic_cast return null, observer = "
                                             << static_cast<const void*>(member.pObserver));
                continue;
            }
            fn(member.pObserver);
        }
        if (--m_iWalkDepth == 0)
            m_members.erase(
                std::remove_if(m_members.begin(), m_members.end(), [](const Member& m) { return m.bRemoved; }),
                m_members.end());
        return ZEQ_S_OK;
    }

private:
    struct Member {
        O* pObserver;
        bool bRemoved; // removed during a walk; dropped when the walk ends
    };

    typename std::vector<Member>::iterator Find(O* pObserver)
    {
        return std::find_if(m_members.begin(), m_members.end(),
                            [pObserver](const Member& m) { return !m.bRemoved && m.pObserver == pObserver; });
    }

    [[nodiscard]] ZEQRESULT LockFail(const char* where)
    {
        ZEQ_TRACE_ERROR_LINE(where << ", lock fail" << self(this));
        return ZEQ_E_FAIL;
    }

    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<Member> m_members;
    // Walks in progress on the thread that holds the mutex.
    int m_iWalkDepth = 0;
};

} // namespace zeq
