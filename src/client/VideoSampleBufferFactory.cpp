/*
 * Answers a request for a frame buffer with an error trace and null, so callers must cope with
 * getting no buffer.
 */
#include "VideoSampleBufferFactory.h"

#include "ZeqTrace.h"

namespace zeq {

ShareFrameBuffer* VideoSampleBufferFactory::CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height,
                                                         int32_t stride, uint32_t)
{
    ZEQ_TRACE_ERROR_LINE("VideoSampleBufferFactory::CreateBuffer, not implemented"
                         << kv("eFormat", static_cast<int32_t>(eFormat)) << kv("width", width)
                         << kv("height", height) << kv("stride", stride) << self(this));
    return nullptr;
}

VideoSampleBufferFactory* GetVideoSampleBufferFactory()
{
    // Initialised once even under concurrent first calls; callers share this object and must not
    // delete it.
    static VideoSampleBufferFactory factory;
    return &factory;
}

} // namespace zeq
