#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace zeq {

// The implementation root of the package allocators.
class CZeqPackageAllocatorBase : public IZeqMediaPackageAllocator, public CZeqUnknown {};

} // namespace zeq
