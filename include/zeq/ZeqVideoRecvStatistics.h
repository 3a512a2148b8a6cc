#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The receive statistics of a remote video track, in the video statistics
// record. Most figures are the video engine's listen channel's, passed on
// as it reports them (L and its byte offset name the field they come
// from); the reserved ranges belong to the other video tracks and are
// left as the caller had them. Packed to 4 bytes: the 8-byte figures at
// 340, 348, 420, 436, 460 and 468 sit on 4-byte boundaries. The rows take
// 494 bytes; the record's size rounds that up to 496.
#pragma pack(push, 4)
struct _tagVideoRecvStatistics {
    uint64_t uBytesReceived;        // 0: L 0x00
    double dRecvBitRate;            // 8: L 0x08
    float fDecodeFrameRate;         // 16: L 0x10
    uint32_t uDecodeWidth;          // 20: L 0x14
    uint32_t uDecodeHeight;         // 24: L 0x18
    float frame_drop_ratio;         // 28: L 0x1c, at most 100.0
    uint8_t aReserved0[8];          // 32
    uint32_t uAccessUnits;          // 40: L 0x20
    uint8_t aReserved1[4];          // 44
    uint32_t uPicturesDecoded;      // 48: L 0x24
    uint32_t uPicturesDelivered;    // 52: L 0x28
    uint8_t uListen3d;              // 56: L 0x3d
    uint8_t aReserved2[3];          // 57
    uint32_t uPacketsLost;          // 60: L 0x38
    uint32_t uPacketsReceived;      // 64: L 0x34
    uint32_t uAvgEcRatio;           // 68: L 0x30, at most 100
    uint8_t uListen3c;              // 72: L 0x3c
    uint8_t aReserved3[79];         // 73
    uint32_t uKeyFramesReceived;    // 152: L 0x40
    uint8_t aReserved4[8];          // 156
    uint32_t uKeyFrameRequests;     // 164: L 0x44
    uint32_t uRenderCount;          // 168: pictures the render windows' renderers drew, summed
    uint32_t uListen68;             // 172: L 0x68
    uint8_t aReserved5[68];         // 176
    uint8_t aListen48[32];          // 244: L 0x48-0x67
    uint8_t uListen6c;              // 276: L 0x6c
    uint8_t aReserved6[3];          // 277
    uint32_t uListen70;             // 280: L 0x70
    uint8_t aReserved7[12];         // 284
    uint8_t aListen74[8];           // 296: L 0x74-0x7b
    uint8_t aReserved8[12];         // 304
    uint32_t uDecDepthBufferX100;   // 316: L 0x7c, at most 100
    uint8_t aListen80[16];          // 320: L 0x80-0x8f
    uint32_t uListen9c;             // 336: L 0x9c
    uint64_t uListenA0;             // 340: L 0xa0
    uint64_t uListen90;             // 348: L 0x90
    uint32_t uListen98;             // 356: L 0x98
    uint32_t uListenA8;             // 360: L 0xa8
    uint8_t uListenAc;              // 364: L 0xac
    uint8_t aReserved9[3];          // 365
    uint32_t uExternalRenderBlocks; // 368: 16 x 16 blocks of the first external renderer's window
    uint8_t aReserved10[32];        // 372
    uint8_t aListenB0[16];          // 404: L 0xb0-0xbf
    uint64_t uListenC0;             // 420: L 0xc0
    uint8_t uListenC8;              // 428: L 0xc8
    uint8_t aReserved11[3];         // 429
    uint32_t uListenCc;             // 432: L 0xcc
    double dListenD0;               // 436: L 0xd0
    uint8_t aListenD8[16];          // 444: L 0xd8-0xe7
    uint64_t uListenE8;             // 460: L 0xe8
    uint64_t uListenF0;             // 468: L 0xf0
    uint32_t uListenF8;             // 476: L 0xf8
    uint32_t uListen100;            // 480: L 0x100
    uint8_t aReserved12[4];         // 484
    uint32_t uListen104;            // 488: L 0x104
    uint16_t uListen108;            // 492: L 0x108
};
#pragma pack(pop)

constexpr size_t kZeqVideoRecvStatisticsRows = 494;
static_assert(offsetof(_tagVideoRecvStatistics, uListen108) + sizeof(uint16_t) == kZeqVideoRecvStatisticsRows,
              "the rows take 494 bytes");
