#pragma once
#include <cstddef>
#include <cstdint>

// The records a media session hands its sending tracks through SendEvent
// (data and size of the event). Kept in a namespace of their own until the
// track vocabulary carries them.
namespace zeq {
namespace track_event {

// ZeqTrackEvent_UpLinkStat.
struct ZeqTrackUpLinkStat {
    uint32_t loss_ratio;            // thousandths
    uint32_t delay;
    uint32_t jitter;
    uint32_t recv_rate;
    uint32_t dwEvaluateBandwidth;   // bits per second
    uint32_t nCongestStatus;
};
static_assert(sizeof(ZeqTrackUpLinkStat) == 24, "uplink statistics are 24 bytes");

// ZeqTrackEvent_SendingFilterInfo; `infoData` is valid only during the call.
struct ZeqTrackSendingFilterInfo {
    uint32_t uFilterType;           // 0, 1 or 2
    uint32_t totalLen;
    uint8_t* infoData;
    uint32_t infoDataLen;
};
static_assert(sizeof(ZeqTrackSendingFilterInfo) == 24, "sending-filter information is 24 bytes");
static_assert(offsetof(ZeqTrackSendingFilterInfo, infoData) == 8, "filter data at 8");

// ZeqTrackEvent_SendingStatusChanged.
struct ZeqTrackSendingStatus {
    uint32_t uUsedBufferSize;
    uint32_t uCurrentBufferFrames;
    uint32_t uTotalBufferSize;
    uint32_t uDid;
};
static_assert(sizeof(ZeqTrackSendingStatus) == 16, "sending status is 16 bytes");

// ZeqTrackEvent_StreamInfo; `vidArray` is valid only during the call.
struct ZeqTrackStreamInfo {
    uint8_t did;
    uint32_t bandwidth;             // bytes per second
    uint32_t uUnused8;
    uint8_t vidCount;
    uint8_t* vidArray;
    uint8_t aUnused24[8];
};
static_assert(sizeof(ZeqTrackStreamInfo) == 32, "stream information is 32 bytes");
static_assert(offsetof(ZeqTrackStreamInfo, vidCount) == 12 && offsetof(ZeqTrackStreamInfo, vidArray) == 16,
              "VIDs at 12 and 16");

} // namespace track_event
} // namespace zeq
