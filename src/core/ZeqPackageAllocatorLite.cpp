#include "ZeqPackageAllocatorLite.h"

#include <algorithm>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqPackageAllocatorFactory.h"
#include "ZeqPackageAllocatorLiteRelease.h"
#include "ZeqTrace.h"
#include "ZeqWaitingMutexGuard.h"

namespace zeq {

namespace {

void ReleaseAll(CZeqFifo<CZeqPackage*>& list)
{
    while (!list.empty()) {
        if (CZeqPackage* package = list.pop_front())
            package->Release();
    }
}

} // namespace

CZeqPackageAllocatorLite::CZeqPackageAllocatorLite(uint32_t alignment) : m_uAlignment(alignment)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqPackageAllocatorLite::CZeqPackageAllocatorLite begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqPackageAllocatorLite::CZeqPackageAllocatorLite end" << kv("uiAllignment", m_uAlignment)
                                                                                 << self(this));
}

// Packages dropped here find no allocator of their own any more and delete
// themselves (or join a newer allocator of the same alignment).
CZeqPackageAllocatorLite::~CZeqPackageAllocatorLite()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqPackageAllocatorLite::~CZeqPackageAllocatorLite begin" << self(this));
    m_freeFormatMems.ReleaseAll();
    m_freeDataMems.ReleaseAll();
    ReleaseAll(m_freePackages);
    ZEQ_TRACE_INFO_LINE("CZeqPackageAllocatorLite::~CZeqPackageAllocatorLite end" << self(this));
}

uint32_t CZeqPackageAllocatorLite::AddRef()
{
    CZeqWaitingMutexGuard guard(CZeqPackageAllocatorFactory::LifeMutex());
    // The caller already holds a reference (the factory holds the lock when
    // it takes the first one), so the count cannot reach 0 meanwhile: it is
    // raised also without the lock, as a refused AddRef would be released
    // once too often later.
    if (!guard.IsLocked())
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::AddRef, lock fail" << self(this));
    return ++m_uRefCount;
}

uint32_t CZeqPackageAllocatorLite::Release()
{
    uint32_t count = 0;
    {
        CZeqWaitingMutexGuard guard(CZeqPackageAllocatorFactory::LifeMutex());
        count = --m_uRefCount;
        if (count == 0 && !guard.IsLocked()) {
            // Without the lock a dropped package may be handing itself over
            // right now: the allocator stays in the map, unused, and the
            // next request for its alignment takes it up again.
            ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::Release, lock fail, allocator kept" << self(this));
            return count;
        }
        if (count == 0)
            CZeqPackageAllocatorFactory::ForgetAllocator(this);
    }
    if (count == 0)
        delete this;
    return count;
}

uint32_t CZeqPackageAllocatorLite::GetRefCount() { return m_uRefCount.load(); }

ZEQRESULT CZeqPackageAllocatorLite::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaPackageAllocator*>(this), iid, ppInterface);
}

ZEQRESULT CZeqPackageAllocatorLite::GetPackage(ZeqMediaFormatType type, uint32_t formatSize, uint32_t dataSize,
                                               IZeqMediaPackage** ppPackage)
{
    if (dataSize == 0 || !ppPackage) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::GetPackage, invalid argument"
                             << kv("dataSize", dataSize) << kv("ppPackage", static_cast<const void*>(ppPackage))
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // No block can hold more; refused here, a request would first take a
    // pooled block that fits nothing and drop it.
    if (dataSize > GetMaxPackageSize() || formatSize > GetMaxPackageSize()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::GetPackage, size too large"
                             << kv("dataSize", dataSize) << kv("formatSize", formatSize)
                             << kv("maxSize", GetMaxPackageSize()) << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::GetPackage, lock fail" << self(this));
        return ZEQ_E_FAIL;
    }
    CZeqHeapMem* format = nullptr;
    if (formatSize != 0) {
        format = generateFormatMem(formatSize);
        if (!format)
            return ZEQ_E_FAIL;
    }
    CZeqHeapMem* data = generateDataMem(dataSize);
    if (!data) {
        if (format)
            format->Release();
        return ZEQ_E_FAIL;
    }
    // The package takes over the references on both blocks.
    CZeqPackage* package = generatePackageObject(type, data, format);
    if (!package) {
        data->Release();
        if (format)
            format->Release();
        return ZEQ_E_FAIL;
    }
    *ppPackage = package;
    return ZEQ_S_OK;
}

