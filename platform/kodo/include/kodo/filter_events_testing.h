#pragma once
#include <cstdint>
#include <vector>

// Test controls of the reports the kodo stand-in's gesture and portrait
// filters make to their sinks. Not for production callers.
namespace kodo {
namespace testing {

// What a live gesture filter was given.
struct GestureFilterReport {
    const void* filter = nullptr; // the IVyrGestureFilter
    bool hasSink = false;
    uint64_t pictures = 0; // delivered to it
};
// In the order the filters were made.
std::vector<GestureFilterReport> GestureFilters();

// The gesture filter `filter` reports `gesture` to its sink on the caller's
// thread: VYR_OK, or VYR_E_FAIL for a filter that is not alive or has no
// sink.
int32_t RaiseGesture(const void* filter, int32_t gesture);

// The same for a live portrait filter's sink: a gesture, a be-right-back
// state, or an effects status (which the filter also reports by itself
// from the picture thread when its mode starts or stops changing pictures).
int32_t RaisePortraitGesture(const void* filter, int32_t gesture);
int32_t RaisePortraitBrb(const void* filter, bool brb);
int32_t RaisePortraitEffectsStatus(const void* filter, bool active);

} // namespace testing
} // namespace kodo
