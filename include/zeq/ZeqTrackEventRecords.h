#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The records of the send-track events (IZeqMediaTrack::SendEvent). The
// media session raises the first four from the RTP stack's reports; the
// application may send any of them. A track reads them and never writes them.

// ZeqTrackEvent_UpLinkStat.
struct ZeqTrackUpLinkStat {
    uint32_t loss_ratio; // thousandths
    uint32_t delay;
    uint32_t jitter;
    uint32_t recv_rate;
    uint32_t dwEvaluateBandwidth; // bits per second
    uint32_t nCongestStatus;
};
static_assert(sizeof(ZeqTrackUpLinkStat) == 24, "uplink statistics are 24 bytes");
static_assert(offsetof(ZeqTrackUpLinkStat, dwEvaluateBandwidth) == 16, "evaluated bandwidth at 16");

// ZeqTrackEvent_SendingFilterInfo; `infoData` is valid only during the call.
struct ZeqTrackSendingFilterInfo {
    int32_t iFilterType; // 1 filtered, 2 resumed, anything else neither
    uint32_t totalLen;
    uint8_t* infoData;
    uint32_t infoDataLen;
};
static_assert(sizeof(ZeqTrackSendingFilterInfo) == 24, "sending-filter information is 24 bytes");
static_assert(offsetof(ZeqTrackSendingFilterInfo, infoData) == 8, "filter data at 8");
static_assert(offsetof(ZeqTrackSendingFilterInfo, infoDataLen) == 16, "filter data length at 16");

// ZeqTrackEvent_SendingStatusChanged.
struct ZeqTrackSendingStatus {
    uint32_t uUsedBufferSize;
    uint32_t uCurrentBufferFrames;
    uint32_t uTotalBufferSize;
    uint32_t uDid;
};
static_assert(sizeof(ZeqTrackSendingStatus) == 16, "sending status is 16 bytes");

// ZeqTrackEvent_ForceKeyFrame. bFir and bMandatory are only logged.
struct ZeqTrackForceKeyFrameInfo {
    bool bInstant;
    bool bFir;
    bool bMandatory;
    uint32_t uTimestamp;
    uint32_t uResolutionIndex; // width in the upper, height in the lower 16 bits
    int32_t reason;
};
static_assert(sizeof(ZeqTrackForceKeyFrameInfo) == 16, "key-frame requests are 16 bytes");
static_assert(offsetof(ZeqTrackForceKeyFrameInfo, bFir) == 1 && offsetof(ZeqTrackForceKeyFrameInfo, bMandatory) == 2,
              "flags at 0 to 2");
static_assert(offsetof(ZeqTrackForceKeyFrameInfo, uTimestamp) == 4, "timestamp at 4");
static_assert(offsetof(ZeqTrackForceKeyFrameInfo, uResolutionIndex) == 8, "resolution at 8");
static_assert(offsetof(ZeqTrackForceKeyFrameInfo, reason) == 12, "reason at 12");

// ZeqTrackEvent_StreamInfo; `vidArray` is valid only during the call.
struct ZeqTrackStreamInfo {
    uint8_t did;
    uint32_t bandwidth; // bytes per second
    uint32_t uUnused8;
    uint8_t vidCount;
    uint8_t* vidArray;
    uint8_t aUnused24[8];
};
static_assert(sizeof(ZeqTrackStreamInfo) == 32, "stream information is 32 bytes");
static_assert(offsetof(ZeqTrackStreamInfo, bandwidth) == 4, "stream value at 4");
static_assert(offsetof(ZeqTrackStreamInfo, vidCount) == 12 && offsetof(ZeqTrackStreamInfo, vidArray) == 16,
              "VIDs at 12 and 16");

} // namespace zeq
