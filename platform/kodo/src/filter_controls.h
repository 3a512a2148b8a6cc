#pragma once
#include "kodo/filter_testing.h"

// The creation failures and live counts the filters' test controls report.
namespace kodo {
namespace filters {

// True (and one failure used up) when the next creation of `kind` fails.
[[nodiscard]] bool TakeCreationFailure(testing::FilterKind kind);
void CountLive(testing::FilterKind kind, int delta);

} // namespace filters
} // namespace kodo
