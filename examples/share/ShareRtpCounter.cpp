/*
 * Sorts outgoing H.264 RTP packets into atomic counters by reading their headers, so totals can be
 * read from other threads while sending goes on.
 */
#include "ShareRtpCounter.h"

#include <cstddef>

namespace zeqshare {

namespace {

constexpr uint8_t kNalIdr = 5;
constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalFuA = 28;
constexpr size_t kRtpHeader = 12;

} // namespace

void ShareRtpCounter::Count(const uint8_t* rtp, uint32_t length)
{
    if (length >= kRtpHeader && (rtp[1] & 0x7F) == m_uRetransmissionType) {
        m_uRetransmissions.fetch_add(1);
        return;
    }
    m_uPackets.fetch_add(1);
    m_uBytes.fetch_add(length);
    if (length < kRtpHeader)
        return;
    if (rtp[1] & 0x80)
        m_uFrames.fetch_add(1);
    // Each CSRC entry adds 4 bytes: a first byte of 0x82 means two entries and a 20-byte header.
    const size_t header = kRtpHeader + 4 * size_t(rtp[0] & 0x0F);
    if (length <= header + 1)
        return;
    const uint32_t timestamp = (uint32_t(rtp[4]) << 24) | (uint32_t(rtp[5]) << 16) | (uint32_t(rtp[6]) << 8) | rtp[7];
    uint8_t type = rtp[header] & 0x1F;
    // Only the first fragment of a split unit carries the start bit; later ones keep type 28 and
    // so never count as a key frame.
    if (type == kNalFuA && (rtp[header + 1] & 0x80))
        type = rtp[header + 1] & 0x1F;
    // Packets of one picture share a timestamp, so its SPS and IDR count once. m_bAnyKey lets a
    // first key frame with timestamp 0 count too.
    if ((type == kNalSps || type == kNalIdr) && (!m_bAnyKey.load() || timestamp != m_uLastKeyTimestamp.load())) {
        m_bAnyKey.store(true);
        m_uLastKeyTimestamp.store(timestamp);
        m_uKeyFrames.fetch_add(1);
    }
}

} // namespace zeqshare
