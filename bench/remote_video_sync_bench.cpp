// The remote video track's play decision, asked by the listen channel once
// per picture, beside the sync controller's own decision it wraps.
#include <benchmark/benchmark.h>

#include "ZeqMediaSyncController.h"
#include "ZeqRemoteVideoTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

// A controller whose common time moves 20 ms per decision, and a track
// that holds it.
struct Synced {
    Synced()
    {
        corekit::set_external_trace_mask(-1);
        controller->AddRef();
        track->AddRef();
        (void)track->SetSyncController(controller);
    }
    ~Synced()
    {
        (void)track->SetSyncController(nullptr);
        track->Release();
        controller->Release();
        corekit::testing::ClearMockTime();
    }
    void Tick()
    {
        now += 20;
        corekit::testing::SetMockTime(now * 1000ULL);
        controller->SetCommonTimestamp(static_cast<uint32_t>(now));
    }
    [[nodiscard]] uint64_t FrameTime() { return now + (i++ % 400) - 200u; }

    zeq::CZeqMediaSyncController* controller = new zeq::CZeqMediaSyncController();
    zeq::CZeqRemoteVideoTrack* track = new zeq::CZeqRemoteVideoTrack();
    unsigned long long now = 1000000;
    uint32_t i = 0;
};

void BM_RemoteVideoDecidePlay(benchmark::State& state)
{
    Synced s;
    IAVSyncListenController* view = s.track;
    for (auto _ : state) {
        s.Tick();
        benchmark::DoNotOptimize(view->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SSRC, 0, s.FrameTime()));
    }
}
BENCHMARK(BM_RemoteVideoDecidePlay);

// The baseline: the same decisions asked of the controller directly.
void BM_ControllerDecidePlayDirect(benchmark::State& state)
{
    Synced s;
    for (auto _ : state) {
        s.Tick();
        zeq::ZeqSyncPlayMode mode;
        (void)s.controller->DecidePlay(static_cast<uint32_t>(s.FrameTime()), mode);
        benchmark::DoNotOptimize(mode);
    }
}
BENCHMARK(BM_ControllerDecidePlayDirect);

} // namespace
