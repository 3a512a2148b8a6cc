/*
 * Runs the life cycle and the platform side of an audio track that is fed by pushed samples. Init
 * makes a record channel with its transport and installs the track as the engine's capture
 * platform; UnInit undoes this once, and the destructor also clears what a half-finished Init
 * left. Start leaves the engine alone: it clears the stored format, so that the first push sees a
 * change and restarts recording. GetDefaultFormat then reports the pushed format to the engine,
 * StartCapture and StopCapture switch the transport's sending, and SetSink supplies the target the
 * pushes write into.
 */
#include "ZeqLocalAudioExternalTrack.h"

#include <new>

#include "ZeqExternalCaptureHolders.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// Audio-module answers to null arguments of the platform operations.
constexpr int32_t kPlatformNullFormat = static_cast<int32_t>(0x46014149);
constexpr int32_t kPlatformNullDevice = static_cast<int32_t>(0x46014152);
} // namespace

CZeqLocalAudioExternalTrack::CZeqLocalAudioExternalTrack(std::weak_ptr<ITavAudioEngine> engine)
    : CZeqLocalAudioTrack(std::move(engine))
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::CZeqLocalAudioExternalTrack begin" << self(this));
    // A new track counts as stopped and not initialised, so Stop and UnInit do nothing until Start
    // and Init have run.
    m_bInited = false;
    m_bStoped = true;
    // -1 is none of the payload types for which HandTimestamp passes a timestamp on. A zero here
    // would read as G.711 u-law, a type it does accept.
    m_stCodecInst.pltype = -1;
    (void)ResetStatistic();
    const auto locked = m_pEngine.lock();
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    // Both managers stay null when the engine is gone or no hook can be made, which is why their
    // later uses test them first.
    if (locked && hook) {
        m_pAudioDeviceManager.Store(hook->GetInterfaceV11(locked));
        m_pAudioChannelManager.Store(hook->GetChannelManagerInterfaceV11(locked));
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::CZeqLocalAudioExternalTrack end. m_pAudioDeviceManager="
                        << static_cast<const void*>(m_pAudioDeviceManager.get()) << ", m_pAudioChannelManager="
                        << static_cast<const void*>(m_pAudioChannelManager.get()) << self(this));
}

// The engine stays alive until the renderer transports and the clip mixer
// are out of it: UnInit removes them while this holds the engine (or here,
// for a track never initialised), since UnInit lets go of the reference the
// microphone track's destructor would remove them with.
CZeqLocalAudioExternalTrack::~CZeqLocalAudioExternalTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::~CZeqLocalAudioExternalTrack begin" << self(this));
    const auto keptEngine = m_pEngine.lock();
    (void)UnInit();
    // A track whose Init failed half-way may have made a record channel.
    DeleteRecordChannel("CZeqLocalAudioExternalTrack::~CZeqLocalAudioExternalTrack, DeleteRecordChannel failed, "
                        "channel=");
    RemoveEngineAdapters();
    (void)StopCapture();
    (void)CloseDevice();
    {
        // A push reads m_pSink under this mutex and answers ZEQ_E_FAIL when it finds null.
        CRkMutexGuard guard(m_mutexInput);
        m_pSink = nullptr;
    }
    // The managers were obtained from the engine, and keptEngine holds it until the destructor's
    // body ends, so they are let go of while it still exists.
    m_pAudioDeviceManager.reset();
    m_pAudioChannelManager.reset();
    m_pEngine.reset();
    // Everything is let go of: the microphone track's destructor has no
    // UnInit of its own left to run (nor an engine to miss).
    m_bUninitialised = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::~CZeqLocalAudioExternalTrack end" << self(this));
}

