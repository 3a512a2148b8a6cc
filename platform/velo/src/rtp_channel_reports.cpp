// What the channel keeps for the session's RTCP: the figures of the
// streams it sends (for sender reports, and what the far end's report
// blocks say of them) and of the sources it receives (for report blocks).
#include <algorithm>

#include "rtcp_clock.h"
#include "rtp_channel.h"

namespace velo {

namespace {
// Video's RTP clock when the session names none for its payload type.
constexpr uint32_t kVideoClockRate = 90000;
} // namespace

uint32_t CRTPChannel::SendClockRate(uint32_t codecType, bool video) const
{
    uint8_t payloadType = 0;
    uint32_t clockRate = 0;
    // A lookup that succeeds but gives a clock of 0 is treated like a failed one, so video still
    // gets its default and other media report 0, which the figures read as unknown.
    if (m_core->SendPayloadType(codecType, payloadType, &clockRate) && clockRate != 0)
        return clockRate;
    return video ? kVideoClockRate : 0;
}

uint32_t CRTPChannel::ReceiveClockRate(bool known, uint32_t clockRate) const
{
    if (known && clockRate != 0)
        return clockRate;
    return m_core->MediaKind() == kVeloVideoMediaKind ? kVideoClockRate : 0;
}

// Runs for media and padding alike, and padding adds to the packet and byte counts with 0 payload
// octets. AnswerNack hands its retransmissions to the session directly, so they never enter these
// figures. The index is not checked here and must be below kVeloVideoStreams.
void CRTPChannel::NoteSent(const PendingSend& packet, uint64_t handedNtp)
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_sentMutex);
    SentStreamFigures& sent = m_sent[packet.uIndex];
    m_sentStarted[packet.uIndex] = true;
    sent.uSsrc = packet.uSsrc;
    sent.uStreamIndex = packet.uIndex;
    ++sent.uPackets;
    sent.uOctets += packet.uPayloadOctets;
    sent.uBytes += packet.uBytes;
    sent.uClockRate = packet.uClockRate;
    m_sentClocks[packet.uIndex].Note(handedNtp, packet.uTimestamp, packet.uClockRate);
    m_sentRates[packet.uIndex].Add(NtpToMs(handedNtp), packet.uBytes);
}

std::vector<CRTPChannel::SentStreamFigures> CRTPChannel::SentStreams(uint64_t nowNtp) const
{
    std::vector<SentStreamFigures> streams;
    std::lock_guard<corekit::CRkMutexPlain> lock(m_sentMutex);
    for (size_t i = 0; i < m_sent.size(); ++i) {
        if (!m_sentStarted[i])
            continue;
        // The timestamp and bit rate are worked out on the copy. Streams not yet started are
        // skipped, so an entry's place in the result can differ from its uStreamIndex.
        streams.push_back(m_sent[i]);
        streams.back().uTimestampNow = m_sentClocks[i].TimestampAt(nowNtp);
        streams.back().uBitRate = m_sentRates[i].BitsPerSecond(NtpToMs(nowNtp));
    }
    return streams;
}

bool CRTPChannel::NoteReportBlock(const wire::RtcpReportBlock& block, uint64_t arrivalNtp)
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_sentMutex);
    for (size_t i = 0; i < m_sent.size(); ++i) {
        SentStreamFigures& sent = m_sent[i];
        // An unstarted entry still has SSRC 0, so without the started check a block about SSRC 0
        // would match it.
        if (!m_sentStarted[i] || sent.uSsrc != block.Ssrc())
            continue;
        sent.bReported = true;
        sent.uFractionLost = block.FractionLost();
        sent.iCumulativeLost = block.CumulativeLost();
        // Jitter arrives in RTP clock ticks: 450 ticks at 90000 Hz give 450 * 1000 / 90000 = 5 ms.
        // The product is taken in 64 bits because it can exceed 32.
        sent.uJitterMs =
            sent.uClockRate != 0 ? static_cast<uint32_t>(uint64_t{block.Jitter()} * 1000 / sent.uClockRate) : 0;
        // RTT = A - LSR - DLSR (RFC 3550 §6.4.1); without a sender report
        // heard (LSR 0) there is none, and a negative one (clocks that
        // disagree, or a forged block) is not kept.
        if (block.LastSenderReport() != 0) {
            // All three terms count 1/65536 s, and unsigned subtraction stays right when the
            // middle NTP bits wrap. Arrival 0x000A8000, LSR 0x000A0000 and DLSR 0x4000 leave
            // 0x4000, a quarter of a second.
            const uint32_t span = NtpMiddle(arrivalNtp) - block.LastSenderReport() - block.DelaySinceLastSenderReport();
            // A span with the top bit set counts as negative; the round trip measured earlier then
            // stays, and RetryMs goes on using it.
            if (static_cast<int32_t>(span) >= 0) {
                sent.bRoundTrip = true;
                sent.uRoundTripMs = MiddleSpanMs(span);
            }
        }
        return true;
    }
    return false;
}

bool CRTPChannel::StreamIndexOf(uint32_t ssrc, uint32_t& index) const
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_sentMutex);
    for (size_t i = 0; i < m_sent.size(); ++i) {
        if (m_sentStarted[i] && m_sent[i].uSsrc == ssrc) {
            index = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

CRTPChannel::Source* CRTPChannel::SourceLocked(uint32_t ssrc, uint32_t clockRate)
{
    auto it = std::find_if(m_sources.begin(), m_sources.end(), [ssrc](const Source& s) { return s.uSsrc == ssrc; });
    if (it == m_sources.end()) {
        // The cap keeps a peer that changes SSRCs from growing the list without bound; callers
        // must handle the null.
        if (m_sources.size() == kMaxSources)
            return nullptr;
        m_sources.push_back(Source{ssrc, clockRate, 0, {}, {}});
        it = m_sources.end() - 1;
    }
    // An unknown clock (0) does not erase one learned earlier.
    if (clockRate != 0)
        it->uClockRate = clockRate;
    // Points into the vector, so a later insertion may invalidate it; use it only under the same
    // hold of the lock.
    return &*it;
}

void CRTPChannel::FillReceptionBlocks(uint64_t nowNtp, std::vector<wire::RtcpReportBlock>& blocks)
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
    for (Source& source : m_sources) {
        if (!source.reception.Started())
            continue;
        // Blocks are appended, and whatever the caller already put in the vector stays.
        blocks.emplace_back();
        source.reception.FillBlock(source.uSsrc, nowNtp, blocks.back());
    }
}

void CRTPChannel::NoteSenderReport(uint32_t ssrc, uint64_t senderNtp, uint64_t arrivalNtp)
{
    std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
    // A report about an SSRC with no entry is dropped and creates none, so it takes up no source
    // slot.
    for (Source& source : m_sources)
        if (source.uSsrc == ssrc)
            source.reception.NoteSenderReport(senderNtp, arrivalNtp);
}

} // namespace velo
