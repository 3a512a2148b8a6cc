// What the RTP stack reports to a media session on its own threads, and
// the requests the session passes the other way: picture loss, telephone
// events, eye positions and the client's pass-through operations.
#include <algorithm>
#include <cstring>
#include <limits>

#include "ZeqMediaSession.h"
#include "ZeqTrace.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace zeq {

namespace {

// A fraction as thousandths, truncated toward zero; what cannot be a
// count (negative, not a number) is 0.
uint32_t Thousandths(float ratio)
{
    // The scaling is done in float, so digits below a thousandth are dropped by the final cast and
    // not rounded: 0.0257 becomes about 25.7 and is returned as 25.
    const float scaled = ratio * 1000.0f;
    // The test is written as a negated comparison because every comparison with a NaN is false. A
    // plain "scaled <= 0" would let a NaN through to the cast.
    if (!(scaled > 0.0f))
        return 0;
    // The bound is 2 to the 32nd, which a float holds exactly, while 4294967295 has no exact float
    // form. Converting a float outside the range of uint32_t is undefined in C++, so such values,
    // infinity included, are capped before the cast.
    if (scaled >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(scaled);
}

int32_t FilterTypeOf(velo::FilterResult result)
{
    // A result that is neither filtered nor resumed is reported as 0, so a value added to the
    // stack's enumeration later reaches the tracks as 0 until it gets a case here.
    switch (result) {
    case velo::FilterResult_Filtered:
        return 1;
    case velo::FilterResult_Resumed:
        return 2;
    default:
        return 0;
    }
}

ZeqPictureLossInfo PictureLossInfoOf(const velo::PLIInfo& info)
{
    // Value initialisation zeroes the record first, so a member that is not assigned below reaches
    // the observers as zero.
    ZeqPictureLossInfo out{};
    out.instant = info.instant;
    out.bFir = info.bFir;
    out.bMandatory = info.bMandatory;
    out.timestamp = info.timestamp;
    // The length comes from the destination, so the stack's aExtra must be at least as large as
    // the session's. Check this line whenever either array changes size.
    std::memcpy(out.aExtra, info.aExtra, sizeof(out.aExtra));
    // The kinds are ranked: instant wins over bFir, and bMandatory counts only when both are zero.
    // With instant 1 and bFir 1 the kind is 2; with instant 0 and bFir 1 it is 1; with both zero
    // and bMandatory 1 it is also 1, so kind 1 alone does not tell the last two apart.
    out.uRequestKind = info.instant != 0 ? 2 : info.bFir != 0 ? 1 : info.bMandatory;
    return out;
}

} // namespace

// ---- network status ----

void CZeqMediaSession::OnAdjustment(const velo::NetworkStatus& status)
{
    // The snapshot stays in scope for the whole method, and both the empty check and the loop use
    // it, so the two see the same set of tracks even if the session's own set changes in between.
    const TrackRefs snapshot = SnapshotSendingTracks();
    if (snapshot.tracks().empty())
        return;
    ZeqTrackUpLinkStat record{};
    record.loss_ratio = Thousandths(status.fLossRatio);
    record.delay = status.uDelay;
    record.jitter = status.uJitter;
    record.recv_rate = 0;
    // The factor 8 turns the stack's bytes into bits: an estimate of 125000 is handed to the
    // tracks as 1000000.
    record.dwEvaluateBandwidth = status.uEvaluatedBandwidth * 8;
    record.nCongestStatus = status.uCongestionStatus;
    for (IZeqMediaTrack* track : snapshot.tracks())
        (void)track->SendEvent(ZeqTrackEvent_UpLinkStat, &record, sizeof(record));
}

// Builds one record for the stream and sends it to the sending tracks whose label equals the
// stream's. The record points to the local vids array, so a track that needs the VIDs after its
// SendEvent returns has to copy them.
void CZeqMediaSession::NotifyStreamBandwidth(const velo::StreamIdInfo_& info, uint32_t bandwidth)
{
    const TrackRefs snapshot = SnapshotSendingTracks();
    if (snapshot.tracks().empty())
        return;
    // The count is 8 bits wide, so this holds every VID the stack can name.
    uint8_t vids[UINT8_MAX]{};
    // A null pVids skips the copy, as memcpy must not be given a null source. The record still
    // carries uVidCount in that case, with zeros for the entries.
    if (info.pVids)
        std::memcpy(vids, info.pVids, info.uVidCount);
    ZeqTrackStreamInfo record{};
    record.did = info.uDid;
    record.bandwidth = bandwidth;
    record.vidCount = info.uVidCount;
    record.vidArray = vids;
    for (IZeqMediaTrack* track : snapshot.tracks()) {
        uint32_t label = 0;
        // A track that cannot tell its label is passed over like one with another label. The loop
        // goes on after a match, so two tracks that share a label both receive the event.
        if (track->GetTrackLabel(label) != ZEQ_S_OK || label != info.uTrackLabel)
            continue;
        (void)track->SendEvent(ZeqTrackEvent_StreamInfo, &record, sizeof(record));
        // The bandwidth is widened to 64 bits before the multiplication, since the product can
        // pass the 32-bit range: 600000000 bytes are 4800000000 bits. The record itself carries
        // the number without the factor.
        ZEQ_TRACE_INFO_LINE("CZeqMediaSession::NotifyStreamBandwidth"
                            << ", TrackLabel = " << label << ", DID = " << info.uDid
                            << ", BwInBitPerSec = " << uint64_t{bandwidth} * 8 << self(this));
    }
}

// Passes the stack's figure unchanged to the transmitter observers. The stack gets no answer from
// this callback, so a session being destroyed or one without an observer manager just ends it
// early.
void CZeqMediaSession::OnReceiverBandwidthUpdate(uint32_t bandwidth)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::OnReceiverBandwidthUpdate, begin, m_eSessionType = " << m_eSessionType
                                                                                                  << self(this));
    // The reference is kept in a local until the method returns, because the closing trace line
    // still reads m_eSessionType after the observers have run. An empty reference means the
    // session must not be used for this callback.
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    if (!held || !m_pObserverManager)
        return;
    (void)NotifyObservers<IZeqMediaMessageTransmitterObserver>(
        "CZeqMediaSession::OnReceiverBandwidthUpdate",
        [&](IZeqMediaMessageTransmitterObserver* observer) { (void)observer->OnReceiverBandwidthUpdate(bandwidth); });
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnReceiverBandwidthUpdate, end, m_eSessionType = "
                        << m_eSessionType << ",bandwidth = " << bandwidth << self(this));
}

