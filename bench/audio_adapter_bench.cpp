/*
 * Measures what two adapters add to a 10 ms audio block on its way to the application. Each
 * benchmark joins an application object that does almost nothing to a real adapter, then passes
 * the same 1920-byte block through it on every timed turn. The block goes into the adapter and
 * comes out at the application object's callback, where DoNotOptimize keeps the pointers alive for
 * the compiler. Setup stays outside the loop, so the reported time is that of the call alone.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ZeqAudioDataExternalTransport.h"
#include "ZeqMediaExternalProcessing.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace {

// The application side does as little as it can, so that the adapter's own
// cost per block shows.
class NullRenderer : public zeq::IZeqExternalRenderer {
public:
    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void* format, uint8_t* data, uint32_t) override
    {
        benchmark::DoNotOptimize(format);
        benchmark::DoNotOptimize(data);
        return ZEQ_S_OK;
    }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = false;
        return ZEQ_S_OK;
    }
    // Refusing matches the answer of IsPullModeSupport: this renderer takes pushed blocks and has
    // no use for an answerer.
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT UnregisterRequestAnswerer() override { return ZEQ_E_NOTIMPL; }
};

class NullProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat* format, uint8_t* data, uint32_t,
                                const void*, uint32_t) override
    {
        benchmark::DoNotOptimize(format);
        benchmark::DoNotOptimize(data);
        return ZEQ_S_OK;
    }
};

// 10 ms of 48 kHz stereo 16-bit audio.
const TavWaveFormat kWave{28, 1, 2, 48000, 192000, 4, 16, 7, 0, {}};
// 48000 / 100 = 480 frames, at 4 bytes for a stereo frame, makes 1920 bytes.
constexpr uint32_t kBlockBytes = 1920;

void BM_TransportSendData(benchmark::State& state)
{
    // Declared before the transport, so it is destroyed after the transport that was given its
    // address.
    NullRenderer renderer;
    zeq::CZeqAudioDataExternalTransport transport;
    transport.SetExternalRenderer(&renderer);
    std::vector<uint8_t> block(kBlockBytes);
    uint32_t timestamp = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(transport.SendData(block.data(), kBlockBytes, &kWave, timestamp++));
}
BENCHMARK(BM_TransportSendData);

void BM_ProcessingOnMediaProcessing(benchmark::State& state)
{
    NullProcessing processing;
    zeq::CZeqMediaExternalProcessing wrapper;
    wrapper.SetMediaExternalProcessing(&processing);
    std::vector<uint8_t> block(kBlockBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(wrapper.OnMediaProcessing(block.data(), kBlockBytes, &kWave, nullptr, 0));
}
BENCHMARK(BM_ProcessingOnMediaProcessing);

} // namespace
