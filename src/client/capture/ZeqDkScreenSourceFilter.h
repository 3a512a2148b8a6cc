#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqScreenSourceFilter.h"

namespace zeq {

// The library's share-source filter: it filters nothing, every operation
// fails (no enumerator takes a filter). Made by the application only.
class CZeqDkScreenSourceFilter : public CZeqUnknown, public IZeqScreenSourceFilter {
public:
    CZeqDkScreenSourceFilter() = default;
    ~CZeqDkScreenSourceFilter() override = default;

    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    ZEQ_IMPLEMENT_REFCOUNT()

    ZEQRESULT GetFilterName(char* name, int& length) override;
    ZEQRESULT Filter(IZeqScreenSource* source, bool& filtered) override;
    ZEQRESULT GetFilter(void** filter) override;
};

} // namespace zeq
