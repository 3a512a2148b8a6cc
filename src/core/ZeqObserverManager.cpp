#include "ZeqObserverManager.h"

#include <new>

namespace zeq {

CZeqObserverManager::CZeqObserverManager() = default;

// Groups still listed are not released: their owners remove them first.
// The manager holds one reference on each group still listed; an owner
// that never removed a group would otherwise leave it behind.
CZeqObserverManager::~CZeqObserverManager()
{
    for (CZeqUnknown* group : m_groups)
        static_cast<void>(group->InternalRelease());
    m_groups.clear();
}

ZEQRESULT CZeqObserverManager::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
}

bool CZeqObserverManager::MakeRoomForOneGroup()
{
    if (m_groups.size() < m_groups.capacity())
        return true;
    try {
        m_groups.reserve(m_groups.size() + 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ZEQRESULT CZeqObserverManager::LockFail(const char* where)
{
    ZEQ_TRACE_ERROR_LINE(where << ", lock fail" << self(this));
    return ZEQ_E_FAIL;
}

} // namespace zeq
