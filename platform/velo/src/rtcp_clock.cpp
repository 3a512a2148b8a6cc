#include "rtcp_clock.h"

#include <atomic>
#include <chrono>

#include "velo/rtcp_testing.h"

namespace velo {

namespace {
// Seconds from 1900 (NTP's era) to 1970 (the system clock's).
constexpr uint64_t kNtpUnixOffset = 2208988800ull;
std::atomic<uint64_t> g_testNtp{0};
} // namespace

uint64_t RtcpNtpNow()
{
    const uint64_t test = g_testNtp.load(std::memory_order_relaxed);
    if (test != 0)
        return test;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
    const uint64_t seconds = micros / 1000000 + kNtpUnixOffset;
    const uint64_t fraction = ((micros % 1000000) << 32) / 1000000;
    return seconds << 32 | fraction;
}

void testing::SetRtcpClock(uint64_t ntp) { g_testNtp.store(ntp, std::memory_order_relaxed); }
uint64_t testing::GetRtcpClock() { return g_testNtp.load(std::memory_order_relaxed); }

} // namespace velo
