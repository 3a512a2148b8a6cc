/*
 * Runs the life of a track that sends shared audio, from creating an engine sharing channel to
 * tearing it down. Init makes the channel and its transport, takes a shared statistics thread and
 * registers the track as the engine's sync source. Start and Stop switch sending on the transport,
 * ask the status sink to begin or end capture, and pass timer events to that thread. SetCodec
 * offers a codec to the engine and records it once accepted. UnInit undoes Init in an order that
 * keeps each object alive until its last user has stopped, and the destructor repeats the steps
 * that may still be due.
 */
#include "ZeqLocalAudioSharingTrack.h"

#include <cstdio>
#include <new>

#include "ZeqAudioEngineCodecIds.h"
#include "ZeqAudioStartAnswer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqStopwatch.h"
#include "ZeqTrace.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/IZeqAudioCodec.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeq {

namespace {

// Init fetches the shared thread under this name and UnInit gives it back under the same one, so
// both must use this constant.
constexpr const char* kStatThreadName = "low-pri-stat";
// The audio-module option that names the call of the sharing channel.
constexpr int32_t kAudioModuleCallIdOption = 2;
constexpr int32_t kOpusCodecId = 101;
// Replaces the rate the engine reports for codec 101; see MakeCodecRecord.
constexpr int32_t kOpusBitRate = 60000;
constexpr ZEQRESULT kSharingStartRefused = static_cast<ZEQRESULT>(0x46014103);

} // namespace

CZeqLocalAudioSharingTrack::CZeqLocalAudioSharingTrack(std::weak_ptr<ITavAudioEngine> engine)
    : m_pEngine(engine), m_pAdaptersEngine(engine)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::CZeqLocalAudioSharingTrack begin" << self(this));
    // If the engine has already expired here, the channel manager stays empty. Init does not try
    // to get it again, so it then returns ZEQ_E_FAIL.
    if (const auto locked = m_pEngine.lock()) {
        if (const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
            m_channelMgr = hook->GetChannelManagerInterfaceV11(locked);
    }
    if (m_pObserverManager)
        (void)m_pObserverManager->addObserverGroup<IZeqAudioEngineStatusObserver>();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::CZeqLocalAudioSharingTrack end" << self(this));
}

// Nothing the engine still holds is freed while the engine can reach it:
// renderer transports and processing wrappers come out of the engine, the
// sync face is unregistered, and a transport that UnInit did not delete
// (an Init that failed half-way) goes with the track.
CZeqLocalAudioSharingTrack::~CZeqLocalAudioSharingTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::~CZeqLocalAudioSharingTrack begin" << self(this));
    (void)UnInit();
    RemoveEngineAdapters();
    (void)m_statTimer.Cancel(false);
    // The sync face goes before the controller is released and before the manager reference is
    // dropped: the call needs the manager, and the engine's time-difference question is answered
    // from the controller.
    if (m_channelMgr)
        (void)m_channelMgr->SetAudioSyncInterface(nullptr);
    m_pRecordTransport.reset();
    // Does nothing when UnInit has already released the controller; it matters for a track whose
    // UnInit returned early because Init never completed.
    ReleaseSyncController();
    m_channelMgr.reset();
    (void)RemoveAllExternalAudioDataRenders();
    (void)DeleteAllMediaExternalProcessing();
    if (m_pObserverManager)
        (void)m_pObserverManager->removeObserverGroup<IZeqAudioEngineStatusObserver>();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::~CZeqLocalAudioSharingTrack end" << self(this));
}

ZEQRESULT CZeqLocalAudioSharingTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // Each entry pairs an interface id with the matching base subobject. With several bases these
    // addresses can differ, so the cast to IZeqMediaSyncObject must happen before the pointer
    // becomes a void pointer.
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqLocalAudioTrack, PrimaryPart()},
                                {IID_IZeqRTPPackObject, PacketPart()},
                                {IID_IZeqMediaSyncObject, static_cast<IZeqMediaSyncObject*>(this)}});
}

uint32_t CZeqLocalAudioSharingTrack::ClockMs()
{
    // Divides in 64 bits and only then cuts to 32, so a tick value of 5250999 gives 5250. The
    // result wraps to 0 after 4294967295, so compare two readings by unsigned subtraction and not
    // by size.
    return static_cast<uint32_t>(static_cast<uint64_t>(timer_fact<corekit::tick_policy>::now()) / 1000u);
}

