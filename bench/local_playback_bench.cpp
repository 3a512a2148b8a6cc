#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ZeqAudioDataPlaybackEng.h"
#include "ZeqAudioDataProvider.h"
#include "tavaudioengine/AudioSampleHelpers.h"
#include "tavaudioengine/TavAEdeviceID.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr int kProviders = 4;

// A saw tone of its own slope for provider p.
std::vector<float> Tone(size_t samples, int p)
{
    std::vector<float> tone(samples);
    for (size_t i = 0; i < samples; ++i)
        tone[i] = 0.2f * static_cast<float>((i * (p + 1)) % 100) / 100.0f;
    return tone;
}

TavWaveFormat DeviceFormat(uint16_t bits)
{
    TavWaveFormat format{};
    format.cbSize = sizeof format;
    format.wFormatTag = 1;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = bits;
    return format;
}

// Four tones looping a one-second clip at the device's rate, so that each
// request reads, mixes and converts without resampling.
struct FourTones {
    FourTones()
    {
        const TavWaveFormat format = DeviceFormat(32);
        for (int p = 0; p < kProviders; ++p) {
            std::vector<float> clip = Tone(kRate, p);
            tones[p] = std::make_unique<zeq::CZeqAudioDataProvider>(kRate);
            static_cast<void>(tones[p]->StoreData(&format, reinterpret_cast<unsigned char*>(clip.data()),
                                                  static_cast<unsigned>(clip.size() * sizeof(float))));
            tones[p]->SetLoopNum(1 << 30);
            static_cast<void>(engine.AddDataSink(tones[p].get()));
        }
    }
    ~FourTones()
    {
        for (auto& tone : tones)
            static_cast<void>(engine.RemoveDataSink(tone.get()));
    }

    zeq::CZeqAudioDataPlaybackEng engine{TavAEdeviceID{}};
    std::array<std::unique_ptr<zeq::CZeqAudioDataProvider>, kProviders> tones;
};

// One request of the audio engine for a 16-bit device: range(0) samples.
void BM_GetDataMixFourProviders(benchmark::State& state)
{
    FourTones four;
    const int samples = static_cast<int>(state.range(0));
    std::vector<unsigned char> block(static_cast<size_t>(samples) * 2);
    const TavWaveFormat format = DeviceFormat(16);
    for (auto _ : state) {
        unsigned char* data = block.data();
        benchmark::DoNotOptimize(four.engine.GetData(data, static_cast<int>(block.size()), &format));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_GetDataMixFourProviders)->Arg(480)->Arg(4800);

// Sums four chunks sample by sample, limits the sum and converts it to 16 bits.
void RawSumFour(const std::array<const float*, kProviders>& chunks, size_t samples, float* sum, int16_t* out)
{
    for (size_t i = 0; i < samples; ++i) {
        const float s = chunks[0][i] + chunks[1][i] + chunks[2][i] + chunks[3][i];
        sum[i] = std::clamp(s, -1.0f, 1.0f);
    }
    FloatToShort(sum, out, static_cast<unsigned>(samples));
}

// The floor under it: summing four streams of the same length, limiting the
// sum and converting it to 16 bits, with no providers, locks or power.
void BM_RawSumFourStreams(benchmark::State& state)
{
    const size_t samples = static_cast<size_t>(state.range(0));
    std::array<std::vector<float>, kProviders> streams;
    std::array<const float*, kProviders> chunks{};
    for (int p = 0; p < kProviders; ++p) {
        streams[p] = Tone(samples, p);
        chunks[p] = streams[p].data();
    }
    std::vector<float> sum(samples);
    std::vector<int16_t> out(samples);
    for (auto _ : state) {
        RawSumFour(chunks, samples, sum.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}
BENCHMARK(BM_RawSumFourStreams)->Arg(480)->Arg(4800);

// For reading: the raw sum after the one copy each provider must make, from
// its one-second clip into the chunk buffer it is handed, with no locks,
// mixer or power. What this costs over the raw sum no mix can save.
void BM_CopyAndSumFourClips(benchmark::State& state)
{
    const size_t samples = static_cast<size_t>(state.range(0));
    std::array<std::vector<float>, kProviders> clips;
    std::array<std::vector<float>, kProviders> buffers;
    std::array<const float*, kProviders> chunks{};
    for (int p = 0; p < kProviders; ++p) {
        clips[p] = Tone(kRate, p);
        buffers[p].resize(samples);
        chunks[p] = buffers[p].data();
    }
    std::vector<float> sum(samples);
    std::vector<int16_t> out(samples);
    size_t offset = 0;
    for (auto _ : state) {
        for (int p = 0; p < kProviders; ++p) {
            const size_t first = std::min(samples, kRate - offset);
            std::memcpy(buffers[p].data(), clips[p].data() + offset, first * sizeof(float));
            std::memcpy(buffers[p].data() + first, clips[p].data(), (samples - first) * sizeof(float));
        }
        offset = (offset + samples) % kRate;
        benchmark::ClobberMemory();
        RawSumFour(chunks, samples, sum.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}
BENCHMARK(BM_CopyAndSumFourClips)->Arg(480)->Arg(4800);

} // namespace
