#include <benchmark/benchmark.h>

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
