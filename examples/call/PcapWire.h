#pragma once
// The records of a classic libpcap file and the Ethernet, IPv4 and UDP
// headers the example frames every packet with, as packed structs with
// byte-order accessors. The file's own records are little-endian (the
// magic number tells a reader so); the network headers are big-endian.
#include <cstddef>
#include <cstdint>

namespace zeqcall {

#pragma pack(push, 1)

template <size_t N, bool BigEndian>
struct PackedUint {
    uint8_t b[N];

    void Set(uint64_t value)
    {
        for (size_t i = 0; i < N; ++i)
            b[BigEndian ? N - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    }
    uint64_t Get() const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < N; ++i)
            value |= static_cast<uint64_t>(b[BigEndian ? N - 1 - i : i]) << (8 * i);
        return value;
    }
};
using Be16 = PackedUint<2, true>;
using Be32 = PackedUint<4, true>;
using Le16 = PackedUint<2, false>;
using Le32 = PackedUint<4, false>;

struct PcapGlobalHeader {
    Le32 magic;        // 0xa1b2c3d4: microsecond timestamps
    Le16 versionMajor; // 2
    Le16 versionMinor; // 4
    Le32 thisZone;     // 0: timestamps are UTC
    Le32 sigFigs;      // 0
    Le32 snapLength;   // longest record kept
    Le32 linkType;     // 1: Ethernet
};
static_assert(sizeof(PcapGlobalHeader) == 24, "the pcap global header is 24 bytes");

struct PcapRecordHeader {
    Le32 seconds;
    Le32 microseconds;
    Le32 capturedLength;
    Le32 originalLength;
};
static_assert(sizeof(PcapRecordHeader) == 16, "a pcap record header is 16 bytes");

struct EthernetHeader {
    uint8_t destination[6];
    uint8_t source[6];
    Be16 etherType; // 0x0800: IPv4
};
static_assert(sizeof(EthernetHeader) == 14, "an Ethernet header is 14 bytes");

struct Ipv4Header {
    uint8_t versionAndLength; // 0x45: version 4, five 32-bit words
    uint8_t typeOfService;
    Be16 totalLength;
    Be16 identification;
    Be16 flagsAndFragment; // 0x4000: don't fragment
    uint8_t timeToLive;
    uint8_t protocol; // 17: UDP
    Be16 checksum;
    Be32 source;
    Be32 destination;
};
static_assert(sizeof(Ipv4Header) == 20, "an IPv4 header without options is 20 bytes");

struct UdpHeader {
    Be16 sourcePort;
    Be16 destinationPort;
    Be16 length;
    Be16 checksum;
};
static_assert(sizeof(UdpHeader) == 8, "a UDP header is 8 bytes");

#pragma pack(pop)

constexpr uint32_t kPcapMagic = 0xa1b2c3d4u;
constexpr uint32_t kPcapLinkEthernet = 1;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint8_t kIpProtocolUdp = 17;
constexpr uint32_t kSenderAddress = 0x7f000001u;   // 127.0.0.1, engine A
constexpr uint32_t kReceiverAddress = 0x7f000002u; // 127.0.0.2, engine B
constexpr uint16_t kRtpPort = 5004;                // RTP on an even port, RTCP on the next
constexpr uint16_t kRtcpPort = kRtpPort + 1;

} // namespace zeqcall
