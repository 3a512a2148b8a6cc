/*
 * Splits the current time into whole seconds and leftover microseconds, taking the mock time when
 * one is set and the system clock otherwise; a pending failure returns false and leaves `out`
 * untouched.
 */
#include "corekit/wallclock.h"

#include <chrono>

#include "corekit/clock.h"
#include "testing_state.h"

namespace corekit {

namespace detail {
std::atomic<int>& PendingWallClockFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}
} // namespace detail

bool read_wall_clock(wall_clock_time& out)
{
    if (detail::TakePendingFailure(detail::PendingWallClockFailures()))
        return false;
    unsigned long long micros = get_mock_time();
    if (micros == kMockTimeUnset) {
        using namespace std::chrono;
        micros = static_cast<unsigned long long>(
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }
    // 1500000 gives 1 second and 500000 microseconds.
    out.seconds = static_cast<long long>(micros / 1000000ULL);
    out.microseconds = static_cast<long long>(micros % 1000000ULL);
    return true;
}

} // namespace corekit
