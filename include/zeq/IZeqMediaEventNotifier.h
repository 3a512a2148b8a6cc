#pragma once
#include "zeq/IZeqUnknown.h"

namespace zeq {

// Marker interface of every object that accepts observers. Each derived
// notifier interface declares an AddObserver/RemoveObserver pair per
// observer interface it serves.
class IZeqMediaEventNotifier : public IZeqUnknown {};

} // namespace zeq
