#pragma once
#include <cstdint>

#include "ZeqAlignedMem.h"
#include "ZeqUnknown.h"

namespace zeq {

// An aligned memory block from the C heap, shared by reference count
// between media packages and the free lists of their allocator.
class CZeqHeapMem final : public CZeqAlignedMem, public CZeqUnknown {
public:
    explicit CZeqHeapMem(uint32_t alignment);
    ~CZeqHeapMem() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    // Answers only IID_IZeqUnknown.
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    void* DoAllocate(uint32_t size, uint32_t& allocated) override;
    void DoFree(void* raw) override;
};

} // namespace zeq
