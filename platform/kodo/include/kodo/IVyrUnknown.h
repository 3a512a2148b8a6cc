#pragma once
#include <cstdint>

#include "kodo/VyrInterfaceId.h"
#include "kodo/VyrResult.h"

namespace kodo {

// The root of the engine's reference-counted objects: the last Release
// frees the object; QueryInterface hands out another view with one more
// reference.
class IVyrUnknown {
protected:
    virtual ~IVyrUnknown() = default;

public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) = 0;
};

} // namespace kodo
