#pragma once
// The put-back of a package, inline: the drop of every media packet ends
// here, under the life lock the factory's hand-over holds.
#include "ZeqMutexGuard.h"
#include "ZeqPackageAllocatorLite.h"
#include "ZeqTrace.h"

namespace zeq {

// The free lists take over the package's references on its blocks.
[[gnu::always_inline]] inline ZEQRESULT CZeqPackageAllocatorLite::releaseOwnPackage(CZeqPackage* package, bool dropped)
{
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorLite::ReleasePackage, lock fail" << self(this));
        return ZEQ_E_FAIL;
    }
    // Room first, so that nothing is moved unless everything fits.
    const CZeqHeapMem* format = package->GetFormatMem();
    const CZeqHeapMem* data = package->GetDataMem();
    const CZeqFreeMemList::Slot formatSlot =
        format ? m_freeFormatMems.MakeRoomFor(format->GetAllocatedSize()) : CZeqFreeMemList::Slot{0, true};
    const CZeqFreeMemList::Slot dataSlot =
        data ? m_freeDataMems.MakeRoomFor(data->GetAllocatedSize()) : CZeqFreeMemList::Slot{0, true};
    if (!formatSlot.valid || !dataSlot.valid || !m_freePackages.reserve_one())
        return ZEQ_E_OUTOFMEMORY;
    if (format)
        m_freeFormatMems.PutBack(formatSlot, package->TakeFormatMem());
    if (data) {
        m_graph.uFreeBytes += data->GetAllocatedSize();
        m_graph.uFreeCount += 1;
        m_freeDataMems.PutBack(dataSlot, package->TakeDataMem());
    }
    // The free list's reference. A dropped package's count has just
    // reached 0 and nobody else can reach it, so the count is set.
    if (dropped)
        (void)package->ReviveRef();
    else
        package->AddRef();
    m_freePackages.push_back(package);
    return ZEQ_S_OK;
}

} // namespace zeq
