#pragma once
#include <cstdint>
#include <cstring>

#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/VyrResult.h"
#include "fakes/RecordingRTPChannel.h"
#include "fakes/ShareTrackHarness.h"

namespace zeqtest {

// Hands `to` a mid-grey I420 picture of width x height, as the processing
// object would.
inline int32_t DeliverGreyPicture(kodo::IVyrVideoDeliverer* to, uint32_t width, uint32_t height, uint32_t frame)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    if (kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096) != kodo::VYR_OK || !allocator)
        return -1;
    kodo::video_frame_struct_ format{};
    format.eRawType = 1;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = 5.0f;
    format.uTimestamp = 1000 + uint64_t{frame} * 200;
    kodo::IVyrVideoSample* sample = nullptr;
    const int32_t made = allocator->GetVideoSample(format, &sample, 0);
    allocator->Release();
    if (made != kodo::VYR_OK || !sample)
        return -1;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        uint8_t* into = nullptr;
        uint64_t stride = 0;
        (void)sample->GetPlaneDataPointer(plane, &into);
        (void)sample->GetPlaneStride(plane, &stride);
        std::memset(into, 0x80, stride * (plane ? height / 2 : height));
    }
    const int32_t result = to->DeliverImage(sample);
    sample->Release();
    return result;
}

// An initialised share track whose source channel sends into `rtp`: the
// channel, or null. The test lets `rtp` go from the track
// (SetRTPChannel(nullptr)) before `rtp` goes.
inline kodo::IVyrVideoSourceChannel* SendInto(ShareTrackHarness* track, RecordingRTPChannel& rtp)
{
    kodo::IVyrVideoSourceChannel* const channel = track->SourceChannel();
    if (!channel || track->SetRTPChannel(&rtp) != ZEQ_S_OK || channel->StartSend() != kodo::VYR_OK)
        return nullptr;
    return channel;
}

} // namespace zeqtest
