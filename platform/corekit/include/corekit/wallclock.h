#pragma once

namespace corekit {

// A reading of the system wall clock, split the way the system reports it.
struct wall_clock_time {
    long long seconds;      // since the epoch
    long long microseconds; // 0 to 999999
};

// Reads the system wall clock. While the test clock is set (set_mock_time, in
// microseconds) its value stands in for the system clock. False when the
// clock cannot be read; `out` is then left as it was.
bool read_wall_clock(wall_clock_time& out);

} // namespace corekit
