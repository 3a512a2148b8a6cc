/*
 * Parses capture and audio files held whole in memory and hands back plain structs. ReadPcap and
 * ReadWav load the bytes through ReadFile, check structure before they trust a length, and report
 * the first fault as text in `error`, so a caller looks there before using the rest. The payloads
 * ReadPcap collects can go to ReadRtp, whose timestamps, once unwrapped, can feed
 * InterarrivalJitter along with the capture times. MakeWav goes the other way and builds an image
 * with the layout ReadWav accepts.
 */
#pragma once
// Small readers of the files zeq_call writes, written from the file
// formats (not from the program's writers): a libpcap file of
// Ethernet/IPv4/UDP frames with the RTP header of each payload, and a
// 16-bit PCM WAV file.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zeqcalltest {

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterators take raw bytes and skip no whitespace. A file that cannot be
    // opened gives an empty vector, which both readers then report as a bad header.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
inline uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
inline uint32_t Le32(const uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }

// One's complement sum over 16-bit big-endian words, folded.
inline uint32_t FoldedSum(const uint8_t* data, size_t size, uint32_t sum = 0)
{
    // Carries gather in the upper half until the fold: 65,535 bytes make at most 32,768 words, a
    // sum below 2^31, so 32 bits hold it with a pseudo header's sum added.
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += Be16(data + i);
    // An odd last byte counts as the high half of a word padded with zero: 0xAB adds 0xAB00.
    if (size % 2)
        sum += static_cast<uint32_t>(data[size - 1]) << 8;
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}

struct UdpDatagram {
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint32_t sourcePort = 0;
    uint32_t destinationPort = 0;
    std::vector<uint8_t> payload;
};

// The seconds from `first`'s capture stamp to `d`'s, exact to the
// microsecond however far from the epoch.
inline double SecondsSince(const UdpDatagram& d, const UdpDatagram& first)
{
    // The conversion to double comes before the subtraction, so a negative step does not wrap.
    // From 5 s 900000 us to 7 s 100000 us is 2 - 0.8 = 1.2 s.
    return (double(d.seconds) - first.seconds) + (double(d.microseconds) - first.microseconds) / 1e6;
}

// The whole file, or an error text saying what is wrong with it.
struct PcapContents {
    // Empty on success. After a bad record, `datagrams` still holds those read before it.
    std::string error;
    uint32_t linkType = 0;
    std::vector<UdpDatagram> datagrams;
};

inline PcapContents ReadPcap(const std::string& path)
{
    PcapContents out;
    const std::vector<uint8_t> file = ReadFile(path);
    if (file.size() < 24 || Le32(file.data()) != 0xa1b2c3d4u || Le16(file.data() + 4) != 2 ||
        Le16(file.data() + 6) != 4) {
        out.error = "no classic little-endian microsecond pcap global header";
        return out;
    }
    // Handed to the caller unchecked; the frames below are parsed as Ethernet whatever it says.
    out.linkType = Le32(file.data() + 20);
    size_t at = 24;
    while (at < file.size()) {
        const std::string where = "record at byte " + std::to_string(at) + ": ";
        if (file.size() - at < 16) {
            out.error = where + "cut record header";
            return out;
        }
        const uint8_t* r = file.data() + at;
        UdpDatagram d;
        d.seconds = Le32(r);
        d.microseconds = Le32(r + 4);
        const uint32_t captured = Le32(r + 8);
        // A record cut short by the capture's length limit is refused, as its two lengths differ.
        // The header check above keeps the subtraction from wrapping, and this one keeps `at`
        // within the file.
        if (captured != Le32(r + 12) || file.size() - at - 16 < captured || d.microseconds >= 1000000) {
            out.error = where + "bad lengths or timestamp";
            return out;
        }
        const uint8_t* frame = r + 16;
        at += 16 + captured;
        // 42 bytes are the three headers with an empty payload, so the fixed offsets read below
        // stay inside the frame.
        if (captured < 14 + 20 + 8 || Be16(frame + 12) != 0x0800) {
            out.error = where + "no Ethernet frame with IPv4";
            return out;
        }
        const uint8_t* ip = frame + 14;
        // 0x45 is IPv4 with a header of five 32-bit words, so no options shift the UDP header. The
        // lengths must agree exactly: a 214-byte frame needs an IP length of 200 and a UDP length
        // of 180, leaving 172 bytes of payload.
        if (ip[0] != 0x45 || ip[9] != 17 || Be16(ip + 2) != captured - 14) {
            out.error = where + "no 20-byte IPv4 header of a UDP datagram filling the frame";
            return out;
        }
        // The sum takes in the checksum field itself, so an intact header folds to all ones.
        if (FoldedSum(ip, 20) != 0xFFFF) {
            out.error = where + "IPv4 header checksum wrong";
            return out;
        }
        d.source = Be32(ip + 12);
        d.destination = Be32(ip + 16);
        const uint8_t* udp = ip + 20;
        const uint32_t udpLength = Be16(udp + 4);
        if (udpLength != captured - 14 - 20) {
            out.error = where + "UDP length wrong";
            return out;
        }
        // In UDP over IPv4 a zero checksum means the sender computed none, so there is nothing to
        // verify.
        if (Be16(udp + 6) != 0) {
            const uint32_t pseudo = (d.source >> 16) + (d.source & 0xFFFF) + (d.destination >> 16) +
                                    (d.destination & 0xFFFF) + 17 + udpLength;
            if (FoldedSum(udp, udpLength, pseudo) != 0xFFFF) {
                out.error = where + "UDP checksum wrong";
                return out;
            }
        }
        d.sourcePort = Be16(udp);
        d.destinationPort = Be16(udp + 2);
        d.payload.assign(udp + 8, udp + udpLength);
        out.datagrams.push_back(std::move(d));
    }
    return out;
}

