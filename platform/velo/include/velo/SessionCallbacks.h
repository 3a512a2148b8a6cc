#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The application-side settings of adaptive audio bandwidth (a record of the
// tracks).
struct AdaptiveAudioBWConfig;

// Callback interfaces that a media session registers with its session
// client. The stack calls them on threads of its own.
namespace velo {

struct SubsessionChannelAnnounce;
struct SubsessionChannelRequest;

// What the stack measured of the network the session sends into.
struct NetworkStatus {
    uint32_t uCongestionStatus;
    uint32_t uEvaluatedBandwidth; // bytes per second
    uint32_t uReserved8;
    uint32_t uJitter;
    uint32_t uDelay;
    float fLossRatio; // a fraction
};
static_assert(sizeof(NetworkStatus) == 24, "network status is 24 bytes");
static_assert(offsetof(NetworkStatus, uJitter) == 12, "jitter at 12");
static_assert(offsetof(NetworkStatus, fLossRatio) == 20, "loss ratio at 20");

// Names one sent stream: the track label of its channel, its DID and VIDs.
struct StreamIdInfo_ {
    uint32_t uTrackLabel;
    uint8_t uDid;
    const uint8_t* pVids;
    uint8_t uVidCount;
};
static_assert(offsetof(StreamIdInfo_, pVids) == 8, "VIDs at 8");
static_assert(offsetof(StreamIdInfo_, uVidCount) == 16, "VID count at 16");

// A picture-loss request of a remote receiver.
struct PLIInfo {
    uint8_t instant;
    uint8_t bFir;
    uint8_t bMandatory;
    uint32_t timestamp;
    uint8_t aExtra[4];
};
static_assert(sizeof(PLIInfo) == 12, "picture-loss information is 12 bytes");
static_assert(offsetof(PLIInfo, timestamp) == 4, "timestamp at 4");

// What the sending filter did with a stream.
enum FilterResult : int32_t {
    FilterResult_None = 0,
    FilterResult_Filtered = 1,
    FilterResult_Resumed = 2,
};

class INetworkStatusObserver {
public:
    virtual void OnAdjustment(const NetworkStatus& status) = 0;
    virtual void NotifyStreamBandwidth(const StreamIdInfo_& info, uint32_t bandwidth) = 0;
    virtual void OnReceiverBandwidthUpdate(uint32_t bandwidth) = 0;
    virtual ~INetworkStatusObserver() = default;
};

class IMediaSessionFilter {
public:
    enum QUERY_TYPE : int32_t {
        QUERY_MIN_BANDWIDTH = 0,
        QUERY_MAX_BANDWIDTH = 1,
        QUERY_ADAPTIVE_AUDIO_CONFIG = 2,
        QUERY_START_BANDWIDTH = 3,
    };
    virtual int32_t QueryRequirement(QUERY_TYPE query, uint32_t& value, AdaptiveAudioBWConfig& config) = 0;
    virtual ~IMediaSessionFilter() = default;
};

class IRTPPayloadSpecificIndicationSink {
public:
    virtual int32_t OnPictureLossIndication(uint32_t sourceId, uint32_t streamId, PLIInfo* info) = 0;
    virtual int32_t OnActiveSpeakerIndication(const std::vector<uint32_t>& speakers) = 0;
    virtual ~IRTPPayloadSpecificIndicationSink() = default;
};

class ISendingFilterSink {
public:
    virtual ~ISendingFilterSink() = default;
    virtual void OnSendingFiltered(const StreamIdInfo_& info, FilterResult result, uint32_t totalLen, uint8_t* infoData,
                                   uint32_t infoDataLen) = 0;
    virtual void OnSendingStatusChanged(const StreamIdInfo_& info, uint32_t usedBufferSize,
                                        uint32_t currentBufferFrames, uint32_t totalBufferSize) = 0;
};

class IRTPSessionConfigObserver {
public:
    // The largest RTP payload a sender may hand to a channel from now on.
    virtual void OnMaxRTPPayloadSizeUpdated(uint32_t size) = 0;
    virtual int32_t OnPeloDredRecommended(bool recommended) = 0;
    virtual ~IRTPSessionConfigObserver() = default;
};

class IRTPSimulcastRequestCallback {
public:
    virtual void OnAnnounce(const SubsessionChannelAnnounce& announce) = 0;
    virtual ~IRTPSimulcastRequestCallback() = default;
};

class IRTPSimulcastResponseCallback {
public:
    virtual int32_t OnSubscribe(const SubsessionChannelRequest* requests, uint8_t count) = 0;
    virtual ~IRTPSimulcastResponseCallback() = default;
};

} // namespace velo
