#pragma once
#include "ZeqObjectRef.h"
#include "kodo/IVyrVideoSample.h"

namespace zeq {

using VideoSampleAllocatorRef = CZeqObjectRef<kodo::IVyrVideoSampleAllocator>;

// The video engine's process-wide sample allocator: made by the first
// ZeqInit, released by the last ZeqUninit, empty outside that span. The
// capture threads read it while ZeqUninit on the application's thread takes
// it out, so it is read and replaced only under one mutex and a reader works
// on the reference it gets, never on the slot.
[[nodiscard]] VideoSampleAllocatorRef VideoSampleAllocator();
// Puts `allocator` in place (its reference taken over) and hands back the
// one it replaces, to be let go by the caller.
[[nodiscard]] VideoSampleAllocatorRef ExchangeVideoSampleAllocator(kodo::IVyrVideoSampleAllocator* allocator);

} // namespace zeq
