#include "processing_sample.h"

#include "kodo/VyrResult.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {
constexpr uint32_t kAllocatorAlignment = 64;
constexpr uint32_t kAllocatorMaxSide = 30000;
} // namespace

int32_t NewSampleOf(const video_frame_struct_& format, IVyrVideoSample** sample)
{
    *sample = nullptr;
    IVyrVideoSampleAllocator* allocator = nullptr;
    if (CreateVideoSampleAllocator2(kAllocatorAlignment, &allocator, kAllocatorMaxSide, kAllocatorMaxSide) != VYR_OK ||
        !allocator)
        return VYR_E_OUTOFMEMORY;
    const int32_t made = allocator->GetVideoSample(format, sample, 0);
    allocator->Release();
    if (made != VYR_OK || !*sample) {
        *sample = nullptr;
        return made != VYR_OK ? made : VYR_E_OUTOFMEMORY;
    }
    return VYR_OK;
}

bool PlanesOf(IVyrVideoSample* from, IVyrVideoSample* to, uint32_t plane, PlanePair& out)
{
    return from->GetPlaneDataPointer(plane, &out.from) == VYR_OK && to->GetPlaneDataPointer(plane, &out.to) == VYR_OK &&
           from->GetPlaneStride(plane, &out.fromStride) == VYR_OK &&
           to->GetPlaneStride(plane, &out.toStride) == VYR_OK && out.from && out.to;
}

} // namespace kodo
