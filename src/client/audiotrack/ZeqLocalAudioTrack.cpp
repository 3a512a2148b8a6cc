/*
 * Runs the local audio track from a record channel in the audio engine to the RTP channel. Init
 * makes the record channel, its transport and the statistics thread; Start checks for a capture
 * device, connects the transport and has the status sink begin capture; Stop and UnInit undo this,
 * and the destructor clears what a half-finished Init left. The engine is held weakly and locked
 * for each use, so methods must cope with its absence. A channel id of -1 means no channel, while
 * m_bInited and m_bStoped decide which calls still act.
 */
#include "ZeqLocalAudioTrack.h"

#include <cstdio>
#include <new>

#include "ZeqAudioEngineCodecIds.h"
#include "ZeqAudioStartAnswer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqStopwatch.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/IZeqAudioCodec.h"
#include "zeq/ZeqDeviceTypes.h"

namespace zeq {

namespace {

// AcquireStatThread and ReleaseStatThread both pass this name, so that the thread given back is
// the one that was taken.
constexpr const char* kStatThreadName = "low-pri-stat";
// The audio-module option that names the call of the record channel.
constexpr int32_t kAudioModuleCallIdOption = 2;
// The mixer of application clips sits at processing location 2 of the send
// side.
constexpr int32_t kSendMixLocation = 2;

} // namespace

// Two weak references name the same engine. UnInit resets m_pEngine so that later calls no longer
// reach the engine, while m_pAdaptersEngine stays usable for RemoveEngineAdapters, which the
// destructor runs once more.
CZeqLocalAudioTrack::CZeqLocalAudioTrack(std::weak_ptr<ITavAudioEngine> engine)
    : m_pEngine(engine), m_pAdaptersEngine(engine)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::CZeqLocalAudioTrack begin" << self(this));
    // A failed allocation gives null instead of throwing, which is why Start and Stop test the
    // pointer before they store through it.
    m_pAudioStatus = new (std::nothrow) std::atomic<uint32_t>(0);
    m_pMediaDataPlaybackManager = new (std::nothrow)
        CZeqMediaDataPlaybackManager(static_cast<ZeqMediaExternalProcessingLocation>(kSendMixLocation));
    if (m_pObserverManager)
        (void)m_pObserverManager->addObserverGroup<IZeqAudioEngineStatusObserver>();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::CZeqLocalAudioTrack end" << self(this));
}

// The order is what matters: first no callback may enter, then the engine lets go of the adapters,
// then the timer is cancelled, and only then is memory freed. A delete moved ahead of these steps
// would let the engine or a late tick use freed members.
CZeqLocalAudioTrack::~CZeqLocalAudioTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::~CZeqLocalAudioTrack begin" << self(this));
    m_pStartGate->Close();
    // The callbacks use the members below; none runs once this returns.
    for (int32_t subscription : m_vecSubscriptions)
        Unsubscribe(subscription);
    m_vecSubscriptions.clear();
    (void)UnInit();
    // A track whose Init failed half-way may have made a record channel.
    DeleteRecordChannel("CZeqLocalAudioTrack::~CZeqLocalAudioTrack, DeleteRecordChannel failed, channel=");
    // A track never initialised still takes its adapters out of the engine.
    RemoveEngineAdapters();
    // UnInit has stopped the timer on its thread; should that have failed,
    // no tick may reach the members freed below.
    (void)m_statTimer.Cancel(false);
    delete m_pAudioStatus;
    m_pAudioStatus = nullptr;
    // After a complete UnInit this is already empty; it matters for a track that was never inited
    // or whose Init failed, since UnInit then returns early.
    m_pEngine.reset();
    (void)RemoveAllExternalAudioDataRenders();
    (void)DeleteAllMediaExternalProcessing();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::~CZeqLocalAudioTrack end" << self(this));
    // The mixer's wrapper is looked up by this pointer, so the mixer goes only after the wrappers
    // have been deleted above.
    delete m_pMediaDataPlaybackManager;
    m_pMediaDataPlaybackManager = nullptr;
    // The manager leaves its groups to their owner.
    if (m_pObserverManager)
        (void)m_pObserverManager->removeObserverGroup<IZeqAudioEngineStatusObserver>();
}

