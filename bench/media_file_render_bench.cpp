// The file renderer's push path of one 1280 x 720 I420 picture with padded
// strides (one write and flush per row) beside a bare fwrite and fflush of
// the same packed frame. Heap allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqMediaFileRenderer.h"
#include "corekit/trace.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kPad = 64;
constexpr size_t kPackedBytes = static_cast<size_t>(kWidth) * kHeight * 3 / 2;

// A directory of its own, removed with its files when it goes.
class BenchDir {
public:
    BenchDir()
    {
        char pattern[] = "/tmp/zeq-render-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path = made;
    }
    ~BenchDir()
    {
        for (const std::string& file : files)
            std::remove(file.c_str());
        rmdir(path.c_str());
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string File(const std::string& name)
    {
        files.push_back(path + "/" + name);
        return files.back();
    }
    std::string path;
    std::vector<std::string> files;
};

template <class F>
void Measure(benchmark::State& state, F&& once)
{
    for (int i = 0; i < 4; ++i)
        once();
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state)
        once();
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                            static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPackedBytes));
}

void BM_FileRendererPaddedI420Push(benchmark::State& state)
{
    corekit::set_external_trace_mask(2);
    BenchDir dir;
    std::string target = dir.File("push.yuv");
    dir.File("push_1280x720.yuv");
    auto* renderer = new zeq::CZeqMediaFileRenderer();
    renderer->AddRef();
    zeq::_tagVideoRawFormatWithStride format{};
    format.stVideoRawFormat.eRawType = zeq::ZeqI420;
    format.stVideoRawFormat.iWidth = kWidth;
    format.stVideoRawFormat.iHeight = kHeight;
    format.uPlaneCount = 3;
    const int32_t widths[3] = {kWidth, kWidth / 2, kWidth / 2};
    const int32_t heights[3] = {kHeight, kHeight / 2, kHeight / 2};
    int32_t offset = 0;
    for (int p = 0; p < 3; ++p) {
        format.iPlaneOffset[p] = offset;
        format.iPlaneStride[p] = widths[p] + kPad;
        offset += format.iPlaneStride[p] * heights[p];
    }
    std::vector<uint8_t> data(static_cast<size_t>(offset), 0x5A);
    if (renderer->Init() != ZEQ_S_OK ||
        renderer->SetTargetFile(&target[0], static_cast<int>(target.size())) != ZEQ_S_OK) {
        state.SkipWithError("no renderer");
    } else {
        Measure(state, [&] {
            ZEQRESULT result = renderer->RenderMediaData(
                0, zeq::ZeqMediaFormatVideoRawWithStride, &format, data.data(), static_cast<uint32_t>(data.size()));
            benchmark::DoNotOptimize(result);
        });
    }
    renderer->Release();
}
// A fixed count: every frame grows the file.
BENCHMARK(BM_FileRendererPaddedI420Push)->Iterations(64);

void BM_BareFwriteI420Frame(benchmark::State& state)
{
    BenchDir dir;
    FILE* out = std::fopen(dir.File("bare.yuv").c_str(), "wb");
    if (!out) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<uint8_t> frame(kPackedBytes, 0x5A);
    Measure(state, [&] {
        size_t wrote = std::fwrite(frame.data(), 1, frame.size(), out);
        std::fflush(out);
        benchmark::DoNotOptimize(wrote);
    });
    std::fclose(out);
}
BENCHMARK(BM_BareFwriteI420Frame)->Iterations(64);

} // namespace
