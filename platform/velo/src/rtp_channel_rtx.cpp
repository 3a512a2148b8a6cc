// Retransmission of the channel's video (RFC 4585 generic NACK, RFC 4588
// retransmission payload): the receiving side asks for what is missing,
// the sending side re-sends what it still holds, and a retransmission that
// comes is made back into the packet it carries.
#include <algorithm>
#include <cstring>

#include "rtcp_clock.h"
#include "rtcp_compound.h"
#include "rtp_channel.h"
#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"

namespace velo {

namespace {

// Nothing signals the retransmission stream's SSRC (RFC 4588 §8.3 lets
// session multiplexing name it by signalling, which this stack has none
// of), so both ends derive it from the media SSRC by this fixed mask; the
// rule is its own inverse.
constexpr uint32_t kRtxSsrcMask = 0x52540000u;
constexpr uint32_t RtxSsrcOf(uint32_t ssrc) { return ssrc ^ kRtxSsrcMask; }

// The original sequence number leads the retransmission's payload.
constexpr size_t kOsnBytes = 2;
// Waits when the round trip is unknown, and the bounds of one measured.
constexpr uint32_t kDefaultRetryMs = 100;
constexpr uint32_t kMinRetryMs = 20;
constexpr uint32_t kMaxRetryMs = 200;
// Asking again a little later than a round trip leaves the answer room
// to come.
constexpr uint32_t kRetryMarginMs = 10;

// The bytes of a retransmission of `original` (a whole RTP packet as it
// went out): its header with the retransmission's payload type, sequence
// number and SSRC, then the original sequence number and payload.
[[nodiscard]] bool WrapRetransmission(const std::vector<uint8_t>& original, uint8_t payloadType, uint16_t sequence,
                                      std::vector<uint8_t>& out)
{
    RtpPacketView view{};
    if (ParseRtpPacket(original.data(), original.size(), view) != RtpParseError::None)
        return false;
    const auto headerBytes = static_cast<size_t>(view.pPayload - original.data());
    out.resize(headerBytes + kOsnBytes + view.uPayloadBytes);
    std::memcpy(out.data(), original.data(), headerBytes);
    auto* header = reinterpret_cast<wire::RtpHeader*>(out.data());
    header->vpxcc = static_cast<uint8_t>(header->vpxcc & ~0x20); // no padding
    header->mpt = static_cast<uint8_t>((header->mpt & 0x80) | payloadType);
    wire::Store16(header->sequence, sequence);
    wire::Store32(header->ssrc, RtxSsrcOf(view.uSsrc));
    wire::Store16(&out[headerBytes], view.uSequence);
    std::memcpy(&out[headerBytes + kOsnBytes], view.pPayload, view.uPayloadBytes);
    return true;
}

} // namespace

uint32_t CRTPChannel::RetryMs() const
{
    uint32_t roundTrip = 0;
    {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_sentMutex);
        for (const SentStreamFigures& sent : m_sent)
            if (sent.bRoundTrip)
                roundTrip = std::max(roundTrip, sent.uRoundTripMs);
    }
    if (roundTrip == 0)
        return kDefaultRetryMs;
    return std::min(std::max(roundTrip + kRetryMarginMs, kMinRetryMs), kMaxRetryMs);
}

void CRTPChannel::KeepSent(uint32_t index, uint32_t ssrc, uint16_t sequence, const uint8_t* packet, size_t bytes)
{
    if (!m_core->RtxOn() || m_core->MediaKind() != kVeloVideoMediaKind || index >= m_rtx.size())
        return;
    const uint32_t nowMs = NtpToMs(RtcpNtpNow());
    std::lock_guard<corekit::CRkMutexPlain> lock(m_rtxMutex);
    RtxStream& stream = m_rtx[index];
    if (!stream.history || stream.uMediaSsrc != ssrc) {
        stream.history = std::make_unique<CRtxHistory>();
        stream.uMediaSsrc = ssrc;
        stream.uNextSequence = static_cast<uint16_t>(RtxSsrcOf(ssrc) >> 8);
    }
    stream.history->Store(sequence, packet, bytes, nowMs);
}

