#include "LoopbackTransport.h"

namespace zeqcall {

namespace {

// The way back draws its own decisions, not a copy of the way there's.
ImpairmentFigures WayBack(ImpairmentFigures figures)
{
    figures.seed ^= 0x5A5A5A5Au;
    return figures;
}

} // namespace

LoopbackTransport::LoopbackTransport(PcapFile& file, zeq::IZeqMediaSession& receiver,
                                     zeq::IZeqMediaTrack& receiverTrack, uint16_t rtpPort,
                                     const ImpairmentFigures& figures, PcapDirection forward)
    : m_file(file),
      m_receiver(receiver),
      m_uRtpPort(rtpPort),
      m_figures(figures),
      m_forward(forward),
      m_toB(file, forward, receiver, &receiverTrack, rtpPort, figures)
{}

ZEQRESULT LoopbackTransport::Connect(zeq::IZeqMediaSession& sender)
{
    // A's session has no remote track in this call, so RTP that B might send
    // is refused at the transport.
    m_pToA = std::make_unique<LoopbackDirection>(
        m_file, m_forward == PcapDirection::AToB ? PcapDirection::BToA : PcapDirection::AToB, sender, nullptr,
        m_uRtpPort, WayBack(m_figures));
    // A network that cannot carry anything is no success.
    if (!m_toB.Working() || !m_pToA->Working())
        return ZEQ_E_FAIL;
    const ZEQRESULT forward = sender.SetTransport(this);
    if (forward != ZEQ_S_OK)
        return forward;
    return m_receiver.SetTransport(m_pToA.get());
}

void LoopbackTransport::Stop()
{
    m_toB.Stop();
    if (m_pToA)
        m_pToA->Stop();
}

} // namespace zeqcall
