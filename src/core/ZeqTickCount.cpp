/*
 * Reads the system's wall clock, so a later call can return a smaller value.
 */
#include "ZeqTickCount.h"

#include <sys/time.h>

namespace zeq {

uint64_t get_tickcount_ms_HP()
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

} // namespace zeq
