#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"

namespace zeq {

// The local source view of a send track (IID_IZeqLocalSourceBase). It shares
// the track's reference count; its four operations are the track's own, so
// that the track interfaces that derive from it keep one IZeqUnknown.
class IZeqLocalSourceBase {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) = 0;
    virtual uint32_t GetRefCount() = 0;

protected:
    virtual ~IZeqLocalSourceBase() = default;
};

} // namespace zeq
