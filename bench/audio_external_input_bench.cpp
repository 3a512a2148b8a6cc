// One 10 ms float buffer (48 kHz mono) through the external-input track's
// input road into the engine's sink, which runs the send side for it,
// beside the bare float-to-16-bit conversion of the same samples.
// Allocations per buffer are counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqLocalAudioExternalTrack.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

namespace {

// The same number has to reach CreateInstance and ReleaseInstance, or the instance made here is
// not the one released.
constexpr uint32_t kBenchCall = 9201;
constexpr size_t kSamples = 480;

// The samples are floats on the 16-bit scale, with a peak of 8000 and not 1.0. The 480 samples
// hold 4.4 periods of 440 Hz.
std::vector<float> Tone()
{
    std::vector<float> samples(kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        samples[i] = static_cast<float>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    return samples;
}

void BM_ExternalInputFloatBuffer(benchmark::State& state)
{
    // Pacing is a setting outside this function, so it is chosen before the engine exists and put
    // back to RealTime at the end for the benchmarks that follow.
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kBenchCall);
    int32_t rate = 48000;
    int32_t status = -1;
    (void)wrapper->Init(&rate, 0, false, false, &status);
    auto* track = new zeq::CZeqLocalAudioExternalTrack(wrapper->GetAudioEngine());
    track->AddRef();
    (void)track->Init(true);
    (void)track->Start(false);
    std::vector<float> samples = Tone();
    zeq::_tagAudioRawFormat format{1, 1, 48000, 32, 0, 0, 0, 0};
    int64_t timestamp = 0;
    // Captures by reference, so each call sees the timestamp the loop has just advanced. The
    // length is 480 * 4 = 1920 bytes.
    auto push = [&] {
        return track->InputMediaData(timestamp, zeq::ZeqMediaFormatAudioRaw, &format,
                                     reinterpret_cast<uint8_t*>(samples.data()),
                                     static_cast<uint32_t>(samples.size() * sizeof(float)));
    };
    // The first push runs before the counting, which keeps first-use work out of the figures.
    // After SkipWithError the timed loop does not run, but the cleanup below still does.
    if (push() != ZEQ_S_OK)
        state.SkipWithError("the first buffer was refused");
    uint64_t allocations = 0;
    for (auto _ : state) {
        timestamp += 10;
        // The counter covers the whole process, so allocations other threads make during the push
        // are included.
        const uint64_t before = zeqbench::Allocations();
        benchmark::DoNotOptimize(push());
        allocations += zeqbench::Allocations() - before;
    }
    state.counters["allocs/buffer"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    (void)track->Stop();
    track->Release();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kBenchCall);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
}
BENCHMARK(BM_ExternalInputFloatBuffer);

void BM_BareFloatTo16Bit(benchmark::State& state)
{
    const std::vector<float> samples = Tone();
    std::vector<int16_t> out(kSamples);
    for (auto _ : state) {
        for (size_t i = 0; i < kSamples; ++i) {
            const double f = samples[i];
            // The 0.5 takes part in the limit tests alone; the cast cuts towards zero. So 32766.5
            // gives 32767 and 100.7 gives 100. The tests come first because casting a value
            // outside the int16_t range is undefined.
            out[i] = f + 0.5 >= 32767.0 ? 32767 : f + 0.5 <= -32768.0 ? -32768 : static_cast<int16_t>(f);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BareFloatTo16Bit);

} // namespace
