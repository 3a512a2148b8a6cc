/*
 * Times the media sync controller's two decisions, DecidePlay and GetAvSyncDirective, on a mocked
 * clock. Each iteration calls Tick first, which moves the clock and the audio timestamp forward
 * together, and then asks about a video timestamp placed relative to that same moment, so the
 * speed of the machine does not change the inputs.
 */
#include <benchmark/benchmark.h>

#include "ZeqMediaSyncController.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

// A controller fed by the audio side every 20 ms of local time.
struct Fed {
    Fed()
    {
        corekit::set_external_trace_mask(2);
        corekit::set_rido_external_trace_sink(nullptr);
        controller->AddRef();
        controller->SetAudioWaitVideoSyncFlag(true);
        controller->SetReceivingBufferFrameCount(2);
    }
    ~Fed()
    {
        controller->Release();
        // The mock clock is process-wide, so it is cleared here for the benchmark that runs next.
        corekit::testing::ClearMockTime();
    }
    void Tick()
    {
        now += 20;
        corekit::testing::SetMockTime(now * 1000ULL);
        controller->SetCommonTimestamp(static_cast<uint32_t>(now));
    }
    zeq::CZeqMediaSyncController* controller = new zeq::CZeqMediaSyncController();
    unsigned long long now = 1000000;
};

// Once per received video frame.
void BM_DecidePlay(benchmark::State& state)
{
    Fed fed;
    uint32_t i = 0;
    for (auto _ : state) {
        fed.Tick();
        zeq::ZeqSyncPlayMode mode;
        // The offset sweeps -200 to +199 ms around the audio timestamp: i = 0 gives now - 200, i =
        // 399 gives now + 199, then it repeats.
        fed.controller->DecidePlay(static_cast<uint32_t>(fed.now) + (i++ % 400) - 200u, mode);
        benchmark::DoNotOptimize(mode);
    }
}
BENCHMARK(BM_DecidePlay);

// Once per received audio packet.
void BM_GetAvSyncDirective(benchmark::State& state)
{
    Fed fed;
    for (auto _ : state) {
        fed.Tick();
        zeq::ZeqSyncPlayMode mode;
        fed.controller->DecidePlay(static_cast<uint32_t>(fed.now) - 70u, mode);
        int8_t directive = 0, action = 0;
        int32_t diff = 0;
        fed.controller->GetAvSyncDirective(directive, action, diff);
        benchmark::DoNotOptimize(action);
    }
}
BENCHMARK(BM_GetAvSyncDirective);

} // namespace
