#pragma once
#include <cstddef>
#include <cstdint>

namespace kodo {

// What GetParams(VYR_LISTEN_CHANNEL_STATISTICS, value, record, 272) writes.
// The channel fills the figures it measures and leaves every other field 0;
// it sets `value` to 1 once it has received a packet (0 before), and a
// `value` of 1 given in makes it restart its per-second counters after the
// read. The fields named aOther / uOther are the engine's, which this
// stand-in does not measure.
struct VyrListenChannelStatistics {
    uint64_t uBytesReceived;      // 0x00 payload bytes received
    double dRecvBitRate;          // 0x08 bits per second over the last second
    float fDecodeFrameRate;       // 0x10 pictures decoded per second over the last second
    uint32_t uDecodeWidth;        // 0x14 size of the last decoded picture
    uint32_t uDecodeHeight;       // 0x18
    float frame_drop_ratio;       // 0x1c percentage of the decoded pictures dropped
    uint32_t uAccessUnits;        // 0x20 access units received
    uint32_t uPicturesDecoded;    // 0x24
    uint32_t uPicturesDelivered;  // 0x28
    uint32_t uReserved2c;         // 0x2c
    uint32_t uAvgEcRatio;         // 0x30 concealment percentage; no concealment here, 0
    uint32_t uPacketsReceived;    // 0x34
    uint32_t uPacketsLost;        // 0x38 sequence numbers skipped
    uint8_t uOther3c;             // 0x3c
    uint8_t uOther3d;             // 0x3d
    uint8_t aReserved3e[2];       // 0x3e
    uint32_t uKeyFramesReceived;  // 0x40
    uint32_t uKeyFrameRequests;   // 0x44 key-frame requests reported to the notify sink
    uint8_t aOther48[32];         // 0x48 the reorder window's figures (VyrListenReorderFigures), then 0
    uint32_t uOther68;            // 0x68
    uint8_t uOther6c;             // 0x6c
    uint8_t aReserved6d[3];       // 0x6d
    uint32_t uOther70;            // 0x70
    uint8_t aOther74[8];          // 0x74
    uint32_t uDecDepthBufferX100; // 0x7c decode queue fill, 100 = at its bound
    uint8_t aOther80[16];         // 0x80
    uint64_t uOther90;            // 0x90
    uint32_t uOther98;            // 0x98
    uint32_t uOther9c;            // 0x9c
    uint64_t uOtherA0;            // 0xa0
    uint32_t uOtherA8;            // 0xa8
    uint8_t uOtherAc;             // 0xac
    uint8_t aReservedAd[3];       // 0xad
    uint8_t aOtherB0[16];         // 0xb0
    uint64_t uOtherC0;            // 0xc0
    uint8_t uOtherC8;             // 0xc8
    uint8_t aReservedC9[3];       // 0xc9
    uint32_t uOtherCc;            // 0xcc
    double dOtherD0;              // 0xd0
    uint8_t aOtherD8[16];         // 0xd8
    uint64_t uOtherE8;            // 0xe8
    uint64_t uOtherF0;            // 0xf0
    uint32_t uOtherF8;            // 0xf8
    uint32_t uReservedFc;         // 0xfc
    uint32_t uOther100;           // 0x100
    uint32_t uOther104;           // 0x104
    uint16_t uOther108;           // 0x108
    uint8_t aReserved10a[6];      // 0x10a
};
// What the stand-in's channel writes at the start of the engine's block at
// 0x48 (host byte order): the packets its reorder window put back in order,
// dropped as duplicates, and dropped as coming after their gap was declared
// lost (those count in uPacketsLost too).
struct VyrListenReorderFigures {
    uint32_t uPacketsReordered;
    uint32_t uPacketsDuplicate;
    uint32_t uPacketsLate;
};
static_assert(sizeof(VyrListenReorderFigures) <= sizeof(VyrListenChannelStatistics::aOther48), "fits the block");

static_assert(sizeof(VyrListenChannelStatistics) == 272, "listen statistics are 272 bytes");
static_assert(offsetof(VyrListenChannelStatistics, uBytesReceived) == 0x00, "bytes at 0x00");
static_assert(offsetof(VyrListenChannelStatistics, dRecvBitRate) == 0x08, "bit rate at 0x08");
static_assert(offsetof(VyrListenChannelStatistics, fDecodeFrameRate) == 0x10, "frame rate at 0x10");
static_assert(offsetof(VyrListenChannelStatistics, uDecodeWidth) == 0x14, "width at 0x14");
static_assert(offsetof(VyrListenChannelStatistics, uDecodeHeight) == 0x18, "height at 0x18");
static_assert(offsetof(VyrListenChannelStatistics, frame_drop_ratio) == 0x1c, "drop ratio at 0x1c");
static_assert(offsetof(VyrListenChannelStatistics, uAccessUnits) == 0x20, "access units at 0x20");
static_assert(offsetof(VyrListenChannelStatistics, uPicturesDecoded) == 0x24, "decoded at 0x24");
static_assert(offsetof(VyrListenChannelStatistics, uPicturesDelivered) == 0x28, "delivered at 0x28");
static_assert(offsetof(VyrListenChannelStatistics, uAvgEcRatio) == 0x30, "concealment at 0x30");
static_assert(offsetof(VyrListenChannelStatistics, uPacketsReceived) == 0x34, "packets at 0x34");
static_assert(offsetof(VyrListenChannelStatistics, uPacketsLost) == 0x38, "lost at 0x38");
static_assert(offsetof(VyrListenChannelStatistics, uOther3c) == 0x3c, "0x3c");
static_assert(offsetof(VyrListenChannelStatistics, uOther3d) == 0x3d, "0x3d");
static_assert(offsetof(VyrListenChannelStatistics, uKeyFramesReceived) == 0x40, "key frames at 0x40");
static_assert(offsetof(VyrListenChannelStatistics, uKeyFrameRequests) == 0x44, "key-frame requests at 0x44");
static_assert(offsetof(VyrListenChannelStatistics, aOther48) == 0x48, "0x48");
static_assert(offsetof(VyrListenChannelStatistics, uOther68) == 0x68, "0x68");
static_assert(offsetof(VyrListenChannelStatistics, uOther6c) == 0x6c, "0x6c");
static_assert(offsetof(VyrListenChannelStatistics, uOther70) == 0x70, "0x70");
static_assert(offsetof(VyrListenChannelStatistics, aOther74) == 0x74, "0x74");
static_assert(offsetof(VyrListenChannelStatistics, uDecDepthBufferX100) == 0x7c, "queue fill at 0x7c");
static_assert(offsetof(VyrListenChannelStatistics, aOther80) == 0x80, "0x80");
static_assert(offsetof(VyrListenChannelStatistics, uOther90) == 0x90, "0x90");
static_assert(offsetof(VyrListenChannelStatistics, uOther98) == 0x98, "0x98");
static_assert(offsetof(VyrListenChannelStatistics, uOther9c) == 0x9c, "0x9c");
static_assert(offsetof(VyrListenChannelStatistics, uOtherA0) == 0xa0, "0xa0");
static_assert(offsetof(VyrListenChannelStatistics, uOtherA8) == 0xa8, "0xa8");
static_assert(offsetof(VyrListenChannelStatistics, uOtherAc) == 0xac, "0xac");
static_assert(offsetof(VyrListenChannelStatistics, aOtherB0) == 0xb0, "0xb0");
static_assert(offsetof(VyrListenChannelStatistics, uOtherC0) == 0xc0, "0xc0");
static_assert(offsetof(VyrListenChannelStatistics, uOtherC8) == 0xc8, "0xc8");
static_assert(offsetof(VyrListenChannelStatistics, uOtherCc) == 0xcc, "0xcc");
static_assert(offsetof(VyrListenChannelStatistics, dOtherD0) == 0xd0, "0xd0");
static_assert(offsetof(VyrListenChannelStatistics, aOtherD8) == 0xd8, "0xd8");
static_assert(offsetof(VyrListenChannelStatistics, uOtherE8) == 0xe8, "0xe8");
static_assert(offsetof(VyrListenChannelStatistics, uOtherF0) == 0xf0, "0xf0");
static_assert(offsetof(VyrListenChannelStatistics, uOtherF8) == 0xf8, "0xf8");
static_assert(offsetof(VyrListenChannelStatistics, uOther100) == 0x100, "0x100");
static_assert(offsetof(VyrListenChannelStatistics, uOther104) == 0x104, "0x104");
static_assert(offsetof(VyrListenChannelStatistics, uOther108) == 0x108, "0x108");

} // namespace kodo
