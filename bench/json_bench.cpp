#include <benchmark/benchmark.h>

#include <string>

#include "ZeqJson.h"

namespace {

// The kind of document the library writes to describe its machine-learning
// modules: a root object with an array of name and priority records.
const std::string kModuleDescription =
    "{\"modules\":[{\"name\":\"hexel\",\"priority\":1},{\"name\":\"orvik_engine\",\"priority\":2},"
    "{\"name\":\"ferun\",\"priority\":3},{\"name\":\"selmo\",\"priority\":3}]}";

void BM_DeserializeModuleDescription(benchmark::State& state)
{
    for (auto _ : state) {
        json::Value value = json::Deserialize(kModuleDescription);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kModuleDescription.size()));
}
BENCHMARK(BM_DeserializeModuleDescription);

void BM_SerializeModuleDescription(benchmark::State& state)
{
    const json::Value value = json::Deserialize(kModuleDescription);
    for (auto _ : state) {
        std::string text = json::Serialize(value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SerializeModuleDescription);

} // namespace
