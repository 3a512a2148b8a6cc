/*
 * Wraps newly allocated samples as framework buffers and hands out the shared factory that does
 * so.
 */
#include "VideoSampleBufferFactory.h"

#include "ShareFrameFormat.h"
#include "VideoSampleBuffer.h"

namespace zeq {

ShareFrameBuffer* VideoSampleBufferFactory::CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height,
                                                         int32_t stride, uint32_t timestamp)
{
    kodo::IVyrVideoSample* sample = GetVyrVideoSample(eFormat, width, height, stride, timestamp);
    if (!sample)
        return nullptr;
    // The sample's one reference passes to the buffer, so it is not released here.
    return new VideoSampleBuffer(sample);
}

VideoSampleBufferFactory* GetVideoSampleBufferFactory()
{
    static VideoSampleBufferFactory factory;
    return &factory;
}

} // namespace zeq
