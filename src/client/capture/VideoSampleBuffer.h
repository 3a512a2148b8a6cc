#pragma once
#include "zeq/ZeqShareFramework.h"

namespace kodo {
class IVyrVideoSample;
}

namespace zeq {

// A frame buffer of the screen-capture framework over a video-engine
// sample: the framework writes the captured pixels straight into the
// sample's memory. Holds exactly one reference on the sample, which may be
// null. The framework owns the buffer and ends it with Release.
class VideoSampleBuffer : public ShareFrameBuffer {
public:
    // Takes over the caller's one reference on `sample`.
    explicit VideoSampleBuffer(kodo::IVyrVideoSample* sample);
    ~VideoSampleBuffer() override;
    VideoSampleBuffer(const VideoSampleBuffer&) = delete;
    VideoSampleBuffer& operator=(const VideoSampleBuffer&) = delete;

    int32_t SetFormat(int32_t width, int32_t height, int32_t stride) override;
    int32_t SetTimestamp(uint32_t timestamp) override;
    uint8_t* GetData() override;
    uint32_t GetDataLength() override;
    uint32_t GetStride() override;
    // Hands both pointers to the sample's mask-size query.
    int32_t ForwardToSample(void* first, void* second) override;
    void Release() override;

    // The wrapped sample, without a reference of its own.
    kodo::IVyrVideoSample* Sample() const { return m_pSample; }

private:
    kodo::IVyrVideoSample* m_pSample;
};

} // namespace zeq
