#pragma once
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoProvider.h"

namespace zeq {

// The deliverer face of an engine object; null when it offers none. The
// caller releases it.
template <class Object>
kodo::IVyrVideoDeliverer* DelivererOf(Object* object)
{
    void* view = nullptr;
    if (!object || object->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != 0)
        return nullptr;
    return static_cast<kodo::IVyrVideoDeliverer*>(view);
}

// Appends `deliverer` behind `object`'s provider face (add) or removes it,
// if the object offers one; the provider's answer is not read.
template <class Object>
void ChangeBehind(Object* object, kodo::IVyrVideoDeliverer* deliverer, bool add)
{
    void* view = nullptr;
    if (!object || !deliverer || object->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != 0 || !view)
        return;
    auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
    (void)(add ? provider->AppendDeliverer(deliverer) : provider->RemoveDeliverer(deliverer));
    provider->Release();
}

template <class Object>
void RemoveBehind(Object* object, kodo::IVyrVideoDeliverer* deliverer)
{
    ChangeBehind(object, deliverer, false);
}

} // namespace zeq
