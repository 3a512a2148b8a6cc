/*
 * Assembles a packet in wire order: fixed header, CSRC list, optional extension, payload. The
 * extension elements are collected in a block of their own first, because the header in front of
 * them must state their padded length.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "velo/RtpHeader.h"

namespace zeqtest {

// One header-extension element: its id and data bytes.
struct ExtensionElement {
    uint8_t id;
    std::vector<uint8_t> data;
};

// The bytes of an RTP packet (RFC 3550) with an optional RFC 8285 header
// extension in the one-byte (or two-byte) form, padded to 32-bit words.
inline std::vector<uint8_t> BuildRtpPacket(uint32_t ssrc, const std::vector<uint32_t>& csrcs,
                                           const std::vector<ExtensionElement>& elements,
                                           const std::vector<uint8_t>& payload, bool twoByte = false,
                                           uint16_t sequence = 1)
{
    // 12 bytes of fixed header and 4 per CSRC: two CSRCs give 20 bytes.
    std::vector<uint8_t> bytes(12 + 4 * csrcs.size());
    reinterpret_cast<velo::wire::RtpHeader*>(bytes.data())
        ->Set(static_cast<uint8_t>(csrcs.size()), false, 96, sequence, 1000, ssrc);
    for (size_t i = 0; i < csrcs.size(); ++i)
        velo::wire::Store32(bytes.data() + 12 + 4 * i, csrcs[i]);
    if (!elements.empty()) {
        // The X bit tells a parser that an extension follows the CSRCs; without elements neither
        // bit nor block is written.
        bytes[0] |= 0x10;
        std::vector<uint8_t> block;
        for (const ExtensionElement& e : elements) {
            if (twoByte) {
                block.push_back(e.id);
                block.push_back(static_cast<uint8_t>(e.data.size()));
            } else {
                // Id in the high four bits, length minus one in the low four: id 3 with 2 data
                // bytes gives 0x31. This form needs 1 to 16 data bytes.
                block.push_back(static_cast<uint8_t>(e.id << 4 | ((e.data.size() - 1) & 0x0F)));
            }
            block.insert(block.end(), e.data.begin(), e.data.end());
        }
        while (block.size() % 4 != 0)
            block.push_back(0);
        uint8_t header[4];
        velo::wire::Store16(header, twoByte ? 0x1000 : 0xBEDE);
        // Counts the words after this 4-byte header: 5 bytes of elements are padded to 8, so the
        // length is 2.
        velo::wire::Store16(header + 2, static_cast<uint16_t>(block.size() / 4));
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

} // namespace zeqtest
