#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "PcapFile.h"
#include "PcapWire.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqMediaTransport.h"

namespace zeqcall {

// The network between the two engines: engine A's session hands it every
// packet it sends; each one is written into the capture file and given to
// engine B's session, RTP packets for B's remote track. It counts what it
// carried, for the example's own check against the sessions' figures. Called
// on the threads of A's session (the capture thread for voice).
class LoopbackTransport : public zeq::IZeqMediaTransport {
public:
    // `rtpPort` is the port pair's RTP port in the capture file (RTCP on the
    // next one).
    LoopbackTransport(PcapFile& file, zeq::IZeqMediaSession& receiver, zeq::IZeqMediaTrack& receiverTrack,
                      uint16_t rtpPort = kRtpPort)
        : m_file(file), m_receiver(receiver), m_receiverTrack(receiverTrack), m_uRtpPort(rtpPort)
    {}
    ~LoopbackTransport() override = default;

    // Decides which RTP packets go on to engine B (all of them when none is
    // set); every packet is captured either way. Set before the first.
    using RtpFilter = std::function<bool(const uint8_t* packet, uint32_t length)>;
    void SetRtpFilter(RtpFilter filter) { m_rtpFilter = std::move(filter); }

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override;
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override;

    uint32_t RtpPackets() const { return m_uRtpPackets.load(); }
    uint32_t RtcpPackets() const { return m_uRtcpPackets.load(); }
    // Packets B's session refused.
    uint32_t Refused() const { return m_uRefused.load(); }
    // RTP packets with the marker bit: for video, the pictures carried.
    uint32_t MarkedRtpPackets() const { return m_uMarkedRtpPackets.load(); }

private:
    [[nodiscard]] ZEQRESULT Carry(zeq::IZeqMediaPackage* package, bool rtcp);

    PcapFile& m_file;
    zeq::IZeqMediaSession& m_receiver;
    zeq::IZeqMediaTrack& m_receiverTrack;
    std::atomic<uint32_t> m_uRtpPackets{0};
    std::atomic<uint32_t> m_uRtcpPackets{0};
    std::atomic<uint32_t> m_uRefused{0};
    const uint16_t m_uRtpPort;
    std::atomic<uint32_t> m_uMarkedRtpPackets{0};
    RtpFilter m_rtpFilter;
};

} // namespace zeqcall
