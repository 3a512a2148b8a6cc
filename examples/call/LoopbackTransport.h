#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "ImpairmentSchedule.h"
#include "LoopbackDirection.h"
#include "PcapFile.h"
#include "PcapWire.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqMediaTransport.h"

namespace zeqcall {

// The network between the two engines, both ways, on one port pair of the
// capture file: engine A's session sends into it and what it sends reaches
// engine B's session, RTP packets for B's remote track; what B's session
// sends (its RTCP, say) reaches A's session the other way. Each way is
// impaired by the same figures (each with a draw of its own). It is the
// transport of A's session itself, and counts what it carried, for the
// example's own check against the sessions' figures. Called on the
// sessions' threads.
class LoopbackTransport : public zeq::IZeqMediaTransport {
public:
    // `rtpPort` is the port pair's RTP port in the capture file (RTCP on the
    // next one). `forward`: which engine sends into this transport, so that
    // the capture writes each packet from the address of the engine that
    // sent it (the way back is the other way round).
    LoopbackTransport(PcapFile& file, zeq::IZeqMediaSession& receiver, zeq::IZeqMediaTrack& receiverTrack,
                      uint16_t rtpPort = kRtpPort, const ImpairmentFigures& figures = {},
                      PcapDirection forward = PcapDirection::AToB);
    ~LoopbackTransport() override = default;

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override { return m_toB.SendRTPPacket(package); }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override { return m_toB.SendRTCPPacket(package); }

    // Which RTP packets from A go on to B (see LoopbackDirection).
    void SetRtpFilter(LoopbackDirection::RtpFilter filter) { m_toB.SetRtpFilter(std::move(filter)); }

    // Gives `sender` this transport and the receiver the way back to it.
    [[nodiscard]] ZEQRESULT Connect(zeq::IZeqMediaSession& sender);
    // Ends both ways: no packet reaches either session after this returns.
    // Before either session goes.
    void Stop();

    // From A to B.
    uint32_t RtpPackets() const { return m_toB.RtpPackets(); }
    uint32_t RtcpPackets() const { return m_toB.RtcpPackets(); }
    uint32_t DeliveredRtpPackets() const { return m_toB.DeliveredRtpPackets(); }
    // RTP packets B's session refused (its refused RTCP is not taken from
    // the RTP deliveries).
    uint32_t RefusedRtp() const { return m_toB.RefusedRtp(); }
    // RTP packets with the marker bit: for video, the pictures carried.
    uint32_t MarkedRtpPackets() const { return m_toB.MarkedRtpPackets(); }
    ImpairmentCounts CountsToB() const { return m_toB.Counts(); }
    // From B back to A; nothing before Connect.
    ImpairmentCounts CountsToA() const { return m_pToA ? m_pToA->Counts() : ImpairmentCounts{}; }
    // With the capture's tap at the receiver: how long the receiving
    // sessions took over the RTP packets, each way.
    HandOverFigures HandOverToB() const { return m_toB.HandOver(); }
    HandOverFigures HandOverToA() const { return m_pToA ? m_pToA->HandOver() : HandOverFigures{}; }

private:
    PcapFile& m_file;
    zeq::IZeqMediaSession& m_receiver;
    const uint16_t m_uRtpPort;
    const ImpairmentFigures m_figures;
    const PcapDirection m_forward;
    LoopbackDirection m_toB;
    std::unique_ptr<LoopbackDirection> m_pToA;
};

} // namespace zeqcall
