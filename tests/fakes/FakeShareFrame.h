#pragma once
#include <cstdint>
#include <vector>

#include "zeq/ZeqShareFramework.h"

namespace zeqtest {

// A captured frame whose every answer the test sets: pixel memory of its
// own (or the library buffer's), an optional buffer and native image.
class FakeShareFrame : public zeq::IShareFrame {
public:
    zeq::ShareFrameBuffer* GetFrameBuffer() override { return buffer; }
    void* GetNativeImage() override { return nativeImage; }
    uint32_t GetTimestamp() override { return timestamp; }
    uint8_t* GetData() override { return data; }
    int32_t GetDataLength() override { return length; }
    int32_t GetStride() override { return stride; }
    zeq::SHARE_FRAME_FORMAT GetFormat() override { return format; }
    void GetSize(int32_t* w, int32_t* h) override
    {
        *w = width;
        *h = height;
    }

    // Points the frame at memory of its own, filled with a byte pattern.
    void OwnPixels(int32_t w, int32_t h, int32_t s)
    {
        width = w;
        height = h;
        stride = s;
        pixels.resize(static_cast<size_t>(s) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + i / 251);
        data = pixels.data();
        length = static_cast<int32_t>(pixels.size());
    }

    zeq::ShareFrameBuffer* buffer = nullptr;
    void* nativeImage = nullptr;
    uint32_t timestamp = 1000;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t stride = 0;
    zeq::SHARE_FRAME_FORMAT format = zeq::SHARE_FRAME_FORMAT_BGRA;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

} // namespace zeqtest
