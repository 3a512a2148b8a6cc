#pragma once
#include <cstddef>
#include <cstdint>

#include "velo/RtpHeader.h"

namespace velo {

// Why a received packet was refused.
enum class RtpParseError : int32_t {
    None = 0,
    TooShort,        // fewer bytes than the fixed header and its CSRC list
    BadVersion,      // version other than 2
    BadExtension,    // the extension block runs past the packet
    BadPadding,      // padding count of 0 or larger than what follows the headers
};

// One parsed RTP packet. Every pointer points into the parsed bytes.
struct RtpPacketView {
    bool bMarker;
    uint8_t uPayloadType;
    uint16_t uSequence;
    uint32_t uTimestamp;
    uint32_t uSsrc;
    uint8_t uCsrcCount;
    const uint8_t* pCsrcs;          // uCsrcCount entries of 4 bytes, network order
    bool bExtension;
    uint16_t uExtensionProfile;
    const uint8_t* pExtension;      // the extension's data words
    size_t uExtensionBytes;
    const uint8_t* pPayload;
    size_t uPayloadBytes;           // without the padding
    uint8_t uPaddingBytes;

    uint32_t Csrc(size_t index) const { return wire::Load32(pCsrcs + 4 * index); }
};

// Reads an RTP packet as RFC 3550 lays it out; fills `view` only when it
// answers RtpParseError::None.
RtpParseError ParseRtpPacket(const uint8_t* data, size_t size, RtpPacketView& view);

// Checks an RTCP compound packet: every packet of version 2 with a type of
// 192 to 223, lengths that add up to the size exactly, padding only on the
// last packet. Calls `count(type)` once per packet when the whole compound
// is sound; answers false (and counts nothing) otherwise.
template <class F>
bool ForEachRtcpPacket(const uint8_t* data, size_t size, F&& count);

// How many bytes the packet of these parts takes.
constexpr size_t RtpPacketBytes(size_t csrcCount, size_t payloadBytes)
{
    return sizeof(wire::RtpHeader) + 4 * csrcCount + payloadBytes;
}

template <class F>
bool ForEachRtcpPacket(const uint8_t* data, size_t size, F&& count)
{
    if (!data || size < sizeof(wire::RtcpHeader))
        return false;
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < sizeof(wire::RtcpHeader))
            return false;
        const auto* header = reinterpret_cast<const wire::RtcpHeader*>(data + pos);
        const size_t bytes = header->PacketBytes();
        if (header->Version() != wire::kRtpVersion || header->PacketType() < wire::kRtcpTypeFirst ||
            header->PacketType() > wire::kRtcpTypeLast || bytes > size - pos)
            return false;
        if (header->Padding()) {
            const uint8_t pad = data[pos + bytes - 1];
            if (pos + bytes != size || pad == 0 || pad > bytes - sizeof(wire::RtcpHeader))
                return false;
        }
        pos += bytes;
    }
    pos = 0;
    while (pos < size) {
        const auto* header = reinterpret_cast<const wire::RtcpHeader*>(data + pos);
        count(header->PacketType());
        pos += header->PacketBytes();
    }
    return true;
}

} // namespace velo