// Checks the manager and the engine first, then builds channel, transport and thread, and marks
// the track initialised last. UnInit tears down only a track that carries that mark.
ZEQRESULT CZeqLocalAudioSharingTrack::Init(const uint32_t& callId)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::Init(), begin" << TrackCid{IdentityCallId()} << self(this));
    m_uCallId = callId;
    if (!m_channelMgr) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::Init(), m_channelMgr is NULL!" << self(this));
        return ZEQ_E_FAIL;
    }
    // A track cannot be initialised again after UnInit: the engine reference has been reset by
    // then, so this lock yields nothing and Init fails.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::Init  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    if (m_bInited)
        return ZEQ_S_OK;
    // The audio module learns the call of the sharing channel: the call
    // given here, since the identity of a new track names none yet.
    if (const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create()) {
        // The largest 32-bit id, 4294967295, takes 10 digits and a terminator, so 16 bytes always
        // suffice. The length passed on leaves the terminator out: id 1234 gives the text "1234"
        // and length 4.
        char callIdText[16];
        const int textLength = std::snprintf(callIdText, sizeof callIdText, "%u", callId);
        if (textLength > 0)
            (void)hook->SetAudioEngineOption(kAudioModuleCallIdOption, callIdText, static_cast<uint32_t>(textLength));
    }
    // The value -1 means no channel has been made. Any other value stops a second channel from
    // replacing the number of the first.
    if (m_iChannelId_Record != -1) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::Init(), Record channle has existed! m_iChannelId_Record="
                             << m_iChannelId_Record << self(this));
        return ZEQ_E_FAIL;
    }
    m_iChannelId_Record = m_channelMgr->CreateSharingChannel(0);
    ZEQRESULT result = ZEQ_S_OK;
    // A transport is built only for a valid channel number and never over an existing one. A
    // failure here is kept in result and returned at the end, while the remaining steps still run.
    if (m_pRecordTransport || m_iChannelId_Record == -1) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::Init(), m_pRecordTransport is NULL! m_pRecordTransport="
                             << static_cast<const void*>(m_pRecordTransport.get()) << self(this));
        result = ZEQ_E_FAIL;
    } else {
        // The transport gets a weak engine reference, so it does not by itself prolong the
        // engine's life.
        m_pRecordTransport.reset(new (std::nothrow) CAudioDataTransport(m_iChannelId_Record, m_pEngine.Weak()));
    }
    // A thread that is already held is kept. Without one the statistics timer has nowhere to run,
    // so Init ends here and the track is not marked initialised.
    if (!m_pStatThread) {
        corekit::IRkThread* thread = nullptr;
        (void)corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kStatThreadName, thread, -1);
        m_pStatThread.store(thread);
        if (!thread) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::Init(), Failed to GetSingletonThread a statics thread"
                                 << self(this));
            return ZEQ_E_FAIL;
        }
    }
    (void)m_channelMgr->SetAudioSyncInterface(static_cast<AudioSyncInterface*>(this));
    // The identity must carry the call id and session type before UpdateIdentityToInstances runs,
    // since that step passes the identity on.
    ZEQIdentity::m_uCallId = callId;
    m_uSessionType = ZeqSessionType_AudioSlide;
    (void)UpdateIdentityToInstances();
    m_bInited = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::Init(), end CodecChannelID ="
                        << m_iChannelId_Record << TrackCid{IdentityCallId()} << self(this));
    return result;
}

