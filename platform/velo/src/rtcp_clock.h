#pragma once
#include <cstdint>

namespace velo {

// The wall clock of the RTCP reports as a 64-bit NTP time (RFC 3550 §4):
// seconds since 1900 in the high word, the fraction in the low one. A test
// may stand a time of its own in for it (testing::SetRtcpClock).
uint64_t RtcpNtpNow();

// The middle 32 bits of an NTP time, the unit of LSR and DLSR (1/65536 s).
constexpr uint32_t NtpMiddle(uint64_t ntp) { return static_cast<uint32_t>(ntp >> 16); }

// An NTP time in the units of an RTP clock of `clockRate` Hz, modulo 2^32:
// the arrival time that interarrival jitter compares with RTP timestamps.
constexpr uint32_t NtpToRtpUnits(uint64_t ntp, uint32_t clockRate)
{
    return static_cast<uint32_t>((ntp >> 32) * clockRate + (((ntp & 0xFFFFFFFFu) * clockRate) >> 32));
}

// An NTP time in milliseconds, modulo 2^32: the clock of the
// retransmission timers.
constexpr uint32_t NtpToMs(uint64_t ntp)
{
    return static_cast<uint32_t>((ntp >> 32) * 1000 + (((ntp & 0xFFFFFFFFu) * 1000) >> 32));
}

// A span of 1/65536 s units (LSR, DLSR, round trips) in milliseconds.
constexpr uint32_t MiddleSpanMs(uint32_t span) { return static_cast<uint32_t>((uint64_t{span} * 1000) >> 16); }

} // namespace velo
