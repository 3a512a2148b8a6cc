// The share track's frame path: a whole 1920 x 1080 four-byte frame handed
// through DeliverImage to a processing object that only counts, beside a
// bare copy of the same bytes; and a 50 x 30 frame centred in its 64 x 64
// replacement, beside a copy of the 64 x 64 result.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ZeqKodoHook.h"
#include "ZeqVideoSampleAllocator.h"
#include "corekit/trace.h"
#include "fakes/RecordingScreenCaptureEngine.h"
#include "fakes/RecordingSourceChannel.h"
#include "fakes/ShareTrackHarness.h"
#include "kodo/IVyrVideoProcessing.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr uint32_t kFourBytes = 12;

class CountingProcessing final : public kodo::IVyrVideoProcessing {
public:
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t SetOption(int32_t, void*, uint32_t) override { return 0; }
    int32_t GetOption(int32_t, void*, uint32_t) override { return kodo::VYR_E_NOTIMPL; }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        ++pictures;
        benchmark::DoNotOptimize(sample);
        return 0;
    }
    int64_t pictures = 0;
};

// A started library and a share track whose frame path ends in a counting
// processing object; the sample is one of the library's allocator.
class ShareRig {
public:
    ShareRig(int64_t width, int64_t height)
    {
        corekit::set_external_trace_mask(-1);
        static_cast<void>(ZeqInit(0));
        zeq::setKodoHook(new zeq::CZeqKodoHook());
        track = new zeqtest::ShareTrackHarness();
        track->AddRef();
        track->PlaceSourceChannel(&channel);
        track->PlaceCaptureEngine(&engine);
        track->PlaceVideoProcessor(&processing);
        kodo::video_frame_struct_ format{};
        format.eRawType = kFourBytes;
        format.iWidth = width;
        format.iHeight = height;
        static_cast<void>(zeq::VideoSampleAllocator()->GetVideoSample(format, &sample, 1));
        uint8_t* data = nullptr;
        uint64_t length = 0;
        if (sample && sample->GetDataPointer(&data) == 0 && sample->GetDataLength(&length) == 0)
            std::memset(data, 0x5A, length);
    }
    ~ShareRig()
    {
        if (sample)
            sample->Release();
        track->DropVideoProcessor();
        track->Release();
        static_cast<void>(ZeqUninit());
    }
    zeqtest::RecordingSourceChannel channel;
    zeqtest::RecordingScreenCaptureEngine engine;
    CountingProcessing processing;
    zeqtest::ShareTrackHarness* track = nullptr;
    kodo::IVyrVideoSample* sample = nullptr;
};

// The whole frame (range 1920 x 1080), or a 50 x 30 one centred in 64 x 64.
void BM_ShareDeliver(benchmark::State& state)
{
    ShareRig rig(state.range(0), state.range(1));
    if (!rig.sample) {
        state.SkipWithError("no sample");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.track->DeliverImage(rig.sample));
    state.counters["pictures"] = static_cast<double>(rig.processing.pictures);
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}
BENCHMARK(BM_ShareDeliver)->Args({1920, 1080})->Args({50, 30});

// A bare copy of `range(0)` bytes: the whole frame, or the 64 x 64 result.
void BM_ShareDeliverCopyBaseline(benchmark::State& state)
{
    std::vector<uint8_t> from(static_cast<size_t>(state.range(0)), 0x5A);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShareDeliverCopyBaseline)->Arg(1920 * 1080 * 4)->Arg(64 * 64 * 4);

} // namespace
