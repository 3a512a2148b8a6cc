#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kodo/IVyrVideoSample.h"

// Test controls of the kodo stand-in's gesture and portrait filters. Not for
// production callers.
namespace kodo {
namespace testing {

enum class FilterKind {
    Gesture,        // KodoVyrCreateGestureFilter
    Portrait,       // KodoVyrCreatePortraitFilter
    PortraitCoreML, // KodoVyrCreatePortraitFilterCoreML
};

// The next `count` creations of that kind answer VYR_E_FAIL and hand out
// nothing.
void FailNextFilterCreations(FilterKind kind, int count);
// Filters of that kind alive.
int LiveFilters(FilterKind kind);

// One SetParam call as the filter received it.
struct FilterParamCall {
    int32_t id = 0;
    bool nullBuffer = false;
    int32_t size = 0;
    std::vector<uint8_t> bytes; // what was read (nothing for a refused call)
    int32_t result = 0;
};

// What a live portrait filter was given.
struct PortraitFilterReport {
    const void* filter = nullptr; // the IVyrPortraitFilter
    FilterKind kind = FilterKind::PortraitCoreML;
    uint32_t createValue = 0;            // the creation's 32-bit value
    std::vector<FilterParamCall> params; // every SetParam, in order
    int32_t mode = 3;
    int backgroundCalls = 0;
    bool backgroundNullData = true;  // of the last SetBackground
    std::vector<uint8_t> background; // its data as copied
    uint64_t backgroundLength = 0;
    uint32_t strategy = 0;
    video_frame_stride_struct_ backgroundFormat{};
    int sigmaCalls = 0;
    float blurSigma = 0.0f;
    float edgeSigma = 0.0f;
    int gammaCalls = 0;
    float gamma = 1.0f;
    bool hasSink = false;
    int shutdowns = 0;
    uint64_t pictures = 0;      // delivered to it
    int prepareCalls = 0;       // Prepare
    bool hasFilterSink = false; // SetFilterSink gave a sink
};
// In the order the filters were made.
std::vector<PortraitFilterReport> PortraitFilters();

// The model version text every portrait filter answers.
std::string PortraitModelVersion();

// Makes the filter's thread call OnMLEngineReady(text) on its sink (`text`
// is handed over as it stands, terminated) and returns once that ran:
// VYR_OK, or VYR_E_FAIL for a filter that is not alive, is shut down or has
// no sink.
int32_t RaiseMLEngineReady(const void* filter, const std::string& text);
// Waits until every live portrait filter made the callbacks due so far.
void WaitForMLEngineCallbacks();

// Clears the creation failures.
void ResetFilters();

} // namespace testing
} // namespace kodo
