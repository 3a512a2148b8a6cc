#pragma once
#include <cstdint>
#include <vector>

namespace kodo {

// What the stack's record says of a received packet beyond its payload.
struct ListenPacketFacts {
    uint32_t ssrc;
    uint32_t csi;
    uint32_t rtpTimestamp;
    uint32_t mediaMs;
    bool clockKnown;
    bool ntpKnown;
};

// A received RTP payload as the listen channel keeps it while it waits in
// the decode queue or for its turn in sequence order.
struct ListenPacket {
    std::vector<uint8_t> payload;
    uint16_t sequence;
    uint32_t timestamp;
    bool marker;
    ListenPacketFacts facts;
    uint64_t arrivalMs;
};

} // namespace kodo
