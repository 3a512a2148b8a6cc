#pragma once
#include <new>
#include <vector>

#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqObserverGroup.h"
#include "ZeqUnknown.h"

namespace zeq {

// Keeps one observer group per observer interface, in the order the groups
// were added. Holds one reference on each listed group.
//
// The manager's mutex guards the list only and is never held while a
// group's mutex is taken or an observer is called: an observer may call back
// into the manager, and a removal waits for the calls in flight.
class CZeqObserverManager : public IZeqUnknown, public CZeqUnknown {
public:
    CZeqObserverManager();
    ~CZeqObserverManager() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    template <class O>
    ZEQRESULT addObserverGroup()
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::addObserverGroup");
        if (getObserverGroup<O>())
            return ZEQ_S_FALSE;
        auto* group = new (std::nothrow) CZeqObserverGroup<O>();
        if (!group || !MakeRoomForOneGroup()) {
            delete group;
            ZEQ_TRACE_ERROR_LINE("CZeqObserverManager::addObserverGroup, out of memory" << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
        group->AddRef();
        m_groups.push_back(group);
        return ZEQ_S_OK;
    }

    // The group leaves the list under the manager's mutex and is emptied
    // after that mutex is let go: emptying waits for the calls into the
    // group on other threads, whose observers may call back into this
    // manager (to remove themselves), which needs the manager's mutex.
    template <class O>
    ZEQRESULT removeObserverGroup()
    {
        const FoundGroup<O> found = unlinkObserverGroup<O>();
        if (!found.group)
            return found.refusal;
        // Empties the group whatever its own lock does: it is off the list
        // and is told of no event again.
        static_cast<void>(found.group->removeAllMembers());
        return ZEQ_S_OK;
    }

    // Only while the manager's mutex is held.
    template <class O>
    CZeqObserverGroup<O>* getObserverGroup()
    {
        for (CZeqUnknown* entry : m_groups) {
            if (auto* group = dynamic_cast<CZeqObserverGroup<O>*>(entry))
                return group;
        }
        return nullptr;
    }

    // A removal waits for the calls to the observer on other threads, so it
    // waits without the manager's mutex, which the walks of every group need.
    template <class O>
    ZEQRESULT addOneObserver(O* pObserver)
    {
        const FoundGroup<O> found = referObserverGroup<O>("CZeqObserverManager::addOneObserver");
        return found.group ? found.group->addMember(pObserver) : found.refusal;
    }

    template <class O>
    ZEQRESULT removeOneObserver(O* pObserver)
    {
        const FoundGroup<O> found = referObserverGroup<O>("CZeqObserverManager::removeOneObserver");
        return found.group ? found.group->removeMember(pObserver) : found.refusal;
    }

    // Raises one event: `fn(observer)` for every member of the group of O,
    // with no lock held across the calls. The manager's mutex is held just to
    // find the group, the group's just to read each entry: an observer that
    // calls back into its object may wait for a thread that is raising an
    // event of this group or another, which must not wait for this walk.
    // `where` is the notifying
    // "Class::Method" for the trace of a null entry. The group is kept alive
    // across the walk, so a callback may even remove it. Nothing is
    // allocated. ZEQ_E_FAIL when there is no group of O or a lock cannot be
    // taken (nobody is told), else 0 (an empty group too).
    template <class O, class F>
    ZEQRESULT notifyObservers(const char* where, F&& fn)
    {
        const FoundGroup<O> found = referObserverGroup<O>(where);
        if (!found.group)
            return found.refusal == ZEQ_E_NOTFOUND ? ZEQ_E_FAIL : found.refusal;
        return found.group->forEachMember(where, fn);
    }

private:
    // The group of O with a reference, found under the manager's mutex and
    // used after it is let go; without one, why: ZEQ_E_NOTFOUND, or the
    // refusal of a lock that could not be taken.
    template <class O>
    struct FoundGroup {
        CZeqObjectRef<CZeqObserverGroup<O>> group;
        ZEQRESULT refusal;
    };
    template <class O>
    [[nodiscard]] FoundGroup<O> referObserverGroup(const char* where)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return {CZeqObjectRef<CZeqObserverGroup<O>>(), LockFail(where)};
        return {CZeqObjectRef<CZeqObserverGroup<O>>(getObserverGroup<O>()), ZEQ_E_NOTFOUND};
    }

    // Takes the group of O off the list with the list's reference on it;
    // without one, why, as referObserverGroup answers.
    template <class O>
    [[nodiscard]] FoundGroup<O> unlinkObserverGroup()
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return {CZeqObjectRef<CZeqObserverGroup<O>>(), LockFail("CZeqObserverManager::removeObserverGroup")};
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
            if (auto* group = dynamic_cast<CZeqObserverGroup<O>*>(*it)) {
                m_groups.erase(it);
                return {CZeqObjectRef<CZeqObserverGroup<O>>::Adopt(group), ZEQ_S_OK};
            }
        }
        return {CZeqObjectRef<CZeqObserverGroup<O>>(), ZEQ_E_NOTFOUND};
    }

    // Grows the group list ahead of an append; false when memory runs out.
    [[nodiscard]] bool MakeRoomForOneGroup();
    // The error line of a refused operation; ZEQ_E_FAIL.
    [[nodiscard]] ZEQRESULT LockFail(const char* where);

    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<CZeqUnknown*> m_groups;
};

} // namespace zeq
