#pragma once
#include <cstdint>

#include "velo/RtcpWire.h"

namespace velo {

// What a receiver keeps of one remote source for its reception report
// blocks (RFC 3550 appendix A.1, A.3 and A.8): the extended highest
// sequence number, the packets expected and received, the interarrival
// jitter and the last sender report heard. Not thread-safe: its owner's
// lock guards it.
class CRtcpReception {
public:
    // One received packet of the source: its sequence number and RTP
    // timestamp, and its arrival in the units of the stream's RTP clock
    // (no jitter is measured while `clockKnown` is false).
    void Update(uint16_t sequence, uint32_t timestamp, uint32_t arrival, bool clockKnown);

    // A sender report of the source arrived at `arrivalNtp`: its NTP time.
    void NoteSenderReport(uint64_t senderNtp, uint64_t arrivalNtp);

    // Fills the block about the source at `nowNtp`, and begins the next
    // interval of its fraction lost.
    void FillBlock(uint32_t ssrc, uint64_t nowNtp, wire::RtcpReportBlock& block);

    bool Started() const { return m_bStarted; }
    uint32_t ExtendedHighest() const { return m_uCycles + m_uMaxSequence; }
    int64_t CumulativeLost() const;
    // The jitter estimate in RTP clock units.
    uint32_t Jitter() const { return m_uJitterQ4 >> 4; }

private:
    // Sequence numbers further ahead than this (and not far behind) start
    // a new sequence only when the next packet follows them.
    static constexpr uint16_t kMaxDropout = 3000;
    static constexpr uint16_t kMaxMisorder = 100;
    static constexpr uint32_t kSequenceModulus = 1u << 16;

    void Restart(uint16_t sequence);
    [[nodiscard]] bool UpdateSequence(uint16_t sequence);
    uint32_t Expected() const { return ExtendedHighest() - m_uBaseSequence + 1; }

    bool m_bStarted = false;
    uint16_t m_uMaxSequence = 0;
    uint32_t m_uCycles = 0; // counted in units of 2^16
    uint32_t m_uBaseSequence = 0;
    uint32_t m_uBadSequence = kSequenceModulus + 1;
    uint32_t m_uReceived = 0;
    uint32_t m_uExpectedPrior = 0;
    uint32_t m_uReceivedPrior = 0;
    bool m_bTransitKnown = false;
    int32_t m_iLastTransit = 0;
    uint32_t m_uJitterQ4 = 0;         // jitter times 16, as A.8 keeps it
    uint32_t m_uLastSenderReport = 0; // middle 32 bits of its NTP time
    uint64_t m_uSenderReportArrival = 0;
};

} // namespace velo