ZEQRESULT CZeqLocalAudioSharingTrack::Start(bool /*bStartDevice*/)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::Start, start" << TrackCid{IdentityCallId()} << self(this));
    // Takes one shared reference for the whole method, so the transport that was opened is also
    // the one closed after a refusal, even if UnInit empties the slot in between.
    const auto transport = m_pRecordTransport.Load();
    if (transport)
        transport->m_bSendEnabled.store(true);
    // This stays the answer when no status sink is set, because only the sink can start capture.
    ZEQRESULT result = ZEQ_E_FAIL;
    if (IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load()) {
        const ZEQRESULT answer = sink->AudioTrackStatusChanged(AUDIO_SHARINGTRACK_START, m_uCallId, 0);
        // Anything but ZEQ_S_OK counts as a refusal, ZEQ_S_FALSE included. Sending is switched off
        // again and m_bStoped keeps its value.
        if (answer != ZEQ_S_OK) {
            result = ZeqAudioStartFailure(answer, kSharingStartRefused);
            ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::Start, StartSend failure, fail code"
                                 << answer << ", return error:" << result << ". Stop sending in transport."
                                 << self(this));
            if (transport)
                transport->m_bSendEnabled.store(false);
        } else {
            result = ZEQ_S_OK;
            // Cleared only after the sink has accepted; Stop returns at once while this flag is
            // true.
            m_bStoped = false;
            (void)ResetStatistic();
            if (m_pStatThread) {
                const int sent = HandOverTimerEvent(true, nullptr, nullptr);
                // A lost start event costs only the statistics timer. Capture is already running,
                // so Start still returns ZEQ_S_OK.
                if (sent != 0)
                    ZEQ_TRACE_ERROR_LINE(
                        "CZeqLocalAudioSharingTrack::Start, Failed to send start event to statics thread, ret ="
                        << sent << self(this));
            }
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::Start end, ret=" << result << self(this));
    return result;
}

// Both text arguments may be null, which silences that message: Start passes two nulls and logs
// the result itself, while Stop and UnInit supply their own lines. Zero means the event was sent.
int CZeqLocalAudioSharingTrack::HandOverTimerEvent(bool start, const char* failureLine, const char* allocationLine)
{
    // The event holds a plain pointer to the track and no reference. That works because the send
    // waits until the event has run, so switching to a queued post would need a reference to keep
    // the track alive.
    auto* event = new (std::nothrow) CTimerEvent(this, start);
    if (!event) {
        if (allocationLine)
            ZEQ_TRACE_ERROR_LINE(allocationLine << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    // Read once into a local, so the null check and the use see the same thread even if UnInit
    // swaps the member to null meanwhile.
    corekit::IRkThread* const thread = m_pStatThread.load();
    corekit::IRkEventQueue* queue = thread ? thread->GetEventQueue() : nullptr;
    // Stays -1 when there is no thread or no queue. The event then has no taker and must destroy
    // itself here, or it would leak.
    int sent = -1;
    if (queue)
        sent = queue->SendEvent(event, 0);
    else
        event->OnDestorySelf();
    if (sent != 0 && failureLine)
        ZEQ_TRACE_ERROR_LINE(failureLine << ", ret=" << sent << self(this));
    return sent;
}

ZEQRESULT CZeqLocalAudioSharingTrack::Stop()
{
    // Makes repeated calls harmless: after one full Stop, the next returns ZEQ_S_OK without
    // telling the sink or the thread again.
    if (m_bStoped)
        return ZEQ_S_OK;
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::Stop, start" << TrackCid{IdentityCallId()} << self(this));
    if (const auto transport = m_pRecordTransport.Load())
        transport->m_bSendEnabled.store(false);
    ZEQRESULT result = ZEQ_S_OK;
    if (m_pStatThread) {
        const int sent =
            HandOverTimerEvent(false, "CZeqLocalAudioSharingTrack::Stop, Failed to send stop event to sending thread",
                               "CZeqLocalAudioSharingTrack::Stop, failed to allocate stop event");
        if (sent != 0)
            result = sent;
    }
    // When a sink is set, its answer replaces any error from the timer event. With no sink, the
    // event's error is what the caller gets.
    if (IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load()) {
        result = sink->AudioTrackStatusChanged(AUDIO_SHARINGTRACK_STOP, m_uCallId, 0);
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::Stop, StopSharing() return " << result << self(this));
    }
    // Set whatever the sink answered, so a refused stop is not repeated by calling Stop again.
    m_bStoped = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::Stop, end, ret=" << result << TrackCid{IdentityCallId()}
                                                                      << self(this));
    return result;
}

ZEQRESULT CZeqLocalAudioSharingTrack::CloseMediaDevice()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::CloseMediaDevice(), begin" << TrackCid{IdentityCallId()}
                                                                                  << self(this));
    if (!m_channelMgr)
        return ZEQ_E_FAIL;
    // Unlike Stop, this asks the sink to stop without looking at m_bStoped, and a refusal is only
    // logged: the method still returns ZEQ_S_OK.
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
    if (sink && sink->AudioTrackStatusChanged(AUDIO_SHARINGTRACK_STOP, m_uCallId, 0) != ZEQ_S_OK)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::CloseMediaDevice, Stop record unsuccessfully" << self(this));
    m_bStoped = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::CloseMediaDevice(), end" << TrackCid{IdentityCallId()}
                                                                              << self(this));
    return ZEQ_S_OK;
}

