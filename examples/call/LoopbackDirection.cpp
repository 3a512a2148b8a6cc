#include "LoopbackDirection.h"

#include <chrono>
#include <vector>

namespace zeqcall {

LoopbackDirection::LoopbackDirection(PcapFile& file, PcapDirection direction, zeq::IZeqMediaSession& receiver,
                                     zeq::IZeqMediaTrack* receiverTrack, uint16_t rtpPort,
                                     const ImpairmentFigures& figures)
    : m_file(file),
      m_direction(direction),
      m_receiver(receiver),
      m_pReceiverTrack(receiverTrack),
      m_uRtpPort(rtpPort),
      m_link(figures, [this](uint8_t* packet, uint32_t length, bool rtcp) { Arrive(packet, length, rtcp); })
{}

ZEQRESULT LoopbackDirection::SendRTPPacket(zeq::IZeqMediaPackage* package) { return Carry(package, false); }

ZEQRESULT LoopbackDirection::SendRTCPPacket(zeq::IZeqMediaPackage* package) { return Carry(package, true); }

ZEQRESULT LoopbackDirection::Carry(zeq::IZeqMediaPackage* package, bool rtcp)
{
    const auto sent = std::chrono::system_clock::now();
    uint8_t* data = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!package || package->GetDataPointer(&data) != ZEQ_S_OK || !data || package->GetDataOffset(offset) != ZEQ_S_OK ||
        package->GetDataLength(length) != ZEQ_S_OK)
        return ZEQ_E_INVALIDARG;
    uint8_t* packet = data + offset;
    // Captured as the network takes it, so that the file holds no packet
    // sent after the network stopped (at the call's end) that the
    // network's counts leave out. A packet the file could not take fails
    // the file's Close. A tap at the receiver captures on arrival instead.
    const bool atSender = !m_file.AtReceiver();
    const auto capture = [&] {
        if (atSender)
            (void)m_file.WritePacket(packet, length, rtcp, sent, m_uRtpPort, m_direction);
    };
    if (rtcp) {
        m_uRtcpPackets.fetch_add(1);
    } else {
        m_uRtpPackets.fetch_add(1);
        if (length >= 2 && (packet[1] & 0x80) != 0)
            m_uMarkedRtpPackets.fetch_add(1);
        // What the server forwards no one is still captured as sent.
        if (m_rtpFilter && !m_rtpFilter(packet, length)) {
            capture();
            return ZEQ_S_OK;
        }
    }
    // What becomes of the packet is the network's and the far end's matter.
    m_link.Send(packet, length, rtcp, capture);
    return ZEQ_S_OK;
}

void LoopbackDirection::Arrive(uint8_t* packet, uint32_t length, bool rtcp)
{
    if (m_file.AtReceiver())
        HandOverAndCapture(packet, length, rtcp);
    else
        Receive(packet, length, rtcp);
}

void LoopbackDirection::HandOverAndCapture(uint8_t* packet, uint32_t length, bool rtcp)
{
    // The receiver may change the packet in place (SRTP is taken off it
    // there): the capture keeps it as it arrived.
    const std::vector<uint8_t> arrived(packet, packet + length);
    // Stamped as close to the receiver's own arrival stamp as this side
    // can, and written only after the call, so that the time the write
    // takes is no part of the hand-over.
    const auto stamp = std::chrono::system_clock::now();
    Receive(packet, length, rtcp);
    if (!rtcp && m_pReceiverTrack)
        NoteHandOver(std::chrono::system_clock::now() - stamp);
    (void)m_file.WritePacket(arrived.data(), length, rtcp, stamp, m_uRtpPort, m_direction);
}

void LoopbackDirection::NoteHandOver(std::chrono::system_clock::duration taken)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(taken).count();
    // Rounded up: a bound, not an estimate.
    const auto bound = static_cast<uint32_t>(us < 0 ? 0 : us + 1);
    m_uHandedOver.fetch_add(1);
    uint32_t longest = m_uLongestHandOverUs.load();
    while (bound > longest && !m_uLongestHandOverUs.compare_exchange_weak(longest, bound)) {
    }
}

void LoopbackDirection::Receive(uint8_t* packet, uint32_t length, bool rtcp)
{
    // A refusal is only counted.
    ZEQRESULT received = ZEQ_E_INVALIDARG;
    if (rtcp) {
        received = m_receiver.ReceiveRTCPPacket(packet, length);
    } else {
        m_uDeliveredRtp.fetch_add(1);
        if (m_pReceiverTrack)
            received = m_receiver.ReceiveRTPPacket(m_pReceiverTrack, packet, length, false);
    }
    if (received != ZEQ_S_OK)
        (rtcp ? m_uRefusedRtcp : m_uRefusedRtp).fetch_add(1);
}

} // namespace zeqcall
