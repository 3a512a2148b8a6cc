#pragma once
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The frame-buffer factory handed to the screen-capture framework. It holds
// no state; its frame buffers over video-engine samples arrive with the
// screen-capture front end, and until then it has no buffer to give.
class VideoSampleBufferFactory : public ShareFrameBufferFactory {
public:
    ShareFrameBuffer* CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                   uint32_t timestamp) override;
    ~VideoSampleBufferFactory() override = default;
};

// The one process-wide factory, made on first call.
VideoSampleBufferFactory* GetVideoSampleBufferFactory();

} // namespace zeq
