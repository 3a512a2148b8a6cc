#pragma once
// Application objects of the audio tracks' renderer, processing and
// pulled-playback faces: a renderer that keeps the PCM it is pushed, one
// that pulls through the answerer it is given, and a playback sink of the
// engine's side for the platform.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "fakes/FakeExternalRenderer.h"
#include "tavaudioengine/ITavAeAudioPlaybackDataSink.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeqtest {

// Keeps the samples of every block pushed to it (16-bit PCM) and the format
// of the last one; answers with `result`.
class CollectingRenderer : public FakeExternalRenderer {
public:
    explicit CollectingRenderer(int32_t type) : FakeExternalRenderer(type) {}

    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType type, void* format, uint8_t* data,
                              uint32_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++blocks;
        lastType = type;
        lastFormat = *static_cast<const zeq::_tagAudioRawFormat*>(format);
        lastLength = length;
        const size_t count = length / sizeof(int16_t);
        const size_t before = samples.size();
        samples.resize(before + count);
        std::memcpy(samples.data() + before, data, count * sizeof(int16_t));
        return result;
    }
    using FakeExternalRenderer::RenderMediaData;

    std::vector<int16_t> Samples()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples;
    }
    int Blocks()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks;
    }

    std::mutex mutex;
    int blocks = 0;
    zeq::ZeqMediaFormatType lastType = static_cast<zeq::ZeqMediaFormatType>(-1);
    zeq::_tagAudioRawFormat lastFormat{};
    uint32_t lastLength = 0;
    std::vector<int16_t> samples;
    ZEQRESULT result = ZEQ_S_OK;
};

// A pull-mode renderer: keeps the answerer a track registers and pulls
// through it.
class PullRenderer : public FakeExternalRenderer {
public:
    explicit PullRenderer(int32_t type = 0) : FakeExternalRenderer(type) {}

    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer* a) override
    {
        ++registrations;
        answerer.store(a);
        return registerResult;
    }
    ZEQRESULT UnregisterRequestAnswerer() override
    {
        ++unregistrations;
        answerer.store(nullptr);
        return unregisterResult;
    }
    // One pull of `bytes` bytes: the answerer's result, the bytes it gave in
    // `data` and the format it wrote.
    ZEQRESULT Pull(uint32_t bytes, std::vector<uint8_t>& data, zeq::_tagAudioRawFormat* format)
    {
        zeq::IZeqExternalRenderAnswerer* a = answerer.load();
        if (!a)
            return ZEQ_E_FAIL;
        data.assign(bytes, 0xEE);
        int64_t timestamp = -1;
        auto type = static_cast<zeq::ZeqMediaFormatType>(-1);
        uint32_t length = bytes;
        const ZEQRESULT result = a->OnRequestData(timestamp, type, format, data.data(), length);
        data.resize(result == ZEQ_S_OK ? length : 0);
        return result;
    }

    std::atomic<zeq::IZeqExternalRenderAnswerer*> answerer{nullptr};
    std::atomic<int> registrations{0};
    std::atomic<int> unregistrations{0};
    ZEQRESULT registerResult = ZEQ_S_OK;
    ZEQRESULT unregisterResult = ZEQ_S_OK;
};

// The engine's side of a platform: writes `fill` into the room it is given
// (at most `answer` bytes) and answers `answer`, which may lie.
class FixedPlaybackSink : public ITavAeAudioPlaybackDataSink {
public:
    int32_t ReadPlaybackData(uint8_t* data, uint32_t length, int32_t mode) override
    {
        ++reads;
        lastLength = length;
        lastMode = mode;
        const int32_t n = answer < 0 ? answer : std::min<int32_t>(answer, static_cast<int32_t>(length));
        if (n > 0)
            std::memset(data, fill, static_cast<size_t>(n));
        return answer;
    }
    int reads = 0;
    uint32_t lastLength = 0;
    int32_t lastMode = 0;
    int32_t answer = 0;
    uint8_t fill = 0x11;
};

} // namespace zeqtest
