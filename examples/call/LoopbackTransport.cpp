#include "LoopbackTransport.h"

#include <chrono>

namespace zeqcall {

ZEQRESULT LoopbackTransport::SendRTPPacket(zeq::IZeqMediaPackage* package) { return Carry(package, false); }

ZEQRESULT LoopbackTransport::SendRTCPPacket(zeq::IZeqMediaPackage* package) { return Carry(package, true); }

ZEQRESULT LoopbackTransport::Carry(zeq::IZeqMediaPackage* package, bool rtcp)
{
    const auto arrived = std::chrono::system_clock::now();
    uint8_t* data = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!package || package->GetDataPointer(&data) != ZEQ_S_OK || !data || package->GetDataOffset(offset) != ZEQ_S_OK ||
        package->GetDataLength(length) != ZEQ_S_OK)
        return ZEQ_E_INVALIDARG;
    uint8_t* packet = data + offset;
    // A packet the file could not take fails the file's Close.
    (void)m_file.WritePacket(packet, length, rtcp, arrived, m_uRtpPort);
    // The network took the packet; what the far end makes of it is the far
    // end's matter, so a refusal is only counted.
    ZEQRESULT received = ZEQ_S_OK;
    if (rtcp) {
        m_uRtcpPackets.fetch_add(1);
        received = m_receiver.ReceiveRTCPPacket(packet, length);
    } else {
        m_uRtpPackets.fetch_add(1);
        if (length >= 2 && (packet[1] & 0x80) != 0)
            m_uMarkedRtpPackets.fetch_add(1);
        if (m_rtpFilter && !m_rtpFilter(packet, length))
            return ZEQ_S_OK;
        received = m_receiver.ReceiveRTPPacket(&m_receiverTrack, packet, length, false);
    }
    if (received != ZEQ_S_OK)
        m_uRefused.fetch_add(1);
    return ZEQ_S_OK;
}

} // namespace zeqcall
