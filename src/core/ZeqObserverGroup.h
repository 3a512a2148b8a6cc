#pragma once
#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <vector>

#include "ZeqAppCallGate.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqUnknown.h"

namespace zeq {

// The registered observers of one observer interface, in registration
// order. Holds raw pointers only: observers are not reference counted.
//
// Reached from any thread: the application's threads register and remove
// observers, the notifying class raises events on its own threads. The
// group's mutex guards the list and is never held across an observer's
// call: an observer may wait for another thread that raises an event of
// this group or of another, or that empties this group, and two threads may
// walk two groups in opposite orders. Instead every call is counted in the
// group's call gate from the moment its entry is read under the mutex, and a
// removal, made with no lock held, returns only after the calls to that
// observer on other threads have left; so an observer removed on another
// thread is never called once its removal returns. A removal made from
// inside one of the observer's own calls does not wait for that call.
//
// A walk goes over the list in place, so raising an event allocates
// nothing. While walks are under way (on any thread) a removal only marks
// the entry, which every walk then skips; the marked entries are dropped
// once no walk is under way. An observer added during a walk is appended
// behind the entries the walk visits and is first told of the next event.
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
        const ZEQRESULT added = Insert(pObserver);
        if (added == ZEQ_S_OK)
            ZEQ_TRACE_INFO_LINE("CZeqObserverManager::addMember, obs=" << static_cast<const void*>(pObserver)
                                                                       << self(this));
        return added;
    }

    [[nodiscard]] ZEQRESULT removeMember(O* pObserver)
    {
        if (!pObserver)
            return ZEQ_E_FAIL;
        {
            CRkMutexGuard guard(m_mutex);
            if (!guard.IsLocked())
                return LockFail("CZeqObserverManager::removeMember");
            auto it = Find(pObserver);
            if (it == m_members.end())
                return ZEQ_E_FAIL;
            if (m_iWalks > 0)
                it->bRemoved = true;
            else
                m_members.erase(it);
        }
        m_calls.WaitForEarlierCallsTo(pObserver);
        ZEQ_TRACE_INFO_LINE("CZeqObserverManager::removeMember, obs=" << static_cast<const void*>(pObserver)
                                                                      << self(this));
        return ZEQ_S_OK;
    }

    // Returns once the calls of other threads into the group have left.
    ZEQRESULT removeAllMembers()
    {
        {
            CRkMutexGuard guard(m_mutex);
            if (!guard.IsLocked())
                return LockFail("CZeqObserverManager::removeAllMembers");
            if (m_iWalks > 0) {
                for (Member& member : m_members)
                    member.bRemoved = true;
            } else {
                m_members.clear();
            }
        }
        m_calls.WaitForEarlierCalls();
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

    // Calls `fn` for each member in registration order, with no lock held
    // (see the class comment for changes made meanwhile). ZEQ_E_FAIL when
    // the lock cannot be taken (a walk whose lock fails part way tells no
    // further member), else 0.
    template <class F>
    ZEQRESULT forEachMember(const char* where, F&& fn)
    {
        size_t end = 0;
        {
            CRkMutexGuard guard(m_mutex);
            if (!guard.IsLocked())
                return LockFail(where);
            ++m_iWalks;
            // Entries appended by callbacks lie behind this end.
            end = m_members.size();
        }
        ZEQRESULT result = ZEQ_S_OK;
        for (size_t i = 0; i < end && result == ZEQ_S_OK; ++i) {
            std::optional<CZeqAppCallGate::Pass> pass;
            O* observer = nullptr;
            result = EnterCall(where, i, pass, observer);
            if (observer)
                fn(observer);
        }
        EndWalk();
        return result;
    }

private:
    struct Member {
        O* pObserver;
        bool bRemoved; // removed during a walk; dropped when the walk ends
    };

    // Lists the observer, or takes back its entry removed during a walk.
    [[nodiscard]] ZEQRESULT Insert(O* pObserver)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::addMember");
        if (Find(pObserver) != m_members.end())
            return ZEQ_E_ALREADYEXIST;
        // An observer removed while walks run is still listed until none
        // runs; taken back, it takes its old entry again, so that adding and
        // removing beside events that never pause does not grow the list.
        const auto removed = std::find_if(m_members.begin(), m_members.end(), [pObserver](const Member& m) {
            return m.bRemoved && m.pObserver == pObserver;
        });
        if (removed != m_members.end()) {
            removed->bRemoved = false;
            return ZEQ_S_OK;
        }
        try {
            m_members.push_back(Member{pObserver, false});
        } catch (const std::bad_alloc&) {
            ZEQ_TRACE_ERROR_LINE("CZeqObserverManager::addMember, out of memory, obs="
                                 << static_cast<const void*>(pObserver) << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
        return ZEQ_S_OK;
    }

    // Reads entry `i` and lets its call in, all under the mutex, so that a
    // removal either comes first (the entry is skipped) or waits for the call.
    // Leaves `observer` null for an entry not to be called.
    [[nodiscard]] ZEQRESULT EnterCall(const char* where, size_t i, std::optional<CZeqAppCallGate::Pass>& pass,
                                      O*& observer)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail(where);
        const Member member = m_members[i];
        if (member.bRemoved)
            return ZEQ_S_OK;
        if (!member.pObserver) {
            ZEQ_TRACE_WARNING_LINE(where << ", event observer dynamic_cast return null, observer = "
                                         << static_cast<const void*>(member.pObserver));
            return ZEQ_S_OK;
        }
        pass.emplace(m_calls, member.pObserver);
        observer = member.pObserver;
        return ZEQ_S_OK;
    }

    // The last walk to end drops the entries removed meanwhile; when the
    // lock cannot be taken they stay marked until a later walk ends.
    void EndWalk()
    {
        CRkMutexGuard guard(m_mutex);
        if (--m_iWalks > 0 || !guard.IsLocked())
            return;
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(), [](const Member& m) { return m.bRemoved; }),
                        m_members.end());
    }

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
    // Walks under way on any thread. Counted up under the mutex; counted down
    // under it too, unless the lock fails, so that the list is compacted only
    // while no walk is under way.
    std::atomic<int> m_iWalks{0};
    // The observers' calls in flight.
    CZeqAppCallGate m_calls;
};

} // namespace zeq