// Takes the clip mixer and the renderer transports out of the engine before
// they are freed.
void CZeqLocalAudioTrack::RemoveEngineAdapters()
{
    const auto engine = m_pAdaptersEngine.lock();
    // The clip mixer carries a registered flag of its own and is handled before the other
    // wrappers. When the destructor calls again after UnInit, the flag is false and this part is
    // skipped.
    if (m_pMediaDataPlaybackManager && m_pMediaDataPlaybackManager->RegisteredFlag().load()) {
        CZeqMediaExternalProcessing* wrapper = FindMediaExternalProcessing(m_pMediaDataPlaybackManager);
        // The wrapper is marked only when the engine confirms the removal with 0; otherwise its
        // registration at this location still stands for the sweep below.
        if (engine && wrapper && engine->RemoveAudioDataExternalProcessing(wrapper, kSendMixLocation) == 0)
            wrapper->MarkUnregistered(kSendMixLocation);
        m_pMediaDataPlaybackManager->RegisteredFlag().store(false);
    }
    // Tested only here, because the mixer's flag above has to be cleared even when the engine is
    // gone.
    if (!engine)
        return;
    UnregisterAllMediaExternalProcessing(*engine);
    UnregisterAllRendererTransports(
        *engine, [](uint32_t type) { return RenderLocationOf(static_cast<int32_t>(type)); },
        "CZeqLocalAudioTrack::~CZeqLocalAudioTrack, RemoveAudioLocalDataTransport failed, type=");
}

ZEQRESULT CZeqLocalAudioTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // Each id is paired with the pointer to its own base part. With several bases these addresses
    // can differ, and once the pointer is a void* nothing can adjust it any more.
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqLocalAudioTrack, PrimaryPart()},
                                {IID_IZeqRTPPackObject, PacketPart()},
                                {IID_IZeqExternalInputter, static_cast<IZeqExternalInputter*>(this)}});
}

uint64_t CZeqLocalAudioTrack::ClockMs()
{
    // The division drops the remainder: 5250999 gives 5250.
    return static_cast<uint64_t>(timer_fact<corekit::tick_policy>::now()) / 1000u;
}

// The record channel comes first, since the transport is bound to its id; the statistics thread
// and the hook's managers follow. A return before the end leaves m_bInited false, so UnInit
// releases nothing and the destructor deletes the channel. After a complete UnInit the engine
// reference is empty, so the same track cannot be inited a second time.
ZEQRESULT CZeqLocalAudioTrack::Init(const uint32_t& callId)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::Init(), begin" << TrackCid{IdentityCallId()} << self(this));
    // Set ahead of the checks: a repeated Init on an inited track takes over the new call id,
    // creates nothing and returns ZEQ_S_OK.
    m_uCallId = callId;
    m_uQVFID4SI = 0;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::Init  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    if (m_bInited)
        return ZEQ_S_OK;
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    // The audio module learns the call the record channel belongs to: the
    // call given here, since the identity of a new track names none yet.
    char callIdText[16];
    // The largest id, 4294967295, needs 10 digits and the terminator, 11 bytes in all, so the text
    // is never cut and textLength is its true length.
    const int textLength = std::snprintf(callIdText, sizeof callIdText, "%u", callId);
    if (textLength > 0 && hook)
        (void)hook->SetAudioEngineOption(kAudioModuleCallIdOption, callIdText, static_cast<uint32_t>(textLength));
    // Overwriting the id would lose a channel that an earlier, half-finished Init made. Only
    // DeleteRecordChannel sets it back to -1.
    if (m_iChannelId_Record != -1) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Init(), Record channle has existed! m_iChannelId_Record="
                             << m_iChannelId_Record << self(this));
        return ZEQ_E_FAIL;
    }
    m_iChannelId_Record = engine->CreateRecordChannel(0);
    ZEQRESULT result = ZEQ_S_OK;
    if (!m_pRecordTransport && m_iChannelId_Record != -1) {
        // The transport gets a weak engine reference, so it does not keep the engine alive by
        // itself.
        m_pRecordTransport.reset(new (std::nothrow) CAudioDataTransport(m_iChannelId_Record, m_pEngine.Weak()));
    } else {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Init(), m_pRecordTransport is NULL! m_pRecordTransport="
                             << static_cast<const void*>(m_pRecordTransport.get()) << self(this));
        result = ZEQ_E_FAIL;
    }
    if (!AcquireStatThread()) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Init(), Failed to GetSingletonThread a statics thread"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    // The hook is optional: without one, the two managers simply are not set here.
    if (hook) {
        m_pAudioChannelManager.Store(hook->GetChannelManagerInterfaceV11(engine));
        m_pAudioDeviceManager.Store(hook->GetInterfaceV11(engine));
    }
    // From here on UnInit does the full release, as it acts only when it finds this flag set.
    m_bInited = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Init(), end" << TrackCid{IdentityCallId()} << self(this));
    return result;
}

