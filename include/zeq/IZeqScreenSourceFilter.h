#pragma once
#include "zeq/IZeqScreenSource.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// Chooses share sources (IID_IZeqScreenSourceFilter). The library's own
// filter filters nothing, and a source enumerator takes no filter.
class IZeqScreenSourceFilter : public IZeqUnknown {
public:
    virtual ZEQRESULT GetFilterName(char* name, int& length) = 0;
    virtual ZEQRESULT Filter(IZeqScreenSource* source, bool& filtered) = 0;
    virtual ZEQRESULT GetFilter(void** filter) = 0;
};

} // namespace zeq
