// The events that carry the network's and the sender's reports and the
// key-frame requests into the external-input track's source channel.
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoSourceEvents.h"
#include "ZeqVideoSendEvents.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace zeq {

namespace {

constexpr const char* kUpLinkStat = "CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent_UpLinkStat)";
constexpr const char* kSendingFilterInfo = "CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent_SendingFilterInfo)";
constexpr const char* kSendingStatusChanged =
    "CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent_SendingStatusChanged)";
constexpr const char* kForceKeyFrame = "CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent_ForceKeyFrame)";

} // namespace

ZEQRESULT CZeqLocalVideoExternalTrack::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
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
    default:
        return VideoLayer::SendEvent(event, pValue, uSize);
    }
}

ZEQRESULT CZeqLocalVideoExternalTrack::SendUpLinkStat(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kUpLinkStat, kUpLinkStat, pValue, uSize, sizeof(ZeqTrackUpLinkStat)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackUpLinkStat stat;
    std::memcpy(&stat, pValue, sizeof stat);
    kodo::VyrUpLinkStat vyrStat = VyrUpLinkStatOf(stat, ReadSourceBandwidth().dwMaxBw);
    ZEQ_TRACE_DETAIL_LINE(kUpLinkStat << ": dwEvaluateBandwidth(bps)=" << stat.dwEvaluateBandwidth
                                      << ",nCongestStatus=" << stat.nCongestStatus << ",delay=" << stat.delay
                                      << ",jitter=" << stat.jitter << ",loss_ratio=" << stat.loss_ratio
                                      << ",recv_rate=" << stat.recv_rate << self(this));
    return CallSourceChannelShared(
        this, m_mutexInput, m_pVideoSourceChannel, kUpLinkStat,
        ", m_pVideoSourceChannel->UpdateUpLinkStat(vyrStat, 0) return ",
        [&](kodo::IVyrVideoSourceChannel* channel) { return channel->UpdateUpLinkStat(&vyrStat, 0); });
}

ZEQRESULT CZeqLocalVideoExternalTrack::SendSendingFilterInfo(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingFilterInfo, kSendingFilterInfo, pValue, uSize,
                              sizeof(ZeqTrackSendingFilterInfo)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingFilterInfo info;
    std::memcpy(&info, pValue, sizeof info);
    const int32_t vyrType = VyrFilterTypeOf(info.iFilterType);
    ZEQ_TRACE(ZEQ_TRACE_PACKET, kSendingFilterInfo << ", vyrType=" << vyrType << ",totalLen=" << info.totalLen
                                                   << ",infoDataLen=" << info.infoDataLen << self(this));
    return CallSourceChannelShared(this, m_mutexInput, m_pVideoSourceChannel, kSendingFilterInfo,
                             ", m_pVideoSourceChannel->UpdateSendingFilterInfo(vyrType, pInfo->totalLen, "
                             "pInfo->infoData, pInfo->infoDataLen) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateSendingFilterInfo(vyrType, info.totalLen, info.infoData,
                                                                         info.infoDataLen);
                             });
}

ZEQRESULT CZeqLocalVideoExternalTrack::SendSendingStatus(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingStatusChanged, kSendingStatusChanged, pValue, uSize,
                              sizeof(ZeqTrackSendingStatus)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingStatus status;
    std::memcpy(&status, pValue, sizeof status);
    ZEQ_TRACE(ZEQ_TRACE_PACKET, kSendingStatusChanged << ",uUsedBufferSize=" << status.uUsedBufferSize
                                                      << ",uTotalBufferSize=" << status.uTotalBufferSize
                                                      << ",uCurrentBufferFrames=" << status.uCurrentBufferFrames
                                                      << self(this));
    return CallSourceChannelShared(this, m_mutexInput, m_pVideoSourceChannel, kSendingStatusChanged,
                             ", m_pVideoSourceChannel->UpdateSendingBufferStatus(pInfo->uUsedBufferSize, "
                             "pInfo->uCurrentBufferFrames, pInfo->uTotalBufferSize, pInfo->uDid) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateSendingBufferStatus(status.uUsedBufferSize,
                                                                           status.uCurrentBufferFrames,
                                                                           status.uTotalBufferSize, status.uDid);
                             });
}

ZEQRESULT CZeqLocalVideoExternalTrack::SendForceKeyFrame(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kForceKeyFrame, kForceKeyFrame, pValue, uSize, sizeof(ZeqTrackForceKeyFrameInfo)))
        return ZEQ_E_INVALIDARG;
    const ZeqTrackForceKeyFrameInfo request = KeyFrameRequestOf(pValue);
    ZEQ_TRACE_INFO_LINE(kForceKeyFrame << ", Received a force key frame event. bFir=" << int{request.bFir}
                                       << ",bMandatory=" << int{request.bMandatory}
                                       << ",bInstant=" << int{request.bInstant}
                                       << ", Resolution=" << (request.uResolutionIndex >> 16) << "x"
                                       << (request.uResolutionIndex & 0xFFFFu) << ", ts = " << request.uTimestamp
                                       << ", reason=" << request.reason << self(this));
    return CallSourceChannelShared(this, m_mutexInput, m_pVideoSourceChannel, kForceKeyFrame,
                             ", m_pVideoSourceChannel->ForceKeyFrame(pKeyFrameReq->bInstant, "
                             "pKeyFrameReq->uResolutionIndex,pKeyFrameReq->uTimestamp, reason) return ",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->ForceKeyFrame(request.bInstant, request.uResolutionIndex,
                                                               request.uTimestamp, request.reason);
                             });
}

} // namespace zeq
