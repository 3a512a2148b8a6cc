/*
 * Builds a package in two steps: an empty package first, then a sample from the process-wide
 * allocator, which SetVideoSample attaches. NewSample gives back only samples whose memory can be
 * reached, so a package that leaves GetPackage has pixels behind it. Each failure path releases
 * what was made so far and leaves the caller's out-pointer unwritten.
 */
#include "ZeqVideoSamplePackageAllocator.h"

#include <new>

#include "ZeqTrace.h"
#include "ZeqVideoSampleAllocator.h"
#include "ZeqVideoSamplePackage.h"
#include "kodo/IVyrVideoSample.h"

namespace zeq {

namespace {

// The reverse of the package's CopyFormat, field for field: uReserved1 carries the timestamp and
// the first byte of uReserved2 the engine's reserved byte.
kodo::video_frame_struct_ EngineFormatOf(const _tagVideoRawFormat& raw)
{
    kodo::video_frame_struct_ format{};
    format.eRawType = static_cast<uint32_t>(raw.eRawType);
    format.iWidth = raw.iWidth;
    format.iHeight = raw.iHeight;
    format.fFrameRate = raw.fFrameRate;
    format.uTimestamp = raw.uReserved1;
    format.uReserved = raw.uReserved2[0];
    return format;
}

// A new sample of the process-wide allocator with memory behind it, one
// reference for the caller; null when there is none.
kodo::IVyrVideoSample* NewSample(const _tagVideoRawFormat& raw)
{
    // This local reference keeps the allocator alive through the call below, even if another
    // thread exchanges it meanwhile.
    const VideoSampleAllocatorRef allocator = VideoSampleAllocator();
    if (!allocator)
        return nullptr;
    kodo::IVyrVideoSample* sample = nullptr;
    const int32_t made = allocator->GetVideoSample(EngineFormatOf(raw), &sample, 0);
    uint8_t* data = nullptr;
    if (made == kodo::VYR_OK && sample && sample->GetDataPointer(&data) == kodo::VYR_OK && data)
        return sample;
    // Reached also when a sample was made but has no memory; its reference must be given back
    // here, as the caller sees only null.
    if (sample)
        sample->Release();
    return nullptr;
}

} // namespace

ZEQRESULT CZeqVideoSamplePackageAllocator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqVideoPackageAllocator*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoSamplePackageAllocator::GetPackage(_tagVideoRawFormatWithStride* pFormat, uint32_t size,
                                                      IZeqVideoSamplePackage** ppPackage)
{
    // The size must match exactly, so a caller built with another layout of the record is turned
    // away before any field is read.
    if (!pFormat || size != sizeof(_tagVideoRawFormatWithStride) || !ppPackage) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoSamplePackageAllocator::GetPackage, invalid argument" << kv("size", size)
                                                                                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    auto* package = new (std::nothrow) CZeqVideoSamplePackage();
    if (!package)
        return ZEQ_E_OUTOFMEMORY;
    package->AddRef();
    kodo::IVyrVideoSample* sample = NewSample(pFormat->stVideoRawFormat);
    if (!sample) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoSamplePackageAllocator::GetPackage, no video sample" << self(this));
        package->Release();
        return ZEQ_E_OUTOFMEMORY;
    }
    (void)package->SetVideoSample(sample);
    // The allocator handed the sample out with one reference for us; the
    // package holds its own now.
    sample->Release();
    *ppPackage = package;
    return ZEQ_S_OK;
}

} // namespace zeq
