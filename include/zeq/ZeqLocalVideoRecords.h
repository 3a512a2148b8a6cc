#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// Where the pictures of a local video track come from; handed to the video
// engine unchanged. 5 puts a processing object (a 16:9 crop) between the
// external input and the encoder.
enum ZeqSourceType : int32_t {
    Zeq_SourceType_Meeting_Camera = 1,
};

// The picture source of an external-input track (SetResolutionInfo): the
// source kind nType is 2 or 4.
struct _tagVideoSourceInfo {
    uint32_t iWidth;
    uint32_t iHeight;
    float fFrameRate;
    uint32_t nType;
};
static_assert(sizeof(_tagVideoSourceInfo) == 16, "source records are 16 bytes");
static_assert(offsetof(_tagVideoSourceInfo, fFrameRate) == 8, "frame rate at 8");
static_assert(offsetof(_tagVideoSourceInfo, nType) == 12, "type at 12");

// The largest encoded layer of a send track (ZeqTrackOption_VideoEncodeConfiguraion).
struct _tagVideoEncodeConfiguration {
    uint32_t iMaxWidth;
    uint32_t iMaxHeight;
    uint32_t iMaxSpacialLayer;
    float iMaxFrameRate;
};
static_assert(sizeof(_tagVideoEncodeConfiguration) == 16, "encode configurations are 16 bytes");
static_assert(offsetof(_tagVideoEncodeConfiguration, iMaxHeight) == 4, "height at 4");
static_assert(offsetof(_tagVideoEncodeConfiguration, iMaxSpacialLayer) == 8, "layer count at 8");
static_assert(offsetof(_tagVideoEncodeConfiguration, iMaxFrameRate) == 12, "frame rate at 12");

// Why the video engine lowered the sent resolution; the values are the
// engine's and pass through unchanged.
enum ZeqVideoResDownType : int32_t {
    ZeqVideoResDownType_None = 0,
};

// One outgoing stream of OnStreamBandwidthUpdate.
struct ZeqStreamBandwidthEntry {
    uint8_t uDID;
    uint8_t aReserved1[3];
    uint32_t uStreamValue;
    uint32_t uStreamValue2;
    uint8_t uVIDCount;
    uint8_t aReserved2[3];
    uint8_t* pVIDs;
    uint32_t uReserved3;
    uint32_t uBandwidth;
};
static_assert(sizeof(ZeqStreamBandwidthEntry) == 32, "stream entries are 32 bytes");
static_assert(offsetof(ZeqStreamBandwidthEntry, uStreamValue) == 4, "stream value at 4");
static_assert(offsetof(ZeqStreamBandwidthEntry, uVIDCount) == 12, "VID count at 12");
static_assert(offsetof(ZeqStreamBandwidthEntry, pVIDs) == 16, "VIDs at 16");
static_assert(offsetof(ZeqStreamBandwidthEntry, uBandwidth) == 28, "bandwidth at 28");

constexpr uint32_t kZeqMaxBandwidthStreams = 6;
// The streams of a send track and their bandwidth; valid only during the
// observer call.
struct ZeqStreamBandwidthInfo {
    uint32_t uTrackLabel;
    uint32_t uNumStreams;
    ZeqStreamBandwidthEntry stStreams[kZeqMaxBandwidthStreams];
};
static_assert(sizeof(ZeqStreamBandwidthInfo) == 200, "bandwidth records are 200 bytes");
static_assert(offsetof(ZeqStreamBandwidthInfo, stStreams) == 8, "streams from 8");

} // namespace zeq
