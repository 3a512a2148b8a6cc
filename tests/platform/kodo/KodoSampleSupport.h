#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSample.h"
#include "kodo/VyrResult.h"
#include "kodo/vyrclient.h"

namespace zeqtest {

// A new sample of the engine's allocator, of `rawType` and the size given,
// with its capture time; null when none can be had.
inline kodo::IVyrVideoSample* NewEngineSample(uint32_t rawType, int64_t width, int64_t height, uint64_t timestamp = 0)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    if (kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096) != kodo::VYR_OK)
        return nullptr;
    kodo::video_frame_struct_ format{};
    format.eRawType = rawType;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = 30.0f;
    format.uTimestamp = timestamp;
    kodo::IVyrVideoSample* sample = nullptr;
    (void)allocator->GetVideoSample(format, &sample, 0);
    allocator->Release();
    return sample;
}

} // namespace zeqtest
