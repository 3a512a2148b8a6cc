// The events that carry the network's and the sender's reports, the
// key-frame requests and the stream description into the camera track's
// source channel.
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoSendEvents.h"

namespace zeq {

namespace {

constexpr const char* kUpLinkStat = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_UpLinkStat)";
constexpr const char* kSendingFilterInfo = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_SendingFilterInfo)";
constexpr const char* kSendingStatusChanged = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_SendingStatusChanged)";
constexpr const char* kForceKeyFrame = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_ForceKeyFrame)";
constexpr const char* kStreamInfo = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_StreamInfo)";
constexpr const char* kStreamInfoSize = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_StreamInfo";
constexpr const char* kStreamInfoPointer = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_StreamInfo, pValue";
constexpr const char* kStreamInfoVids = "CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent_StreamInfo, vidArray";

} // namespace

ZEQRESULT CZeqLocalVideoTrack::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    switch (event) {
    case ZeqTrackEvent_UpLinkStat:
        return SendUpLinkStat(pValue, uSize);
    case ZeqTrackEvent_SendingFilterInfo:
        return SendSendingFilterInfo(pValue, uSize);
    case ZeqTrackEvent_SendingStatusChanged:
        return SendSendingStatus(pValue, uSize);
    case ZeqTrackEvent_ForceKeyFrame:
        return SendForceKeyFrame(pValue, uSize);
    case ZeqTrackEvent_StreamInfo:
        return SendStreamInfo(pValue, uSize);
    default:
        return VideoLayer::SendEvent(event, pValue, uSize);
    }
}

ZEQRESULT CZeqLocalVideoTrack::SendUpLinkStat(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kUpLinkStat, kUpLinkStat, pValue, uSize, sizeof(ZeqTrackUpLinkStat)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackUpLinkStat stat;
    std::memcpy(&stat, pValue, sizeof stat);
    kodo::VyrUpLinkStat vyrStat = VyrUpLinkStatOf(stat, m_dwMaxBw.load());
    ZEQ_TRACE_DETAIL_LINE(kUpLinkStat << ", dwEvaluateBandwidth(bps)=" << stat.dwEvaluateBandwidth
                                      << ",nCongestStatus=" << stat.nCongestStatus << ",delay=" << stat.delay
                                      << ",jitter=" << stat.jitter << ",loss_ratio=" << stat.loss_ratio
                                      << ",recv_rate=" << stat.recv_rate
                                      << ",dwUplinkMaxBandwidth=" << vyrStat.dwUplinkMaxBandwidth << self(this));
    return CallSourceChannelShared(
        this, m_mutexChannel, m_pVideoSourceChannel, kUpLinkStat,
        ", m_pVideoSourceChannel->UpdateUpLinkStat(vyrStat, 0) return ",
        [&](kodo::IVyrVideoSourceChannel* channel) { return channel->UpdateUpLinkStat(&vyrStat, 0); });
}

ZEQRESULT CZeqLocalVideoTrack::SendSendingFilterInfo(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingFilterInfo, kSendingFilterInfo, pValue, uSize,
                          sizeof(ZeqTrackSendingFilterInfo)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingFilterInfo info;
    std::memcpy(&info, pValue, sizeof info);
    const int32_t vyrType = VyrFilterTypeOf(info.iFilterType);
    ZEQ_TRACE(ZEQ_TRACE_PACKET, kSendingFilterInfo << ", vyrType=" << vyrType << ",totalLen=" << info.totalLen
                                                   << ",infoDataLen=" << info.infoDataLen << self(this));
    return CallSourceChannelShared(this, m_mutexChannel, m_pVideoSourceChannel, kSendingFilterInfo,
                             ", m_pVideoSourceChannel->UpdateSendingFilterInfo(vyrType, pInfo->totalLen, "
                             "pInfo->infoData, pInfo->infoDataLen) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateSendingFilterInfo(vyrType, info.totalLen, info.infoData,
                                                                         info.infoDataLen);
                             });
}

ZEQRESULT CZeqLocalVideoTrack::SendSendingStatus(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingStatusChanged, kSendingStatusChanged, pValue, uSize,
                          sizeof(ZeqTrackSendingStatus)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingStatus status;
    std::memcpy(&status, pValue, sizeof status);
    ZEQ_TRACE(ZEQ_TRACE_PACKET, kSendingStatusChanged << ",uUsedBufferSize=" << status.uUsedBufferSize
                                                      << ",uCurrentBufferFrames=" << status.uCurrentBufferFrames
                                                      << ",uTotalBufferSize=" << status.uTotalBufferSize
                                                      << self(this));
    return CallSourceChannelShared(this, m_mutexChannel, m_pVideoSourceChannel, kSendingStatusChanged,
                             ", m_pVideoSourceChannel->UpdateSendingBufferStatus(pInfo->uUsedBufferSize, "
                             "pInfo->uCurrentBufferFrames, pInfo->uTotalBufferSize, pInfo->uDid) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateSendingBufferStatus(status.uUsedBufferSize,
                                                                           status.uCurrentBufferFrames,
                                                                           status.uTotalBufferSize, status.uDid);
                             });
}

ZEQRESULT CZeqLocalVideoTrack::SendForceKeyFrame(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kForceKeyFrame, kForceKeyFrame, pValue, uSize,
                          sizeof(ZeqTrackForceKeyFrameInfo)))
        return ZEQ_E_INVALIDARG;
    const ZeqTrackForceKeyFrameInfo request = KeyFrameRequestOf(pValue);
    ZEQ_TRACE_INFO_LINE(kForceKeyFrame << ", Received a force key frame event. bFir=" << int{request.bFir}
                                       << ",bMandatory=" << int{request.bMandatory}
                                       << ",bInstant=" << int{request.bInstant}
                                       << ", Resolution = " << (request.uResolutionIndex >> 16) << "x"
                                       << (request.uResolutionIndex & 0xFFFFu) << ", ts = " << request.uTimestamp
                                       << ", reason=" << request.reason << self(this));
    return CallSourceChannelShared(this, m_mutexChannel, m_pVideoSourceChannel, kForceKeyFrame,
                             ", m_pVideoSourceChannel->ForceKeyFrame(pKeyFrameReq->bInstant, "
                             "pKeyFrameReq->uResolutionIndex, pKeyFrameReq->uTimestamp, reason) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->ForceKeyFrame(request.bInstant, request.uResolutionIndex,
                                                               request.uTimestamp, request.reason);
                             });
}

// The VIDs are copied to the stack: the channel sees the track's copy, which
// lives only for the call.
ZEQRESULT CZeqLocalVideoTrack::SendStreamInfo(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kStreamInfoSize, kStreamInfoPointer, pValue, uSize,
                          sizeof(ZeqTrackStreamInfo)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackStreamInfo info;
    std::memcpy(&info, pValue, sizeof info);
    if (!info.vidArray) {
        ZEQ_TRACE_ERROR_LINE(kStreamInfoVids << ", Invalid argument, pStreamInfo->vidArray = NULL" << self(this));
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
    ZEQ_TRACE_DETAIL_LINE(kStreamInfo << ", "
                                      << "DID = " << int{info.did} << ", vidCount = " << int{info.vidCount}
                                      << self(this));
    return CallSourceChannelShared(
        this, m_mutexChannel, m_pVideoSourceChannel, kStreamInfo,
        ", m_pVideoSourceChannel->UpdateStreamInfo(vyrStrInfo) return ",
        [&](kodo::IVyrVideoSourceChannel* channel) { return channel->UpdateStreamInfo(&vyrStrInfo); });
}

} // namespace zeq
