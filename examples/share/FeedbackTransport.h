#pragma once
#include <atomic>
#include <cstdint>

#include "call/LoopbackTransport.h"
#include "call/PcapFile.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqMediaTransport.h"

namespace zeqshare {

// The way back from the viewer (engine B) to the sharer (engine A): B's
// session hands it its RTCP (receiver reports and picture-loss requests),
// which a loopback transport writes into the capture file on a port pair of
// its own and gives to A's session, through the impairing network when
// figures are given. It counts the key-frame requests (picture-loss
// indications and full intra requests) it carried. The capture writes it
// from B's address to A's, as every packet is written from the engine that
// sent it. B sends no RTP. Called
// on the threads of B's session.
class FeedbackTransport final : public zeq::IZeqMediaTransport {
public:
    static constexpr uint16_t kFeedbackRtpPort = 5008;

    // `share`: the sharer's track, which A's session knows. `network`: what
    // the way back does to each packet, with a draw of its own.
    FeedbackTransport(zeqcall::PcapFile& file, zeq::IZeqMediaSession& sender, zeq::IZeqMediaTrack& share,
                      const zeqcall::ImpairmentFigures& network = {});

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override;
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override;

    // No packet reaches A's session after this returns; before it goes.
    void Stop() { m_carrier.Stop(); }

    uint32_t RtcpPackets() const { return m_carrier.RtcpPackets(); }
    zeqcall::ImpairmentCounts Counts() const { return m_carrier.CountsToB(); }
    uint32_t KeyFrameRequests() const { return m_uKeyFrameRequests.load(); }

private:
    zeqcall::LoopbackTransport m_carrier;
    std::atomic<uint32_t> m_uKeyFrameRequests{0};
};

// Key-frame requests in a compound RTCP packet: picture-loss indications
// and full intra requests (RFC 4585, RFC 5104).
[[nodiscard]] uint32_t KeyFrameRequestsIn(const uint8_t* rtcp, uint32_t length);

} // namespace zeqshare
