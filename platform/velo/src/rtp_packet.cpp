#include "velo/RtpPacket.h"

namespace velo {

RtpParseError ParseRtpPacket(const uint8_t* data, size_t size, RtpPacketView& view)
{
    if (!data || size < sizeof(wire::RtpHeader))
        return RtpParseError::TooShort;
    const auto* header = reinterpret_cast<const wire::RtpHeader*>(data);
    if (header->Version() != wire::kRtpVersion)
        return RtpParseError::BadVersion;
    size_t pos = sizeof(wire::RtpHeader) + 4u * header->CsrcCount();
    if (pos > size)
        return RtpParseError::TooShort;

    uint16_t profile = 0;
    const uint8_t* extension = nullptr;
    size_t extensionBytes = 0;
    if (header->Extension()) {
        if (size - pos < sizeof(wire::RtpExtensionHeader))
            return RtpParseError::BadExtension;
        const auto* ext = reinterpret_cast<const wire::RtpExtensionHeader*>(data + pos);
        pos += sizeof(wire::RtpExtensionHeader);
        extensionBytes = ext->LengthBytes();
        if (extensionBytes > size - pos)
            return RtpParseError::BadExtension;
        profile = ext->Profile();
        extension = data + pos;
        pos += extensionBytes;
    }

    size_t payloadBytes = size - pos;
    uint8_t padding = 0;
    if (header->Padding()) {
        if (payloadBytes == 0)
            return RtpParseError::BadPadding;
        padding = data[size - 1];
        if (padding == 0 || padding > payloadBytes)
            return RtpParseError::BadPadding;
        payloadBytes -= padding;
    }

    view.bMarker = header->Marker();
    view.uPayloadType = header->PayloadType();
    view.uSequence = header->SequenceNumber();
    view.uTimestamp = header->Timestamp();
    view.uSsrc = header->Ssrc();
    view.uCsrcCount = header->CsrcCount();
    view.pCsrcs = data + sizeof(wire::RtpHeader);
    view.bExtension = header->Extension();
    view.uExtensionProfile = profile;
    view.pExtension = extension;
    view.uExtensionBytes = extensionBytes;
    view.pPayload = data + pos;
    view.uPayloadBytes = payloadBytes;
    view.uPaddingBytes = padding;
    return RtpParseError::None;
}

} // namespace velo