bool CZeqLocalAudioTrack::AcquireStatThread()
{
    // A thread already held is kept, so that one release in ReleaseStatThread is enough to match
    // it.
    if (m_pStatThread.load())
        return true;
    // Stays null if the factory gives no thread. That null is stored too, and the event code reads
    // it as "no thread".
    corekit::IRkThread* thread = nullptr;
    (void)corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kStatThreadName, thread, -1);
    m_pStatThread.store(thread);
    return thread != nullptr;
}

void CZeqLocalAudioTrack::ReleaseStatThread()
{
    // The exchange shows the pointer to one caller only, so two releases at once cannot give the
    // thread back twice.
    if (corekit::IRkThread* const thread = m_pStatThread.exchange(nullptr))
        (void)corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kStatThreadName, thread);
}

// Needs an engine, a record channel, at least one capture device and a sink, in that order. With
// bStartDevice false the transport is still connected and the start time taken, but the sink is
// not told and m_bStoped is not changed here.
ZEQRESULT CZeqLocalAudioTrack::Start(bool bStartDevice)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::Start  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::Start, start" << TrackCid{IdentityCallId()} << self(this));
    if (m_pAudioStatus)
        m_pAudioStatus->store(0);
    m_uLastCaptureCount.store(0);
    if (m_iChannelId_Record == -1) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Start, m_iChannelId_Record is " << m_iChannelId_Record
                                                                                   << self(this));
        return ZEQ_E_FAIL;
    }
    ITAVDeviceEnumerator* enumerator = nullptr;
    (void)engine->GetDeviceEnumerator(&enumerator);
    if (!enumerator) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Start, can't get device enumerator. " << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t count = enumerator->GetCaptureDeviceCount();
    // Only the count is needed, so the reference is given back before the return below could leave
    // it behind.
    enumerator->Release();
    if (count < 1) {
        // The line ends with the code, as readers of the trace match it.
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Start, it hasn't any audio capture devices, return error: "
                             << ZEQ_E_AUDIO_NO_CAPTURE_DEVICE);
        return ZEQ_E_AUDIO_NO_CAPTURE_DEVICE;
    }
    (void)engine->SetDropSeconds(m_iChannelId_Record, 1000, m_bEnableDropSeconds);
    // The transport takes its own reference; the channel is read under its
    // lock and handed over outside it, since the transport's lock is taken
    // by the send thread while it calls the channel.
    if (const auto transport = m_pRecordTransport.Load()) {
        // Adopt takes over the reference that AcquireRTPChannel gives instead of adding one, so it
        // is dropped at the end of this block.
        const CZeqObjectRef<velo::IRTPChannel> channel = CZeqObjectRef<velo::IRTPChannel>::Adopt(AcquireRTPChannel());
        if (channel)
            transport->SetRTPChnnel(channel.Get());
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::Start, Start send, m_iChannelId_Record = " << m_iChannelId_Record
                                                                                           << self(this));
    // A sink is required even when bStartDevice is false.
    if (!m_pAudioTrackStatusSink)
        return ZEQ_E_FAIL;
    const ZEQRESULT result = bStartDevice ? StartCaptureEngine() : ZEQ_S_OK;
    m_uStartTimeMs.store(ClockMs());
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Start(bStartDevice) end, ret="
                        << result << ",bStartDevice = " << bStartDevice << ",  there are " << count
                        << " microphones in this system." << self(this));
    return result;
}

