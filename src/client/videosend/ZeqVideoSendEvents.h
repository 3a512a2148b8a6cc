#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ZeqTrace.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/IVyrVideoSourceEvents.h"
#include "zeq/ZeqTrackEventRecords.h"

// The conversions that both video send tracks make of the send-track
// events before they reach the source channel.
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
    std::memcpy(&request.uTimestamp, bytes + offsetof(ZeqTrackForceKeyFrameInfo, uTimestamp),
                sizeof request.uTimestamp);
    std::memcpy(&request.uResolutionIndex, bytes + offsetof(ZeqTrackForceKeyFrameInfo, uResolutionIndex),
                sizeof request.uResolutionIndex);
    std::memcpy(&request.reason, bytes + offsetof(ZeqTrackForceKeyFrameInfo, reason), sizeof request.reason);
    return request;
}

// The record checks of every event, for the track `object`: the size first
// (the line names the size the event needs), then the pointer.
[[nodiscard]] inline bool SendEventRecordValid(const void* object, const char* sizeWhere, const char* pointerWhere,
                                               const void* pValue, uint32_t uSize, uint32_t uRequired)
{
    if (uSize != uRequired) {
        ZEQ_TRACE_ERROR_LINE(sizeWhere << ", Invalid argument, uSize = " << uRequired << self(object));
        return false;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(pointerWhere << ", Invalid argument, pValue = NULL" << self(object));
        return false;
    }
    return true;
}

// Runs `call` on the track's source channel while `guard` is held shared, so
// that the track's teardown, which holds it exclusively to let the channel
// go, cannot meanwhile; a non-zero result is logged with `callText` and
// returned.
template <class F>
[[nodiscard]] ZEQRESULT CallSourceChannelShared(const void* object, std::shared_mutex& guard,
                                                kodo::IVyrVideoSourceChannel* const& channel, const char* where,
                                                const char* callText, F&& call)
{
    std::shared_lock<std::shared_mutex> lock(guard);
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(object));
        return ZEQ_E_POINTER;
    }
    const int32_t ret = call(channel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(where << callText << ret << self(object));
        return ret;
    }
    return ZEQ_S_OK;
}

} // namespace zeq
