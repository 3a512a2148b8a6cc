/*
 * Sends gamestate buffers of the local side over an RTP channel and keeps the state and options of
 * that track. Init leaves the track stopped, Start makes it live, and Stop and UnInit take it
 * back. SendMediaData wraps the caller's bytes in a record on the stack, adds the first VID that
 * SetOption stored, and passes it to the channel. The VID list is shared between setting and
 * sending, so both take m_mutexVID around it.
 */
#include "ZeqLocalGamestateTrack.h"

#include <cstring>

#include "ZeqDefaultSlots.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "velo/VELOMediaData.h"

namespace zeq {

namespace {
constexpr uint32_t kGamestateMediaKind = 4;

// The record as SendMediaData hands it to the RTP stack; every byte not
// set here is 0.
void FillSendRecord(velo::VELOMediaData& record, unsigned char* data, uint32_t length, uint32_t timestamp)
{
    record.uMediaType = kGamestateMediaKind;
    // The caller's timestamp goes into both fields unscaled: 3000 is recorded as 3000 in each.
    record.uTimestampMs = timestamp;
    record.uRTPTimestamp = timestamp;
    record.uCodecType = static_cast<uint32_t>(ZeqCodecType_Gamestate);
    record.uFlag14 = 1;
    record.uPayloadLength = length;
    // The payload is not copied into the record, so the caller's buffer must stay valid while the
    // channel is being called.
    record.pPayload = data;
    record.bHasCSI = 1;
}
} // namespace

CZeqLocalGamestateTrack::CZeqLocalGamestateTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalGamestateTrack::CZeqLocalGamestateTrack, begin" << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalGamestateTrack::CZeqLocalGamestateTrack, end" << self(this));
}

CZeqLocalGamestateTrack::~CZeqLocalGamestateTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalGamestateTrack::~CZeqLocalGamestateTrack, begin" << self(this));
    (void)UnInit();
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalGamestateTrack::~CZeqLocalGamestateTrack, end" << self(this));
}

ZEQRESULT CZeqLocalGamestateTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // Pairs each interface id with the part of the object that implements it, since the parts can
    // lie at different addresses. A packet object is answered from PacketPart, the other two from
    // PrimaryPart.
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqGamestateTrack, PrimaryPart()},
                                {IID_IZeqMediaEventNotifier, PrimaryPart()},
                                {IID_IZeqRTPPackObject, PacketPart()}});
}

ZEQRESULT CZeqLocalGamestateTrack::Init(unsigned int callId)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Init, begin" << kv("callId", callId) << self(this));
    // The call id is stored before the observer manager is checked, so an Init that fails still
    // leaves the new id in place.
    m_uCallId = callId;
    SetCallId(callId);
    m_eState = ZeqTrackState_Init;
    // Without an observer manager the track ends in the error state, from which Start refuses to
    // run.
    if (!m_pObserverManager) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalGamestateTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Init, end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalGamestateTrack::GetTrackRole(ZeqTrackRole& role)
{
    return WriteOutReference(role, ZeqTrackRole_Local);
}

ZEQRESULT CZeqLocalGamestateTrack::SetCodec(IZeqMediaCodec*) { return NotImplementedSlot(); }

ZEQRESULT CZeqLocalGamestateTrack::SendEvent(ZeqTrackEvent, void*, uint32_t) { return NotImplementedSlot(); }

ZEQRESULT CZeqLocalGamestateTrack::Start(bool)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Start begin, m_eState=" << m_eState << self(this));
    // Only a stopped track starts: a second Start on a live one fails, as does a Start right after
    // UnInit. The bool argument has no influence.
    if (m_eState != ZeqTrackState_Stopped)
        return ZEQ_E_FAIL;
    m_eState = ZeqTrackState_Live;
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Start end, m_eState=" << m_eState << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalGamestateTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Stop begin, m_eState=" << m_eState << self(this));
    // A repeated Stop is warned about but still succeeds, so callers need not track the state
    // themselves.
    if (m_eState == ZeqTrackState_Stopped)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalGamestateTrack::Stop, already stopped" << self(this));
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::Stop end, m_eState=" << m_eState << self(this));
    return ZEQ_S_OK;
}

// The channel and the VID list stay: a later Init continues with them.
ZEQRESULT CZeqLocalGamestateTrack::UnInit()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::UnInit, begin" << self(this));
    (void)Stop();
    // Must follow Stop, which sets the stopped state: in the other order the track would end as
    // stopped and Start would accept it.
    m_eState = ZeqTrackState_Uninitialized;
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::UnInit, end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalGamestateTrack::InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalGamestateTrack::InitZeqConfig" << kv("callId", callId)
                                                                 << kv("sessionType", static_cast<int32_t>(sessionType))
                                                                 << kv("dir", direction) << self(this));
    // Whatever failure the base class reports, the caller sees ZEQ_E_FAIL.
    return CZeqMediaTrack::InitZeqConfig(callId, sessionType, direction) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqLocalGamestateTrack::SendMediaData(unsigned char* pData, uint32_t uLength, uint32_t uTimestamp)
{
    // Comes with a reference that keeps the channel alive during the send; the Release below gives
    // it back whatever the send answered.
    velo::IRTPChannel* const channel = AcquireRTPChannel();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalGamestateTrack::SendMediaData, Invalid RTP channnel" << self(this));
        return ZEQ_E_POINTER;
    }
    velo::VELOMediaData record{};
    FillSendRecord(record, pData, uLength, uTimestamp);
    uint8_t vid[1] = {0};
    {
        // The lock covers just the reading of the list and is gone before the channel is called,
        // so a slow send does not hold up SetVIDs.
        CRkMutexGuard guard(m_mutexVID);
        if (guard.IsLocked() && !m_vecVIDs.empty()) {
            // One VID goes out however many are stored: with 7 and 9 in the list, vid[0] is 7 and
            // the count is 1. With an empty list the count stays 0.
            vid[0] = m_vecVIDs.front();
            record.uVIDCount = 1;
        }
    }
    // Points at the local array, so the record must not be used after this method returns.
    record.pVIDs = vid;
    const auto result = static_cast<ZEQRESULT>(channel->SendMediaData(&record));
    channel->Release();
    return result;
}

