// The application's ways into track audio on their per-block paths: one
// 10 ms block through a renderer transport to an application renderer that
// copies it, and one 10 ms pull through a remote track's OnRequestData
// (which runs the engine's playback side for it), each beside a bare copy
// of the block. Allocations per block are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqAudioDataExternalTransport.h"
#include "ZeqRemoteAudioTrack.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqExternalRenderer.h"

namespace {

constexpr uint32_t kBenchCall = 9101;

// Copies every block it is given, as an application renderer does.
class CopyingRenderer : public zeq::IZeqExternalRenderer {
public:
    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t* data, uint32_t length) override
    {
        // The smaller length wins, so a block longer than the buffer is cut to 1920 bytes and does
        // not write past its end.
        std::memcpy(copy.data(), data, std::min<size_t>(length, copy.size()));
        benchmark::DoNotOptimize(copy.data());
        return ZEQ_S_OK;
    }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    // Keeps the bare pointer without taking a reference. It is how the pull benchmark reaches
    // OnRequestData, and it stays valid for use only until UnregisterRequestAnswerer clears it.
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer* a) override
    {
        answerer = a;
        return ZEQ_S_OK;
    }
    ZEQRESULT UnregisterRequestAnswerer() override
    {
        answerer = nullptr;
        return ZEQ_S_OK;
    }

    // Allocated once with the renderer, so the copy in RenderMediaData adds no heap allocation to
    // the counted path.
    std::vector<uint8_t> copy = std::vector<uint8_t>(1920);
    zeq::IZeqExternalRenderAnswerer* answerer = nullptr;
};

// 10 ms of 48 kHz mono 16-bit audio, as the engine's taps hand it out.
const TavWaveFormat kWave{28, 1, 1, 48000, 96000, 2, 16, 0, 0, {}};
// 48000 / 100 = 480 mono samples of 2 bytes, 960 in all.
constexpr uint32_t kBlockBytes = 960;
// 10 ms of a pull at 16 kHz mono 16-bit.
constexpr uint32_t kPullBytes = 320;

// kAvgIterations divides the total by the number of turns: 1000 allocations over 500 blocks are
// shown as 2.
void ReportAllocations(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs/block"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BareBlockCopy(benchmark::State& state)
{
    std::vector<uint8_t> block(kBlockBytes, 1);
    std::vector<uint8_t> copy(kBlockBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), block.data(), kBlockBytes);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat memory as read and changed here, so it can't drop the repeated
        // copy of an unchanged block or move it out of the loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareBlockCopy);

void BM_RendererTransportBlock(benchmark::State& state)
{
    CopyingRenderer renderer;
    zeq::CZeqAudioDataExternalTransport transport;
    transport.SetExternalRenderer(&renderer);
    transport.SetExternalRenderType(3);
    std::vector<uint8_t> block(kBlockBytes, 1);
    uint32_t timestamp = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // Both readings sit directly around the call, so the sum leaves out allocations made
        // between turns.
        const uint64_t before = zeqbench::Allocations();
        benchmark::DoNotOptimize(transport.SendData(block.data(), kBlockBytes, &kWave, timestamp++));
        allocations += zeqbench::Allocations() - before;
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_RendererTransportBlock);

// Baseline for the pull: 16000 / 100 = 160 samples of 2 bytes, 320 in all.
void BM_BarePullCopy(benchmark::State& state)
{
    std::vector<uint8_t> block(kPullBytes, 1);
    std::vector<uint8_t> copy(kPullBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), block.data(), kPullBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BarePullCopy);

void BM_PullThroughOnRequestData(benchmark::State& state)
{
    // The framework may run this function several times under the same number, and the early
    // return below leaves without a ReleaseInstance, so the release is also done up front.
    CTavAudioEngineWrapperManager::ReleaseInstance(kBenchCall);
    auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kBenchCall);
    int32_t rate = 48000;
    int32_t status = -1;
    if (!wrapper || wrapper->Init(&rate, 0, false, false, &status) != 0) {
        state.SkipWithError("no audio engine");
        return;
    }
    // Holds a shared reference for as long as the track is in use; it is dropped only after the
    // track's Release.
    std::shared_ptr<ITavAudioEngine> engine = wrapper->GetAudioEngine().lock();
    auto* track = new zeq::CZeqRemoteAudioTrack(engine, nullptr);
    track->AddRef();
    CopyingRenderer renderer;
    zeq::_tagAudioRawFormat wanted{1, 1, 16000, 16, 0, 0, 0, 0};
    // Success alone is not enough: the loop calls through renderer.answerer, which is set only if
    // the track has called RegisterRequestAnswerer.
    if (track->AddExternalRenderer(&renderer, &wanted) != ZEQ_S_OK || !renderer.answerer) {
        // There is no return here, so the track, engine and wrapper are still given up below.
        state.SkipWithError("no pull mode");
    } else {
        std::vector<uint8_t> buffer(kPullBytes);
        zeq::_tagAudioRawFormat told{};
        uint64_t allocations = 0;
        for (auto _ : state) {
            // Set afresh on each turn, so that a pull asks for the full 320 bytes whatever the
            // call before left in these variables.
            int64_t timestamp = 0;
            auto type = zeq::ZeqMediaFormatAudioRaw;
            uint32_t length = kPullBytes;
            const uint64_t before = zeqbench::Allocations();
            benchmark::DoNotOptimize(renderer.answerer->OnRequestData(timestamp, type, &told, buffer.data(), length));
            allocations += zeqbench::Allocations() - before;
        }
        ReportAllocations(state, allocations);
        (void)track->RemoveExternalRenderer(&renderer);
    }
    // Teardown runs from user to owner: the renderer has been removed, then the track goes, then
    // the engine and wrapper references, and last the instance under its number.
    track->Release();
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kBenchCall);
}
BENCHMARK(BM_PullThroughOnRequestData);

} // namespace
