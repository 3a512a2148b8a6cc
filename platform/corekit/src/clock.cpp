/*
 * Supplies the time sources of the timer and tick policies, all read from the steady clock in
 * microseconds, and holds the settable test time beside them. The now() methods do not look at the
 * test time.
 */
#include "corekit/clock.h"

#include <atomic>
#include <chrono>
#include <limits>

#include "thread_queue.h"

namespace corekit {

namespace {
std::atomic<unsigned long long> g_mockTime{kMockTimeUnset};

long long SteadyMicros()
{
    using namespace std::chrono;
    // The steady clock counts from an arbitrary start, so its values serve for differences and not
    // as dates.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

unsigned long long get_mock_time() { return g_mockTime.load(); }
void set_mock_time(unsigned long long t)
{
    g_mockTime.store(t);
    // Timers due on the test clock are looked at again.
    detail::NotifyClockChanged();
}

long long timer_policy::now() { return SteadyMicros(); }
long long timer_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

long long tick_policy::now() { return SteadyMicros(); }
long long tick_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

// Millisecond resolution, still counted in microseconds.
long long low_tick_policy::now() { return SteadyMicros() / 1000 * 1000; }
long long low_tick_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

} // namespace corekit
