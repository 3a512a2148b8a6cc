#include "FeedbackTransport.h"

#include <chrono>
#include <cstddef>

#include "zeq/IZeqMediaPackage.h"

namespace zeqshare {

namespace {

constexpr uint8_t kPayloadSpecificFeedback = 206;
constexpr uint8_t kPictureLossFormat = 1;

} // namespace

uint32_t PictureLossIndications(const uint8_t* rtcp, uint32_t length)
{
    uint32_t count = 0;
    size_t at = 0;
    while (at + 4 <= length) {
        const uint8_t format = rtcp[at] & 0x1F;
        const uint8_t type = rtcp[at + 1];
        const size_t words = (size_t(rtcp[at + 2]) << 8) | rtcp[at + 3];
        if (type == kPayloadSpecificFeedback && format == kPictureLossFormat)
            ++count;
        at += 4 * (words + 1);
    }
    return count;
}

ZEQRESULT FeedbackTransport::SendRTPPacket(zeq::IZeqMediaPackage*) { return ZEQ_E_NOTIMPL; }

ZEQRESULT FeedbackTransport::SendRTCPPacket(zeq::IZeqMediaPackage* package)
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
    (void)m_file.WritePacket(packet, length, true, arrived, kFeedbackRtpPort);
    m_uRtcpPackets.fetch_add(1);
    m_uKeyFrameRequests.fetch_add(PictureLossIndications(packet, length));
    // What the sharer makes of it is the sharer's matter.
    (void)m_sender.ReceiveRTCPPacket(packet, length);
    return ZEQ_S_OK;
}

} // namespace zeqshare
