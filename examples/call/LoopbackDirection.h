#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "HandOver.h"
#include "ImpairedLink.h"
#include "PcapFile.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqMediaTransport.h"

namespace zeqcall {

// One way of the network between the two engines: the sending session
// hands it every packet, which goes over the impairing link to the
// receiving session, RTP packets for the receiving track. Each packet is
// written into the capture file from the sending engine's address: as sent
// and stamped when sent, or, with the file's tap at the receiver, as handed
// over and stamped just before the receiving session's call. It counts
// what it carried. Sent into on the threads of the sending session; the
// receiving session is called on the link's delivery thread, or on the
// sender's when the link impairs nothing.
class LoopbackDirection : public zeq::IZeqMediaTransport {
public:
    // `receiverTrack` null: the receiving session has no track for RTP, and
    // an RTP packet that reaches it is refused here. `rtpPort` is the port
    // pair's RTP port in the capture file (RTCP on the next one).
    LoopbackDirection(PcapFile& file, PcapDirection direction, zeq::IZeqMediaSession& receiver,
                      zeq::IZeqMediaTrack* receiverTrack, uint16_t rtpPort, const ImpairmentFigures& figures);
    ~LoopbackDirection() override = default;

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override;
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override;

    // Decides which RTP packets the network carries on (all of them when
    // none is set), as a server that forwards each receiver what it asked
    // for; every packet is captured as sent either way. Set before the
    // first.
    using RtpFilter = std::function<bool(const uint8_t* packet, uint32_t length)>;
    void SetRtpFilter(RtpFilter filter) { m_rtpFilter = std::move(filter); }

    // False when the network could not start (it drops every packet).
    bool Working() const { return m_link.Working(); }
    // No packet reaches the receiving session after this returns.
    void Stop() { m_link.Stop(); }

    // Sent into the network.
    uint32_t RtpPackets() const { return m_uRtpPackets.load(); }
    uint32_t RtcpPackets() const { return m_uRtcpPackets.load(); }
    // RTP packets with the marker bit: for video, the pictures sent.
    uint32_t MarkedRtpPackets() const { return m_uMarkedRtpPackets.load(); }
    // RTP packets handed to the receiving session (a duplicate twice).
    uint32_t DeliveredRtpPackets() const { return m_uDeliveredRtp.load(); }
    // Packets the receiving session refused, RTP and RTCP apart: a
    // duplicated RTCP packet under SRTP is refused as a replay, and only the
    // RTP refusals take away from the RTP deliveries.
    uint32_t RefusedRtp() const { return m_uRefusedRtp.load(); }
    uint32_t RefusedRtcp() const { return m_uRefusedRtcp.load(); }
    ImpairmentCounts Counts() const { return m_link.Counts(); }

    // With the file's tap at the receiver (see HandOverFigures).
    HandOverFigures HandOver() const { return {m_uHandedOver.load(), m_uLongestHandOverUs.load()}; }

private:
    [[nodiscard]] ZEQRESULT Carry(zeq::IZeqMediaPackage* package, bool rtcp);
    // What the link hands over: to the receiving session, captured first
    // where the file's tap is at the receiver.
    void Arrive(uint8_t* packet, uint32_t length, bool rtcp);
    void HandOverAndCapture(uint8_t* packet, uint32_t length, bool rtcp);
    // Hands the packet to the receiving session; a refusal is counted.
    void Receive(uint8_t* packet, uint32_t length, bool rtcp);
    void NoteHandOver(std::chrono::system_clock::duration taken);

    PcapFile& m_file;
    const PcapDirection m_direction;
    zeq::IZeqMediaSession& m_receiver;
    zeq::IZeqMediaTrack* const m_pReceiverTrack;
    const uint16_t m_uRtpPort;
    std::atomic<uint32_t> m_uRtpPackets{0};
    std::atomic<uint32_t> m_uRtcpPackets{0};
    std::atomic<uint32_t> m_uMarkedRtpPackets{0};
    std::atomic<uint32_t> m_uDeliveredRtp{0};
    std::atomic<uint32_t> m_uRefusedRtp{0};
    std::atomic<uint32_t> m_uRefusedRtcp{0};
    std::atomic<uint32_t> m_uHandedOver{0};
    std::atomic<uint32_t> m_uLongestHandOverUs{0};
    RtpFilter m_rtpFilter;
    // Last: stopped and joined before the rest goes.
    ImpairedLink m_link;
};

} // namespace zeqcall