void CZeqLocalAudioSharingTrack::ReleaseSyncController()
{
    CRkMutexGuard guard(m_mutexSync);
    if (m_pSyncController) {
        // Gives back the one reference the track holds. The pointer is cleared under the same
        // lock, so a second call finds null and cannot release twice.
        m_pSyncController->Release();
        m_pSyncController = nullptr;
    }
}

void CZeqLocalAudioSharingTrack::ReleaseEntity()
{
    // The lock keeps the statistics thread from reporting to the entity while it is being
    // released.
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (!m_pTrackvaultEntity)
        return;
    (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityAudioSlide, IdentityCallId(), m_pTrackvaultEntity);
    m_pTrackvaultEntity = nullptr;
}

// Without the audio engine the track still stops its timer, gives its
// thread back and lets go of its transport and entity (only the engine is
// not asked anything): a track that outlives the engine of its call must
// not keep a timer ticking.
// A track already let go of (the destructor after the application's own
// UnInit) says nothing: that UnInit reset the engine reference.
ZEQRESULT CZeqLocalAudioSharingTrack::UnInit()
{
    if (m_bUninitialised)
        return ZEQ_S_OK;
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::Uninit(), begin" << TrackCid{IdentityCallId()} << self(this));
    m_pAudioTrackStatusSink.store(nullptr);
    // This strong reference keeps the engine alive until UnInit returns, even though m_pEngine is
    // reset near the end. Whether it was obtained also decides the return value.
    const auto engine = m_pEngine.lock();
    if (!engine)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::UnInit  m_pEngine expired!" << self(this));
    // One UnInit of several at once lets go of everything.
    if (!m_bInited.exchange(false))
        return engine ? ZEQ_S_OK : ZEQ_E_FAIL;
    ReleaseSyncController();
    (void)Stop();
    (void)CloseMediaDevice();
    if (const auto transport = m_pRecordTransport.Load()) {
        // The transport forgets the channel before the track's reference is released, so it is not
        // left with a pointer to a channel that may be gone.
        transport->SetRTPChnnel(nullptr);
        velo::IRTPChannel* channel = nullptr;
        {
            CRkMutexGuard guard(m_mutexRTPChannel);
            // The exchange hands the pointer to one caller only, so the reference is released
            // once; Release itself runs after the mutex is dropped.
            channel = m_pRTPChannel.exchange(nullptr);
        }
        if (channel)
            channel->Release();
    }
    // The timer stops before the transport and the entity it reports to go.
    if (m_pStatThread)
        (void)HandOverTimerEvent(false,
                                 "CZeqLocalAudioSharingTrack::Uninit(), Failed to send stop event to sending thread",
                                 "CZeqLocalAudioSharingTrack::Uninit(), failed to allocate stop event");
    m_pRecordTransport.reset();
    ReleaseEntity();
    // The exchange leaves null behind, so the thread is given back once and later timer events
    // find no queue.
    if (corekit::IRkThread* const thread = m_pStatThread.exchange(nullptr))
        (void)corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kStatThreadName, thread);
    // Back to the value the member starts with, which stands for no call.
    m_uCallId = 0xFFFFFFFFu;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::Uninit(), end" << TrackCid{IdentityCallId()} << self(this));
    // The engine is not reached again: it lets go of the adapters now.
    RemoveEngineAdapters();
    // Set only after the teardown, so a track whose Init never completed does not get this mark
    // and its destructor goes through UnInit's checks again.
    m_bUninitialised = true;
    m_pEngine.reset();
    return engine ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetRTPChannel(velo::IRTPChannel* channel)
{
    (void)CZeqAudioTrack<IZeqLocalAudioTrack>::SetRTPChannel(channel);
    // The base class has already taken the channel. Before Init and after UnInit there is no
    // transport to tell, and the call still succeeds.
    if (const auto transport = m_pRecordTransport.Load())
        transport->SetRTPChnnel(channel);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetAudioTrackStatusSink, pSink = "
                        << static_cast<const void*>(pSink) << self(this));
    // Null is refused, so a caller cannot clear the sink this way; UnInit does that. No reference
    // is taken here, so the sink must outlive its use by the track.
    if (!pSink)
        return ZEQ_E_POINTER;
    m_pAudioTrackStatusSink.store(pSink);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::ChooseEngineCodecId(IZeqMediaCodec* codec, int32_t& codecId)
{
    return EngineCodecIdOf(codec, kOpusCodecId, codecId);
}

