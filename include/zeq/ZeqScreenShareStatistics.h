#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace zeq {

// One stream of a screen-share send track as the configuration store's
// entity reports it. Its layout is the entity's; the track reads the
// stream's identity (bytes 0-7), the values at 28 and 48 and the float at
// 40 of the last valid entry.
constexpr size_t kScreenShareStreamEntrySize = 240;
constexpr uint32_t kScreenShareMaxStreams = 6;

// The statistics record of a screen-share send track. The configuration
// store's entity fills the stream entries and most of the reserved ranges;
// the capture engine fills the capture statistics of a screen source; the
// track adds what only it sees (the summary of the last stream, the content
// type, the encoder's figures, the content detection and its settings).
// The capture statistics are filled before the track's own fields from
// 2100 on, so nothing the capture engine writes can run over them.
struct _tagScreenShareStatistics {
    uint8_t aStreams[kScreenShareMaxStreams][kScreenShareStreamEntrySize]; // 0
    uint32_t uNumStreams;                                                  // 1440: valid entries (entity)
    uint8_t aLastStreamId[8];                                              // 1444: bytes 0-7 of the last valid entry
    uint32_t uLastStreamValue48; // 1452: the uint32 at 48 of the last valid entry
    float fLastStreamValue40;    // 1456: the float at 40 of the last valid entry
    uint8_t aReserved0[116];
    uint32_t uLastStreamValue28; // 1576: the uint32 at 28 of the last valid entry
    uint8_t aReserved1[140];
    uint8_t bVideoContent; // 1720: 1 when video content is applied
    uint8_t aReserved2[343];
    // 2064: the capture engine's figures; for a camera source the track's
    // frame estimate, frame interval and source size instead.
    _tagScreenShareCaptureStatistics stCaptureStatistics;
    uint8_t aReserved3[4];
    uint32_t uEncodedFrames;         // 2100: pictures the source channel encoded
    uint32_t uContentDetectDelayMax; // 2104: largest detection-to-apply delay, ms
    uint8_t uDetectedContentType;    // 2108: content type of that detection
    uint8_t uDetectionMethod;        // 2109: detection method of that detection
    uint8_t aReserved4[2];
    uint8_t aSlideContentDetection[24]; // 2112: the store's slide detection figures
    uint8_t aReserved5[16];
    uint64_t uScreenCodeMode; // 2152
    uint8_t aReserved6[1];
    uint8_t bHardwareEncoding; // 2161: 1 when the encoder runs in hardware
    uint8_t aReserved7[6];
};
static_assert(sizeof(_tagScreenShareStatistics) == 2168, "the share statistics record is 2168 bytes");
static_assert(offsetof(_tagScreenShareStatistics, aStreams) == 0, "stream entries at 0");
static_assert(offsetof(_tagScreenShareStatistics, uNumStreams) == 1440, "stream count at 1440");
static_assert(offsetof(_tagScreenShareStatistics, aLastStreamId) == 1444, "last stream identity at 1444");
static_assert(offsetof(_tagScreenShareStatistics, uLastStreamValue48) == 1452, "last stream value 48 at 1452");
static_assert(offsetof(_tagScreenShareStatistics, fLastStreamValue40) == 1456, "last stream value 40 at 1456");
static_assert(offsetof(_tagScreenShareStatistics, uLastStreamValue28) == 1576, "last stream value 28 at 1576");
static_assert(offsetof(_tagScreenShareStatistics, bVideoContent) == 1720, "content type at 1720");
static_assert(offsetof(_tagScreenShareStatistics, stCaptureStatistics) == 2064, "capture statistics at 2064");
static_assert(offsetof(_tagScreenShareStatistics, uEncodedFrames) == 2100, "encoded pictures at 2100");
static_assert(offsetof(_tagScreenShareStatistics, uContentDetectDelayMax) == 2104, "detection delay at 2104");
static_assert(offsetof(_tagScreenShareStatistics, uDetectedContentType) == 2108, "detected type at 2108");
static_assert(offsetof(_tagScreenShareStatistics, uDetectionMethod) == 2109, "detection method at 2109");
static_assert(offsetof(_tagScreenShareStatistics, aSlideContentDetection) == 2112, "slide detection at 2112");
static_assert(offsetof(_tagScreenShareStatistics, uScreenCodeMode) == 2152, "screen code mode at 2152");
static_assert(offsetof(_tagScreenShareStatistics, bHardwareEncoding) == 2161, "hardware encoding at 2161");
static_assert(offsetof(_tagScreenShareStatistics, stCaptureStatistics) + sizeof(_tagScreenShareCaptureStatistics) <=
                  offsetof(_tagScreenShareStatistics, uEncodedFrames),
              "the capture statistics end before the track's own fields");

} // namespace zeq