// The helpers of a request are forced inline into GetPackage (the inline
// keyword alone does not do it): per packet, their calls cost about as
// much as their work.
[[gnu::always_inline]] inline CZeqPackage*
CZeqPackageAllocatorLite::generatePackageObject(ZeqMediaFormatType type, CZeqHeapMem* data, CZeqHeapMem* format)
{
    if (m_freePackages.empty()) {
        auto* package = new (std::nothrow) CZeqPackage(nullptr, nullptr, m_uAlignment);
        if (!package)
            return nullptr;
        package->AddRef();
        package->StartUse(type, data, format);
        return package;
    }
    // The free list's reference becomes the caller's.
    CZeqPackage* package = m_freePackages.pop_front();
    if (!package) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::generatePackageObject, get a NULL package from free list"
                             << self(this));
        return nullptr;
    }
    package->StartUse(type, data, format);
    return package;
}

[[gnu::always_inline]] inline CZeqHeapMem* CZeqPackageAllocatorLite::generateFormatMem(uint32_t size)
{
    CZeqHeapMem* mem = generateMem(m_freeFormatMems, size, false);
    if (!mem)
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::generateFormatMem, allocate fail" << kv("size", size)
                                                                                          << self(this));
    return mem;
}

[[gnu::always_inline]] inline CZeqHeapMem* CZeqPackageAllocatorLite::generateDataMem(uint32_t size)
{
    CZeqHeapMem* mem = generateMem(m_freeDataMems, size, true);
    if (!mem)
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::generateDataMem, allocate fail" << kv("size", size)
                                                                                        << self(this));
    return mem;
}

[[gnu::always_inline]] inline CZeqHeapMem* CZeqPackageAllocatorLite::generateMem(MemList& freeList, uint32_t size,
                                                                                 bool isData)
{
    if (CZeqHeapMem* reused = reuseFreeMem(freeList, size, isData))
        return reused;
    return makeNewMem(size, isData);
}

// A taken block that cannot be resized is dropped.
[[gnu::always_inline]] inline CZeqHeapMem* CZeqPackageAllocatorLite::reuseFreeMem(MemList& freeList, uint32_t size,
                                                                                  bool isData)
{
    CZeqHeapMem* mem = getMostEconomicHeapObject(freeList, size);
    if (!mem)
        return nullptr;
    if (isData) {
        m_graph.uFreeBytes -= mem->GetAllocatedSize();
        m_graph.uFreeCount -= 1;
    }
    // Mostly the block covers the request and keeps its memory.
    if (mem->ReuseIfCovers(size))
        return mem;
    if (isData)
        m_graph.uAllocatedBytes -= mem->GetAllocatedSize();
    if (!mem->Reallocate(size)) {
        mem->Release();
        return nullptr;
    }
    if (isData)
        m_graph.uAllocatedBytes += mem->GetAllocatedSize();
    return mem;
}

CZeqHeapMem* CZeqPackageAllocatorLite::makeNewMem(uint32_t size, bool isData)
{
    auto* mem = new (std::nothrow) CZeqHeapMem(m_uAlignment);
    if (!mem)
        return nullptr;
    if (!mem->Allocate(size)) {
        delete mem;
        return nullptr;
    }
    mem->AddRef();
    if (isData) {
        m_graph.uAllocatedBytes += mem->GetAllocatedSize();
        m_graph.uAllocatedCount += 1;
    }
    return mem;
}

// An exact fit is taken at once; otherwise the smallest block with spare
// room, else the largest of the blocks that are too small (the first one on
// ties in both cases).
[[gnu::always_inline]] inline CZeqHeapMem* CZeqPackageAllocatorLite::getMostEconomicHeapObject(MemList& freeList,
                                                                                               uint32_t size) const
{
    return freeList.TakeMostEconomic(WantedBytes(size, m_uAlignment));
}

ZEQRESULT CZeqPackageAllocatorLite::ReleasePackage(IZeqMediaPackage* package)
{
    auto* own = dynamic_cast<CZeqPackage*>(package);
    if (!own) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::ReleasePackage, invalid argument"
                             << kv("package", static_cast<const void*>(package)) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return releaseOwnPackage(own, false);
}

void CZeqPackageAllocatorLite::Report(_packagesGraph& graph)
{
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::Report, lock fail" << self(this));
        return;
    }
    graph = m_graph;
}

} // namespace zeq
