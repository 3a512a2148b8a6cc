// The events through which the network's and the sender's reports, the
// key-frame requests and the stream description reach the send layer's
// source channel.
#include <cstring>

#include "ZeqLocalVideoTrackBase.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

constexpr const char* kUpLinkStat = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_UpLinkStat)";
constexpr const char* kSendingFilterInfo = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_SendingFilterInfo)";
constexpr const char* kSendingStatusChanged =
    "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_SendingStatusChanged)";
constexpr const char* kForceKeyFrame = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_ForceKeyFrame)";
constexpr const char* kStreamInfo = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_StreamInfo)";
constexpr const char* kStreamInfoSize = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_StreamInfo";
constexpr const char* kStreamInfoPointer = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_StreamInfo, pValue";
constexpr const char* kStreamInfoVids = "CZeqLocalVideoTrackBase::SendEvent(ZeqTrackEvent_StreamInfo, vidArray";

} // namespace

template <class T>
template <class F>
ZEQRESULT CZeqLocalVideoTrackBase<T>::CallSourceChannel(const char* where, const char* callText, F&& call)
{
    kodo::IVyrVideoSourceChannel* const channel = m_pVideoSourceChannel;
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t ret = call(channel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(where << ", m_pVideoSourceChannel->" << callText << " return " << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendUpLinkStat(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kUpLinkStat, kUpLinkStat, pValue, uSize, sizeof(ZeqTrackUpLinkStat)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackUpLinkStat stat;
    std::memcpy(&stat, pValue, sizeof stat);
    kodo::VyrUpLinkStat vyrStat = VyrUpLinkStatOf(stat, m_dwMaxBw.load(std::memory_order_relaxed));
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_DETAIL, kUpLinkStat << ", dwEvaluateBandwidth(bps)=" << stat.dwEvaluateBandwidth
                                                      << ",nCongestStatus=" << stat.nCongestStatus
                                                      << ",delay=" << stat.delay << ",jitter=" << stat.jitter
                                                      << ",loss_ratio=" << stat.loss_ratio
                                                      << ",recv_rate=" << stat.recv_rate);
    return CallSourceChannel(kUpLinkStat, "UpdateUpLinkStat(vyrStat, 0)",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateUpLinkStat(&vyrStat, 0);
                             });
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendSendingFilterInfo(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingFilterInfo, kSendingFilterInfo, pValue, uSize,
                              sizeof(ZeqTrackSendingFilterInfo)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingFilterInfo info;
    std::memcpy(&info, pValue, sizeof info);
    const int32_t vyrType = VyrFilterTypeOf(info.iFilterType);
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_PACKET, kSendingFilterInfo << ", vyrType=" << vyrType << ",totalLen="
                                                             << info.totalLen << ",infoDataLen=" << info.infoDataLen);
    return CallSourceChannel(
        kSendingFilterInfo,
        "UpdateSendingFilterInfo(vyrType, pInfo->totalLen, pInfo->infoData, pInfo->infoDataLen)",
        [&](kodo::IVyrVideoSourceChannel* channel) {
            return channel->UpdateSendingFilterInfo(vyrType, info.totalLen, info.infoData, info.infoDataLen);
        });
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendSendingStatus(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kSendingStatusChanged, kSendingStatusChanged, pValue, uSize,
                              sizeof(ZeqTrackSendingStatus)))
        return ZEQ_E_INVALIDARG;
    ZeqTrackSendingStatus status;
    std::memcpy(&status, pValue, sizeof status);
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_PACKET, kSendingStatusChanged
                                              << ",uUsedBufferSize=" << status.uUsedBufferSize
                                              << ",uCurrentBufferFrames=" << status.uCurrentBufferFrames
                                              << ",uTotalBufferSize=" << status.uTotalBufferSize);
    return CallSourceChannel(kSendingStatusChanged,
                             "UpdateSendingBufferStatus(pInfo->uUsedBufferSize, pInfo->uCurrentBufferFrames, "
                             "pInfo->uTotalBufferSize, pInfo->uDid)",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->UpdateSendingBufferStatus(status.uUsedBufferSize,
                                                                           status.uCurrentBufferFrames,
                                                                           status.uTotalBufferSize, status.uDid);
                             });
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendForceKeyFrame(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kForceKeyFrame, kForceKeyFrame, pValue, uSize,
                              sizeof(ZeqTrackForceKeyFrameInfo)))
        return ZEQ_E_INVALIDARG;
    const ZeqTrackForceKeyFrameInfo request = KeyFrameRequestOf(pValue);
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kForceKeyFrame << ", Received a force key frame event. bFir="
                                                       << int{request.bFir} << ",bMandatory=" << int{request.bMandatory}
                                                       << ",bInstant=" << int{request.bInstant}
                                                       << ", Resolution = " << (request.uResolutionIndex >> 16) << "x"
                                                       << (request.uResolutionIndex & 0xFFFFu)
                                                       << ", ts = " << request.uTimestamp
                                                       << ", reason=" << request.reason);
    return CallSourceChannel(kForceKeyFrame,
                             "ForceKeyFrame(pKeyFrameReq->bInstant, pKeyFrameReq->uResolutionIndex, "
                             "pKeyFrameReq->uTimestamp, reason)",
                             [&](kodo::IVyrVideoSourceChannel* channel) {
                                 return channel->ForceKeyFrame(request.bInstant, request.uResolutionIndex,
                                                               request.uTimestamp, request.reason);
                             });
}

// The ids are copied to the stack: the channel sees the track's copy, which
// lives only for the call.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SendStreamInfo(void* pValue, uint32_t uSize)
{
    if (!SendEventRecordValid(this, kStreamInfoSize, kStreamInfoPointer, pValue, uSize, sizeof(ZeqTrackStreamInfo)))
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
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_DETAIL,
                        kStreamInfo << ", DID = " << int{info.did} << ", vidCount = " << int{info.vidCount});
    return CallSourceChannel(kStreamInfo, "UpdateStreamInfo(vyrStrInfo)", [&](kodo::IVyrVideoSourceChannel* channel) {
        return channel->UpdateStreamInfo(&vyrStrInfo);
    });
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendUpLinkStat(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendSendingFilterInfo(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendSendingStatus(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendForceKeyFrame(void*, uint32_t);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SendStreamInfo(void*, uint32_t);

} // namespace zeq
