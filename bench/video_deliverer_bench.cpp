/*
 * Times the external video deliverer on its two inputs: encoded frames through SendData and
 * decoded samples through DeliverImage. Both benchmarks build a deliverer over a fake renderer on
 * the stack, and release it before that renderer goes out of scope. Throughput is taken from the
 * renderer's own count, so only frames that reached it are reported.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ZeqExternalVideoDeliverer.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/IVyrVideoSample.h"

namespace {

class WantsRawType : public zeqtest::FakeExternalRenderer {
public:
    explicit WantsRawType(int32_t raw) : FakeExternalRenderer(0), m_iRaw(raw) {}
    int32_t GetRequestedVideoRawType() override { return m_iRaw; }

private:
    const int32_t m_iRaw;
};

// The caller owns the returned reference and gives it back with Release.
kodo::IVyrVideoDeliverer* MakeDeliverer(zeq::IZeqExternalRenderer* renderer)
{
    corekit::set_external_trace_mask(-1);
    kodo::IVyrVideoDeliverer* deliverer = nullptr;
    (void)zeq::CreateExternalVideoDeliverer(renderer, nullptr, &deliverer);
    return deliverer;
}

// Once per encoded frame: the render mutex, a 64-byte record on the stack
// and one call into the renderer.
void BM_SendData(benchmark::State& state)
{
    zeqtest::FakeExternalRenderer renderer(10);
    kodo::IVyrVideoDeliverer* deliverer = MakeDeliverer(&renderer);
    // A second interface of the same object, reached by a cast that takes no reference, so the one
    // Release of the deliverer covers both.
    auto* transport = dynamic_cast<kodo::IVyrVideoTransport*>(deliverer);
    kodo::video_frame_struct_ frame{};
    frame.iWidth = 1280;
    frame.iHeight = 720;
    uint8_t bytes[1200] = {};
    for (auto _ : state) {
        ++frame.uTimestamp;
        benchmark::DoNotOptimize(transport->SendData(frame, bytes, sizeof bytes, 4));
    }
    state.SetItemsProcessed(renderer.rendered);
    deliverer->Release();
}
BENCHMARK(BM_SendData);

// Once per decoded picture: one package over the engine's sample, with a
// conversion into the raw type the renderer asks for when `range(0)` is 1.
void BM_DeliverImage(benchmark::State& state)
{
    const bool convert = state.range(0) != 0;
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    (void)kodo::CreateVideoSampleAllocator2(64, &allocator, 1920, 1080);
    allocator->AddRef();
    // The previous allocator is kept in `saved`, because the exchange affects the whole library
    // and must be undone after the run.
    zeq::VideoSampleAllocatorRef saved = zeq::ExchangeVideoSampleAllocator(allocator);
    kodo::video_frame_struct_ format{};
    format.eRawType = 1;
    format.iWidth = 320;
    format.iHeight = 180;
    kodo::IVyrVideoSample* sample = nullptr;
    (void)allocator->GetVideoSample(format, &sample, 1);

    // The sample is of raw type 1; asking for 11 forces the conversion, while 0 is the run without
    // one.
    WantsRawType renderer(convert ? 11 : 0);
    kodo::IVyrVideoDeliverer* deliverer = MakeDeliverer(&renderer);
    for (auto _ : state)
        benchmark::DoNotOptimize(deliverer->DeliverImage(sample));
    state.SetItemsProcessed(renderer.rendered);
    deliverer->Release();
    sample->Release();
    // Detach hands the saved reference back to the library, and Reset drops the one the exchange
    // returns for this benchmark's allocator, ahead of the final Release.
    zeq::ExchangeVideoSampleAllocator(saved.Detach()).Reset();
    allocator->Release();
}
BENCHMARK(BM_DeliverImage)->Arg(0)->Arg(1);

} // namespace