// Needs a live engine and no record channel yet. A missing transport is kept in `result` and
// returned only at the end: the platform is still installed and m_bInited set, so that UnInit has
// all of it to undo. A missing statistics thread returns at once, before the platform is taken
// over; m_bInited then stays false and the channel is left to the destructor.
ZEQRESULT CZeqLocalAudioExternalTrack::Init(bool bAcousticProcessing)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::Init(), begin" << TrackCid{IdentityCallId()} << self(this));
    const auto engine = m_pEngine.lock();
    // UnInit resets m_pEngine, so an Init after it ends here too.
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::Init, Audio engine [m_pEngine] is NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (m_iChannelId_Record != -1) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::Init(), Record channle has existed! m_iChannelId_Record="
                             << m_iChannelId_Record << self(this));
        return ZEQ_E_FAIL;
    }
    if (bAcousticProcessing)
        m_iChannelId_Record = engine->CreateRecordChannel(0);
    else if (m_pAudioChannelManager)
        m_iChannelId_Record = m_pAudioChannelManager->CreateCaptureChannel(0);
    (void)engine->SetAcousticProcessingForExternalCapture(bAcousticProcessing);
    ZEQRESULT result = ZEQ_S_OK;
    // The id is still -1 when the engine or manager made no channel, or when acoustic processing
    // is off and there is no channel manager to ask. No transport is made then, and the answer
    // becomes ZEQ_E_FAIL.
    if (!m_pRecordTransport && m_iChannelId_Record != -1) {
        m_pRecordTransport.reset(new (std::nothrow) CAudioDataTransport(m_iChannelId_Record, m_pEngine.Weak()));
    } else {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::Init(), m_pRecordTransport is NULL! m_pRecordTransport="
                             << static_cast<const void*>(m_pRecordTransport.get()) << self(this));
        result = ZEQ_E_FAIL;
    }
    if (!AcquireStatThread()) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::Init(), Failed to GetSingletonThread a statics thread"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    // The engine has one capture platform: this track takes it over from
    // any other, and that one leaves it alone when it ends.
    int32_t installed = 0;
    // The table compares holders by address, so UnInit has to give the slot back with the same
    // `this` and the same engine key. Take runs the lambda before it returns, so `installed` is
    // set when it is read below.
    const bool displaced = CZeqExternalCaptureHolders::Take(m_pAdaptersEngine, this, [&] {
        installed = engine->SetExternalCapturePlatform(static_cast<ITavAeAudioCapturePlatform*>(this));
    });
    if (installed != 0)
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalAudioExternalTrack::Init, Audio engine [m_pEngine] failed to set external capture platform!"
            << self(this));
    if (displaced)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioExternalTrack::Init, the engine's external capture moves here from "
                               "another track"
                               << self(this));
    if (m_pAudioDeviceManager)
        (void)m_pAudioDeviceManager->SetCaptureMode(0);
    m_bInited = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Init(), end" << TrackCid{IdentityCallId()} << self(this));
    return result;
}

// The argument is ignored, since there is no device to start. On a running track this changes
// nothing and answers ZEQ_S_OK.
ZEQRESULT CZeqLocalAudioExternalTrack::Start(bool)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Start, Begin" << self(this));
    if (m_bStoped) {
        {
            CRkMutexGuard guard(m_mutexInput);
            // The cleared format matches no pushed one, so with a record channel the next push
            // restarts recording. The flag must go with it: while it is set, SameFormat no longer
            // compares the sample width, and a change from 16 to 8 bits would pass unnoticed.
            m_format = TavWaveFormat{};
            m_bNeedChangeDataType = false;
        }
        m_bStoped = false;
        m_uBitRate.store(0);
        if (corekit::IRkThread* const thread = m_pStatThread.load()) {
            // Stays -1 when there is no queue or no event, so that those cases are traced like a
            // refused send.
            int sent = -1;
            corekit::IRkEventQueue* queue = thread->GetEventQueue();
            // Without a queue nothing takes the event over, and it is disposed of here through
            // OnDestorySelf.
            auto* event = new (std::nothrow) CStartEvent(this);
            if (queue && event)
                sent = queue->SendEvent(event, 0);
            else if (event)
                event->OnDestorySelf();
            if (sent != 0)
                ZEQ_TRACE_ERROR_LINE(
                    "CZeqLocalAudioExternalTrack::Start, Failed to send start event to statics thread, ret = "
                    << sent << self(this));
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Start, end" << self(this));
    return ZEQ_S_OK;
}

// Only the first Stop after a Start sends the stop event and stops the engine's recording. The
// channel, the transport and the installed platform stay, so Start can follow without another
// Init.
ZEQRESULT CZeqLocalAudioExternalTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Stop, Begin" << self(this));
    if (!m_bStoped) {
        m_bStoped = true;
        if (m_pStatThread.load())
            (void)HandOverStopEvent("CZeqLocalAudioExternalTrack::Stop, Failed to send stop event to sending thread",
                                    "CZeqLocalAudioExternalTrack::Stop, failed to allocate stop event");
        if (const auto engine = m_pEngine.lock())
            (void)engine->StopRecord();
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Stop, end" << self(this));
    return ZEQ_S_OK;
}

// Answers ZEQ_S_OK in every case; a failure on the way is at most traced. The engine reference
// goes last, because Stop and the return of the capture slot both lock it.
ZEQRESULT CZeqLocalAudioExternalTrack::UnInit()
{
    // One UnInit of several at once lets go of everything.
    if (!m_bInited.exchange(false))
        return ZEQ_S_OK;
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::Uninit(), begin" << TrackCid{IdentityCallId()} << self(this));
    (void)CZeqLocalAudioExternalTrack::Stop();
    (void)CZeqLocalAudioExternalTrack::CloseMediaDevice();
    // The timer stops before the transport its tick reads goes (a refused
    // stop event may have left it running through Stop).
    if (m_pStatThread.load())
        (void)HandOverStopEvent("CZeqLocalAudioExternalTrack::Uninit(), Failed to send stop event to sending thread",
                                "CZeqLocalAudioExternalTrack::Uninit(), failed to allocate stop event");
    if (const auto transport = m_pRecordTransport.Load()) {
        // The transport drops its pointer before the track releases its reference, or it could go
        // on using a channel that is gone.
        transport->SetRTPChnnel(nullptr);
        velo::IRTPChannel* channel = nullptr;
        {
            // The exchange leaves null behind, so this reference is released once, and Release
            // runs after the mutex is free.
            CRkMutexGuard guard(m_mutexRTPChannel);
            channel = m_pRTPChannel.exchange(nullptr);
        }
        if (channel)
            channel->Release();
    }
    {
        CRkMutexGuard guard(m_mutexInput); // a push reads the transport
        m_pRecordTransport.reset();
    }
    // Once its transport has let go of it.
    DeleteRecordChannel("CZeqLocalAudioExternalTrack::Uninit, DeleteRecordChannel failed, channel=");
    // Only while this track holds it: a track that took it over since goes
    // on capturing.
    if (const auto engine = m_pEngine.lock()) {
        (void)CZeqExternalCaptureHolders::GiveBack(m_pAdaptersEngine, this, [&] {
            if (engine->SetExternalCapturePlatform(nullptr) != 0)
                ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::Uninit, Audio engine [m_pEngine] failed to set "
                                     "external capture platform to NULL!"
                                     << self(this));
        });
    }
    ReleaseStatThread();
    ReleaseEntity();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::Uninit(), end" << TrackCid{IdentityCallId()} << self(this));
    // The engine is not reached again: it lets go of the adapters now.
    RemoveEngineAdapters();
    CRkMutexGuard guard(m_mutexInput); // a push locks the engine
    m_pEngine.reset();
    return ZEQ_S_OK;
}

