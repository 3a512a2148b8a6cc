#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Statistics records of a session client. The caller zeroes a record, the
// stack fills it.
namespace velo {

// The session's figures, laid out as the library reports them (byte
// offsets in the comments); the stand-in fills the named ones.
struct VELOSessionFigures {
    uint32_t uReserved0;
    float fRecvLossRatio;        // 4
    uint32_t uRecvJitter;        // 8
    uint32_t uRecvRoundTripTime; // 12
    uint32_t uRecvBytes;         // 16
    uint32_t uRecvPackets;       // 20
    uint32_t uReserved24;
    uint32_t uRecvProcessedPackets; // 28: media handed to a sink
    uint32_t uRecvBitRate;          // 32, bits per second over the last seconds
    uint32_t uRecvOOOPackets;       // 36
    uint32_t uRecvDupPackets;       // 40
    uint32_t uRecvLostPackets;      // 44
    uint32_t uReserved48[38];
    // What the far end's receiver reports say of the streams sent.
    float fSendLossRatio;          // 200
    uint32_t uSendJitter;          // 204, ms
    uint32_t uSendRoundTripTime;   // 208, ms
    uint32_t uSendBytes;           // 212
    uint32_t uSendPackets;         // 216
    uint32_t uSendFailedIOPackets; // 220
    uint32_t uReserved224;
    uint32_t uSendBitRate; // 228, bits per second over the last seconds
    uint32_t uReserved232[11];
    // 276, bits per second: what the path is seen to carry, the send bit
    // rate less the share the far end reports lost.
    uint32_t uSendEvaluatedBandwidth;
    uint32_t uReserved280[64];
};
static_assert(sizeof(VELOSessionFigures) == 536, "session figures are 536 bytes");
static_assert(offsetof(VELOSessionFigures, uRecvLostPackets) == 44, "receive losses at 44");
static_assert(offsetof(VELOSessionFigures, fRecvLossRatio) == 4, "receive loss ratio at 4");
static_assert(offsetof(VELOSessionFigures, uSendBytes) == 212, "send bytes at 212");
static_assert(offsetof(VELOSessionFigures, fSendLossRatio) == 200, "send loss ratio at 200");
static_assert(offsetof(VELOSessionFigures, uSendRoundTripTime) == 208, "send round trip at 208");
static_assert(offsetof(VELOSessionFigures, uRecvBitRate) == 32, "receive bit rate at 32");
static_assert(offsetof(VELOSessionFigures, uSendBitRate) == 228, "send bit rate at 228");
static_assert(offsetof(VELOSessionFigures, uSendEvaluatedBandwidth) == 276, "evaluated bandwidth at 276");

// The figures of the record a stack leaves at 0 because it does not
// measure them, as bits of VELOSessionStatistics::uUnmeasured.
enum VELOSessionFigure : uint32_t {
    kVeloFigureRecvJitter = 1u << 0,
    kVeloFigureRecvRoundTripTime = 1u << 1,
    kVeloFigureRecvBitRate = 1u << 2,
    kVeloFigureSendLossRatio = 1u << 3,
    kVeloFigureSendJitter = 1u << 4,
    kVeloFigureSendRoundTripTime = 1u << 5,
    kVeloFigureSendBitRate = 1u << 6,
    kVeloFigureSendEvaluatedBandwidth = 1u << 7,
};

struct VELOSessionStatistics {
    VELOSessionFigures figures;
    // VELOSessionFigure bits: figures not measured, left at 0.
    uint32_t uUnmeasured = 0;
    // The SSRCs of the streams received so far; allocated by the stack.
    std::vector<uint32_t> activeSsrcs;
};

// One network node on a stream's way.
struct VELOE2ENode {
    uint16_t uTraversalDelay;
    uint16_t uTransmitDelay;
    uint32_t uNodeType; // named by IRTPSessionClient::GetRTPNodeTypeName
    uint32_t uReserved8;
    uint8_t aNodeData[6];
    uint8_t aPad[2];
};
static_assert(sizeof(VELOE2ENode) == 20, "a node entry is 20 bytes");
static_assert(offsetof(VELOE2ENode, aNodeData) == 12, "node data at 12");

// The figures of a stream's record a stack leaves at 0 because it could not
// measure them, as bits of VELOStreamStatistics::uUnmeasured: what the far
// end reports of a sent stream before its first report, a round trip with
// no sender report of ours echoed, a jitter without the stream's clock.
enum VELOStreamFigure : uint32_t {
    kVeloStreamLostPackets = 1u << 0,
    kVeloStreamLossRatio = 1u << 1,
    kVeloStreamJitter = 1u << 2,
    kVeloStreamRoundTripTime = 1u << 3,
    kVeloStreamBitRate = 1u << 4,
};

// Statistics of one sent or received stream.
struct VELOStreamStatistics {
    static constexpr uint32_t kMaxIdentifiers = 16;
    static constexpr uint32_t kMaxByteString = 96;
    static constexpr uint32_t kMaxNodes = 12;

    uint32_t uSSRC;
    uint32_t uTrackLabel;
    uint32_t uPayloadType;
    uint32_t uPackets;
    uint32_t uBytes;
    uint32_t uLostPackets;
    uint32_t uFailedPackets;
    float fLossRatio;
    uint32_t uJitter;
    uint32_t uRoundTripTime;
    uint32_t uBitRate; // bits per second over the last seconds
    // VELOStreamFigure bits: figures not measured, left at 0.
    uint32_t uUnmeasured;
    // The CSIs of the last packet received (receive direction).
    uint32_t uIdentifierCount;
    uint32_t uIdentifiers[kMaxIdentifiers];
    // The VIDs of the last packet received (receive direction).
    uint32_t uByteStringLength;
    uint8_t aByteString[kMaxByteString];
    // End-to-end detail.
    uint32_t uE2EValue;
    uint32_t uNodeCount;
    VELOE2ENode nodes[kMaxNodes];
};

struct VELOLossBurstLen {
    uint32_t uCounts[80]; // [n]: bursts of n lost packets (the last: n or more)
};
static_assert(sizeof(VELOLossBurstLen) == 320, "loss-burst record is 320 bytes");

struct VELOOutOfOrderGapLen {
    uint32_t uCounts[240]; // [n]: packets arriving n places late (the last: n or more)
};
static_assert(sizeof(VELOOutOfOrderGapLen) == 960, "out-of-order record is 960 bytes");

struct VELOCNameBlock {
    char szCName[256];
};
static_assert(sizeof(VELOCNameBlock) == 256, "a CNAME block is 256 bytes");

} // namespace velo
