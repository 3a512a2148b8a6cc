#pragma once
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
        if (getObserverGroup<O>())
            return ZEQ_S_FALSE;
        auto* group = new CZeqObserverGroup<O>();
        group->AddRef();
        m_groups.push_back(group);
        return ZEQ_S_OK;
    }

    template <class O>
    ZEQRESULT removeObserverGroup()
    {
        CRkMutexGuard guard(m_mutex);
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
            auto* group = dynamic_cast<CZeqObserverGroup<O>*>(*it);
            if (!group)
                continue;
            group->removeAllMembers();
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
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        return group ? group->addMember(pObserver) : ZEQ_E_NOTFOUND;
    }

    template <class O>
    ZEQRESULT removeOneObserver(O* pObserver)
    {
        CRkMutexGuard guard(m_mutex);
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        return group ? group->removeMember(pObserver) : ZEQ_E_NOTFOUND;
    }

    // Raises one event: `fn(observer)` for every member of the group of O,
    // under the manager's mutex and then the group's. `where` is the
    // notifying "Class::Method" for the trace of a null entry. The group is
    // kept alive across the walk, so a callback may even remove it. False
    // when the manager has no group of O.
    template <class O, class F>
    bool notifyObservers(const char* where, F&& fn)
    {
        CRkMutexGuard guard(m_mutex);
        CZeqObserverGroup<O>* group = getObserverGroup<O>();
        if (!group)
            return false;
        group->AddRef();
        group->forEachMember(where, fn);
        group->Release();
        return true;
    }

private:
    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<CZeqUnknown*> m_groups;
};

} // namespace zeq