struct RtpHeader {
    // Set once the 12 fixed bytes are there; the version is not judged, so a caller checks it
    // separately.
    bool valid = false;
    uint32_t version = 0;
    bool marker = false;
    uint32_t payloadType = 0;
    uint32_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
};

inline RtpHeader ReadRtp(const std::vector<uint8_t>& packet)
{
    RtpHeader h;
    if (packet.size() < 12)
        return h;
    h.version = packet[0] >> 6;
    h.marker = (packet[1] & 0x80) != 0;
    h.payloadType = packet[1] & 0x7F;
    h.sequence = Be16(&packet[2]);
    h.timestamp = Be32(&packet[4]);
    h.ssrc = Be32(&packet[8]);
    h.valid = true;
    return h;
}

// RFC 3550 interarrival jitter (A.8) of one stream, fed its packets in
// the order they arrived: J += (|D| - J) / 16, in RTP units. Arrival times
// and timestamps may start anywhere (only their steps count), timestamps
// unwrapped.
class InterarrivalJitter {
public:
    void Add(double arrivalSeconds, int64_t timestamp, double clock)
    {
        const double transit = arrivalSeconds * clock - static_cast<double>(timestamp);
        // The first packet only sets the reference. At a clock of 8000, arrivals at 0 and 0.025 s
        // with timestamps 0 and 160 give transits 0 and 40, so the jitter becomes 40 / 16 = 2.5
        // units.
        if (m_bStarted)
            m_jitter += (std::fabs(transit - m_lastTransit) - m_jitter) / 16;
        m_bStarted = true;
        m_lastTransit = transit;
    }
    double Units() const { return m_jitter; }

private:
    bool m_bStarted = false;
    double m_lastTransit = 0;
    double m_jitter = 0;
};

struct WavContents {
    std::string error;
    uint32_t rate = 0;
    uint32_t channels = 0;
    std::vector<int16_t> samples; // interleaved
};

inline WavContents ReadWav(const std::string& path)
{
    WavContents out;
    const std::vector<uint8_t> file = ReadFile(path);
    if (file.size() < 12 || std::string(file.begin(), file.begin() + 4) != "RIFF" ||
        std::string(file.begin() + 8, file.begin() + 12) != "WAVE") {
        out.error = "no RIFF/WAVE file";
        return out;
    }
    bool format = false;
    // Chunks are walked by their declared sizes, and those with other ids are skipped. Fewer than
    // 8 bytes left over end the walk without an error.
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id(
            file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const uint32_t size = Le32(&file[at + 4]);
        const uint8_t* body = &file[at + 8];
        if (file.size() - at - 8 < size) {
            out.error = "chunk " + id + " runs past the end";
            return out;
        }
        if (id == "fmt ") {
            // The size test comes first because the fields read here reach up to byte 16 of the
            // body.
            if (size < 16 || Le16(body) != 1 || Le16(body + 14) != 16) {
                out.error = "not 16-bit PCM";
                return out;
            }
            out.channels = Le16(body + 2);
            out.rate = Le32(body + 4);
            format = true;
        } else if (id == "data") {
            if (!format) {
                out.error = "data before fmt";
                return out;
            }
            for (uint32_t i = 0; i + 1 < size; i += 2)
                out.samples.push_back(static_cast<int16_t>(Le16(body + i)));
        }
        // RIFF pads chunks to an even length, and the size field leaves the pad out: a 5-byte
        // chunk moves `at` by 14.
        at += 8 + size + (size % 2);
    }
    if (!format)
        out.error = "no fmt chunk";
    return out;
}

// A 16-bit PCM WAV image of interleaved samples.
inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels)
{
    std::vector<uint8_t> out;
    auto text = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    // 36 counts what follows this field before the samples: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header. With 160 samples the field is 356 and the image 364 bytes.
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(channels, 2);
    le(rate, 4);
    // Bytes a second, then bytes a frame across the channels: 16000 and 2 for mono at 8000.
    le(rate * channels * 2, 4);
    le(channels * 2u, 2);
    le(16, 2);
    text("data");
    le(dataBytes, 4);
    // Two bytes a sample keep the data chunk even, so no pad byte follows.
    for (int16_t s : samples)
        le(static_cast<uint16_t>(s), 2);
    return out;
}

} // namespace zeqcalltest
