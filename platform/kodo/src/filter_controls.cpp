/*
 * Lets tests make filter creations fail and count the filters alive, with one slot per filter
 * kind. A test arms a number of failures, and each creation that asks uses one up until none is
 * left. The failures are guarded by a mutex, while the live counts are separate atomics.
 */
#include "filter_controls.h"

#include <atomic>
#include <mutex>

namespace kodo {

namespace {

constexpr int kKinds = 3;

struct Controls {
    std::mutex mutex;
    int failures[kKinds] = {};
};

Controls& TheControls()
{
    static Controls controls;
    return controls;
}

std::atomic<int> g_live[kKinds];

// The enum value is the array index, so it has to stay below kKinds.
int Index(testing::FilterKind kind) { return static_cast<int>(kind); }

} // namespace

namespace filters {

bool TakeCreationFailure(testing::FilterKind kind)
{
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    int& left = controls.failures[Index(kind)];
    if (left <= 0)
        return false;
    --left;
    return true;
}

void CountLive(testing::FilterKind kind, int delta) { g_live[Index(kind)].fetch_add(delta); }

} // namespace filters

namespace testing {

void FailNextFilterCreations(FilterKind kind, int count)
{
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    controls.failures[Index(kind)] = count > 0 ? count : 0;
}

int LiveFilters(FilterKind kind) { return g_live[Index(kind)].load(); }

// Clears only the armed failures; the live counts are left alone, as existing filters still have
// to be counted down.
void ResetFilters()
{
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> lock(controls.mutex);
    for (int& left : controls.failures)
        left = 0;
}

} // namespace testing
} // namespace kodo