static_assert(sizeof(_tagVideoRecvStatistics) == 496, "the receive statistics are 496 bytes with their padding");
static_assert(alignof(_tagVideoRecvStatistics) == 4, "packed to 4 bytes");
static_assert(offsetof(_tagVideoRecvStatistics, uBytesReceived) == 0, "row 1 at 0");
static_assert(offsetof(_tagVideoRecvStatistics, dRecvBitRate) == 8, "row 2 at 8");
static_assert(offsetof(_tagVideoRecvStatistics, fDecodeFrameRate) == 16, "row 3 at 16");
static_assert(offsetof(_tagVideoRecvStatistics, uDecodeWidth) == 20, "row 4 at 20");
static_assert(offsetof(_tagVideoRecvStatistics, uDecodeHeight) == 24, "row 5 at 24");
static_assert(offsetof(_tagVideoRecvStatistics, frame_drop_ratio) == 28, "row 6 at 28");
static_assert(offsetof(_tagVideoRecvStatistics, uAccessUnits) == 40, "row 7 at 40");
static_assert(offsetof(_tagVideoRecvStatistics, uPicturesDecoded) == 48, "row 8 at 48");
static_assert(offsetof(_tagVideoRecvStatistics, uPicturesDelivered) == 52, "row 9 at 52");
static_assert(offsetof(_tagVideoRecvStatistics, uListen3d) == 56, "row 10 at 56");
static_assert(offsetof(_tagVideoRecvStatistics, uPacketsLost) == 60, "row 11 at 60");
static_assert(offsetof(_tagVideoRecvStatistics, uPacketsReceived) == 64, "row 12 at 64");
static_assert(offsetof(_tagVideoRecvStatistics, uAvgEcRatio) == 68, "row 13 at 68");
static_assert(offsetof(_tagVideoRecvStatistics, uListen3c) == 72, "row 14 at 72");
static_assert(offsetof(_tagVideoRecvStatistics, uKeyFramesReceived) == 152, "row 15 at 152");
static_assert(offsetof(_tagVideoRecvStatistics, uKeyFrameRequests) == 164, "row 16 at 164");
static_assert(offsetof(_tagVideoRecvStatistics, uRenderCount) == 168, "row 17 at 168");
static_assert(offsetof(_tagVideoRecvStatistics, uListen68) == 172, "row 18 at 172");
static_assert(offsetof(_tagVideoRecvStatistics, aListen48) == 244, "row 19 at 244");
static_assert(offsetof(_tagVideoRecvStatistics, uListen6c) == 276, "row 20 at 276");
static_assert(offsetof(_tagVideoRecvStatistics, uListen70) == 280, "row 21 at 280");
static_assert(offsetof(_tagVideoRecvStatistics, aListen74) == 296, "row 22 at 296");
static_assert(offsetof(_tagVideoRecvStatistics, uDecDepthBufferX100) == 316, "row 23 at 316");
static_assert(offsetof(_tagVideoRecvStatistics, aListen80) == 320, "row 24 at 320");
static_assert(offsetof(_tagVideoRecvStatistics, uListen9c) == 336, "row 25 at 336");
static_assert(offsetof(_tagVideoRecvStatistics, uListenA0) == 340, "row 26 at 340");
static_assert(offsetof(_tagVideoRecvStatistics, uListen90) == 348, "row 27 at 348");
static_assert(offsetof(_tagVideoRecvStatistics, uListen98) == 356, "row 28 at 356");
static_assert(offsetof(_tagVideoRecvStatistics, uListenA8) == 360, "row 29 at 360");
static_assert(offsetof(_tagVideoRecvStatistics, uListenAc) == 364, "row 30 at 364");
static_assert(offsetof(_tagVideoRecvStatistics, uExternalRenderBlocks) == 368, "row 31 at 368");
static_assert(offsetof(_tagVideoRecvStatistics, aListenB0) == 404, "row 32 at 404");
static_assert(offsetof(_tagVideoRecvStatistics, uListenC0) == 420, "row 33 at 420");
static_assert(offsetof(_tagVideoRecvStatistics, uListenC8) == 428, "row 34 at 428");
static_assert(offsetof(_tagVideoRecvStatistics, uListenCc) == 432, "row 35 at 432");
static_assert(offsetof(_tagVideoRecvStatistics, dListenD0) == 436, "row 36 at 436");
static_assert(offsetof(_tagVideoRecvStatistics, aListenD8) == 444, "row 37 at 444");
static_assert(offsetof(_tagVideoRecvStatistics, uListenE8) == 460, "row 38 at 460");
static_assert(offsetof(_tagVideoRecvStatistics, uListenF0) == 468, "row 39 at 468");
static_assert(offsetof(_tagVideoRecvStatistics, uListenF8) == 476, "row 40 at 476");
static_assert(offsetof(_tagVideoRecvStatistics, uListen100) == 480, "row 41 at 480");
static_assert(offsetof(_tagVideoRecvStatistics, uListen104) == 488, "row 42 at 488");
static_assert(offsetof(_tagVideoRecvStatistics, uListen108) == 492, "row 43 at 492");

} // namespace zeq