// The capture is started by the sink and not by a direct engine call. Only an answer of ZEQ_S_OK
// clears m_bStoped; a refusal leaves the flag as it was, so Stop does not take a refused start for
// a running one.
ZEQRESULT CZeqLocalAudioTrack::StartCaptureEngine()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::StartCaptureEngine(), begin" << TrackCid{IdentityCallId()} << self(this));
    ZEQRESULT result = ZEQ_E_FAIL;
    // Loaded once, so that the pointer tested is also the pointer called, even if
    // SetAudioTrackStatusSink stores another meanwhile.
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
    if (m_iChannelId_Record != -1 && sink) {
        const ZEQRESULT answer = sink->AudioTrackStatusChanged(AUDIO_LOCALTRACK_START, m_uCallId, m_iChannelId_Record);
        if (answer == ZEQ_S_OK) {
            m_bStoped = false;
            result = ZEQ_S_OK;
        } else {
            // The sink's own code goes to the trace only; the caller gets what
            // ZeqAudioStartFailure makes of it.
            result = ZeqAudioStartFailure(answer, kZeqCaptureStartRefused);
            ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Start, StartSend failure, fail code "
                                 << answer << ", return error: " << result << self(this));
        }
    }
    (void)ResetStatistic();
    if (corekit::IRkThread* const thread = m_pStatThread.load()) {
        // Remains -1 in the trace if there was no queue or no event. An event without a queue must
        // destroy itself below, or it would leak.
        int posted = -1;
        corekit::IRkEventQueue* queue = thread->GetEventQueue();
        auto* event = new (std::nothrow) CStartEvent(this);
        if (queue && event)
            posted = queue->PostEvent(event, 128, 0);
        else if (event)
            event->OnDestorySelf();
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::StartCaptureEngine(bStartDevice), post start event to statics "
                            "thread, ret = "
                            << posted << TrackCid{IdentityCallId()} << self(this));
    }
    return result;
}

// Stops the capture and nothing else: the statistics event, the transport and the dumps are left
// alone, and m_bStoped is set only if the sink agrees. Stop deals with all of these and marks the
// track stopped whatever the sink answers.
ZEQRESULT CZeqLocalAudioTrack::StopCaptureEngine()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::StopCaptureEngine(), begin." << TrackCid{IdentityCallId()} << self(this));
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
    if (m_iChannelId_Record == -1 || !sink)
        return ZEQ_E_FAIL;
    const ZEQRESULT answer = sink->AudioTrackStatusChanged(AUDIO_LOCALTRACK_STOP, m_uCallId, m_iChannelId_Record);
    if (answer != ZEQ_S_OK)
        return answer;
    m_bStoped = true;
    return ZEQ_S_OK;
}

