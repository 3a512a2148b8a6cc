#pragma once
#include <cstdint>

#include "kodo/IVyrVideoDeliverer.h"

namespace kodo {

// A source of pictures that hands each one to its deliverers. It holds one
// reference per appended deliverer.
class IVyrVideoProvider : public IVyrUnknown {
public:
    virtual int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) = 0;
    virtual int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) = 0;
};

// c89b50bf-76bc-4c04-8eb8-25b7d198a796
constexpr VyrInterfaceId VYRIID_IVyrVideoProvider = {
    0xc89b50bf, 0x76bc, 0x4c04, {0x8e, 0xb8, 0x25, 0xb7, 0xd1, 0x98, 0xa7, 0x96}};

} // namespace kodo
