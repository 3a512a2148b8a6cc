#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeqFifo.h"
#include "ZeqFreeMemList.h"
#include "ZeqHeapMem.h"
#include "ZeqPackage.h"
#include "ZeqPackageAllocatorBase.h"
#include "corekit/mutex.h"

namespace zeq {

// What an allocator reports of its data blocks.
struct _packagesGraph {
    uint32_t uAllocatedBytes; // bytes of all data blocks that exist, in use or free
    uint32_t uAllocatedCount; // data blocks made
    uint32_t uFreeBytes;      // bytes of the data blocks in the free list
    uint32_t uFreeCount;      // data blocks in the free list
};
static_assert(sizeof(_packagesGraph) == 16, "packages graph is 16 bytes");
static_assert(offsetof(_packagesGraph, uAllocatedCount) == 4, "allocated count at 4");
static_assert(offsetof(_packagesGraph, uFreeBytes) == 8, "free bytes at 8");
static_assert(offsetof(_packagesGraph, uFreeCount) == 12, "free count at 12");

// A pool of packages of one alignment. Dropped packages come back through
// ReleasePackage; their package objects, format blocks and data blocks wait
// in free lists and are handed out again, each block chosen by best fit.
// Its lifetime follows its own count, guarded by the factory's life lock.
class CZeqPackageAllocatorLite : public CZeqPackageAllocatorBase {
public:
    explicit CZeqPackageAllocatorLite(uint32_t alignment);
    ~CZeqPackageAllocatorLite() override;

    uint32_t AddRef() override;
    // The last release clears the factory's map entry, then deletes.
    uint32_t Release() override;
    uint32_t GetRefCount() override;
    // Answers only IID_IZeqUnknown.
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetPackage(ZeqMediaFormatType type, uint32_t formatSize, uint32_t dataSize,
                         IZeqMediaPackage** ppPackage) override;

    // Takes a dropped package's blocks and the package into the free lists.
    [[nodiscard]] virtual ZEQRESULT ReleasePackage(IZeqMediaPackage* package);
    // The same for a package known to be one of ours; `dropped` when its
    // last reference is gone (the drop path). Defined inline in
    // ZeqPackageAllocatorLiteRelease.h, which its callers include.
    [[nodiscard]] inline ZEQRESULT releaseOwnPackage(CZeqPackage* package, bool dropped);
    virtual void Report(_packagesGraph& graph);

    [[nodiscard]] uint32_t GetAlignment() const { return m_uAlignment; }
    // The largest data or format size GetPackage serves; larger ones are
    // refused with ZEQ_E_OUTOFMEMORY before the pool is touched. The cap is
    // well above the largest raw picture the library moves (an 8K RGBA frame
    // is 127 MiB) and keeps a bad size from a peer or a caller from asking
    // the heap for gigabytes; a huge alignment lowers it to what a block of
    // that alignment can describe.
    static constexpr uint32_t kMaxPackageBytes = 256u << 20;
    [[nodiscard]] uint32_t GetMaxPackageSize() const
    {
        const uint32_t describable = LargestRequest(m_uAlignment);
        return describable < kMaxPackageBytes ? describable : kMaxPackageBytes;
    }

private:
    using MemList = CZeqFreeMemList;

    // Each hands back a block with one reference for the caller, or null.
    [[nodiscard]] CZeqHeapMem* generateFormatMem(uint32_t size);
    [[nodiscard]] CZeqHeapMem* generateDataMem(uint32_t size);
    [[nodiscard]] CZeqHeapMem* generateMem(MemList& freeList, uint32_t size, bool isData);
    [[nodiscard]] CZeqHeapMem* reuseFreeMem(MemList& freeList, uint32_t size, bool isData);
    [[nodiscard]] CZeqHeapMem* makeNewMem(uint32_t size, bool isData);
    // The package with the blocks, started for `type`, and one reference for
    // the caller, or null.
    [[nodiscard]] CZeqPackage* generatePackageObject(ZeqMediaFormatType type, CZeqHeapMem* data, CZeqHeapMem* format);
    // Takes the best-fitting block out of the list; null when it has none.
    [[nodiscard]] CZeqHeapMem* getMostEconomicHeapObject(MemList& freeList, uint32_t size) const;

    const uint32_t m_uAlignment;
    corekit::CRkMutexThreadRecursive m_mutex;
    CZeqFifo<CZeqPackage*> m_freePackages;
    MemList m_freeFormatMems;
    MemList m_freeDataMems;
    _packagesGraph m_graph{};
    std::atomic<uint32_t> m_uRefCount{0};
};

} // namespace zeq
