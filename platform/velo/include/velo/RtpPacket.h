#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velo/RtpHeader.h"

namespace velo {

// Why a received packet was refused.
enum class RtpParseError : int32_t {
    None = 0,
    TooShort,     // fewer bytes than the fixed header and its CSRC list
    BadVersion,   // version other than 2
    BadExtension, // the extension block runs past the packet
    BadPadding,   // padding count of 0 or larger than what follows the headers
};

// One parsed RTP packet. Every pointer points into the parsed bytes.
struct RtpPacketView {
    bool bMarker;
    uint8_t uPayloadType;
    uint16_t uSequence;
    uint32_t uTimestamp;
    uint32_t uSsrc;
    uint8_t uCsrcCount;
    const uint8_t* pCsrcs; // uCsrcCount entries of 4 bytes, network order
    bool bExtension;
    uint16_t uExtensionProfile;
    const uint8_t* pExtension; // the extension's data words
    size_t uExtensionBytes;
    const uint8_t* pPayload;
    size_t uPayloadBytes; // without the padding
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

// Header-extension profiles of RFC 8285: one-byte elements, and two-byte
// elements (the low four bits of the profile are free).
constexpr uint16_t kOneByteExtensionProfile = 0xBEDE;
constexpr uint16_t kTwoByteExtensionProfileMask = 0xFFF0;
constexpr uint16_t kTwoByteExtensionProfile = 0x1000;

// Calls `element(id, data, length)` for every element of the packet's
// RFC 8285 header extension in order. An extension of another profile has
// no elements to read. False (after the elements read so far) when an
// element runs past the block.
template <class F>
bool ForEachExtensionElement(const RtpPacketView& view, F&& element);

// The CNAME items of the source descriptions (type 202) in an RTCP compound
// that ForEachRtcpPacket found sound, by SSRC; a chunk that runs past its
// packet ends that packet's reading.
std::vector<std::pair<uint32_t, std::string>> ReadSdesCNames(const uint8_t* data, size_t size);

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

template <class F>
bool ForEachExtensionElement(const RtpPacketView& view, F&& element)
{
    if (!view.bExtension)
        return true;
    const bool oneByte = view.uExtensionProfile == kOneByteExtensionProfile;
    if (!oneByte && (view.uExtensionProfile & kTwoByteExtensionProfileMask) != kTwoByteExtensionProfile)
        return true;
    const uint8_t* p = view.pExtension;
    const size_t size = view.uExtensionBytes;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t first = p[pos];
        if (first == 0) { // padding between elements
            ++pos;
            continue;
        }
        uint8_t id = 0;
        size_t length = 0;
        if (oneByte) {
            id = first >> 4;
            if (id == 15) // the rest of the block is not to be read
                return true;
            length = static_cast<size_t>(first & 0x0F) + 1;
            pos += 1;
        } else {
            if (size - pos < 2)
                return false;
            id = first;
            length = p[pos + 1];
            pos += 2;
        }
        if (length > size - pos)
            return false;
        element(id, p + pos, length);
        pos += length;
    }
    return true;
}

} // namespace velo