// Answers a question of the stack from the options of the sending tracks. Bandwidths are added
// over the tracks, while the audio configuration is written straight into the caller's record.
// Without a sending track the answer is ZEQ_E_FAIL, and value and config are left as they came.
int32_t CZeqMediaSession::QueryRequirement(QUERY_TYPE query, uint32_t& value, AdaptiveAudioBWConfig& config)
{
    const TrackRefs snapshot = SnapshotSendingTracks();
    if (snapshot.tracks().empty())
        return ZEQ_E_FAIL;
    // The sum starts at zero because the caller's value may hold anything. For a query that is not
    // a bandwidth, value therefore comes back as 0.
    value = 0;
    for (IZeqMediaTrack* track : snapshot.tracks()) {
        switch (query) {
        case QUERY_MIN_BANDWIDTH:
        case QUERY_MAX_BANDWIDTH:
        case QUERY_START_BANDWIDTH: {
            uint32_t bandwidth[3] = {0, 0, 0};
            // This break leaves the switch and not the loop, so a track that does not answer adds
            // nothing and the remaining tracks are still asked.
            if (track->GetOption(ZeqTrackOption_Bandwidth, bandwidth, sizeof(bandwidth)) != ZEQ_S_OK)
                break;
            // The option fills three numbers in the order minimum, maximum, start. With tracks
            // answering {100, 500, 300} and {50, 200, 100}, the minimum query yields 150, the
            // maximum query 700 and the start query 400.
            const size_t index = query == QUERY_MIN_BANDWIDTH ? 0 : query == QUERY_MAX_BANDWIDTH ? 1 : 2;
            value += bandwidth[index];
            break;
        }
        case QUERY_ADAPTIVE_AUDIO_CONFIG:
            // Into the stack's record as it stands; a later track overwrites.
            (void)track->GetOption(ZeqTrackOption_AdaptiveBandwidthConfig, &config, kAdaptiveAudioBWConfigSize);
            break;
        default:
            break;
        }
    }
    // Success means that there was at least one sending track, not that one of them answered: if
    // each GetOption fails, a bandwidth query returns ZEQ_S_OK with a value of 0.
    return ZEQ_S_OK;
}

// ---- payload-specific indications ----

