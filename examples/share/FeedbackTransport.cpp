/*
 * Passes the viewer's RTCP on to a loopback carrier and counts the key-frame requests in it on the
 * way. The count is taken before the carrier gets the package, so it covers requests the impaired
 * network may then drop.
 */
#include "FeedbackTransport.h"

#include <cstddef>

#include "zeq/IZeqMediaPackage.h"

namespace zeqshare {

namespace {

constexpr uint8_t kPayloadSpecificFeedback = 206;
constexpr uint8_t kPictureLossFormat = 1;
constexpr uint8_t kFullIntraRequestFormat = 4;

zeqcall::ImpairmentFigures OwnDraw(zeqcall::ImpairmentFigures network)
{
    // Inverting the bits always gives a different seed, so the two directions do not share one
    // draw, yet the same figures still give the same pair of seeds.
    network.seed = ~network.seed;
    return network;
}

} // namespace

uint32_t KeyFrameRequestsIn(const uint8_t* rtcp, uint32_t length)
{
    uint32_t count = 0;
    size_t at = 0;
    while (at + 4 <= length) {
        const uint8_t format = rtcp[at] & 0x1F;
        const uint8_t type = rtcp[at + 1];
        const size_t words = (size_t(rtcp[at + 2]) << 8) | rtcp[at + 3];
        if (type == kPayloadSpecificFeedback && (format == kPictureLossFormat || format == kFullIntraRequestFormat))
            ++count;
        // The length field holds 32-bit words less one: a value of 2 moves on 12 bytes, and 0
        // still moves 4, so the walk always advances.
        at += 4 * (words + 1);
    }
    return count;
}

FeedbackTransport::FeedbackTransport(zeqcall::PcapFile& file, zeq::IZeqMediaSession& sender, zeq::IZeqMediaTrack& share,
                                     const zeqcall::ImpairmentFigures& network)
    : m_carrier(file, sender, share, kFeedbackRtpPort, OwnDraw(network), zeqcall::PcapDirection::BToA)
{}

ZEQRESULT FeedbackTransport::SendRTPPacket(zeq::IZeqMediaPackage*) { return ZEQ_E_NOTIMPL; }

ZEQRESULT FeedbackTransport::SendRTCPPacket(zeq::IZeqMediaPackage* package)
{
    uint8_t* data = nullptr;
    uint32_t offset = 0, length = 0;
    // A package whose data cannot be read is merely not counted; it still goes to the carrier,
    // whose result is returned.
    if (package && package->GetDataPointer(&data) == ZEQ_S_OK && data && package->GetDataOffset(offset) == ZEQ_S_OK &&
        package->GetDataLength(length) == ZEQ_S_OK)
        m_uKeyFrameRequests.fetch_add(KeyFrameRequestsIn(data + offset, length));
    return m_carrier.SendRTCPPacket(package);
}

} // namespace zeqshare
