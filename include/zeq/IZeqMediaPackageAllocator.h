#pragma once
#include <cstdint>

#include "zeq/IZeqMediaPackage.h"

namespace zeq {

// A pool of media packages of one alignment. Dropped packages return to it
// and are handed out again, with the freed block that fits a request best.
class IZeqMediaPackageAllocator : public IZeqUnknown {
public:
    // One new package with a format block of `formatSize` bytes (none for 0)
    // and a data block of `dataSize` bytes (at least 1); timestamp, data
    // offset and data length are 0. Either size above what a block of the
    // allocator's alignment can describe in 32 bits (4294967295 without
    // alignment, 4294967040 at 128) is refused with ZEQ_E_OUTOFMEMORY.
    virtual ZEQRESULT GetPackage(ZeqMediaFormatType type, uint32_t formatSize, uint32_t dataSize,
                                 IZeqMediaPackage** ppPackage) = 0;
};

} // namespace zeq

extern "C" {

// One reference on the process-wide allocator without alignment. The first
// argument is not read: the application always gets the unaligned allocator.
ZEQRESULT ZeqCreateMediaPackageAllocator(uint32_t uReserved, zeq::IZeqMediaPackageAllocator** ppAllocator);

// Drops the allocator factory. Allocators and packages stay valid: the
// application releases its allocator references itself.
ZEQRESULT ZeqDestoryMediaPackageAllocator();

} // extern "C"