// Hands the stop event to the statistics thread and waits for it to have
// run; the queue's answer.
ZEQRESULT CZeqLocalAudioTrack::HandOverStopEvent(const char* failureLine, const char* allocationLine)
{
    corekit::IRkThread* const thread = m_pStatThread.load();
    // Without a thread no timer event can be running there, which counts as success.
    if (!thread)
        return ZEQ_S_OK;
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    auto* event = new (std::nothrow) CStopEvent(this);
    // Only UnInit passes an allocationLine; for Stop the failure shows just in the returned code.
    if (!event) {
        if (allocationLine)
            ZEQ_TRACE_ERROR_LINE(allocationLine << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    // Remains -1 if the thread has no queue, and the event then has to destroy itself.
    int sent = -1;
    if (queue)
        sent = queue->SendEvent(event, 0);
    else
        event->OnDestorySelf();
    if (sent != 0)
        ZEQ_TRACE_ERROR_LINE(failureLine << ", ret=" << sent << self(this));
    return sent;
}

// Ends only the dumps whose flag is set, each by way of SetOption. The flag is cleared whatever
// SetOption answers, so a second call finds nothing to do.
void CZeqLocalAudioTrack::EndDumps()
{
    bool off = false;
    uint32_t zero = 0;
    // The rows hold references because an atomic cannot be copied and the member itself has to be
    // cleared.
    const struct {
        std::atomic<bool>& flag;
        ZeqTrackOption option;
    } dumps[] = {{m_bDumpAllFile, static_cast<ZeqTrackOption>(121)},
                 {m_bDumpType2File, static_cast<ZeqTrackOption>(122)},
                 {m_bDumpType3File, static_cast<ZeqTrackOption>(123)},
                 {m_bDumpType4File, static_cast<ZeqTrackOption>(124)}};
    for (const auto& dump : dumps) {
        if (dump.flag) {
            (void)SetOption(dump.option, &off, sizeof off);
            dump.flag = false;
        }
    }
    // The key dump stands apart from the table because it is ended by a four-byte time of 0 and
    // not by a one-byte switch.
    if (m_bKeyDumpFile) {
        (void)SetOption(ZeqTrackOption_KeyDumpTime, &zero, sizeof zero);
        m_bKeyDumpFile = false;
    }
}

// First the dumps end, then the statistics thread runs its stop event, then the transport loses
// its RTP channel, and last the sink ends the capture. A failed event or a sink that refuses is
// only traced: past the engine check the track counts as stopped and the answer is ZEQ_S_OK.
ZEQRESULT CZeqLocalAudioTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Stop, enter." << TrackCid{IdentityCallId()} << self(this));
    // This comes before the engine check, so stopping a stopped track succeeds even when the
    // engine is gone.
    if (m_bStoped)
        return ZEQ_S_OK;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::Stop  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    EndDumps();
    if (m_pAudioStatus)
        m_pAudioStatus->store(0);
    m_uLastCaptureCount.store(0);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Stop, start." << TrackCid{IdentityCallId()} << self(this));
    ZEQRESULT sent = ZEQ_S_OK;
    if (m_pStatThread.load())
        sent = HandOverStopEvent("CZeqLocalAudioTrack::Stop, Failed to send stop event to sending thread");
    if (m_iChannelId_Record != -1) {
        if (const auto transport = m_pRecordTransport.Load()) {
            // Only the transport forgets the channel. The track keeps m_pRTPChannel, so that a
            // later Start can connect it again.
            if (m_pRTPChannel.load())
                transport->SetRTPChnnel(nullptr);
        }
        IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
        if (sink && sink->AudioTrackStatusChanged(AUDIO_LOCALTRACK_STOP, m_uCallId, m_iChannelId_Record) != ZEQ_S_OK)
            ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::Stop, Stop record unsuccessfully:" << m_iChannelId_Record
                                                                                          << self(this));
    }
    m_bStoped = true;
    m_uStartTimeMs.store(0);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Stop, end, ret="
                        << ", ret=" << sent << TrackCid{IdentityCallId()} << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::CloseMediaDevice()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::CloseMediaDevice(), begin" << TrackCid{IdentityCallId()} << self(this));
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
    // After a complete Stop the flag is true and the sink is not told twice. A Stop that gave up
    // because the engine had expired leaves the flag false, and then the message is sent from
    // here.
    if (!m_bStoped && sink &&
        sink->AudioTrackStatusChanged(AUDIO_LOCALTRACK_STOP, m_uCallId, m_iChannelId_Record) != ZEQ_S_OK)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::CloseMediaDevice, Stop record unsuccessfully:" << m_iChannelId_Record
                                                                                                  << self(this));
    m_bStoped = true;
    // The engine has stopped the channel; nothing records into it again.
    DeleteRecordChannel("CZeqLocalAudioTrack::CloseMediaDevice, DeleteRecordChannel failed, channel=");
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::CloseMediaDevice(), end" << TrackCid{IdentityCallId()} << self(this));
    return ZEQ_S_OK;
}

void CZeqLocalAudioTrack::DeleteRecordChannel(const char* failureLine)
{
    // Reading the id and writing -1 in one step means that of several callers just one deletes the
    // channel; the others return at the test below. If the engine is gone, the id is merely
    // forgotten.
    const int32_t channel = m_iChannelId_Record.exchange(-1);
    if (channel == -1)
        return;
    const auto engine = m_pEngine.lock();
    if (engine && engine->DeleteRecordChannel(channel) != 0)
        ZEQ_TRACE_ERROR_LINE(failureLine << channel << self(this));
}

