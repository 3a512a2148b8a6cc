#pragma once
#include <cstdint>

#include "velo/RtpHeader.h"

// Wire formats of the RTCP reports (RFC 3550 §6.4) and of the feedback
// messages (RFC 4585 §6.1) the stand-in sends and reads. Like the RTP
// header they overlay the packet's bytes; the accessors do the byte order.
namespace velo {
namespace wire {

constexpr uint8_t kRtcpSourceDescription = 202;
constexpr uint8_t kRtcpTransportFeedback = 205;
constexpr uint8_t kRtcpPayloadFeedback = 206;
constexpr uint8_t kRtcpExtendedReport = 207;      // RFC 3611
constexpr uint8_t kXrReceiverReferenceTime = 4;   // RFC 3611 §4.4
constexpr uint8_t kXrDelaySinceLastReference = 5; // RFC 3611 §4.5
constexpr uint8_t kGenericNackFormat = 1;         // RFC 4585 §6.2.1
constexpr uint8_t kPictureLossFormat = 1;         // RFC 4585 §6.3.1
constexpr uint8_t kFullIntraRequestFormat = 4;    // RFC 5104 §4.3.1
constexpr uint8_t kSdesCName = 1;
// A report packet holds at most this many report blocks (a 5-bit count).
constexpr uint8_t kMaxReportBlocks = 31;

// The sender information of a sender report, after the sender's SSRC.
struct RtcpSenderInfo {
    uint8_t ntp[8];
    uint8_t rtpTimestamp[4];
    uint8_t packets[4];
    uint8_t octets[4];

    uint64_t Ntp() const { return uint64_t{Load32(ntp)} << 32 | Load32(ntp + 4); }
    uint32_t RtpTimestamp() const { return Load32(rtpTimestamp); }
    uint32_t Packets() const { return Load32(packets); }
    uint32_t Octets() const { return Load32(octets); }

    void Set(uint64_t ntpTime, uint32_t timestamp, uint32_t packetCount, uint32_t octetCount)
    {
        Store32(ntp, static_cast<uint32_t>(ntpTime >> 32));
        Store32(ntp + 4, static_cast<uint32_t>(ntpTime));
        Store32(rtpTimestamp, timestamp);
        Store32(packets, packetCount);
        Store32(octets, octetCount);
    }
};
static_assert(sizeof(RtcpSenderInfo) == 20, "sender information is 20 bytes");

// One reception report block.
struct RtcpReportBlock {
    uint8_t ssrc[4];
    uint8_t fractionLost;
    uint8_t cumulativeLost[3]; // signed 24 bits
    uint8_t highestSequence[4];
    uint8_t jitter[4];
    uint8_t lastSenderReport[4];
    uint8_t delaySinceLastSenderReport[4];

    uint32_t Ssrc() const { return Load32(ssrc); }
    uint8_t FractionLost() const { return fractionLost; }
    int32_t CumulativeLost() const
    {
        const uint32_t raw = uint32_t{cumulativeLost[0]} << 16 | uint32_t{cumulativeLost[1]} << 8 | cumulativeLost[2];
        return (raw & 0x800000u) != 0 ? static_cast<int32_t>(raw) - 0x1000000 : static_cast<int32_t>(raw);
    }
    uint32_t HighestSequence() const { return Load32(highestSequence); }
    uint32_t Jitter() const { return Load32(jitter); }
    uint32_t LastSenderReport() const { return Load32(lastSenderReport); }
    uint32_t DelaySinceLastSenderReport() const { return Load32(delaySinceLastSenderReport); }

    // The cumulative count is clamped to what 24 signed bits hold.
    void Set(uint32_t source, uint8_t fraction, int64_t lost, uint32_t highest, uint32_t interarrival, uint32_t lsr,
             uint32_t dlsr)
    {
        const int64_t clamped = lost > 0x7FFFFF ? 0x7FFFFF : lost < -0x800000 ? -0x800000 : lost;
        const auto raw = static_cast<uint32_t>(clamped) & 0xFFFFFFu;
        Store32(ssrc, source);
        fractionLost = fraction;
        cumulativeLost[0] = static_cast<uint8_t>(raw >> 16);
        cumulativeLost[1] = static_cast<uint8_t>(raw >> 8);
        cumulativeLost[2] = static_cast<uint8_t>(raw);
        Store32(highestSequence, highest);
        Store32(jitter, interarrival);
        Store32(lastSenderReport, lsr);
        Store32(delaySinceLastSenderReport, dlsr);
    }
};
static_assert(sizeof(RtcpReportBlock) == 24, "a report block is 24 bytes");

// The two SSRCs that follow the common header of a feedback message.
struct RtcpFeedbackHeader {
    uint8_t senderSsrc[4];
    uint8_t mediaSsrc[4];

    uint32_t SenderSsrc() const { return Load32(senderSsrc); }
    uint32_t MediaSsrc() const { return Load32(mediaSsrc); }
    void Set(uint32_t sender, uint32_t media)
    {
        Store32(senderSsrc, sender);
        Store32(mediaSsrc, media);
    }
};
static_assert(sizeof(RtcpFeedbackHeader) == 8, "the feedback SSRCs are 8 bytes");

// One entry of a full intra request: the SSRC asked and the request's
// sequence number, then three reserved bytes.
struct RtcpFirEntry {
    uint8_t ssrc[4];
    uint8_t sequence;
    uint8_t reserved[3];

    uint32_t Ssrc() const { return Load32(ssrc); }
};
static_assert(sizeof(RtcpFirEntry) == 8, "a full intra request entry is 8 bytes");

// One entry of a generic NACK: a lost packet's sequence number and a
// bitmask of the 16 that follow it, bit i set when PID + i + 1 is lost too.
struct RtcpNackEntry {
    uint8_t pid[2];
    uint8_t blp[2];

    uint16_t Pid() const { return Load16(pid); }
    uint16_t Blp() const { return Load16(blp); }
    void Set(uint16_t first, uint16_t following)
    {
        Store16(pid, first);
        Store16(blp, following);
    }
};
static_assert(sizeof(RtcpNackEntry) == 4, "a generic NACK entry is 4 bytes");
// The packets after PID that one entry's bitmask can name.
constexpr uint16_t kNackMaskPackets = 16;

} // namespace wire
} // namespace velo
