#include <benchmark/benchmark.h>

#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqMediaSyncController.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

// A controller with a common time, and a sharing track holding it (the
// track needs no engine to answer the question).
struct Synced {
    Synced()
    {
        corekit::set_external_trace_mask(2);
        corekit::testing::SetMockTime(1000000ULL * 1000ULL);
        controller->AddRef();
        controller->SetCommonTimestamp(5000);
        track->AddRef();
        track->SetSyncController(controller);
    }
    ~Synced()
    {
        track->Release();
        controller->Release();
        corekit::testing::ClearMockTime();
    }
    zeq::CZeqMediaSyncController* controller = new zeq::CZeqMediaSyncController();
    zeq::CZeqLocalAudioSharingTrack* track = new zeq::CZeqLocalAudioSharingTrack(std::weak_ptr<ITavAudioEngine>());
};

// The engine's question per sharing packet, through the track.
void BM_SharingTrackDecideTimeDiff(benchmark::State& state)
{
    Synced synced;
    AudioSyncInterface* sync = synced.track;
    uint32_t timestamp = 5000;
    for (auto _ : state) {
        int32_t diff = 0;
        benchmark::DoNotOptimize(sync->DecideTimeDiff(timestamp += 20, diff));
        benchmark::DoNotOptimize(diff);
    }
}
BENCHMARK(BM_SharingTrackDecideTimeDiff);

// The bare baseline: the controller asked directly.
void BM_ControllerDecideTimeDiff(benchmark::State& state)
{
    Synced synced;
    uint32_t timestamp = 5000;
    for (auto _ : state) {
        int32_t diff = 0;
        benchmark::DoNotOptimize(synced.controller->DecideTimeDiff(timestamp += 20, diff));
        benchmark::DoNotOptimize(diff);
    }
}
BENCHMARK(BM_ControllerDecideTimeDiff);

} // namespace