void CZeqLocalAudioTrack::ReleaseEntity()
{
    // The same mutex guards CreateTrackvaultEntity, so an entity cannot be released while another
    // is being put in its place.
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (!m_pTrackvaultEntity)
        return;
    (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityMainAudio, IdentityCallId(), m_pTrackvaultEntity);
    m_pTrackvaultEntity = nullptr;
}

// Without the audio engine the track still lets go of its thread, its
// transport's channel and its entity: a track that outlives the engine of
// its call must not keep a timer ticking.
// A track already let go of (a second UnInit, or the destructor after the
// application's own) says nothing: the first UnInit reset the engine
// reference, so its absence is no misuse then.
ZEQRESULT CZeqLocalAudioTrack::UnInit()
{
    if (m_bUninitialised)
        return ZEQ_S_OK;
    const auto engine = m_pEngine.lock();
    if (!engine)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::UnInit  m_pEngine expired!" << self(this));
    // One UnInit of several at once lets go of everything; the others find
    // the track not inited.
    if (!m_bInited.exchange(false))
        return engine ? ZEQ_S_OK : ZEQ_E_FAIL;
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioTrack::Uninit(), begin" << TrackCid{IdentityCallId()} << self(this));
    // Each of the two calls after these resets can return early: Stop on a stopped track or
    // without an engine, before its stop event is sent. That is why the event is handed over once
    // more further down, before the transport goes.
    m_pAudioChannelManager.reset();
    m_pAudioDeviceManager.reset();
    (void)Stop();
    (void)CloseMediaDevice();
    // The timer stops before the transport and the entity it reports to go.
    if (m_pStatThread)
        (void)HandOverStopEvent("CZeqLocalAudioTrack::Uninit(), Failed to send stop event to sending thread",
                                "CZeqLocalAudioTrack::Uninit(), failed to allocate stop event");
    if (const auto transport = m_pRecordTransport.Load()) {
        transport->SetRTPChnnel(nullptr);
        velo::IRTPChannel* channel = nullptr;
        {
            CRkMutexGuard guard(m_mutexRTPChannel);
            // Taken out under the lock but released outside it, so that the channel's own code
            // does not run while m_mutexRTPChannel is held.
            channel = m_pRTPChannel.exchange(nullptr);
        }
        if (channel)
            channel->Release();
    }
    m_pRecordTransport.reset();
    ReleaseEntity();
    // The thread goes back only after the stop event has been handed over, since ReleaseStatThread
    // clears the pointer that HandOverStopEvent needs.
    ReleaseStatThread();
    // Must follow Stop and CloseMediaDevice, because both pass m_uCallId to the sink.
    m_uCallId = 0xFFFFFFFFu;
    m_uQVFID4SI = 0;
    // Lets a second UnInit return ZEQ_S_OK at once. A track that was never inited returns earlier
    // and does not get this mark.
    m_bUninitialised = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::Uninit(), end" << TrackCid{IdentityCallId()} << self(this));
    // The engine is not reached again: it lets go of the adapters now, before
    // the track that owns them can be freed.
    RemoveEngineAdapters();
    // From now on Init, Start and SetCodec fail with ZEQ_E_FAIL at their engine check.
    // m_pAdaptersEngine is left as it is for the destructor.
    m_pEngine.reset();
    return engine ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqLocalAudioTrack::SetRTPChannel(velo::IRTPChannel* channel)
{
    (void)CZeqAudioTrack<IZeqLocalAudioTrack>::SetRTPChannel(channel);
    // A living transport gets the new channel at once, together with the current m_uQVFID4SI.
    // Without a transport only the base class is told, and Start connects the channel later.
    if (const auto transport = m_pRecordTransport.Load()) {
        transport->SetRTPChnnel(channel);
        transport->m_uQVFID.store(m_uQVFID4SI);
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SetRTPChannel  SetQVFIdForSI, CSI = " << m_uQVFID4SI << self(this));
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::ChooseEnginePayloadType(IZeqMediaCodec* codec, int32_t& payloadType)
{
    return EngineCodecIdOf(codec, 101, payloadType);
}

// The record is made aside and stored whole: readers on other threads copy
// it under its mutex and never see half of it.
TavAECodecInst CZeqLocalAudioTrack::MakeCodecRecord(ITavAudioEngine& engine, int32_t payloadType)
{
    TavAECodecInst record = EngineCodecRecordOf(engine, payloadType);
    // Only 101 and 102 take rate and frame size from the engine; other types keep the values of
    // EngineCodecRecordOf. Each value is replaced only on an answer of 0, and the frame size is
    // not even asked for when the bandwidth query failed.
    if (payloadType == 101 || payloadType == 102) {
        int32_t bandwidth = 0;
        if (engine.GetCodecBandwidth(payloadType, bandwidth) == 0) {
            record.rate = bandwidth;
            int32_t frameSize = 0;
            if (engine.GetEncodeFrameSize(payloadType, frameSize) == 0)
                record.pacsize = frameSize;
        }
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SetCodec, Codec Bandwidth = " << record.rate << " ,Encoder framelen= "
                                                                                << record.pacsize << self(this));
    }
    uint8_t version = 0;
    if (engine.GetCodecVersion(payloadType, version) == 0)
        record.version = version;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SetCodec, payload type:" << payloadType << ", codec version = "
                                                                       << record.version << self(this));
    return record;
}

// The new codec is put in place first and the engine asked afterwards, so the previous one is held
// until the engine has answered and can be put back on a refusal.
ZEQRESULT CZeqLocalAudioTrack::SetCodec(IZeqMediaCodec* codec)
{
    CZeqObjectRef<IZeqMediaCodec> previous;
    // The reference keeps the codec alive through the whole call, even if another thread sets a
    // different one meanwhile.
    const CZeqObjectRef<IZeqMediaCodec> current = ReplaceCodec(codec, &previous);
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SetCodec  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    int32_t payloadType = 101;
    if (ChooseEnginePayloadType(current.Get(), payloadType) != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    // Types 105 and 106 pass only while m_bEnableHexel is set. The test stands before
    // SetSendCodec, so the engine is not asked for a codec that is switched off.
    if (!m_bEnableHexel && (payloadType == 105 || payloadType == 106)) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SetCodec, failed to set codec because Hexel is disabled"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    const TavAECodecInst record = MakeCodecRecord(*engine, payloadType);
    if (m_iChannelId_Record == -1) {
        // Without a channel the engine cannot be told. The record is stored all the same, so
        // readers see the codec asked for, while the caller gets ZEQ_E_FAIL.
        StoreCodecRecord(record);
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::SetCodec, failed to set codec because the channel not created"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t answer = engine->SetSendCodec(m_iChannelId_Record, record, m_bCodecDelaySwitch);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SetCodec, payload type:" << payloadType << ",result:" << answer
                                                                       << self(this));
    (void)engine->ApplySendCodec(m_iChannelId_Record, 0);
    // A codec the engine refused is not sent with: the caller must know,
    // and the track goes on describing the codec it sends with.
    if (answer != 0) {
        RestoreCodec(previous, current.Get());
        return ZEQ_E_FAIL;
    }
    StoreCodecRecord(record);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::SwitchCodec(IZeqMediaCodec* codec) { return SetCodec(codec); }

// The engine's own answer is not checked: ZEQ_S_OK means only that there was an engine to ask. The
// level is not preset here, unlike in GetVoiceDBLevel.
ZEQRESULT CZeqLocalAudioTrack::GetVoiceLevel(uint32_t& level)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::GetVoiceLevel  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    (void)engine->GetCaptureVoiceLevel(level);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::GetVoiceDBLevel(int32_t& level)
{
    // Written before the engine check, so the caller reads a defined level even when the call
    // fails.
    level = -127;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::GetVoiceLevel  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    float dbLevel = -127.0f;
    (void)engine->GetCaptureVoiceDBLevel(dbLevel);
    // The cast cuts towards zero: -35.7 becomes -35.
    level = static_cast<int32_t>(dbLevel);
    return ZEQ_S_OK;
}

// The base class gets the label even without an engine, and the result is ZEQ_S_OK either way.
ZEQRESULT CZeqLocalAudioTrack::SetTrackLabel(uint32_t label)
{
    (void)CZeqAudioTrack<IZeqLocalAudioTrack>::SetTrackLabel(label);
    if (const auto engine = m_pEngine.lock())
        (void)engine->SetSendTrackLabel(label);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SetAudioTrackStatusSink, pSink = " << static_cast<const void*>(pSink)
                                                                                 << self(this));
    // Since null is refused, a sink can be replaced but not taken away.
    if (!pSink)
        return ZEQ_E_POINTER;
    // Only the bare pointer is stored and no reference is taken here, so the sink must stay alive
    // for as long as the track may call it, which includes UnInit and the destructor.
    m_pAudioTrackStatusSink.store(pSink);
    return ZEQ_S_OK;
}

// The three calls below share this path. It needs both a record channel and a sink, and turns
// every answer but ZEQ_S_OK into ZEQ_E_FAIL, so the sink's own code does not reach the caller.
ZEQRESULT CZeqLocalAudioTrack::TellSink(AUDIOTRACKSTATUS status, long reserved)
{
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink.load();
    if (m_iChannelId_Record == -1 || !sink)
        return ZEQ_E_FAIL;
    return sink->AudioTrackStatusChanged(status, m_uCallId, reserved) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqLocalAudioTrack::DisposeAudioUnit4IOS()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::DisposeAudioUnit4IOS(), begin" << TrackCid{IdentityCallId()}
                                                                             << self(this));
    return TellSink(AUDIO_LOCALTRACK_DISPOSE, m_iChannelId_Record);
}

ZEQRESULT CZeqLocalAudioTrack::SpecialInit4LocalAudioTrack()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::SpecialInit4LocalAudioTrack(), begin" << TrackCid{IdentityCallId()}
                                                                                    << self(this));
    return TellSink(AUDIO_LOCALTRACK_SPECIALINIT, m_iChannelId_Record);
}

