#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace zeqcall {

// Which engine sent a packet: from engine A's address to engine B's, or
// back.
enum class PcapDirection { AToB, BToA };

// Where the capture's tap sits: on the sending engine's host, which sees
// each packet as it is sent, or on the receiving engine's, which sees each
// one as the network hands it over (lost packets absent, duplicates twice,
// in the order they arrive).
enum class CapturePoint { Sender, Receiver };

// A libpcap capture file of the call. Every packet is framed as it would
// have crossed a network: Ethernet, IPv4 from engine A's address to engine
// B's (or back, for what B sends), UDP to the RTP port or the RTCP port after it, stamped with the wall
// time it is written at. Packets may come from several threads.
class PcapFile {
public:
    PcapFile() = default;
    ~PcapFile();
    PcapFile(const PcapFile&) = delete;
    PcapFile& operator=(const PcapFile&) = delete;

    // Creates the file and writes its global header through to the file.
    // False (with errno set) when it cannot be written.
    [[nodiscard]] bool Open(const std::string& path);
    // False when the record could not be written; the first failure's errno
    // is kept for Close.
    // `rtpPort` is the RTP port of the packet's port pair.
    bool WritePacket(const uint8_t* payload, uint32_t size, bool rtcp, std::chrono::system_clock::time_point when,
                     uint16_t rtpPort, PcapDirection direction = PcapDirection::AToB);
    // Flushes and closes; false when any write failed (errno is the first
    // failure's).
    [[nodiscard]] bool Close();

    // Where the packets are taken (the sender by default); set before the
    // first packet.
    void SetCapturePoint(CapturePoint point) { m_bAtReceiver.store(point == CapturePoint::Receiver); }
    bool AtReceiver() const { return m_bAtReceiver.load(); }

    // The packets written, of every port pair.
    uint32_t RtpPackets();
    uint32_t RtcpPackets();

private:
    [[nodiscard]] bool WriteLocked(const void* data, size_t size);

    std::atomic<bool> m_bAtReceiver{false};
    std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
    uint16_t m_uNextIdentification = 1;
    int m_iFirstError = 0;
    uint32_t m_uRtpPackets = 0;
    uint32_t m_uRtcpPackets = 0;
};

} // namespace zeqcall
