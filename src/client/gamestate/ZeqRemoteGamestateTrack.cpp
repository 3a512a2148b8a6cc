#include "ZeqRemoteGamestateTrack.h"

#include "ZeqChannelSinkSettling.h"
#include "ZeqDefaultSlots.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"

namespace zeq {

namespace {
constexpr int kReceivedLineEvery = 20;
// One counter for every remote gamestate track of the process.
CZeqTraceRateLimit g_receivedLine;
} // namespace

void CZeqRemoteGamestateTrack::ResetTraceCounters() { g_receivedLine.Reset(); }

CZeqRemoteGamestateTrack::CZeqRemoteGamestateTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteGamestateTrack::CZeqRemoteGamestateTrack, begin" << self(this));
    m_eState = ZeqTrackState_Released;
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteGamestateTrack::CZeqRemoteGamestateTrack, end" << self(this));
}

CZeqRemoteGamestateTrack::~CZeqRemoteGamestateTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteGamestateTrack::~CZeqRemoteGamestateTrack, begin" << self(this));
    (void)UnInit();
    // A track that was never initialised (or uninitialised) may still be
    // bound, or its sink still kept by a channel that refused to let it go:
    // no channel may call the sink of a track that is gone.
    if (!DetachChannel())
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteGamestateTrack::~CZeqRemoteGamestateTrack, an RTP channel still keeps the "
                             "track's sink"
                             << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteGamestateTrack::~CZeqRemoteGamestateTrack, end" << self(this));
}

ZEQRESULT CZeqRemoteGamestateTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryTrackInterface(
        iid, ppInterface, {{IID_IZeqGamestateTrack, PrimaryPart()}, {IID_IZeqRTPPackObject, PacketPart()}});
}

ZEQRESULT CZeqRemoteGamestateTrack::Init(const unsigned int& callId)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Init, begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Init, Call ID = " << callId << self(this));
    if (m_bInitialised)
        return ZEQ_S_OK;
    m_uGivenCallId = callId;
    m_eState = ZeqTrackState_Init;
    if (!m_pObserverManager) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteGamestateTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pObserverManager->addObserverGroup<IZeqRemoteGamestateTrackObserver>();
    m_eState = ZeqTrackState_Stopped;
    m_bInitialised = true;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Init, end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteGamestateTrack::UnInit()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::UnInit, begin" << self(this));
    ZEQRESULT result = ZEQ_S_OK;
    if (m_bInitialised) {
        if (m_pObserverManager)
            (void)m_pObserverManager->removeObserverGroup<IZeqRemoteGamestateTrackObserver>();
        (void)Stop();
        if (!DetachChannel())
            result = ZEQ_E_FAIL;
        m_uGivenCallId = kNoCallId;
        m_eState = ZeqTrackState_Released;
        m_bInitialised = false;
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::UnInit, end" << self(this));
    return result;
}

// The sink leaves the channel whatever happens (also when the mutex cannot
// be had); a channel that refused to let it go before is asked again.
bool CZeqRemoteGamestateTrack::DetachChannel()
{
    ChannelRef old;
    ChannelRef keeping;
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        old = ChannelRef(m_pRTPChannel.load());
        if (old)
            (void)CZeqGamestateTrack::SetRTPChannel(nullptr);
        keeping = std::move(m_sinkKeptBy);
    }
    bool settled = !old || SettleSink(old.Get());
    if (keeping && keeping.Get() != old.Get())
        settled = SettleSink(keeping.Get()) && settled;
    return settled;
}

// A channel that refuses to let the sink go keeps it: the channel is held
// until a later UnInit or the track's end has it let go.
bool CZeqRemoteGamestateTrack::SettleSink(velo::IRTPChannel* channel)
{
    if (ZeqSettleChannelSink(
            *channel, SinkPart(), m_mutexRTPChannel, [this, channel] { return m_pRTPChannel.load() == channel; }))
        return true;
    ZEQ_TRACE_WARNING_LINE("CZeqRemoteGamestateTrack::SetRTPChannel, the RTP channel keeps the track's sink, it is "
                           "asked again at UnInit"
                           << self(this));
    CRkMutexGuard guard(m_mutexRTPChannel);
    m_sinkKeptBy = ChannelRef(channel);
    return false;
}

