#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoDeliverer.h"

namespace kodo {

// The view of an object that hands pictures on: the deliverers appended
// behind it receive what it puts out. The list holds one reference per
// deliverer; appending one again keeps it once and answers VYR_S_ALREADY,
// removing one that is not in the list answers VYR_E_FAIL.
class IVyrVideoProvider : public IVyrUnknown {
public:
    virtual int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) = 0;
    virtual int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) = 0;
    // Encoded-frame hooks: the provider keeps the deliverer (one reference)
    // and hands every frame it encodes to the deliverer's
    // IVyrVideoTransport view. A provider that encodes nothing answers
    // VYR_E_NOTIMPL.
    virtual int32_t AddRTPDataHook(IVyrVideoDeliverer* /*deliverer*/) { return VYR_E_NOTIMPL; }
    virtual int32_t RemoveRTPDataHook(IVyrVideoDeliverer* /*deliverer*/) { return VYR_E_NOTIMPL; }
    // The deliverer gets at most one picture per `intervalMs`, judged by the
    // pictures' timestamps; 0 gives it every picture. A null deliverer is
    // refused (VYR_E_INVALIDARG), one not in the list changes nothing (VYR_OK).
    virtual int32_t ConfigVideoDeliverInterval(IVyrVideoDeliverer* /*deliverer*/, uint32_t /*intervalMs*/)
    {
        return VYR_E_NOTIMPL;
    }
};

// c89b50bf-76bc-4c04-8eb8-25b7d198a796
constexpr VyrInterfaceId VYRIID_IVyrVideoProvider = {
    0xc89b50bf, 0x76bc, 0x4c04, {0x8e, 0xb8, 0x25, 0xb7, 0xd1, 0x98, 0xa7, 0x96}, 0};

} // namespace kodo