ZEQRESULT CZeqLocalAudioTrack::MandatoryStartOrStopAudioUnit(bool bStart)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::MandatoryStartOrStopAudioUnit(),bStart"
                        << bStart << TrackCid{IdentityCallId()} << self(this));
    // Unlike the two calls above, this one passes 0 and not the channel id as the last argument;
    // TellSink still requires a channel.
    return TellSink(bStart ? AUDIO_LOCALTRACK_MANDATORY_START : AUDIO_LOCALTRACK_MANDATORY_STOP, 0);
}

// Holds at most one entity, for the call that the identity names. For the same call it answers
// ZEQ_S_FALSE and keeps the entity; for another call the old one is released before the new one is
// made. The mutex spans test, release and store, so ReleaseEntity cannot come in between.
ZEQRESULT CZeqLocalAudioTrack::CreateTrackvaultEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    const uint32_t callId = IdentityCallId();
    if (m_pTrackvaultEntity && m_pTrackvaultEntity->GetCallId() == callId) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::CreateTrackvaultEntity, same CallId to create. Do nothing"
                            << TrackCid{callId} << self(this));
        return ZEQ_S_FALSE;
    }
    if (m_pTrackvaultEntity) {
        (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityMainAudio, callId, m_pTrackvaultEntity);
        // Cleared at once, so that a failed creation below leaves null behind and not a released
        // entity.
        m_pTrackvaultEntity = nullptr;
    }
    // Kept in a local until the result has been checked, so that the member does not take a
    // pointer from a failed creation.
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(zeqStore::kEntityMainAudio, callId, &entity);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::CreateTrackvaultEntity, trackvault created with callId="
                        << callId << " type = ZeqMediaType_MainAudio" << TrackCid{callId} << self(this));
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioTrack::CreateTrackvaultEntity, create TrackvaultEntity failed!"
                             << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    return result;
}

ZEQRESULT CZeqLocalAudioTrack::UpdateIdentityToInstances()
{
    return CZeqLocalAudioTrackSteps::UpdateIdentity(*this, "CZeqLocalAudioTrack::UpdateIdentityToInstances()");
}

} // namespace zeq
