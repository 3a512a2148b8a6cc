/*
 * Fixes the byte layout of plain records that hold their values directly and no pointers, so one
 * can be cleared or copied as a block. The session record runs from a receive block at 0 over a
 * send block at 200 to mixed figures from 356 on. The stream record ends in the end-to-end detail,
 * which holds eight node entries: 8 plus 8 times 72 is 584 bytes, and 308 plus 584 is 892. The
 * assertions stop the build when a size or a checked offset changes, but two fields of equal size
 * can trade places unnoticed.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// Records a media session fills for the application: session and
// per-stream statistics, end-to-end delay details, loss-burst and
// out-of-order figures and CNAMEs. The values come from the RTP stack.
namespace zeq {

// Built-in RTP header extensions a session can switch on.
enum ZeqRTPHeaderExtType : int32_t {
    ZeqRTPHeaderExtType_AudioLevel = 0,
    ZeqRTPHeaderExtType_TransmissionOffset = 1,
    ZeqRTPHeaderExtType_VID = 2,
    ZeqRTPHeaderExtType_AbsCaptureTime = 3,
    ZeqRTPHeaderExtType_TransportSequence = 4,
};

// One CNAME text, zero-terminated.
struct _CNameBlock {
    // The terminator takes one byte, so the text has at most 255 characters, which is also the
    // most an RTCP source description item can carry.
    char szCName[256];
};
static_assert(sizeof(_CNameBlock) == 256, "a CNAME block is 256 bytes");

// Statistics of the whole session. The named fields are those the session
// itself decides on; the unnamed ones carry further figures of the RTP
// stack unchanged.
struct _tagSessionStatistics {
    // The numbers behind the fields are byte offsets. Each element is 4 bytes wide, so there is no
    // padding, and an array moves the next field by four times its length: uRecvValues48 has 3
    // elements, which puts uRecvRRtimeWindowMs at 48 + 12 = 60.
    uint32_t uRecvValue0;              // 0
    float fRecvLossRatio;              // 4
    uint32_t uRecvJitter;              // 8
    uint32_t uRecvRoundTripTime;       // 12
    uint32_t uRecvBytes;               // 16
    uint32_t uRecvPackets;             // 20
    uint32_t uRecvFailedIOPackets;     // 24, always 0
    uint32_t uRecvProcessedPackets;    // 28
    uint32_t uRecvBitRate;             // 32
    uint32_t uRecvOOOPackets;          // 36
    uint32_t uRecvDupPackets;          // 40
    uint32_t uRecvLostPackets;         // 44
    uint32_t uRecvValues48[3];         // 48
    uint32_t uRecvRRtimeWindowMs;      // 60
    uint32_t uRecvFECRecoveredPackets; // 64
    uint32_t uRecvFECBitRate;          // 68
    float fRecvRTPDropRatio;           // 72
    uint32_t uRecvValues76[2];         // 76
    uint32_t uRecvValue84;             // 84, always 0
    uint32_t uRecvFECBW;               // 88, always 0
    float fRecvResidualLoss;           // 92
    float fRecvResidualLossAfterJB;    // 96
    uint32_t uRecvValues100[13];       // 100
    uint32_t uRecvValue152;            // 152, always 0
    uint32_t uRecvValues156[11];       // 156
    float fSendLossRatio;              // 200
    uint32_t uSendJitter;              // 204
    uint32_t uSendRoundTripTime;       // 208
    uint32_t uSendBytes;               // 212
    uint32_t uSendPackets;             // 216
    uint32_t uSendFailedIOPackets;     // 220
    // Fields that stay 0 in one direction still hold their place; taking one out would move the
    // later fields 4 bytes down.
    uint32_t uSendProcessedPackets;    // 224, always 0
    uint32_t uSendBitRate;             // 228
    uint32_t uSendOOOPackets;          // 232, always 0
    uint32_t uSendDupPackets;          // 236, always 0
    uint32_t uSendValues240[4];        // 240
    uint32_t uSendRRtimeWindowMs;      // 256, always 0
    uint32_t uSendFECRecoveredPackets; // 260, always 0
    uint32_t uSendFECBitRate;          // 264
    float fSendRTPDropRatio;           // 268, always 0
    uint32_t uSendValue272;            // 272
    uint32_t uSendEvaluatedBW;         // 276
    uint32_t uSendValue280;            // 280
    uint32_t uSendFECBW;               // 284
    float fSendResidualLoss;           // 288, always 0
    uint32_t uSendValues292[2];        // 292
    uint32_t uSendInputBitRate;        // 300
    uint32_t uSendValues304[12];       // 304
    uint32_t uSendValue352;            // 352, always 0
    uint32_t uValues356[9];            // 356
    // The two Pelo groups run in parallel for four fields, with the loss ratio fourth in both (404
    // and 424). The receive group has a fifth field, so the send group starts at 392 + 20 = 412.
    uint32_t uRecvPeloReceiveRate;     // 392
    uint32_t uRecvPeloQdelay;          // 396
    uint32_t uRecvPeloValue400;        // 400
    float fRecvPeloLossRatio;          // 404
    uint32_t uRecvPeloValue408;        // 408
    uint32_t uSendPeloReceiveRate;     // 412
    uint32_t uSendPeloQdelay;          // 416
    uint32_t uSendPeloRtt;             // 420
    float fSendPeloLossRatio;          // 424
    uint32_t uValues428[27];           // 428
};
static_assert(sizeof(_tagSessionStatistics) == 536, "session statistics are 536 bytes");
static_assert(offsetof(_tagSessionStatistics, fRecvRTPDropRatio) == 72, "receive drop ratio at 72");
static_assert(offsetof(_tagSessionStatistics, uRecvValue152) == 152, "receive value at 152");
static_assert(offsetof(_tagSessionStatistics, fSendLossRatio) == 200, "send block at 200");
static_assert(offsetof(_tagSessionStatistics, uSendRRtimeWindowMs) == 256, "send window at 256");
static_assert(offsetof(_tagSessionStatistics, uSendInputBitRate) == 300, "send input bit rate at 300");
static_assert(offsetof(_tagSessionStatistics, uSendValue352) == 352, "send value at 352");
static_assert(offsetof(_tagSessionStatistics, uRecvPeloReceiveRate) == 392, "receive Pelo at 392");
static_assert(offsetof(_tagSessionStatistics, fSendPeloLossRatio) == 424, "send Pelo loss at 424");

// One network node a stream passes, as the end-to-end detail reports it.
struct _tagEnd2EndNodeDetail {
    uint32_t uTraversalDelay;
    uint32_t uTransmitDelay;
    // A reader has to bound the text itself: take at most 31 bytes and stop earlier at a zero
    // byte, because a search for the terminator could run on into aNodeData.
    char szNodeType[32]; // 1 to 31 characters, not zero-terminated when 31
    uint8_t aNodeData[6];
    uint8_t aReserved[26];
};
static_assert(sizeof(_tagEnd2EndNodeDetail) == 72, "a node entry is 72 bytes");
static_assert(offsetof(_tagEnd2EndNodeDetail, szNodeType) == 8, "node type name at 8");
static_assert(offsetof(_tagEnd2EndNodeDetail, aNodeData) == 40, "node data at 40");

struct _tagEnd2EndDetailStatistics {
    uint32_t uValue;
    // The array keeps its eight places whatever the count is, so loops go by this number. With 3
    // nodes, entries 0 to 2 count.
    uint32_t uNodeNum; // at most 8
    _tagEnd2EndNodeDetail nodes[8];
};
static_assert(sizeof(_tagEnd2EndDetailStatistics) == 584, "end-to-end detail is 584 bytes");

// Statistics of one stream.
struct _tagZeqTrackStatistics {
    // Three padding bytes follow, since the identifiers need 4-byte alignment. Their content is
    // unspecified, so compare two records field by field and not with memcmp.
    uint8_t uIdentifierCount;                  // 0: at most 15, receive direction only
    uint32_t uIdentifiers[15];                 // 4
    uint32_t uSSRC;                            // 64
    // Raw bytes without a promised terminator; uByteStringLength, at most 64, tells where they
    // end.
    uint8_t aByteString[64];                   // 68
    uint32_t uByteStringLength;                // 132: bytes of aByteString used
    uint32_t uTrackLabel;                      // 136
    uint32_t uPayloadType;                     // 140
    uint32_t uPackets;                         // 144
    uint32_t uBytes;                           // 148
    uint32_t uLostPackets;                     // 152
    uint32_t uFailedPackets;                   // 156
    float fLossRatio;                          // 160
    uint32_t uJitter;                          // 164
    uint32_t uRoundTripTime;                   // 168
    uint32_t uBitRate;                         // 172
    uint32_t uValues176[33];                   // 176
    // Held by value, so a send record carries these 584 bytes too.
    _tagEnd2EndDetailStatistics end2EndDetail; // 308, receive direction only
};
static_assert(sizeof(_tagZeqTrackStatistics) == 892, "stream statistics are 892 bytes");
static_assert(offsetof(_tagZeqTrackStatistics, uIdentifiers) == 4, "identifiers at 4");
static_assert(offsetof(_tagZeqTrackStatistics, aByteString) == 68, "byte string at 68");
static_assert(offsetof(_tagZeqTrackStatistics, uByteStringLength) == 132, "byte count at 132");
static_assert(offsetof(_tagZeqTrackStatistics, end2EndDetail) == 308, "end-to-end detail at 308");

// Histogram of loss-burst lengths and of out-of-order gaps.
struct _LossBurstLen {
    // Valid indexes are 0 to 79, so a writer has to bound the index before it counts.
    uint32_t uCounts[80];
};
static_assert(sizeof(_LossBurstLen) == 320, "loss-burst record is 320 bytes");

// A type of its own, so that the compiler rejects it where the 80-count loss-burst record is
// expected.
struct _OutOfOrderGapLen {
    uint32_t uCounts[240];
};
static_assert(sizeof(_OutOfOrderGapLen) == 960, "out-of-order record is 960 bytes");

} // namespace zeq