ZEQRESULT CZeqLocalGamestateTrack::AddObserver(IZeqRemoteGamestateTrackObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqLocalGamestateTrack::RemoveObserver(IZeqRemoteGamestateTrackObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

// ---- options ----

ZEQRESULT CZeqLocalGamestateTrack::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // VIDs are kept by this class; other options go on to the base class.
    if (option == ZeqTrackOption_VID)
        return SetVIDs(pValue, uSize);
    return CZeqGamestateTrack::SetOption(option, pValue, uSize);
}

ZEQRESULT CZeqLocalGamestateTrack::SetVIDs(void* pValue, uint32_t uSize)
{
    const auto* record = static_cast<const ZeqGamestateVIDList*>(pValue);
    // A count without VIDs to read is as invalid as a wrong size.
    const bool valid = record && uSize == sizeof(ZeqGamestateVIDList) && (record->uCount == 0 || record->pVIDs);
    // Taken before the result of the check is acted on, because a refused request changes the list
    // too.
    CRkMutexGuard guard(m_mutexVID);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!valid) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalGamestateTrack::SetOption(ZeqTrackOption_VID), Invalid paramters, pValue = "
                             << pValue << ", uSize = " << uSize << self(this));
        // An invalid request also drops the earlier VIDs, so later sends carry none until a valid
        // list is set.
        m_vecVIDs.clear();
        return ZEQ_E_INVALIDARG;
    }
    // Replaces the whole list with a copy, so the caller may free its array afterwards. A count of
    // 0 empties the list, even with a null pVIDs.
    m_vecVIDs.assign(record->pVIDs, record->pVIDs + record->uCount);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalGamestateTrack::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // Unlike SetOption, which forwards what it does not know, this passes just the Cid option to
    // the base class and refuses the rest. The VID list therefore cannot be read back here.
    switch (option) {
    case ZeqTrackOption_SendingData:
        return GetSendingData(pValue, uSize);
    case ZeqTrackOption_Bandwidth:
        return GetBandwidth(pValue, uSize);
    case ZeqTrackOption_Cid:
        return CZeqGamestateTrack::GetOption(option, pValue, uSize);
    default:
        return ZEQ_E_INVALIDARG;
    }
}

namespace {
// The size is tested before the pointer; both failures are traced.
[[nodiscard]] ZEQRESULT CheckOptionBuffer(const char* prefix, const void* track, const void* pValue, uint32_t uSize,
                                          uint32_t required)
{
    // The size must match exactly; a larger buffer is refused as well.
    if (uSize != required) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid argument, uSize = " << required << self(track));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid argument, pValue = NULL" << self(track));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}
} // namespace

ZEQRESULT CZeqLocalGamestateTrack::GetSendingData(void* pValue, uint32_t uSize)
{
    const ZEQRESULT checked = CheckOptionBuffer(
        "CZeqLocalGamestateTrack::GetOption(ZeqTrackOption_SendingData)", this, pValue, uSize, sizeof(bool));
    if (checked != ZEQ_S_OK)
        return checked;
    *static_cast<uint8_t*>(pValue) = m_bSendingData ? 1 : 0;
    return ZEQ_S_OK;
}

// The third word of the caller's buffer is not written.
ZEQRESULT CZeqLocalGamestateTrack::GetBandwidth(void* pValue, uint32_t uSize)
{
    const ZEQRESULT checked = CheckOptionBuffer(
        "CZeqLocalGamestateTrack::GetOption(ZeqTrackOption_Bandwidth)", this, pValue, uSize, 3 * sizeof(uint32_t));
    if (checked != ZEQ_S_OK)
        return checked;
    // The number of bytes follows the member, not uSize, so m_uBandwidth must not grow beyond the
    // three words (12 bytes) checked above. memcpy also asks no alignment of the caller's buffer.
    std::memcpy(pValue, m_uBandwidth, sizeof m_uBandwidth);
    return ZEQ_S_OK;
}

// ---- operations this track does not support ----

ZEQRESULT CZeqLocalGamestateTrack::UpdateIdentityToInstances() { return NotImplementedSlot(); }
// Fails with ZEQ_E_FAIL directly, while its neighbours return what NotImplementedSlot gives.
ZEQRESULT CZeqLocalGamestateTrack::CreateTrackvaultEntity() { return ZEQ_E_FAIL; }
ZEQRESULT CZeqLocalGamestateTrack::UnusedLocalGamestateSlot() { return NotImplementedSlot(); }

} // namespace zeq
