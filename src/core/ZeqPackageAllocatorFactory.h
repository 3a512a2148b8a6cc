#pragma once
#include <atomic>
#include <cstdint>

#include "corekit/mutex.h"
#include "zeq/IZeqMediaPackageAllocator.h"

namespace zeq {

class CZeqPackage;
class CZeqPackageAllocatorLite;

// Creates the process-wide package allocators, at most one per alignment
// (0 to 128), and keeps the map through which dropped packages find the
// allocator of their alignment. The factory object itself has no state:
// dropping it leaves allocators and packages untouched.
class CZeqPackageAllocatorFactory {
public:
    static constexpr uint32_t kMaxAlignment = 128;

    // The singleton, made on first use; null only when it cannot be made.
    [[nodiscard]] static CZeqPackageAllocatorFactory* instance();
    // Deletes the singleton; the next instance() makes a new one.
    static void Release();

    // One new reference on the allocator of `alignment`, made when absent.
    [[nodiscard]] ZEQRESULT CreatePackageAllocator(uint32_t alignment, IZeqMediaPackageAllocator** ppAllocator);

    // A package whose last reference was dropped: into the free lists of
    // the allocator of its alignment, or deleted when there is none.
    static void HandOverDroppedPackage(CZeqPackage* package);

    // The lock of the allocator map, of every allocator's own count and of
    // the hand-over; it comes before any allocator's own lock.
    [[nodiscard]] static corekit::CRkMutexThreadRecursive& LifeMutex() { return sLifeMutex; }
    // Clears the map entry of an allocator whose count reached 0. Only
    // while LifeMutex() is held.
    static void ForgetAllocator(const CZeqPackageAllocatorLite* allocator);

private:
    CZeqPackageAllocatorFactory() = default;

    static CZeqPackageAllocatorLite* sLifeMap[kMaxAlignment + 1];
    static corekit::CRkMutexThreadRecursive sLifeMutex;
    static std::atomic<CZeqPackageAllocatorFactory*> m_instance;
    static corekit::CRkMutexThreadRecursive m_Mutex;
};

} // namespace zeq
