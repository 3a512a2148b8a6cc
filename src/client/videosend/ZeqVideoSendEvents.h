#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/IVyrVideoSourceEvents.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqTrackEventRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

// The send-track events of the three video send tracks (camera,
// external input, share): the conversions into the engine's forms and the
// one body of each event, which the tracks run with their own lock, channel
// and trace texts.
namespace zeq {

// The engine's filter numbering: filtered 0, resumed 1, anything else 2.
[[nodiscard]] inline int32_t VyrFilterTypeOf(int32_t type)
{
    switch (type) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

// The uplink record widened to the engine's, with the maximum source
// bandwidth the channel reported last.
[[nodiscard]] inline kodo::VyrUpLinkStat VyrUpLinkStatOf(const ZeqTrackUpLinkStat& stat, uint32_t dwMaxBw)
{
    kodo::VyrUpLinkStat vyrStat{};
    vyrStat.loss_ratio = stat.loss_ratio;
    vyrStat.delay = stat.delay;
    vyrStat.jitter = stat.jitter;
    vyrStat.recv_rate = stat.recv_rate;
    vyrStat.dwEvaluateBandwidth = stat.dwEvaluateBandwidth;
    vyrStat.nCongestStatus = stat.nCongestStatus;
    vyrStat.dwUplinkMaxBandwidth = dwMaxBw;
    return vyrStat;
}

// A key-frame request read from the caller's bytes: the three flags are
// taken as bytes (any non-zero byte is true), since a caller's byte that is
// neither 0 nor 1 is no valid bool to load.
[[nodiscard]] inline ZeqTrackForceKeyFrameInfo KeyFrameRequestOf(const void* pValue)
{
    uint8_t bytes[sizeof(ZeqTrackForceKeyFrameInfo)];
    std::memcpy(bytes, pValue, sizeof bytes);
    ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = bytes[offsetof(ZeqTrackForceKeyFrameInfo, bInstant)] != 0;
    request.bFir = bytes[offsetof(ZeqTrackForceKeyFrameInfo, bFir)] != 0;
    request.bMandatory = bytes[offsetof(ZeqTrackForceKeyFrameInfo, bMandatory)] != 0;
    std::memcpy(
        &request.uTimestamp, bytes + offsetof(ZeqTrackForceKeyFrameInfo, uTimestamp), sizeof request.uTimestamp);
    std::memcpy(&request.uResolutionIndex, bytes + offsetof(ZeqTrackForceKeyFrameInfo, uResolutionIndex),
                sizeof request.uResolutionIndex);
    std::memcpy(&request.reason, bytes + offsetof(ZeqTrackForceKeyFrameInfo, reason), sizeof request.reason);
    return request;
}

// The key-frame call as the camera and share tracks name it in a refusal.
constexpr const char* kKeyFrameCallText =
    "ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex, pKeyFrameReq->uTimestamp, reason)";

// How a track writes the lines of its send events: its class name begins
// every method text; the other fields are where the tracks' lines differ.
struct VideoSendEventStyle {
    const char* className;
    // The external-input track leaves the stream event to the video layer.
    bool handlesStreamInfo;
    // What follows the uplink method text: ", " or ": ".
    const char* upLinkSeparator;
    // The uplink line ends with the maximum source bandwidth.
    bool upLinkMaxBandwidth;
    // The buffer line names the total size before the current frames.
    bool totalBeforeFrames;
    // ", Resolution = " or ", Resolution=".
    const char* resolution;
    const char* keyFrameCall;
};

// The tags that end a detail line before the object; none without a kind.
struct SendLineTags {
    const char* kind = nullptr;
    const char* source = nullptr;
};

inline CZeqTraceLine& operator<<(CZeqTraceLine& line, SendLineTags tags)
{
    if (tags.kind)
        line << "," << tags.kind << tags.source;
    return line;
}

// The method text of an event's line, "<class>::SendEvent(<event><tail>":
// the tail is ")" but on the stream event's first three lines.
struct SendEventWhere {
    const char* className;
    const char* event;
    const char* tail;
};

inline CZeqTraceLine& operator<<(CZeqTraceLine& line, const SendEventWhere& where)
{
    return line << where.className << "::SendEvent(" << where.event << where.tail;
}

// The track's source channel and the lock that guards its replacement.
struct VideoSendChannel {
    std::shared_mutex& guard;
    kodo::IVyrVideoSourceChannel* const& pointer;
};

// Puts `channel` in place while `guard` is held exclusively.
inline void PutSourceChannel(std::shared_mutex& guard, kodo::IVyrVideoSourceChannel*& member,
                             kodo::IVyrVideoSourceChannel* channel)
{
    std::unique_lock<std::shared_mutex> lock(guard);
    member = channel;
}

// An engine-side object of a send track (the video engine object, the
// source channel) that the teardown takes out under `guard` held
// exclusively, with its reference: the calls that use it now finish first,
// later ones find none, and the caller lets it go after the lock is let go.
template <class P>
[[nodiscard]] P* TakeUnder(std::shared_mutex& guard, P*& member)
{
    std::unique_lock<std::shared_mutex> lock(guard);
    return std::exchange(member, nullptr);
}

// The object with a reference of the caller's, read while `guard` is held
// shared only for the read; the caller uses it through the reference after
// the lock is let go, so that a teardown meanwhile cannot free it.
template <class P>
[[nodiscard]] CZeqObjectRef<P> ReferUnder(std::shared_mutex& guard, P* const& member)
{
    std::shared_lock<std::shared_mutex> lock(guard);
    return CZeqObjectRef<P>(member);
}

// Takes the channel out; the caller gives it back to the engine after the
// lock is let go.
[[nodiscard]] inline kodo::IVyrVideoSourceChannel* TakeSourceChannel(std::shared_mutex& guard,
                                                                     kodo::IVyrVideoSourceChannel*& member)
{
    return TakeUnder(guard, member);
}

// The channel with a reference of the caller's, read while `guard` is held
// shared only for the read. A caller that may run beside the teardown
// (the camera start on thread 0, Start and Stop on another application
// thread) uses it through the reference after the lock is let go: the
// teardown may take the channel out and give it back to the engine
// meanwhile, and the reference keeps it alive until the caller is done.
[[nodiscard]] inline CZeqObjectRef<kodo::IVyrVideoSourceChannel> ReferSourceChannel(const VideoSendChannel& channel)
{
    return ReferUnder(channel.guard, channel.pointer);
}

// The five events that reach the source channel: each checks its record
// (the size first, the line naming the size the event needs, then the
// pointer), converts it into the engine's form, writes its detail line and
// makes one call on the channel. The channel is read while `guard` is held
// shared, with a reference of the event's, and used after the hold is let
// go: the call may come back into the track, which must not find its own
// shared hold still taken. Nothing allocates; the
// track's maximum source bandwidth is read through `MaxBandwidth` only for
// an uplink report.
template <class MaxBandwidth>
class CZeqVideoSendEvents {
public:
    CZeqVideoSendEvents(const void* object, const VideoSendEventStyle& style, SendLineTags tags,
                        VideoSendChannel channel, MaxBandwidth maxBandwidth)
        : m_object(object), m_style(style), m_tags(tags), m_channel(channel), m_maxBandwidth(maxBandwidth)
    {}

    // The event's result; nothing for an event the track leaves to the
    // video layer.
    [[nodiscard]] std::optional<ZEQRESULT> Handle(ZeqTrackEvent event, void* pValue, uint32_t uSize) const
    {
        switch (event) {
        case ZeqTrackEvent_UpLinkStat:
            return UpLinkStat(pValue, uSize);
        case ZeqTrackEvent_SendingFilterInfo:
            return SendingFilterInfo(pValue, uSize);
        case ZeqTrackEvent_SendingStatusChanged:
            return SendingStatus(pValue, uSize);
        case ZeqTrackEvent_ForceKeyFrame:
            return ForceKeyFrame(pValue, uSize);
        case ZeqTrackEvent_StreamInfo:
            if (m_style.handlesStreamInfo)
                return StreamInfo(pValue, uSize);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

private:
    [[nodiscard]] SendEventWhere Where(const char* event, const char* tail = ")") const
    {
        return {m_style.className, event, tail};
    }

    [[nodiscard]] bool RecordValid(const SendEventWhere& sizeWhere, const SendEventWhere& pointerWhere,
                                   const void* pValue, uint32_t uSize, uint32_t uRequired) const
    {
        if (uSize != uRequired) {
            ZEQ_TRACE_ERROR_LINE(sizeWhere << ", Invalid argument, uSize = " << uRequired << self(m_object));
            return false;
        }
        if (!pValue) {
            ZEQ_TRACE_ERROR_LINE(pointerWhere << ", Invalid argument, pValue = NULL" << self(m_object));
            return false;
        }
        return true;
    }

    // The caller's record, copied once it passed the checks.
    template <class Record>
    [[nodiscard]] bool ReadRecord(const SendEventWhere& sizeWhere, const SendEventWhere& pointerWhere,
                                  const void* pValue, uint32_t uSize, Record& record) const
    {
        if (!RecordValid(sizeWhere, pointerWhere, pValue, uSize, sizeof(Record)))
            return false;
        std::memcpy(&record, pValue, sizeof record);
        return true;
    }

    template <class F>
    [[nodiscard]] ZEQRESULT CallChannel(const SendEventWhere& where, const char* callText, F&& call) const
    {
        const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = ReferSourceChannel(m_channel);
        if (!channel) {
            ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(m_object));
            return ZEQ_E_POINTER;
        }
        const int32_t ret = call(channel.Get());
        if (ret != 0) {
            ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->" << callText << " return " << ret
                                       << self(m_object));
            return ret;
        }
        return ZEQ_S_OK;
    }

    [[nodiscard]] ZEQRESULT UpLinkStat(void* pValue, uint32_t uSize) const
    {
        const SendEventWhere where = Where("ZeqTrackEvent_UpLinkStat");
        ZeqTrackUpLinkStat stat;
        if (!ReadRecord(where, where, pValue, uSize, stat))
            return ZEQ_E_INVALIDARG;
        kodo::VyrUpLinkStat vyrStat = VyrUpLinkStatOf(stat, m_maxBandwidth());
        if (ZeqTraceEnabled(ZEQ_TRACE_DETAIL)) {
            CZeqTraceLine line(ZEQ_TRACE_DETAIL);
            line << where << m_style.upLinkSeparator << "dwEvaluateBandwidth(bps)=" << stat.dwEvaluateBandwidth
                 << ",nCongestStatus=" << stat.nCongestStatus << ",delay=" << stat.delay << ",jitter=" << stat.jitter
                 << ",loss_ratio=" << stat.loss_ratio << ",recv_rate=" << stat.recv_rate;
            if (m_style.upLinkMaxBandwidth)
                line << ",dwUplinkMaxBandwidth=" << vyrStat.dwUplinkMaxBandwidth;
            line << m_tags << self(m_object);
            line.Emit();
        }
        return CallChannel(where, "UpdateUpLinkStat(vyrStat, 0)", [&](kodo::IVyrVideoSourceChannel* channel) {
            return channel->UpdateUpLinkStat(&vyrStat, 0);
        });
    }

    [[nodiscard]] ZEQRESULT SendingFilterInfo(void* pValue, uint32_t uSize) const
    {
        const SendEventWhere where = Where("ZeqTrackEvent_SendingFilterInfo");
        ZeqTrackSendingFilterInfo info;
        if (!ReadRecord(where, where, pValue, uSize, info))
            return ZEQ_E_INVALIDARG;
        const int32_t vyrType = VyrFilterTypeOf(info.iFilterType);
        ZEQ_TRACE(ZEQ_TRACE_PACKET, where << ", vyrType=" << vyrType << ",totalLen=" << info.totalLen
                                          << ",infoDataLen=" << info.infoDataLen << m_tags << self(m_object));
        return CallChannel(
            where, "UpdateSendingFilterInfo(vyrType, pInfo->totalLen, pInfo->infoData, pInfo->infoDataLen)",
            [&](kodo::IVyrVideoSourceChannel* channel) {
                return channel->UpdateSendingFilterInfo(vyrType, info.totalLen, info.infoData, info.infoDataLen);
            });
    }

    [[nodiscard]] ZEQRESULT SendingStatus(void* pValue, uint32_t uSize) const
    {
        const SendEventWhere where = Where("ZeqTrackEvent_SendingStatusChanged");
        ZeqTrackSendingStatus status;
        if (!ReadRecord(where, where, pValue, uSize, status))
            return ZEQ_E_INVALIDARG;
        if (ZeqTraceEnabled(ZEQ_TRACE_PACKET)) {
            CZeqTraceLine line(ZEQ_TRACE_PACKET);
            line << where << ",uUsedBufferSize=" << status.uUsedBufferSize;
            if (m_style.totalBeforeFrames)
                line << ",uTotalBufferSize=" << status.uTotalBufferSize
                     << ",uCurrentBufferFrames=" << status.uCurrentBufferFrames;
            else
                line << ",uCurrentBufferFrames=" << status.uCurrentBufferFrames
                     << ",uTotalBufferSize=" << status.uTotalBufferSize;
            line << m_tags << self(m_object);
            line.Emit();
        }
        return CallChannel(where,
                           "UpdateSendingBufferStatus(pInfo->uUsedBufferSize, pInfo->uCurrentBufferFrames, "
                           "pInfo->uTotalBufferSize, pInfo->uDid)",
                           [&](kodo::IVyrVideoSourceChannel* channel) {
                               return channel->UpdateSendingBufferStatus(status.uUsedBufferSize,
                                                                         status.uCurrentBufferFrames,
                                                                         status.uTotalBufferSize, status.uDid);
                           });
    }

    [[nodiscard]] ZEQRESULT ForceKeyFrame(void* pValue, uint32_t uSize) const
    {
        const SendEventWhere where = Where("ZeqTrackEvent_ForceKeyFrame");
        if (!RecordValid(where, where, pValue, uSize, sizeof(ZeqTrackForceKeyFrameInfo)))
            return ZEQ_E_INVALIDARG;
        const ZeqTrackForceKeyFrameInfo request = KeyFrameRequestOf(pValue);
        ZEQ_TRACE_INFO_LINE(where << ", Received a force key frame event. bFir=" << int{request.bFir}
                                  << ",bMandatory=" << int{request.bMandatory} << ",bInstant=" << int{request.bInstant}
                                  << m_style.resolution << (request.uResolutionIndex >> 16) << "x"
                                  << (request.uResolutionIndex & 0xFFFFu) << ", ts = " << request.uTimestamp
                                  << ", reason=" << request.reason << m_tags << self(m_object));
        return CallChannel(where, m_style.keyFrameCall, [&](kodo::IVyrVideoSourceChannel* channel) {
            return channel->ForceKeyFrame(
                request.bInstant, request.uResolutionIndex, request.uTimestamp, request.reason);
        });
    }

    // The ids are copied to the stack: the channel sees the track's copy,
    // which lives only for the call.
    [[nodiscard]] ZEQRESULT StreamInfo(void* pValue, uint32_t uSize) const
    {
        constexpr const char* kEvent = "ZeqTrackEvent_StreamInfo";
        ZeqTrackStreamInfo info;
        if (!ReadRecord(Where(kEvent, ""), Where(kEvent, ", pValue"), pValue, uSize, info))
            return ZEQ_E_INVALIDARG;
        if (!info.vidArray) {
            ZEQ_TRACE_ERROR_LINE(Where(kEvent, ", vidArray")
                                 << ", Invalid argument, pStreamInfo->vidArray = NULL" << self(m_object));
            return ZEQ_E_INVALIDARG;
        }
        uint8_t vids[255] = {};
        std::memcpy(vids, info.vidArray, info.vidCount);
        kodo::tagStreamInfo vyrStrInfo;
        std::memset(&vyrStrInfo, 0, sizeof vyrStrInfo);
        vyrStrInfo.uDID = info.did;
        vyrStrInfo.pVIDs = vids;
        vyrStrInfo.uVIDCount = info.vidCount;
        vyrStrInfo.uStreamValue = info.bandwidth;
        const SendEventWhere where = Where(kEvent);
        ZEQ_TRACE_DETAIL_LINE(where << ", DID = " << int{info.did} << ", vidCount = " << int{info.vidCount} << m_tags
                                    << self(m_object));
        return CallChannel(where, "UpdateStreamInfo(vyrStrInfo)", [&](kodo::IVyrVideoSourceChannel* channel) {
            return channel->UpdateStreamInfo(&vyrStrInfo);
        });
    }

    const void* m_object;
    const VideoSendEventStyle& m_style;
    SendLineTags m_tags;
    VideoSendChannel m_channel;
    MaxBandwidth m_maxBandwidth;
};

} // namespace zeq
