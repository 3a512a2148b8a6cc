#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "VideoSampleBufferFactory.h"
#include "ZeqDkExternalScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "corekit/trace.h"
#include "fakes/FakeShareFrame.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kStride = kWidth * 4;

class CountingOwner final : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample*) override
    {
        ++images;
        return ZEQ_S_OK;
    }
    int64_t images = 0;
};

// A started library and a capture engine over a counting owner.
class FrameRig {
public:
    FrameRig()
    {
        corekit::set_external_trace_mask(-1);
        static_cast<void>(ZeqInit(0));
        engine = static_cast<zeq::CZeqDkScreenCaptureEngine*>(zeq::ZeqCreateScreenCaptureEngine(&owner));
    }
    ~FrameRig()
    {
        engine->Release();
        static_cast<void>(ZeqUninit());
    }
    CountingOwner owner;
    zeq::CZeqDkScreenCaptureEngine* engine;
};

// Once per captured frame on the buffer road: the framework's buffer
// request, the conversion (the whole frame when `range(0)` is 0, a
// 1280 x 720 update otherwise; neither copies a pixel), delivery and the
// buffer's release.
void BM_FrameBufferRoad(benchmark::State& state)
{
    FrameRig rig;
    zeq::TAVRect rect = state.range(0) ? zeq::TAVRect{100, 100, 1380, 820} : zeq::TAVRect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        zeq::ShareFrameBuffer* buffer =
            zeq::GetVideoSampleBufferFactory()->CreateBuffer(zeq::SHARE_FRAME_FORMAT_BGRA, kWidth, kHeight, kStride, 1);
        zeqtest::FakeShareFrame frame;
        frame.buffer = buffer;
        frame.data = static_cast<uint8_t*>(buffer->GetData());
        frame.width = kWidth;
        frame.height = kHeight;
        frame.stride = kStride;
        frame.length = kStride * kHeight;
        rig.engine->OnCaptureData(&frame, rect);
        buffer->Release();
    }
    state.SetItemsProcessed(rig.owner.images);
}
BENCHMARK(BM_FrameBufferRoad)->Arg(0)->Arg(1);

// Once per frame without a library buffer: a new sample and one copy of
// the frame's bytes.
void BM_FrameCopyRoad(benchmark::State& state)
{
    FrameRig rig;
    zeqtest::FakeShareFrame frame;
    frame.OwnPixels(kWidth, kHeight, kStride);
    zeq::TAVRect rect{0, 0, kWidth, kHeight};
    for (auto _ : state)
        rig.engine->OnCaptureData(&frame, rect);
    state.SetItemsProcessed(rig.owner.images);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_FrameCopyRoad);

// Once per pushed frame of the external engine: a new sample, one copy of
// the frame's bytes and the delivery to the owner.
void BM_ExternalInputMediaData(benchmark::State& state)
{
    corekit::set_external_trace_mask(-1);
    static_cast<void>(ZeqInit(0));
    CountingOwner owner;
    auto* engine =
        static_cast<zeq::CZeqDkExternalScreenCaptureEngine*>(zeq::ZeqCreateScreenExternalCaptureEngine(&owner));
    static_cast<void>(engine->Start());
    std::vector<uint8_t> pixels(static_cast<size_t>(kStride) * kHeight, 0x5A);
    zeq::_tagVideoRawFormat raw{11, kWidth, kHeight, 15.0f, 0, {}};
    for (auto _ : state)
        static_cast<void>(engine->InputMediaData(
            0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), static_cast<uint32_t>(pixels.size())));
    state.SetItemsProcessed(owner.images);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
    engine->Release();
    static_cast<void>(ZeqUninit());
}
BENCHMARK(BM_ExternalInputMediaData);

// The baseline of all of them: a bare copy of one frame's bytes.
void BM_FrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(static_cast<size_t>(kStride) * kHeight, 0x5A);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_FrameMemcpy);

} // namespace
