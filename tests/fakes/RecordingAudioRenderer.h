#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "fakes/FakeExternalRenderer.h"
#include "zeq/ZeqMediaTypes.h"

// An application renderer that keeps what its last raw-media call was given
// and answers with a chosen result, or runs a chosen action in its place
// (to throw, or to wait for the test).
namespace zeqtest {

class RecordingAudioRenderer : public FakeExternalRenderer {
public:
    explicit RecordingAudioRenderer(int32_t type = 4) : FakeExternalRenderer(type) {}

    ZEQRESULT RenderMediaData(int64_t timestamp, zeq::ZeqMediaFormatType type, void* format, uint8_t* data,
                              uint32_t length) override
    {
        ++calls;
        lastTimestamp = timestamp;
        lastType = type;
        lastFormat = *static_cast<const zeq::_tagAudioRawFormat*>(format);
        lastData = data;
        lastLength = length;
        if (action)
            return action();
        return result;
    }
    using FakeExternalRenderer::RenderMediaData;

    std::atomic<int> calls{0};
    int64_t lastTimestamp = 0;
    zeq::ZeqMediaFormatType lastType = static_cast<zeq::ZeqMediaFormatType>(-1);
    zeq::_tagAudioRawFormat lastFormat{};
    const uint8_t* lastData = nullptr;
    uint32_t lastLength = 0;

    ZEQRESULT result = ZEQ_S_OK;
    std::function<ZEQRESULT()> action;
};

} // namespace zeqtest
