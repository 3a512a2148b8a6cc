// The audio engine's resampler on 10 ms blocks of a tone, 48 kHz to 8 kHz
// (capture to G.711) and 16 kHz to 48 kHz (a wideband stream to the
// device), against the Speex DSP resampler's own call on the same blocks at
// the same quality. The wrapper's heap allocations are counted per block;
// there are none: its state lives from init to init.
#include <benchmark/benchmark.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "tavaudioengine/CtavResample.h"

namespace {

constexpr int kLibraryQuality = 5; // what the engine's 128 maps to
constexpr int kBlocks = 100;       // a second of blocks, cycled

// A second of a 1 kHz tone at `rate`, cut into 10 ms blocks.
std::vector<float> Second(int rate)
{
    std::vector<float> out(static_cast<size_t>(rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate));
    return out;
}

void BM_ResampleBlockThroughEngine(benchmark::State& state)
{
    const int in = static_cast<int>(state.range(0));
    const int out = static_cast<int>(state.range(1));
    const std::vector<float> input = Second(in);
    const unsigned block = static_cast<unsigned>(in / 100);
    std::vector<float> output(static_cast<size_t>(out / 100 + 8));
    CtavResample resampler;
    if (resampler.init(in, out) != 0) {
        state.SkipWithError("no resampler");
        return;
    }
    uint64_t allocations = 0;
    int k = 0;
    for (auto _ : state) {
        unsigned count = block;
        const uint64_t before = zeqbench::Allocations();
        const int produced = resampler.resample2(input.data() + static_cast<size_t>(k) * block, &count, output.data(),
                                                 static_cast<unsigned>(output.size()), CtavResample::kDefaultQuality);
        allocations += zeqbench::Allocations() - before;
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
        k = (k + 1) % kBlocks;
    }
    state.counters["allocs_per_block"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_ResampleBlockSpeexAlone(benchmark::State& state)
{
    const auto in = static_cast<spx_uint32_t>(state.range(0));
    const auto out = static_cast<spx_uint32_t>(state.range(1));
    const std::vector<float> input = Second(static_cast<int>(in));
    const spx_uint32_t block = in / 100;
    std::vector<float> output(out / 100 + 8);
    int err = 0;
    SpeexResamplerState* resampler = speex_resampler_init(1, in, out, kLibraryQuality, &err);
    if (!resampler) {
        state.SkipWithError("no resampler");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        spx_uint32_t count = block;
        auto produced = static_cast<spx_uint32_t>(output.size());
        benchmark::DoNotOptimize(speex_resampler_process_float(
            resampler, 0, input.data() + static_cast<size_t>(k) * block, &count, output.data(), &produced));
        benchmark::ClobberMemory();
        k = (k + 1) % kBlocks;
    }
    speex_resampler_destroy(resampler);
}

BENCHMARK(BM_ResampleBlockThroughEngine)->Args({48000, 8000})->Args({16000, 48000});
BENCHMARK(BM_ResampleBlockSpeexAlone)->Args({48000, 8000})->Args({16000, 48000});

} // namespace