size_t CRTPChannel::AnswerNack(uint32_t mediaSsrc, const std::vector<uint16_t>& sequences)
{
    if (!m_core->RtxOn())
        return 0;
    const uint32_t nowMs = NtpToMs(RtcpNtpNow());
    const uint32_t gapMs = RetryMs();
    const uint32_t maxAgeMs = m_core->RtxHistoryMs();
    const uint8_t payloadType = m_core->RtxPayloadType();
    std::vector<std::vector<uint8_t>> packets;
    {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_rtxMutex);
        const auto stream = std::find_if(m_rtx.begin(), m_rtx.end(), [mediaSsrc](const RtxStream& s) {
            return s.history && s.uMediaSsrc == mediaSsrc;
        });
        if (stream == m_rtx.end())
            return 0;
        for (uint16_t sequence : sequences) {
            const std::vector<uint8_t>* original = stream->history->TakeForResend(sequence, nowMs, maxAgeMs, gapMs);
            packets.emplace_back();
            if (!original || !WrapRetransmission(*original, payloadType, stream->uNextSequence, packets.back())) {
                packets.pop_back();
                continue;
            }
            ++stream->uNextSequence;
        }
    }
    size_t sent = 0;
    for (const std::vector<uint8_t>& packet : packets) {
        const int32_t result = m_core->SendPacket(
            static_cast<uint32_t>(packet.size()), [&](uint8_t* out) { std::copy(packet.begin(), packet.end(), out); });
        if (result != VELO_OK) {
            m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        m_uSent.fetch_add(1, std::memory_order_relaxed);
        m_uSentBytes.fetch_add(packet.size(), std::memory_order_relaxed);
        ++sent;
    }
    m_core->Rtx().uRetransmitted.fetch_add(static_cast<uint32_t>(sent), std::memory_order_relaxed);
    return sent;
}

bool CRTPChannel::UnwrapRetransmission(uint8_t*& data, size_t& size, RtpPacketView& packet, std::vector<uint8_t>& plain)
{
    if (packet.uPayloadBytes < kOsnBytes)
        return false;
    const uint32_t mediaSsrc = RtxSsrcOf(packet.uSsrc);
    uint8_t payloadType = 0;
    {
        std::lock_guard<corekit::CRkMutexPlain> lock(m_figuresMutex);
        const auto source = std::find_if(m_sources.begin(), m_sources.end(), [mediaSsrc](const Source& s) {
            return s.uSsrc == mediaSsrc && s.reception.Started();
        });
        if (source == m_sources.end())
            return false;
        payloadType = source->uPayloadType;
    }
    const auto headerBytes = static_cast<size_t>(packet.pPayload - data);
    plain.resize(headerBytes + packet.uPayloadBytes - kOsnBytes);
    std::memcpy(plain.data(), data, headerBytes);
    std::memcpy(plain.data() + headerBytes, packet.pPayload + kOsnBytes, packet.uPayloadBytes - kOsnBytes);
    auto* header = reinterpret_cast<wire::RtpHeader*>(plain.data());
    header->vpxcc = static_cast<uint8_t>(header->vpxcc & ~0x20); // the padding stayed behind
    header->mpt = static_cast<uint8_t>((header->mpt & 0x80) | payloadType);
    wire::Store16(header->sequence, wire::Load16(packet.pPayload));
    wire::Store32(header->ssrc, mediaSsrc);
    if (ParseRtpPacket(plain.data(), plain.size(), packet) != RtpParseError::None)
        return false;
    data = plain.data();
    size = plain.size();
    return true;
}

void CRTPChannel::SendNack(uint32_t mediaSsrc, const std::vector<uint16_t>& sequences)
{
    std::vector<uint8_t> compound;
    AppendNack(compound, Ssrc(), mediaSsrc, sequences);
    if (m_core->SendRtcp(compound) == VELO_OK)
        m_core->Rtx().uNacksSent.fetch_add(1, std::memory_order_relaxed);
}

} // namespace velo
