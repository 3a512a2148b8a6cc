#include "ZeqDkScreenSourceFilter.h"

namespace zeq {

ZEQRESULT CZeqDkScreenSourceFilter::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenSourceFilter, IZeqScreenSourceFilter)
    return QueryUnknown(static_cast<IZeqScreenSourceFilter*>(this), iid, ppInterface);
}

ZEQRESULT CZeqDkScreenSourceFilter::GetFilterName(char*, int&) { return ZEQ_E_FAIL; }
ZEQRESULT CZeqDkScreenSourceFilter::Filter(IZeqScreenSource*, bool&) { return ZEQ_E_FAIL; }
ZEQRESULT CZeqDkScreenSourceFilter::GetFilter(void**) { return ZEQ_E_FAIL; }

} // namespace zeq
