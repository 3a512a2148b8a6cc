#pragma once
#include <cstdint>
#include <vector>

// The application-side settings of adaptive audio bandwidth (a record of the
// tracks).
struct AdaptiveAudioBWConfig;

// Callback interfaces that a media session registers with its session
// client. The stack calls them on threads of its own.
namespace velo {

struct NetworkStatus;
struct StreamIdInfo_;
struct PLIInfo;
struct SubsessionChannelAnnounce;
struct SubsessionChannelRequest;
enum FilterResult : int32_t;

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
    virtual void OnSendingFiltered(const StreamIdInfo_& info, FilterResult result, uint32_t totalLen,
                                   uint8_t* infoData, uint32_t infoDataLen) = 0;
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
