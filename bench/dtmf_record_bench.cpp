// The per-block paths of the tone player and the recorder: the in-band
// player on a 10 ms block while a key plays, and the recorder's fan-out of
// a 10 ms block to two sinks with its level, each beside a bare copy of the
// block. Allocations per block are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqAudioRecordDataRender.h"
#include "ZeqDtmfInband.h"

namespace {

// 10 ms of 48 kHz mono 16-bit audio.
constexpr uint32_t kBlockBytes = 960;

void ReportAllocations(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs/block"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

zeq::_tagAudioRawFormat BlockFormat()
{
    zeq::_tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = 1;
    format.iSampleRate = 48000;
    format.iBitsPerSample = 16;
    return format;
}

void BM_BareToneBlockCopy(benchmark::State& state)
{
    std::vector<uint8_t> in(kBlockBytes, 1);
    std::vector<uint8_t> out(kBlockBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kBlockBytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareToneBlockCopy);

// A key long enough that every measured block carries tone (it is queued
// again whenever it ends); the 40 ms of silence before it run first.
void BM_DtmfInbandBlockWhileAToneSounds(benchmark::State& state)
{
    auto* player = static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(1, zeq::EnumRingToneType_InBand));
    (void)player->Init();
    zeq::_tagAudioRawFormat format = BlockFormat();
    std::vector<uint8_t> block(kBlockBytes, 1);
    const auto type = static_cast<zeq::ZeqMediaFormatType>(0);
    (void)player->StartDTMF(zeq::ZeqDTMFEvent_5, 0, 4000);
    for (int i = 0; i < 5; ++i)
        (void)player->OnMediaProcessing(type, &format, block.data(), kBlockBytes, nullptr, 0);
    uint64_t allocations = 0;
    int blocks = 0;
    for (auto _ : state) {
        const uint64_t before = zeqbench::Allocations();
        (void)player->OnMediaProcessing(type, &format, block.data(), kBlockBytes, nullptr, 0);
        allocations += zeqbench::Allocations() - before;
        benchmark::DoNotOptimize(block.data());
        if (++blocks == 390) {
            state.PauseTiming();
            blocks = 0;
            (void)player->StartDTMF(zeq::ZeqDTMFEvent_5, 0, 4000);
            for (int i = 0; i < 15; ++i)
                (void)player->OnMediaProcessing(type, &format, block.data(), kBlockBytes, nullptr, 0);
            state.ResumeTiming();
        }
    }
    ReportAllocations(state, allocations);
    player->Release();
}
BENCHMARK(BM_DtmfInbandBlockWhileAToneSounds);

class CopyingSink : public zeq::IZeqAudioRecordDataSink {
public:
    void OnRecordData(uint8_t* pData, uint32_t uLength, zeq::_tagAudioRawFormat*) override
    {
        std::memcpy(copy.data(), pData, std::min<size_t>(uLength, copy.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    std::vector<uint8_t> copy = std::vector<uint8_t>(kBlockBytes);
};

void BM_AudioRecordFanOutToTwoSinks(benchmark::State& state)
{
    zeq::CZeqAudioRecordDataRender render;
    CopyingSink first;
    CopyingSink second;
    render.AddDataSink(&first);
    render.AddDataSink(&second);
    zeq::_tagAudioRawFormat format = BlockFormat();
    std::vector<int16_t> samples(kBlockBytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 97) % 2000 - 1000);
    auto* data = reinterpret_cast<uint8_t*>(samples.data());
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = zeqbench::Allocations();
        (void)render.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format, data, kBlockBytes);
        allocations += zeqbench::Allocations() - before;
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_AudioRecordFanOutToTwoSinks);

} // namespace
