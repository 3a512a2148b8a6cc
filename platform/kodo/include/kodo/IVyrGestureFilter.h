#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"

namespace kodo {

// The engine's hand-gesture filter. Reference counted. It is a deliverer
// (QueryInterface with VYRIID_IVyrVideoDeliverer) and a provider
// (VYRIID_IVyrVideoProvider): pictures delivered to it go on unchanged to
// the deliverers behind it.
class IVyrGestureFilter : public IVyrUnknown {
};

} // namespace kodo
