#include "rtcp_reception.h"

#include <algorithm>

#include "rtcp_clock.h"

namespace velo {

void CRtcpReception::Restart(uint16_t sequence)
{
    m_uBaseSequence = sequence;
    m_uMaxSequence = sequence;
    m_uBadSequence = kSequenceModulus + 1;
    m_uCycles = 0;
    m_uReceived = 0;
    m_uReceivedPrior = 0;
    m_uExpectedPrior = 0;
}

bool CRtcpReception::UpdateSequence(uint16_t sequence)
{
    const auto delta = static_cast<uint16_t>(sequence - m_uMaxSequence);
    if (delta < kMaxDropout) {
        // In order, with a permissible gap; a smaller number wrapped.
        if (sequence < m_uMaxSequence)
            m_uCycles += kSequenceModulus;
        m_uMaxSequence = sequence;
    } else if (delta <= kSequenceModulus - kMaxMisorder) {
        // A very large jump: the source restarted only when the packet
        // after it follows on.
        if (sequence != m_uBadSequence) {
            m_uBadSequence = (sequence + 1u) & (kSequenceModulus - 1);
            return false;
        }
        Restart(sequence);
    }
    // Otherwise a duplicate or a packet out of order: counted, nothing moves.
    ++m_uReceived;
    return true;
}

void CRtcpReception::Update(uint16_t sequence, uint32_t timestamp, uint32_t arrival, bool clockKnown)
{
    if (!m_bStarted) {
        m_bStarted = true;
        Restart(sequence);
        ++m_uReceived;
    } else if (!UpdateSequence(sequence)) {
        return;
    }
    if (!clockKnown)
        return;
    const auto transit = static_cast<int32_t>(arrival - timestamp);
    if (m_bTransitKnown) {
        // Transits wrap with the 32-bit clocks they come from, so their
        // step is taken modulo 2^32 too: near 2^31 a small step would
        // otherwise read as one of about 2^32.
        const auto step = static_cast<int32_t>(static_cast<uint32_t>(transit) - static_cast<uint32_t>(m_iLastTransit));
        const uint32_t d = step < 0 ? 0u - static_cast<uint32_t>(step) : static_cast<uint32_t>(step);
        // J += (|D| - J) / 16, kept sixteen times larger (A.8).
        m_uJitterQ4 += d - ((m_uJitterQ4 + 8) >> 4);
    }
    m_iLastTransit = transit;
    m_bTransitKnown = true;
}

void CRtcpReception::NoteSenderReport(uint64_t senderNtp, uint64_t arrivalNtp)
{
    m_uLastSenderReport = NtpMiddle(senderNtp);
    m_uSenderReportArrival = arrivalNtp;
}

int64_t CRtcpReception::CumulativeLost() const { return int64_t{Expected()} - m_uReceived; }

void CRtcpReception::FillBlock(uint32_t ssrc, uint64_t nowNtp, wire::RtcpReportBlock& block)
{
    const uint32_t expected = Expected();
    const uint32_t expectedInterval = expected - m_uExpectedPrior;
    const uint32_t receivedInterval = m_uReceived - m_uReceivedPrior;
    m_uExpectedPrior = expected;
    m_uReceivedPrior = m_uReceived;
    const int64_t lostInterval = int64_t{expectedInterval} - receivedInterval;
    // Every packet of the interval lost would be 256/256: the field's
    // largest value stands for it.
    const int64_t fraction =
        expectedInterval == 0 || lostInterval <= 0 ? 0 : std::min<int64_t>((lostInterval << 8) / expectedInterval, 255);
    const uint32_t dlsr = m_uLastSenderReport == 0 ? 0 : NtpMiddle(nowNtp) - NtpMiddle(m_uSenderReportArrival);
    block.Set(
        ssrc, static_cast<uint8_t>(fraction), CumulativeLost(), ExtendedHighest(), Jitter(), m_uLastSenderReport, dlsr);
}

} // namespace velo
