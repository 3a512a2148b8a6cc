#pragma once
#include <cstdint>

namespace corekit {

// The test clock shared by every time policy; all bits set means "not set".
constexpr unsigned long long kMockTimeUnset = ~0ULL;
unsigned long long get_mock_time();
void set_mock_time(unsigned long long t);

// Time policies: now() in microseconds, and the value at which the clock
// starts again from a small value.
struct timer_policy {
    static long long now();
    static long long max_time_value();
};

struct tick_policy {
    static long long now();
    static long long max_time_value();
};

struct low_tick_policy {
    static long long now();
    static long long max_time_value();
};

} // namespace corekit
