/*
 * Writes RTP and RTCP packets into a pcap capture file, each wrapped in Ethernet, IPv4 and UDP
 * headers built here. Open writes the file header, WritePacket appends one record per packet and
 * Close ends the file. One mutex guards the file pointer, the packet counters and the first error,
 * so packets may come from several threads; most of a frame is built before it is taken. A failed
 * write or a rejected payload is remembered and makes Close return false.
 */
#include "PcapFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "PcapWire.h"

namespace zeqcall {

namespace {

constexpr uint32_t kSnapLength = 65535;
constexpr uint32_t kFrameHeaders = sizeof(EthernetHeader) + sizeof(Ipv4Header) + sizeof(UdpHeader);
// The largest UDP payload an IPv4 datagram can carry.
constexpr uint32_t kMaxUdpPayload = 65535 - sizeof(Ipv4Header) - sizeof(UdpHeader);

// One's complement sum of 16-bit big-endian words (an odd last byte is
// padded with zero), not yet folded.
uint32_t OnesComplementSum(const uint8_t* data, size_t size, uint32_t sum)
{
    // Bytes 01 02 03 give 0x0102 + 0x0300 = 0x0402. Sums can be chained through `sum`, but only
    // the last block may have an odd size, as the padding would shift what follows. The largest
    // payload adds 32754 words, too few to overflow 32 bits.
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i]) << 8 | data[i + 1];
    if (size % 2 != 0)
        sum += static_cast<uint32_t>(data[size - 1]) << 8;
    return sum;
}

// Adds the carries back in until 16 bits remain, then inverts. One pass may not be enough: 0x1FFFF
// becomes 0x10000, then 1, and the result is 0xFFFE.
uint16_t Fold(uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

void FillIpv4(Ipv4Header& ip, uint32_t payloadSize, uint16_t identification, uint32_t source, uint32_t destination)
{
    ip.versionAndLength = 0x45;
    ip.typeOfService = 0;
    ip.totalLength.Set(sizeof(Ipv4Header) + sizeof(UdpHeader) + payloadSize);
    ip.identification.Set(identification);
    ip.flagsAndFragment.Set(0x4000);
    ip.timeToLive = 64;
    ip.protocol = kIpProtocolUdp;
    ip.checksum.Set(0);
    ip.source.Set(source);
    ip.destination.Set(destination);
    // Summed with the checksum field at 0, so this must stay after every other field is set.
    ip.checksum.Set(Fold(OnesComplementSum(reinterpret_cast<const uint8_t*>(&ip), sizeof ip, 0)));
}

// The UDP checksum covers the IPv4 pseudo-header, the UDP header and the
// payload; a computed 0 is sent as 0xFFFF (0 means "no checksum").
void FillUdp(UdpHeader& udp, const uint8_t* payload, uint32_t size, uint16_t port, uint32_t source,
             uint32_t destination)
{
    udp.sourcePort.Set(port);
    udp.destinationPort.Set(port);
    udp.length.Set(sizeof(UdpHeader) + size);
    udp.checksum.Set(0);
    const uint32_t udpLength = sizeof(UdpHeader) + size;
    uint32_t sum =
        (source >> 16) + (source & 0xFFFF) + (destination >> 16) + (destination & 0xFFFF) + kIpProtocolUdp + udpLength;
    sum = OnesComplementSum(reinterpret_cast<const uint8_t*>(&udp), sizeof udp, sum);
    sum = OnesComplementSum(payload, size, sum);
    const uint16_t checksum = Fold(sum);
    udp.checksum.Set(checksum == 0 ? 0xFFFF : checksum);
}

} // namespace

PcapFile::~PcapFile() { (void)Close(); }

bool PcapFile::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pFile = std::fopen(path.c_str(), "wb");
    if (!m_pFile)
        return false;
    PcapGlobalHeader header{};
    header.magic.Set(kPcapMagic);
    header.versionMajor.Set(2);
    header.versionMinor.Set(4);
    header.thisZone.Set(0);
    header.sigFigs.Set(0);
    header.snapLength.Set(kSnapLength);
    header.linkType.Set(kPcapLinkEthernet);
    // Flushed at once, so that a file that cannot be written fails here.
    if (!WriteLocked(&header, sizeof header))
        return false;
    if (std::fflush(m_pFile) != 0) {
        m_iFirstError = errno;
        return false;
    }
    return true;
}