// Without the input mutex: the engine's codec calls wait for the record
// channel, whose delivery into renderers and processing objects a push
// runs with that mutex held. A push reads the payload type from the codec
// record, which SetCodec replaces whole.
ZEQRESULT CZeqLocalAudioExternalTrack::SetCodec(IZeqMediaCodec* codec)
{
    // The base class goes first, since the payload type is read from the record it leaves. The
    // channel manager hears of the type only when that succeeded, and its answer then replaces the
    // result; without a manager the base's answer stands.
    ZEQRESULT result = CZeqLocalAudioTrack::SetCodec(codec);
    int32_t payloadType = CodecRecord().pltype;
    if (result == ZEQ_S_OK) {
        if (const auto channelManager = m_pAudioChannelManager.Load())
            result = channelManager->SetCaptureChannelCodec(&payloadType);
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::SetCodec, payload type:" << payloadType << ",result:" << result
                                                                               << self(this));
    return result;
}

// Recording is stopped around the change. The answer is SetCodec's alone: a refused restart shows
// in m_bStoped, not in the result, and a running track is restarted even when the codec was
// refused.
ZEQRESULT CZeqLocalAudioExternalTrack::SwitchCodec(IZeqMediaCodec* codec)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::SwitchCodec, pCodec = " << static_cast<const void*>(codec)
                                                                              << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::SwitchCodec, Audio engine [m_pEngine] is NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    (void)engine->StopRecord();
    const ZEQRESULT result = SetCodec(codec);
    // The order of the test matters: on a stopped track StartRecord is not called at all.
    if (!m_bStoped && engine->StartRecord() != 0) {
        // Stopped by the engine's refusal: the timer ends with it, since Stop
        // on a stopped track does nothing.
        m_bStoped = true;
        if (m_pStatThread)
            (void)HandOverStopEvent(
                "CZeqLocalAudioExternalTrack::SwitchCodec, Failed to send stop event to sending thread");
    }
    return result;
}