int32_t CZeqMediaSession::OnPictureLossIndication(uint32_t sourceId, uint32_t streamId, velo::PLIInfo* info)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::OnPictureLossIndication, begin, m_eSessionType = " << m_eSessionType
                                                                                                << self(this));
    // An observer may let the session go from its call.
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    // This check comes before the null check of info, so a session being destroyed answers
    // ZEQ_E_FAIL even when info is null as well.
    if (!held || !m_pObserverManager)
        return ZEQ_E_FAIL;
    if (!info)
        return ZEQ_E_POINTER;
    IZeqMediaSession* session = this;
    const ZEQRESULT result = (NotifyObservers<IZeqMediaMessageTransmitterObserver>(
        "CZeqMediaSession::OnPictureLossIndication", [&](IZeqMediaMessageTransmitterObserver* observer) {
            // The record is built anew for each observer, which receives a pointer it may write
            // through. What one observer changes in it does not reach the next, and the pointer is
            // good only during the call.
            ZeqPictureLossInfo record = PictureLossInfoOf(*info);
            (void)observer->OnPictureLossIndication(session, sourceId, streamId, &record);
        }));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnPictureLossIndication, end, m_eSessionType = "
                        << m_eSessionType << ", soruce ID = " << sourceId << ", stream ID = " << streamId
                        << ", bFir = " << info->bFir << ", instant = " << info->instant
                        << ", timestamp = " << info->timestamp << ", bMandatory = " << info->bMandatory << self(this));
    // This is the result of NotifyObservers itself. What the single observers return is discarded
    // inside the lambda, so an observer cannot refuse an indication.
    return result;
}

int32_t CZeqMediaSession::OnActiveSpeakerIndication(const std::vector<uint32_t>& speakers)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::OnActiveSpeakerIndication, begin, m_eSessionType = " << m_eSessionType
                                                                                                  << self(this));
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    if (!held || !m_pObserverManager)
        return ZEQ_E_FAIL;
    // The observers get a reference to the stack's own vector, without a copy, so an observer that
    // wants the list after its call has to copy it.
    return (NotifyObservers<IZeqMediaMessageTransmitterObserver>(
        "CZeqMediaSession::OnActiveSpeakerIndication",
        [&](IZeqMediaMessageTransmitterObserver* observer) { (void)observer->OnActiveSpeakerIndication(speakers); }));
}

// ---- sending filter ----

void CZeqMediaSession::SendEventToStream(uint32_t label, ZeqTrackEvent event, void* data, uint32_t size)
{
    // FindSendingTrack hands out a reference that this method owns, which the Release at the end
    // gives back. A return added between the two must release the track too.
    IZeqMediaTrack* track = FindSendingTrack(label);
    if (!track)
        return;
    (void)track->SendEvent(event, data, size);
    track->Release();
}

void CZeqMediaSession::OnSendingFiltered(const velo::StreamIdInfo_& info, velo::FilterResult result, uint32_t totalLen,
                                         uint8_t* infoData, uint32_t infoDataLen)
{
    // The record and the stack's infoData buffer behind it are lent to the track for the length of
    // SendEvent. A label without a sending track drops the report silently.
    ZeqTrackSendingFilterInfo record{};
    record.iFilterType = FilterTypeOf(result);
    record.totalLen = totalLen;
    record.infoData = infoData;
    record.infoDataLen = infoDataLen;
    SendEventToStream(info.uTrackLabel, ZeqTrackEvent_SendingFilterInfo, &record, sizeof(record));
}

void CZeqMediaSession::OnSendingStatusChanged(const velo::StreamIdInfo_& info, uint32_t usedBufferSize,
                                              uint32_t currentBufferFrames, uint32_t totalBufferSize)
{
    // Sent to the one track found under the label, like the filter report. The DID is put into the
    // record because the track is looked up by label alone.
    ZeqTrackSendingStatus record{};
    record.uUsedBufferSize = usedBufferSize;
    record.uCurrentBufferFrames = currentBufferFrames;
    record.uTotalBufferSize = totalBufferSize;
    record.uDid = info.uDid;
    SendEventToStream(info.uTrackLabel, ZeqTrackEvent_SendingStatusChanged, &record, sizeof(record));
}

// ---- session configuration ----

int32_t CZeqMediaSession::OnPeloDredRecommended(bool recommended)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::OnPeloDredRecommended, begin, m_eSessionType = " << m_eSessionType
                                                                                              << self(this));
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    if (!held || !m_pObserverManager)
        return ZEQ_E_FAIL;
    // The observer interface takes a number, so the recommendation is passed as exactly 1 or 0,
    // and the same number is traced.
    const uint32_t flag = recommended ? 1 : 0;
    const ZEQRESULT result = (NotifyObservers<IZeqMediaMessageTransmitterObserver>(
        "CZeqMediaSession::OnPeloDredRecommended",
        [&](IZeqMediaMessageTransmitterObserver* observer) { (void)observer->OnPeloDredRecommended(flag); }));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnPeloDredRecommended, m_eSessionType = " << m_eSessionType << ",isDred = "
                                                                                     << flag << self(this));
    return result;
}