// Made aside and stored whole, for the bandwidth query on the RTP thread.
TavAECodecInst CZeqLocalAudioSharingTrack::MakeCodecRecord(ITavAudioEngine& engine, int32_t codecId)
{
    TavAECodecInst record = EngineCodecRecordOf(engine, codecId);
    if (codecId == kOpusCodecId) {
        // Codec 101 goes to the engine with rate 60000 whatever its own record says; every other
        // id keeps the engine's rate.
        record.rate = kOpusBitRate;
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetCodec, OPUS Codec Bandwidth =" << record.rate
                                                                                           << self(this));
    }
    return record;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetCodec(IZeqMediaCodec* codec)
{
    CZeqObjectRef<IZeqMediaCodec> previous;
    // The new codec is put in place first and the old one kept in previous, so that a refusal by
    // the engine can be rolled back below.
    const CZeqObjectRef<IZeqMediaCodec> current = ReplaceCodec(codec, &previous);
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::SetCodec  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    int32_t codecId = kOpusCodecId;
    if (ChooseEngineCodecId(current.Get(), codecId) != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    // Ids 105 and 106 pass only while m_bEnableHexel is true. It starts false, so they are turned
    // down until it is set.
    if (!m_bEnableHexel && (codecId == 105 || codecId == 106)) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::SetCodec, failed to set codec because Hexel is disabled"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    // The record holds only a codec the engine took, so the same codec
    // again after a refusal reaches the engine again.
    if (codecId == CodecRecord().pltype)
        return ZEQ_S_OK;
    const TavAECodecInst record = MakeCodecRecord(*engine, codecId);
    // A missing channel manager counts as a refusal: -1 leads to the same restore and ZEQ_E_FAIL
    // as an engine error.
    const int32_t answer = m_channelMgr ? m_channelMgr->SetSharingCodec(record) : -1;
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::SetCodec, the engine refused the codec, codec id:"
                             << codecId << ",result:" << answer << self(this));
        // Puts the former codec back, so that the track does not go on naming one the engine
        // turned down.
        RestoreCodec(previous, current.Get());
        return ZEQ_E_FAIL;
    }
    StoreCodecRecord(record);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::CreateTrackvaultEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    const uint32_t callId = IdentityCallId();
    // The entity belongs to one call. Asking again for the same call keeps it and returns
    // ZEQ_S_FALSE, which is not a failure; a different call id releases it and creates a new one.
    if (m_pTrackvaultEntity && m_pTrackvaultEntity->GetCallId() == callId) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::CreateTrackvaultEntity, same CallId to create. Do nothing"
                            << TrackCid{callId} << self(this));
        return ZEQ_S_FALSE;
    }
    if (m_pTrackvaultEntity) {
        (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityAudioSlide, callId, m_pTrackvaultEntity);
        m_pTrackvaultEntity = nullptr;
    }
    // Filled through a local, so the member is set only on success. After a failure it stays null
    // and a later call can try again.
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(zeqStore::kEntityAudioSlide, callId, &entity);
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::InCreateTrackvaultEntity, create TrackvaultEntity failed!"
                             << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::CreateTrackvaultEntity, trackvault created with callId="
                        << callId << "mediaEntityType = ZeqMediaType_ContentAudio"
                        << " m_pAudioStatInfo = " << static_cast<const void*>(entity) << TrackCid{callId}
                        << self(this));
    return result;
}

ZEQRESULT CZeqLocalAudioSharingTrack::UpdateIdentityToInstances()
{
    // The work is done in the shared steps class, which is a friend so that it can reach this
    // track's private members; the text only labels its trace lines.
    return CZeqLocalAudioTrackSteps::UpdateIdentity(*this, "CZeqLocalAudioSharingTrack::UpdateIdentityToInstances()");
}

} // namespace zeq
