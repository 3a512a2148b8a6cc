#pragma once
#include <cstddef>
#include <cstdint>

// Wire formats of RTP (RFC 3550), RTCP (RFC 3550) and telephone events
// (RFC 4733). Each struct overlays the bytes of a packet; the fields are byte
// arrays, so any address works, and the accessors do the network byte order.
namespace velo {
namespace wire {

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Load32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}
inline void Store16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void Store32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

constexpr uint8_t kRtpVersion = 2;

// The fixed 12 bytes that start every RTP packet.
struct RtpHeader {
    uint8_t vpxcc; // version (2 bits), padding, extension, CSRC count (4 bits)
    uint8_t mpt;   // marker, payload type (7 bits)
    uint8_t sequence[2];
    uint8_t timestamp[4];
    uint8_t ssrc[4];

    uint8_t Version() const { return vpxcc >> 6; }
    bool Padding() const { return (vpxcc & 0x20) != 0; }
    bool Extension() const { return (vpxcc & 0x10) != 0; }
    uint8_t CsrcCount() const { return vpxcc & 0x0F; }
    bool Marker() const { return (mpt & 0x80) != 0; }
    uint8_t PayloadType() const { return mpt & 0x7F; }
    uint16_t SequenceNumber() const { return Load16(sequence); }
    uint32_t Timestamp() const { return Load32(timestamp); }
    uint32_t Ssrc() const { return Load32(ssrc); }

    // Version 2, no padding, no extension.
    void Set(uint8_t csrcCount, bool marker, uint8_t payloadType, uint16_t seq, uint32_t ts, uint32_t source)
    {
        vpxcc = static_cast<uint8_t>(kRtpVersion << 6 | (csrcCount & 0x0F));
        mpt = static_cast<uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F));
        Store16(sequence, seq);
        Store32(timestamp, ts);
        Store32(ssrc, source);
    }
};
static_assert(sizeof(RtpHeader) == 12, "the fixed RTP header is 12 bytes");
static_assert(alignof(RtpHeader) == 1, "wire structs overlay any address");

// The header of the one extension block after the CSRC list; `length`
// counts the 32-bit words that follow it.
struct RtpExtensionHeader {
    uint8_t profile[2];
    uint8_t length[2];

    uint16_t Profile() const { return Load16(profile); }
    size_t LengthBytes() const { return static_cast<size_t>(Load16(length)) * 4; }
};
static_assert(sizeof(RtpExtensionHeader) == 4, "the extension header is 4 bytes");

// The common header of every packet of an RTCP compound; `length` is the
// packet's size in 32-bit words minus one.
struct RtcpHeader {
    uint8_t vpc; // version (2 bits), padding, count (5 bits)
    uint8_t packetType;
    uint8_t length[2];

    uint8_t Version() const { return vpc >> 6; }
    bool Padding() const { return (vpc & 0x20) != 0; }
    uint8_t Count() const { return vpc & 0x1F; }
    uint8_t PacketType() const { return packetType; }
    size_t PacketBytes() const { return (static_cast<size_t>(Load16(length)) + 1) * 4; }

    void Set(uint8_t count, uint8_t type, size_t packetBytes)
    {
        vpc = static_cast<uint8_t>(kRtpVersion << 6 | (count & 0x1F));
        packetType = type;
        Store16(length, static_cast<uint16_t>(packetBytes / 4 - 1));
    }
};
static_assert(sizeof(RtcpHeader) == 4, "the RTCP common header is 4 bytes");

// RTCP packet types of RFC 3550 and its companions; types 192 to 223 never
// collide with RTP payload types 64 to 95 when both share a port.
constexpr uint8_t kRtcpTypeFirst = 192;
constexpr uint8_t kRtcpTypeLast = 223;
constexpr uint8_t kRtcpSenderReport = 200;
constexpr uint8_t kRtcpReceiverReport = 201;

// The payload of one telephone-event packet.
struct TelephoneEvent {
    uint8_t event;
    uint8_t flags; // end bit, reserved bit, volume (6 bits)
    uint8_t duration[2];

    uint8_t Event() const { return event; }
    bool End() const { return (flags & 0x80) != 0; }
    uint8_t Volume() const { return flags & 0x3F; }
    uint16_t Duration() const { return Load16(duration); }

    void Set(uint8_t ev, bool end, uint8_t volume, uint16_t dur)
    {
        event = ev;
        flags = static_cast<uint8_t>((end ? 0x80 : 0) | (volume & 0x3F));
        Store16(duration, dur);
    }
};
static_assert(sizeof(TelephoneEvent) == 4, "a telephone event is 4 bytes");
constexpr uint8_t kTelephoneEventMaxVolume = 63;

} // namespace wire
} // namespace velo