// ---- requests towards the RTP stack ----

ZEQRESULT CZeqMediaSession::IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& flag)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::IndicatePictureLoss, m_eSessionType = "
                          << m_eSessionType << ", source ID = " << sourceId << ", SSRC = " << ssrc
                          << ", bFir = " << bFir << self(this));
    // The requests in this section test the client pointer first, because an option or request can
    // arrive while the session has no client. Here a missing client gives ZEQ_E_POINTER and a
    // refusal by the client ZEQ_E_FAIL, so the caller can tell them apart.
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // The client gets flag by reference and may write it. When the method returns for want of a
    // client, flag still holds what the caller put there.
    if (m_pRTPSessionClient->IndicatePictureLoss(sourceId, ssrc, value, bFir, flag) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::IndicatePictureLoss, indicate fail, m_eSessionType = " << m_eSessionType
                                                                                                       << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::IndicatePictureLoss, indicate success, m_eSessionType = " << m_eSessionType
                                                                                                       << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::IndicatePictureLossTimeout(uint32_t sourceId)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::IndicatePictureLossTimeout, m_eSessionType = "
                        << m_eSessionType << ", source ID = " << sourceId << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // A nonzero answer of the stack becomes ZEQ_E_FAIL, and the number itself is neither returned
    // nor traced.
    if (m_pRTPSessionClient->IndicatePictureLossTimeout(sourceId) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::IndicatePictureLossTimeout, indicate fail, m_eSessionType = "
                             << m_eSessionType << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::IndicatePictureLossTimeout, indicate success, m_eSessionType = "
                        << m_eSessionType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::SendPexorinEyePosition(uint32_t vid, TagPexorinEyePosition position)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // The position is moved field by field into the stack's own type. The copy length is that of
    // the stack's aData, so the application's uData must hold at least as many bytes.
    velo::PexorinEyePosition stack{};
    std::memcpy(stack.aData, position.uData, sizeof(stack.aData));
    stack.dValue = position.dValue;
    stack.uValue = position.uValue;
    const ZEQRESULT result = m_pRTPSessionClient->SendPexorinEyePosition(vid, stack) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::SendPexorinEyePosition, vid="
                          << vid << kv("ret", static_cast<int32_t>(result)) << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::ResetCodecInfo()
{
    // HasClientOrLog writes the given text when the client is missing, which is why this method
    // has no trace line of its own. A missing client and a refused reset both end in ZEQ_E_FAIL.
    if (!HasClientOrLog("CZeqMediaSession::ResetCodecInfo fail for m_pRTPSessionClient is NULL"))
        return ZEQ_E_FAIL;
    return m_pRTPSessionClient->ResetCodecInfo() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

uint64_t CZeqMediaSession::GetLossRawDataRecordedBytes()
{
    // A missing client reads as 0 bytes, the same number as a client that has recorded nothing.
    // Only the trace line separates the two cases.
    if (!HasClientOrLog("CZeqMediaSession::GetLossRawDataRecordedBytes fail for m_pRTPSessionClient is NULL"))
        return 0;
    return m_pRTPSessionClient->GetLossRawDataRecordedBytes();
}

ZEQRESULT CZeqMediaSession::SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_FAIL;
    // The stack's answer is returned as it stands, so a caller may see numbers other than the
    // ZEQ_E codes used for a missing client.
    return m_pRTPSessionClient->SendTelephoneEvent(event, duration, volume);
}

ZEQRESULT CZeqMediaSession::UpdateCSI(uint32_t value, uint32_t csi)
{
    // The short-circuit keeps the call from running on a null client. A missing client and a
    // refusal share ZEQ_E_POINTER, so the code does not tell which of them happened.
    if (!m_pRTPSessionClient || m_pRTPSessionClient->UpdateCSI(value, csi) != 0)
        return ZEQ_E_POINTER;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetCSI(uint32_t value, uint32_t& csi)
{
    // The client writes csi through the reference. The caller should read it only after ZEQ_S_OK,
    // since without a client it is not written at all.
    if (!m_pRTPSessionClient || m_pRTPSessionClient->GetCSI(value, csi) != 0)
        return ZEQ_E_POINTER;
    return ZEQ_S_OK;
}

} // namespace zeq