// A stopped track stays stopped until UnInit and Init.
ZEQRESULT CZeqRemoteGamestateTrack::Start(bool)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Start(), begin" << self(this));
    if (m_eState != ZeqTrackState_Stopped)
        return ZEQ_E_FAIL;
    m_eState = ZeqTrackState_Live;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Start(), end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteGamestateTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Stop(), begin" << self(this));
    m_eState = ZeqTrackState_Uninitialized;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::Stop(), end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteGamestateTrack::SetRTPChannel(velo::IRTPChannel* channel)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteGamestateTrack::SetRTPChannel, pRTPChannel = " << static_cast<const void*>(channel)
                                                                                    << self(this));
    const ChannelRef held(channel);
    ChannelRef old;
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        if (!guard.IsLocked()) {
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteGamestateTrack::SetRTPChannel, lock fail" << self(this));
            return ZEQ_E_FAIL;
        }
        old = ChannelRef(m_pRTPChannel.load());
        (void)CZeqGamestateTrack::SetRTPChannel(channel);
    }
    const bool released = !old || old.Get() == channel || SettleSink(old.Get());
    if (channel)
        (void)SettleSink(channel);
    return released ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqRemoteGamestateTrack::AddObserver(IZeqRemoteGamestateTrackObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqRemoteGamestateTrack::RemoveObserver(IZeqRemoteGamestateTrackObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

// Delivered whatever the state: before Start and after Stop too.
int32_t CZeqRemoteGamestateTrack::OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                                                  velo::VELONetworkStat*)
{
    if (!data)
        return ZEQ_E_FAIL;
    // An observer may let the track go from its call.
    const CZeqObjectRef<CZeqRemoteGamestateTrack> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    if (data->uCodecType != static_cast<uint32_t>(ZeqCodecType_Gamestate))
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteGamestateTrack::OnRecvMediaData, codecType is wrong: " << data->uCodecType
                                                                                               << self(this));
    const uint32_t csi = data->bHasCSI && data->pCSI ? *data->pCSI : 0;
    unsigned char* const payload = data->pPayload;
    const uint32_t length = data->uPayloadLength;
    const uint32_t timestamp = data->uTimestampMs;
    const ZEQRESULT result = NotifyObservers<IZeqRemoteGamestateTrackObserver>(
        "CZeqRemoteGamestateTrack::OnRecvMediaData", [&](IZeqRemoteGamestateTrackObserver* observer) {
            (void)observer->OnRecvGamestateData(payload, length, timestamp, csi);
        });
    if (g_receivedLine.Step(kReceivedLineEvery))
        ZEQ_TRACE_INFO_LINE("CZeqRemoteGamestateTrack::OnRecvMediaData codetype is "
                            << data->uCodecType << ", ssrc is " << data->uSSRC << ", timestamp is " << timestamp
                            << ", dataSize is " << length << self(this));
    return result;
}

// 0xFFFFFFFF: no retransmission stream; the arguments stay as they are.
int32_t CZeqRemoteGamestateTrack::QueryRTXStartingSeq(uint32_t&, uint16_t&) { return -1; }

int32_t CZeqRemoteGamestateTrack::GetCodecFECFlag(uint32_t&, bool&) { return NotImplementedSlot(); }

ZEQRESULT CZeqRemoteGamestateTrack::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    if (option == ZeqTrackOption_Cid)
        return pValue && uSize >= 1 && uSize <= 127 ? ZEQ_S_OK : ZEQ_E_INVALIDARG;
    return CZeqGamestateTrack::SetOption(option, pValue, uSize);
}

ZEQRESULT CZeqRemoteGamestateTrack::GetTrackRole(ZeqTrackRole& role)
{
    return WriteOutReference(role, ZeqTrackRole_Remote);
}

ZEQRESULT CZeqRemoteGamestateTrack::SendMediaData(unsigned char*, uint32_t, uint32_t) { return ZEQ_E_FAIL; }

ZEQRESULT CZeqRemoteGamestateTrack::UpdateIdentityToInstances() { return CreateTrackvaultEntity(); }
ZEQRESULT CZeqRemoteGamestateTrack::CreateTrackvaultEntity() { return ZEQ_E_FAIL; }

// ---- operations this track does not support ----

ZEQRESULT CZeqRemoteGamestateTrack::SendEvent(ZeqTrackEvent, void*, uint32_t) { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteGamestateTrack::GetStatistics(_tagAudioStatistics&) { return NotImplementedSlot(); }

} // namespace zeq
