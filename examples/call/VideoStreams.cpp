/*
 * Sorts engine A's RTP packets by SSRC, counts them and tells the transport which ones go on to B.
 * A stream's index is its order of first appearance, and that index is compared with the listened
 * layer. One mutex guards the counters.
 */
#include "VideoStreams.h"

namespace zeqcall {

namespace {

constexpr uint32_t kRtpHeaderBytes = 12;

} // namespace

bool VideoStreams::Forward(const uint8_t* packet, uint32_t length)
{
    if (!packet || length < kRtpHeaderBytes)
        return false;
    const uint32_t ssrc =
        uint32_t{packet[8]} << 24 | uint32_t{packet[9]} << 16 | uint32_t{packet[10]} << 8 | packet[11];
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before the SSRC lookup: an entry for retransmissions would shift the indexes of
    // layers appearing later.
    if ((packet[1] & 0x7F) == m_uRetransmission) {
        ++m_uRetransmissions;
        return true;
    }
    size_t at = 0;
    while (at < m_streams.size() && m_streams[at].ssrc != ssrc)
        ++at;
    if (at == m_streams.size())
        m_streams.push_back(Stream{ssrc});
    Stream& stream = m_streams[at];
    ++stream.packets;
    stream.bytes += length;
    if ((packet[1] & 0x80) != 0)
        ++stream.frames;
    return at == m_uListened;
}

uint32_t VideoStreams::Retransmissions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uRetransmissions;
}

std::vector<VideoStreams::Stream> VideoStreams::Streams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streams;
}

} // namespace zeqcall
