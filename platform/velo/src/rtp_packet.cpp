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

namespace {
constexpr uint8_t kRtcpSourceDescription = 202;
constexpr uint8_t kSdesEnd = 0;
constexpr uint8_t kSdesCName = 1;

// The chunks of one source description packet (its bytes after the
// common header, without padding).
void ReadSdesChunks(const uint8_t* body, size_t size, uint8_t chunks,
                    std::vector<std::pair<uint32_t, std::string>>& names)
{
    size_t pos = 0;
    for (uint8_t chunk = 0; chunk < chunks; ++chunk) {
        // The null octets that end a chunk may run up to a boundary past
        // the packet.
        if (pos > size || size - pos < 4)
            return;
        const uint32_t ssrc = wire::Load32(body + pos);
        pos += 4;
        for (;;) {
            if (pos >= size)
                return;
            const uint8_t type = body[pos];
            if (type == kSdesEnd) {
                // The item list ends with null octets up to the next 32-bit
                // boundary.
                pos = (pos + 4) & ~size_t{3};
                break;
            }
            if (size - pos < 2 || body[pos + 1] > size - pos - 2)
                return;
            const uint8_t length = body[pos + 1];
            if (type == kSdesCName && length > 0)
                names.emplace_back(ssrc, std::string(reinterpret_cast<const char*>(body + pos + 2), length));
            pos += 2 + length;
        }
    }
}
} // namespace

std::vector<std::pair<uint32_t, std::string>> ReadSdesCNames(const uint8_t* data, size_t size)
{
    std::vector<std::pair<uint32_t, std::string>> names;
    size_t pos = 0;
    while (data && size - pos >= sizeof(wire::RtcpHeader)) {
        const auto* header = reinterpret_cast<const wire::RtcpHeader*>(data + pos);
        const size_t bytes = header->PacketBytes();
        if (bytes > size - pos)
            break;
        size_t body = bytes - sizeof(wire::RtcpHeader);
        if (header->Padding()) {
            const uint8_t pad = data[pos + bytes - 1];
            body = pad <= body ? body - pad : 0;
        }
        if (header->PacketType() == kRtcpSourceDescription)
            ReadSdesChunks(data + pos + sizeof(wire::RtcpHeader), body, header->Count(), names);
        pos += bytes;
    }
    return names;
}

} // namespace velo
