/*
 * Keeps one global allocator pointer behind one mutex. A reader gets its reference while the lock
 * is held, so an exchange cannot let the allocator go in between.
 */
#include "ZeqVideoSampleAllocator.h"

#include <mutex>
#include <utility>

namespace zeq {

namespace {

std::mutex g_mutexVideoSampleAllocator;
kodo::IVyrVideoSampleAllocator* g_pVideoSampleAllocator = nullptr;

} // namespace

VideoSampleAllocatorRef VideoSampleAllocator()
{
    std::lock_guard<std::mutex> lock(g_mutexVideoSampleAllocator);
    return VideoSampleAllocatorRef(g_pVideoSampleAllocator);
}

VideoSampleAllocatorRef ExchangeVideoSampleAllocator(kodo::IVyrVideoSampleAllocator* allocator)
{
    std::lock_guard<std::mutex> lock(g_mutexVideoSampleAllocator);
    // Adopt moves the slot's own reference to the caller uncounted, so the final release runs
    // after the lock is dropped.
    return VideoSampleAllocatorRef::Adopt(std::exchange(g_pVideoSampleAllocator, allocator));
}

} // namespace zeq
