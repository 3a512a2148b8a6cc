#pragma once
#include <cstdint>

namespace velo {

class IRTPSessionClient;

// Test controls of the stand-in's RTCP. Not for production callers.
namespace testing {

// Stands `ntp` (a 64-bit NTP time) in for the wall clock of the reports,
// the arrival times of jitter and the rate limit of picture-loss requests;
// 0 gives the system clock back.
void SetRtcpClock(uint64_t ntp);
uint64_t GetRtcpClock();

// While held, the session clients' report threads send nothing of their
// own; a test sends a report when it wants one (SendRtcpReport). Not held
// by default.
void HoldRtcpReports(bool hold);
bool RtcpReportsHeld();

// Builds and sends one report of the client's session now, on the
// caller's thread, as its report thread would; the result of the send
// (VELO_ERR_NOT_READY when there is nothing to report).
int32_t SendRtcpReport(IRTPSessionClient* client);

// The wait before the next report in milliseconds for a uniform draw
// `uniform` in [0, 1): 0.5 to 1.5 times the one-second interval (RFC 3550
// §6.3.5), half of that before the first report (§6.2).
uint32_t RtcpReportIntervalMs(double uniform, bool first);

// What retransmission did in one session client (all zero for a client
// that is not the stand-in's).
struct RetransmissionCounts {
    uint32_t nacksSent;     // NACK packets sent
    uint32_t nacksReceived; // NACK packets received
    uint32_t packetsAsked;  // packets the NACKs received named
    uint32_t retransmitted; // packets re-sent in answer
    uint32_t rtxReceived;   // retransmitted packets that came
    uint32_t rtxUseful;     // ... and filled a gap still open
};
RetransmissionCounts GetRetransmissionCounts(IRTPSessionClient* client);

// What one session client of the stand-in did with the RTCP compounds
// handed in.
struct RtcpCounters {
    uint32_t compounds;       // read whole and believed
    uint32_t malformed;       // not sound compounds
    uint32_t unprotectFailed; // refused by SRTCP: authentication or replay
};
// All zero for a client that is not the stand-in's.
RtcpCounters GetRtcpCounters(IRTPSessionClient* client);

} // namespace testing
} // namespace velo
