#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqVideoSamplePackage.h"

namespace zeq {

// Makes video sample packages over new samples of the process-wide video
// sample allocator. Holds no state.
class CZeqVideoSamplePackageAllocator : public IZeqVideoPackageAllocator, public CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    // Answers only IID_IZeqUnknown.
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    // A package with one reference over a new sample of `pFormat`'s raw
    // format: ZEQ_E_INVALIDARG for a null format or out-pointer or a size
    // other than that of the record, ZEQ_E_OUTOFMEMORY when no sample can
    // be had (also before ZeqInit).
    ZEQRESULT GetPackage(_tagVideoRawFormatWithStride* pFormat, uint32_t size,
                         IZeqVideoSamplePackage** ppPackage) override;
};

} // namespace zeq