// Builds the whole record in one buffer, so that a single write under the lock keeps records of
// different threads apart. A null or oversized payload is recorded as an error and fails Close; a
// packet that comes while no file is open just returns false.
bool PcapFile::WritePacket(const uint8_t* payload, uint32_t size, bool rtcp, std::chrono::system_clock::time_point when,
                           uint16_t rtpPort, PcapDirection direction)
{
    if (!payload || size > kMaxUdpPayload) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_iFirstError == 0)
            m_iFirstError = EMSGSIZE;
        return false;
    }
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const uint32_t frameSize = kFrameHeaders + size;

    std::vector<uint8_t> frame(sizeof(PcapRecordHeader) + frameSize);
    auto* record = reinterpret_cast<PcapRecordHeader*>(frame.data());
    // A time of 1500000 microseconds is stored as 1 second and 500000 microseconds.
    record->seconds.Set(static_cast<uint64_t>(sinceEpoch / 1000000));
    record->microseconds.Set(static_cast<uint64_t>(sinceEpoch % 1000000));
    record->capturedLength.Set(frameSize);
    record->originalLength.Set(frameSize);
    auto* ethernet = reinterpret_cast<EthernetHeader*>(record + 1);
    // Locally administered addresses of the two engines.
    const uint8_t macA[6] = {0x02, 0, 0, 0, 0, 0x01};
    const uint8_t macB[6] = {0x02, 0, 0, 0, 0, 0x02};
    const bool fromA = direction == PcapDirection::AToB;
    const uint32_t source = fromA ? kSenderAddress : kReceiverAddress;
    const uint32_t destination = fromA ? kReceiverAddress : kSenderAddress;
    std::memcpy(ethernet->destination, fromA ? macB : macA, sizeof macA);
    std::memcpy(ethernet->source, fromA ? macA : macB, sizeof macA);
    ethernet->etherType.Set(kEtherTypeIpv4);
    auto* udp = reinterpret_cast<UdpHeader*>(reinterpret_cast<uint8_t*>(ethernet + 1) + sizeof(Ipv4Header));
    std::memcpy(udp + 1, payload, size);
    FillUdp(*udp, payload, size, rtcp ? static_cast<uint16_t>(rtpPort + 1) : rtpPort, source, destination);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return false;
    // Filled under the lock because the identification counter is shared; the ids are thus handed
    // out in the order the records are written. The UDP checksum does not cover this field, so it
    // could be computed earlier.
    FillIpv4(*reinterpret_cast<Ipv4Header*>(ethernet + 1), size, m_uNextIdentification++, source, destination);
    if (!WriteLocked(frame.data(), frame.size()))
        return false;
    ++(rtcp ? m_uRtcpPackets : m_uRtpPackets);
    return true;
}

// May be called again: with the file already closed it returns the same verdict from
// m_iFirstError. Closing flushes buffered data, so a write error may show only here; the call that
// closes the file leaves the first error in errno.
bool PcapFile::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return m_iFirstError == 0;
    if (std::fclose(m_pFile) != 0 && m_iFirstError == 0)
        m_iFirstError = errno;
    m_pFile = nullptr;
    errno = m_iFirstError;
    return m_iFirstError == 0;
}

uint32_t PcapFile::RtpPackets()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uRtpPackets;
}

uint32_t PcapFile::RtcpPackets()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uRtcpPackets;
}

// The caller holds m_mutex and has an open file. errno is cleared first so that an old value is
// not taken for this write's error, and a short write that sets none is recorded as EIO. Later
// errors do not replace the first.
bool PcapFile::WriteLocked(const void* data, size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, m_pFile) == size)
        return true;
    if (m_iFirstError == 0)
        m_iFirstError = errno != 0 ? errno : EIO;
    return false;
}

} // namespace zeqcall
