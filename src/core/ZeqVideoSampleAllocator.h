#pragma once

namespace kodo {
class IVyrVideoSampleAllocator;
}

// The video engine's process-wide sample allocator: made by the first
// ZeqInit, released by the last ZeqUninit, null outside that span.
extern kodo::IVyrVideoSampleAllocator* g_pVideoSampleAllocator;
