#pragma once
#include <cstdint>

#include "ExampleArgs.h"
#include "ImpairmentSchedule.h"

namespace zeqexample {

constexpr uint32_t kMaxNetworkDelayMs = 10000;

// The options of an example whose packets cross the impairing network,
// each way: --loss, --reorder and --duplicate PCT, --delay and --jitter MS
// and --seed N, setting `network`.
void AddNetworkOptions(ExampleArgs& args, zeqcall::ImpairmentFigures& network);

} // namespace zeqexample
