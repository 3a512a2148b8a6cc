#include "ZeqHeapMem.h"

#include <cstdlib>

namespace zeq {

CZeqHeapMem::CZeqHeapMem(uint32_t alignment) : CZeqAlignedMem(alignment) {}

// The raw memory goes back here, while DoFree is still this class's.
CZeqHeapMem::~CZeqHeapMem() { Free(); }

ZEQRESULT CZeqHeapMem::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<CZeqMem*>(this), iid, ppInterface);
}

void* CZeqHeapMem::DoAllocate(uint32_t size, uint32_t& allocated)
{
    allocated = 0;
    if (size == 0)
        return nullptr;
    void* raw = std::malloc(size);
    if (raw)
        allocated = size;
    return raw;
}

void CZeqHeapMem::DoFree(void* raw) { std::free(raw); }

} // namespace zeq
