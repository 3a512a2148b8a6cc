#pragma once
#include <new>
#include <vector>

#include "ZeqMutexGuard.h"
#include "ZeqObserverGroup.h"
#include "ZeqUnknown.h"

namespace zeq {

// Keeps one observer group per observer interface, in the order the groups
// were added. Holds one reference on each listed group.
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

    template <class O>
    ZEQRESULT removeObserverGroup()
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::removeObserverGroup");
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
            auto* group = dynamic_cast<CZeqObserverGroup<O>*>(*it);
            if (!group)
                continue;
            // Empties the group whatever its own lock does: the group leaves
            // the list below and is told of no event again.
            static_cast<void>(group->removeAllMembers());
            m_groups.erase(it);
            group->Release();
            return ZEQ_S_OK;
        }
        return ZEQ_E_NOTFOUND;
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

    template <class O>
    ZEQRESULT addOneObserver(O* pObserver)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::addOneObserver");
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        return group ? group->addMember(pObserver) : ZEQ_E_NOTFOUND;
    }

    template <class O>
    ZEQRESULT removeOneObserver(O* pObserver)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail("CZeqObserverManager::removeOneObserver");
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        return group ? group->removeMember(pObserver) : ZEQ_E_NOTFOUND;
    }

    // Raises one event: `fn(observer)` for every member of the group of O,
    // under the manager's mutex and then the group's. `where` is the
    // notifying "Class::Method" for the trace of a null entry. The group is
    // kept alive across the walk, so a callback may even remove it. Nothing
    // is allocated. ZEQ_E_FAIL when there is no group of O or a lock cannot
    // be taken (nobody is told), else 0 (an empty group too).
    template <class O, class F>
    ZEQRESULT notifyObservers(const char* where, F&& fn)
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked())
            return LockFail(where);
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        if (!group)
            return ZEQ_E_FAIL;
        group->AddRef();
        const ZEQRESULT result = group->forEachMember(where, fn);
        group->Release();
        return result;
    }

private:
    // Grows the group list ahead of an append; false when memory runs out.
    [[nodiscard]] bool MakeRoomForOneGroup();
    // The error line of a refused operation; ZEQ_E_FAIL.
    [[nodiscard]] ZEQRESULT LockFail(const char* where);

    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<CZeqUnknown*> m_groups;
};

} // namespace zeq
