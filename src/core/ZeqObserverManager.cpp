#include "ZeqObserverManager.h"

namespace zeq {

CZeqObserverManager::CZeqObserverManager() = default;

// Groups still listed are not released: their owners remove them first.
CZeqObserverManager::~CZeqObserverManager() = default;

ZEQRESULT CZeqObserverManager::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
}

} // namespace zeq