// The caller receives a counted reference to the track itself and has to release it.
ZEQRESULT CZeqLocalAudioExternalTrack::GetExternalInputter(IZeqExternalInputter** ppInputter)
{
    if (!ppInputter) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::GetExternalInputter, Invalid arguments, ppInputter = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    *ppInputter = static_cast<IZeqExternalInputter*>(this);
    (*ppInputter)->AddRef();
    return ZEQ_S_OK;
}

// Only a flag in the transport changes, so sending can be stopped and resumed without a new Init.
// Without a record channel there is nothing to switch, which counts as success.
ZEQRESULT CZeqLocalAudioExternalTrack::OpenMediaDevice()
{
    if (m_iChannelId_Record == -1)
        return ZEQ_S_OK;
    if (const auto transport = m_pRecordTransport.Load())
        transport->m_bStopSending.store(false);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::OpenMediaDevice, start send, m_iChannelId_Record = "
                        << m_iChannelId_Record << self(this));
    return ZEQ_S_OK;
}

// The destructor comes here again after UnInit, when the transport may already be gone, hence the
// null check.
ZEQRESULT CZeqLocalAudioExternalTrack::CloseMediaDevice()
{
    if (m_iChannelId_Record == -1)
        return ZEQ_S_OK;
    if (const auto transport = m_pRecordTransport.Load())
        transport->m_bStopSending.store(true);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::CloseMediaDevice, Stop send, m_iChannelId_Record = "
                        << m_iChannelId_Record << self(this));
    return ZEQ_S_OK;
}

// Accepts every format; the sample width is checked when a push arrives, in TakeFormat.
int32_t CZeqLocalAudioExternalTrack::IsFormatSupport(const TavWaveFormat&) { return 0; }

// This is how the engine learns what the application pushes. StoreFormat records 8-bit and 32-bit
// pushes as 16-bit, the width the sink receives. Between Start and the first push that changes the
// format, the cleared values are reported.
int32_t CZeqLocalAudioExternalTrack::GetDefaultFormat(TavWaveFormat* format)
{
    if (!format)
        return kPlatformNullFormat;
    // Keeps a push from replacing the format halfway through the copy. The push that restarts
    // recording has released this mutex by then, so the engine may call from any thread.
    CRkMutexGuard guard(m_mutexInput);
    format->cbSize = sizeof(TavWaveFormat);
    format->wFormatTag = 1;
    format->nChannels = m_format.nChannels;
    format->nSamplesPerSec = m_format.nSamplesPerSec;
    format->wBitsPerSample = m_format.wBitsPerSample;
    // For 32-bit stereo pushed at 48000 Hz the stored width is 16, so the block is 16 * 2 / 8 = 4
    // bytes and the rate below 4 * 48000 = 192000 bytes per second.
    format->nBlockAlign = static_cast<uint16_t>(m_format.wBitsPerSample * m_format.nChannels / 8);
    format->nAvgBytesPerSec = format->nBlockAlign * m_format.nSamplesPerSec;
    return 0;
}

// There is no device to open, and the format is neither checked nor kept.
int32_t CZeqLocalAudioExternalTrack::OpenDevice(TavWaveFormat* format) { return format ? 0 : kPlatformNullFormat; }

int32_t CZeqLocalAudioExternalTrack::CloseDevice()
{
    (void)StopCapture();
    return 0;
}

// Samples arrive by push, so starting capture only lets the transport send.
int32_t CZeqLocalAudioExternalTrack::StartCapture()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::StartCapture, begin." << self(this));
    (void)OpenMediaDevice();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::StartCapture,end." << self(this));
    return 0;
}

int32_t CZeqLocalAudioExternalTrack::StopCapture()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::StopCapture, begin." << self(this));
    (void)CloseMediaDevice();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::StopCapture,end." << self(this));
    return 0;
}

// The device is not stored: any non-null one is accepted without effect.
int32_t CZeqLocalAudioExternalTrack::SetDevice(const TavAEdeviceID* device)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioExternalTrack::SetDevice, begin." << self(this));
    if (!device) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::SetDevice,Set device to NULL." << self(this));
        return kPlatformNullDevice;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::SetDevice, end." << self(this));
    return 0;
}

int32_t CZeqLocalAudioExternalTrack::IsDeviceSet(const TavAEdeviceID*) { return 0; }

// The sink is a plain pointer that the track does not own. Null is accepted and makes later pushes
// fail. A push copies the pointer under this mutex and writes after releasing it.
int32_t CZeqLocalAudioExternalTrack::SetSink(ITavAeAudioDataSink* sink)
{
    CRkMutexGuard guard(m_mutexInput);
    m_pSink = sink;
    return 0;
}

} // namespace zeq
