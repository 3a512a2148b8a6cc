#include <benchmark/benchmark.h>

#include <atomic>

#include "ZeqTrace.h"
#include "corekit/trace.h"

namespace {

void BM_TraceBelowMask(benchmark::State& state)
{
    corekit::set_external_trace_mask(0);
    corekit::set_rido_external_trace_sink(nullptr);
    int value = 42;
    for (auto _ : state) {
        ZEQ_TRACE(zeq::ZEQ_TRACE_DETAIL, "CZeqBench::Run" << zeq::kv("value", value) << zeq::self(&value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TraceBelowMask);

// The floor under a line below the mask: one relaxed load of an atomic int
// and a compare, as the per-line check does.
std::atomic<int> g_benchMask{0};
void BM_RelaxedAtomicLoad(benchmark::State& state)
{
    int value = 42;
    for (auto _ : state) {
        if (g_benchMask.load(std::memory_order_relaxed) >= zeq::ZEQ_TRACE_DETAIL)
            value = 0;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_RelaxedAtomicLoad);

void BM_TraceAboveMaskNullSink(benchmark::State& state)
{
    corekit::set_external_trace_mask(4);
    corekit::set_rido_external_trace_sink(nullptr);
    int value = 42;
    for (auto _ : state) {
        ZEQ_TRACE(zeq::ZEQ_TRACE_DETAIL, "CZeqBench::Run" << zeq::kv("value", value) << zeq::self(&value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TraceAboveMaskNullSink);

} // namespace
