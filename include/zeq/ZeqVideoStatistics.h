#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqVideoRecvStatistics.h"

namespace zeq {

// The video statistics record of a track. The configuration store's entity
// fills it; the camera send track then adds what only it sees: the camera's
// capture rate and values, the window renderers' pictures, and the video
// processor's (P) and portrait filter's (F) statistics records, copied in
// pieces at fixed places. A remote video track fills the receive block at
// its end instead. The reserved ranges belong to the store and the other
// video tracks.
struct _tagVideoStatistics {
    uint8_t aReserved0[1524];
    float fCaptureFrameRate; // 1524: capture-engine option 28
    uint8_t aReserved1[24];
    uint8_t aCaptureInfo[16]; // 1552: capture-engine option 27
    uint8_t aReserved2[44];
    uint32_t uRendererStatistic; // 1612: what the window renderers report, summed
    uint8_t aReserved3[8];
    uint8_t aProcessing0[8];   // 1624: P 0-7
    uint8_t aProcessing8[4];   // 1632: P 8-11
    uint8_t aProcessing12[36]; // 1636: P 12-47
    uint8_t aReserved4[56];
    uint8_t aPortrait0[4]; // 1728: F 0-3
    uint8_t aReserved5[16];
    uint8_t aPortrait48[4];   // 1748: F 48-51
    int32_t iProcessing30;    // 1752: the larger of this and processing parameter 30
    uint8_t aProcessing72[4]; // 1756: P 72-75
    uint8_t aReserved6[56];
    uint8_t uPortrait60; // 1816: F 60
    uint8_t uPortrait61; // 1817: F 61
    uint8_t aReserved7[2];
    uint8_t aPortrait52[8]; // 1820: F 52-59
    uint8_t aPortrait64[4]; // 1828: F 64-67
    float fPortrait68;      // 1832: F 68-71
    uint8_t aPortrait80[8]; // 1836: F 80-87
    float fPortrait88;      // 1844: F 88-91
    uint8_t aReserved8[80];
    float fPortrait76; // 1928: F 76-79
    uint8_t aReserved9[12];
    uint8_t aProcessing96[8];  // 1944: P 96-103
    uint8_t aProcessing104[8]; // 1952: P 104-111
    uint8_t aReserved10[4];
    uint8_t aProcessing116[8]; // 1964: P 116-123
    uint8_t aProcessing124[8]; // 1972: P 124-131
    uint8_t aReserved11[68];
    // A remote video track's receive statistics, behind everything the
    // send tracks fill.
    _tagVideoRecvStatistics stRecvStatistics; // 2048
    uint8_t aReserved12[16];
};
static_assert(sizeof(_tagVideoStatistics) == 2560, "the video statistics record is 2560 bytes");
static_assert(offsetof(_tagVideoStatistics, stRecvStatistics) == 2048, "receive statistics at 2048");
static_assert(offsetof(_tagVideoStatistics, fCaptureFrameRate) == 1524, "capture rate at 1524");
static_assert(offsetof(_tagVideoStatistics, aCaptureInfo) == 1552, "capture values at 1552");
static_assert(offsetof(_tagVideoStatistics, uRendererStatistic) == 1612, "renderers at 1612");
static_assert(offsetof(_tagVideoStatistics, aProcessing0) == 1624, "P 0 at 1624");
static_assert(offsetof(_tagVideoStatistics, aProcessing8) == 1632, "P 8 at 1632");
static_assert(offsetof(_tagVideoStatistics, aProcessing12) == 1636, "P 12 at 1636");
static_assert(offsetof(_tagVideoStatistics, aPortrait0) == 1728, "F 0 at 1728");
static_assert(offsetof(_tagVideoStatistics, aPortrait48) == 1748, "F 48 at 1748");
static_assert(offsetof(_tagVideoStatistics, iProcessing30) == 1752, "parameter 30 at 1752");
static_assert(offsetof(_tagVideoStatistics, aProcessing72) == 1756, "P 72 at 1756");
static_assert(offsetof(_tagVideoStatistics, uPortrait60) == 1816, "F 60 at 1816");
static_assert(offsetof(_tagVideoStatistics, uPortrait61) == 1817, "F 61 at 1817");
static_assert(offsetof(_tagVideoStatistics, aPortrait52) == 1820, "F 52 at 1820");
static_assert(offsetof(_tagVideoStatistics, aPortrait64) == 1828, "F 64 at 1828");
static_assert(offsetof(_tagVideoStatistics, fPortrait68) == 1832, "F 68 at 1832");
static_assert(offsetof(_tagVideoStatistics, aPortrait80) == 1836, "F 80 at 1836");
static_assert(offsetof(_tagVideoStatistics, fPortrait88) == 1844, "F 88 at 1844");
static_assert(offsetof(_tagVideoStatistics, fPortrait76) == 1928, "F 76 at 1928");
static_assert(offsetof(_tagVideoStatistics, aProcessing96) == 1944, "P 96 at 1944");
static_assert(offsetof(_tagVideoStatistics, aProcessing104) == 1952, "P 104 at 1952");
static_assert(offsetof(_tagVideoStatistics, aProcessing116) == 1964, "P 116 at 1964");
static_assert(offsetof(_tagVideoStatistics, aProcessing124) == 1972, "P 124 at 1972");

// The processor's and the portrait filter's statistics records.
constexpr uint32_t kZeqVideoEffectStatisticsSize = 136;

} // namespace zeq
