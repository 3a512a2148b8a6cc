// One 1280 x 720 I420 frame from a file through the file capturer's
// CaptureOneFrameData into an inputter that only counts, beside a bare
// fread of the same bytes into a reused buffer. The file holds a few frames
// and both loop over it. Heap allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqMediaFileCapturer.h"
#include "corekit/trace.h"
#include "zeq/IZeqExternalInputter.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr size_t kFrameBytes = kWidth * kHeight * 3 / 2;
constexpr int kFramesInFile = 8;

class CountingInputter final : public zeq::IZeqExternalInputter {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint32_t GetRefCount() override { return 1; }
    ZEQRESULT QueryInterface(const _tagUUID&, void**) override { return ZEQ_E_NOINTERFACE; }
    ZEQRESULT InputMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t length) override
    {
        bytes += length;
        return ZEQ_S_OK;
    }
    ZEQRESULT InputMediaDataEx(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                               const zeq::_tagInputMediaDataConfig*) override
    {
        return ZEQ_E_NOTIMPL;
    }
    uint64_t bytes = 0;
};

// A file of a few frames in a directory of its own, removed when it goes.
class FrameFile {
public:
    FrameFile()
    {
        char pattern[] = "/tmp/zeq-capture-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_dir = made;
        path = m_dir + "/frames.yuv";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::vector<uint8_t> frame(kFrameBytes);
        ok = file != nullptr;
        for (int i = 0; ok && i < kFramesInFile; ++i) {
            std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(i));
            ok = std::fwrite(frame.data(), 1, frame.size(), file) == frame.size();
        }
        if (file)
            ok = std::fclose(file) == 0 && ok;
    }
    ~FrameFile()
    {
        std::remove(path.c_str());
        rmdir(m_dir.c_str());
    }
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    std::string path;
    bool ok = false;

private:
    std::string m_dir;
};

template <class F>
void Measure(benchmark::State& state, F&& once)
{
    for (int i = 0; i < 16; ++i)
        once();
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state)
        once();
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                            static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}

void BM_FileCapturerI420Frame(benchmark::State& state)
{
    corekit::set_external_trace_mask(2);
    FrameFile file;
    CountingInputter inputter;
    auto* capturer = new zeq::CZeqMediaFileCapturer();
    capturer->AddRef();
    zeq::_tagVideoRawFormat format{};
    format.eRawType = zeq::ZeqI420;
    format.iWidth = kWidth;
    format.iHeight = kHeight;
    format.fFrameRate = 30.0f;
    capturer->EnableAutoCapture(false);
    if (!file.ok || capturer->Init() != ZEQ_S_OK ||
        capturer->SetConfig(zeq::ZeqMediaFileConfig_VideoRawFormat, &format, sizeof(format)) != ZEQ_S_OK ||
        capturer->SetExternalInputter(zeq::ZeqMediaType_Video, &inputter) != ZEQ_S_OK ||
        capturer->SetCaptureFile(file.path.c_str(), static_cast<int>(file.path.size())) != ZEQ_S_OK ||
        capturer->Start() != ZEQ_S_OK) {
        state.SkipWithError("no capturer");
    } else {
        Measure(state, [&] {
            ZEQRESULT result = capturer->CaptureOneFrameData();
            benchmark::DoNotOptimize(result);
        });
        static_cast<void>(capturer->Stop());
    }
    capturer->Release();
    benchmark::DoNotOptimize(inputter.bytes);
}
BENCHMARK(BM_FileCapturerI420Frame);

void BM_BareFreadI420Frame(benchmark::State& state)
{
    FrameFile file;
    FILE* in = file.ok ? std::fopen(file.path.c_str(), "rb") : nullptr;
    if (!in) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<uint8_t> buffer(kFrameBytes);
    Measure(state, [&] {
        size_t got = std::fread(buffer.data(), 1, kFrameBytes, in);
        if (got < kFrameBytes) {
            std::fseek(in, 0, SEEK_SET);
            got = std::fread(buffer.data(), 1, kFrameBytes, in);
        }
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer.data());
    });
    std::fclose(in);
}
BENCHMARK(BM_BareFreadI420Frame);

} // namespace
