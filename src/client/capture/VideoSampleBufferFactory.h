#pragma once
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The frame-buffer factory handed to the screen-capture framework. It holds
// no state: each buffer is a video-engine sample from the process-wide
// allocator, so it has buffers to give only between ZeqInit and ZeqUninit.
class VideoSampleBufferFactory : public ShareFrameBufferFactory {
public:
    ShareFrameBuffer* CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                   uint32_t timestamp) override;
    ~VideoSampleBufferFactory() override = default;
};

// The one process-wide factory, made on first call.
VideoSampleBufferFactory* GetVideoSampleBufferFactory();

} // namespace zeq
