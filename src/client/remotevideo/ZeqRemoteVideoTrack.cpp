/*
 * Runs one received video stream's listen channel from creation to deletion. Init obtains the
 * engine through the hook and creates a channel for the default codec, leaving the track Stopped;
 * Start then configures the channel, attaches the renderers and goes Live, and Stop undoes that.
 * SetCodec swaps the channel for one made for another codec and is refused while Live. Calls into
 * the channel go through WithChannel, which holds a reference but no lock, so a method running
 * while no channel exists either reports that or records its value for the next one. UnInit
 * deletes the channel before it gives the engine back.
 */
#include "ZeqRemoteVideoTrack.h"

#include <memory>
#include <new>

#include "ZeqDefaultSlots.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqTrace.h"
#include "ZeqVideoCodec.h"
#include "kodo/VyrResult.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqMediaSyncController.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

// Init uses this entry twice, for the codec object that GetCodec hands out and for the type of the
// first channel, so the two agree until SetCodec replaces both.
const ZeqVideoCodecStruct kDefaultCodec = {ZeqCodecType_Video1, "H264-SVC", 8, 97, 90000};
constexpr int32_t kListenOptionHardwareDecoder = 9;

// The track's own reference on a channel the engine made; the engine keeps
// its reference until DeleteVideoListenChannel. The count is reached
// through the provider view, one of the channel's two counted bases.
[[nodiscard]] std::shared_ptr<kodo::IVyrVideoListenChannel> HoldChannel(kodo::IVyrVideoListenChannel* channel)
{
    // The reference is taken before the shared_ptr exists. If the shared_ptr cannot allocate its
    // control block, its constructor runs the deleter on the pointer, so the count stays balanced
    // on that path too.
    static_cast<kodo::IVyrVideoProvider*>(channel)->AddRef();
    return {channel, [](kodo::IVyrVideoListenChannel* c) { static_cast<kodo::IVyrVideoProvider*>(c)->Release(); }};
}

// The library's results all carry 0x46 in their top byte.
[[nodiscard]] bool IsZeqResult(int32_t result) { return (static_cast<uint32_t>(result) >> 24) == 0x46u; }

} // namespace

CZeqRemoteVideoTrack::CZeqRemoteVideoTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteVideoTrack::CZeqRemoteVideoTrack begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::CZeqRemoteVideoTrack end" << self(this));
}

// Virtual dispatch inside a destructor stops at the class being destroyed, so the UnInit called
// here is this class's own and not an override further down. Repeating it after an explicit UnInit
// is expected: the engine, codec and sync controller pointers are null by then and their branches
// are skipped.
CZeqRemoteVideoTrack::~CZeqRemoteVideoTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteVideoTrack::~CZeqRemoteVideoTrack begin" << TrackCid{m_uCallId} << self(this));
    (void)UnInit();
    // The allocator was passed to the engine when the channel was created, so it is released after
    // UnInit has deleted that channel. UnInit itself leaves it alone, which lets a later Init use
    // it again.
    if (m_pIVyrVideoSampleAllocator) {
        m_pIVyrVideoSampleAllocator->Release();
        m_pIVyrVideoSampleAllocator = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::~CZeqRemoteVideoTrack end" << self(this));
}

ZEQRESULT CZeqRemoteVideoTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // The caller receives an untyped pointer, so each identifier must be paired with the address
    // of the matching base. With several bases these addresses differ, and handing out plain
    // `this` for the sync or packet interface would make the caller use the wrong function table.
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqRemoteVideoTrack, PrimaryPart()},
                                {IID_IZeqMediaEventNotifier, PrimaryPart()},
                                {IID_IZeqMediaSyncObject, static_cast<IZeqMediaSyncObject*>(this)},
                                {IID_IZeqRTPPackObject, PacketPart()}});
}

// ---- life cycle ----

ZEQRESULT CZeqRemoteVideoTrack::Init(ZeqEngineType eType, uint32_t callId)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Init begin, m_eState = " << static_cast<int32_t>(m_eState)
                                                                        << TrackCid{m_uCallId} << self(this));
    // The state is Init only while this method runs: each failure below leaves it at Error, and
    // success ends in Stopped. What was obtained before a failure, such as the engine or the
    // codec, stays in the fields for UnInit to release.
    m_eState = ZeqTrackState_Init;
    m_eType = eType;
    m_uCallId = callId;
    SetCallId(callId);
    // Checked before the three observer groups are added through it and before an engine is
    // requested, so this failure leaves no engine behind.
    if (!m_pObserverManager) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pObserverManager->addObserverGroup<IZeqVideoRenderObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqRemoteVideoTrackObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqOcrOutputTrackObserver>();
    // A codec left from an earlier Init still carries the track's reference, which has to be given
    // back before the field is overwritten.
    if (m_pCodec) {
        m_pCodec->Release();
        m_pCodec = nullptr;
    }
    // With the non-throwing new, a failed allocation leaves m_pCodec null and Init goes on,
    // because the channel below is created from the constant and not from this object.
    if (auto* codec = new (std::nothrow) CZeqVideoCodec(kDefaultCodec)) {
        codec->AddRef();
        m_pCodec = codec;
    }
    // The failure value is preset so that a missing hook takes the same error branch as an engine
    // creation that failed.
    int32_t ret = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        ret = hook->KodoVyrCreateEngine(&m_pEngine);
    if (ret != 0) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Init"
                             << ", ZEQ_KODO_CALL_API_RET return " << ret << self(this));
        return ret;
    }
    // A result of 0 alone does not prove that an engine was delivered, and CreateChannel needs the
    // pointer.
    if (!m_pEngine) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Init"
                             << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const ZEQRESULT created = CreateChannel(kDefaultCodec.eCodecType, m_eType);
    if (created != ZEQ_S_OK) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Init"
                             << ", CreateChannel(stVideoCodecInfo.eCodecType,m_eType) return " << created
                             << self(this));
        return created;
    }
    // Stopped is the resting state: Start may go Live from it, SetCodec is allowed in it, and Stop
    // returns at once.
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Init end, m_eState = " << static_cast<int32_t>(m_eState) << checkpoint
                                                                      << Tag() << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::CreateChannel(ZeqCodecType eCodecType, ZeqEngineType eEngineType)
{
    if (!m_pEngine) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::CreateChannel"
                             << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // Declared outside the locked block because ConnectChannel runs after the lock is gone: it
    // calls into the channel, and no track lock may be held during such a call.
    kodo::IVyrVideoListenChannel* channel = nullptr;
    {
        CRkMutexGuard guard(m_ListenChannelMutex);
        // The test and the creation share one lock, so of two concurrent callers the second finds
        // the first one's channel. That counts as success, and the codec type it asked for is then
        // ignored.
        if (ListenChannel()) {
            ZEQ_TRACE_WARNING_LINE("CZeqRemoteVideoTrack::CreateChannel, m_pVideoListenChannel exists" << self(this));
            return ZEQ_S_OK;
        }
        const ZEQRESULT made = MakeListenChannel(eCodecType, eEngineType, channel);
        if (made != ZEQ_S_OK)
            return made;
        // Readers load this pointer without taking the mutex, so it must be published atomically;
        // the mutex only keeps creators apart.
        std::atomic_store(&m_pVideoListenChannel, HoldChannel(channel));
    }
    ConnectChannel(channel);
    return ZEQ_S_OK;
}

// The engine's own numbers are no results of the library: a decoder the
// engine lacks is not implemented, any other refusal a failure.
ZEQRESULT CZeqRemoteVideoTrack::MakeListenChannel(ZeqCodecType eCodecType, ZeqEngineType eEngineType,
                                                  kodo::IVyrVideoListenChannel*& channel)
{
    // Cleared first so that an engine answering 0 without delivering a channel is caught by the
    // null test below, whatever the caller's variable held.
    channel = nullptr;
    const int32_t threadMode = eEngineType == 0 ? kodo::VYR_LISTEN_THREAD_OWN : kodo::VYR_LISTEN_THREAD_CALLER;
    const auto vyrvideocodec = static_cast<int32_t>(mapToVyr(eCodecType));
    const int32_t ret = m_pEngine->CreateVideoListenChannel(
        m_uLabel, threadMode, ZeqI420, vyrvideocodec, kodo::VYR_REALTIME_APP, m_pIVyrVideoSampleAllocator, &channel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::CreateChannel"
                             << ", m_pEngine->CreateVideoListenChannel(m_uLabel, threadMode, zeq::ZeqI420, "
                                "vyrvideocodec, VYR_REALTIME_APP,m_pIVyrVideoSampleAllocator,&m_pVideoListenChannel) "
                                "return "
                             << ret << self(this));
        // A result already in the library's range is passed on unchanged: 0x46004006 shifted right
        // by 24 bits gives 0x46. Other numbers are translated below, so that callers comparing
        // with ZEQ_E_ values never meet the engine's own.
        if (IsZeqResult(ret))
            return ret;
        return ret == kodo::VYR_E_NOTIMPL ? ZEQ_E_NOTIMPL : ZEQ_E_FAIL;
    }
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::CreateChannel"
                             << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    return ZEQ_S_OK;
}

void CZeqRemoteVideoTrack::ConnectChannel(kodo::IVyrVideoListenChannel* channel)
{
    ZEQ_TRACE_INFO_LINE("ZeqRemoteVideoTrack::CreateChannel, CreateVideoListenChannel, m_pVideoListenChannel="
                        << static_cast<const void*>(channel) << self(this));
    (void)UpdateIdentityToInstances();
    // The mutex is held just long enough to test the pointer. Calling the channel inside it would
    // break the rule that no track lock is held there, since a callback may come back into the
    // track.
    const bool withController = [this] {
        CRkMutexGuard sync(m_SyncMutex);
        return m_pSyncController != nullptr;
    }();
    // This returns a reference that belongs to this method, and null when no RTP channel is bound.
    // It is given back at the end whether or not WithChannel found a channel.
    velo::IRTPChannel* rtp = AcquireRTPChannel();
    (void)WithChannel([this, withController, rtp](kodo::IVyrVideoListenChannel* c) {
        (void)c->SetNotifySink(static_cast<kodo::IVyrVideoListenChannelNotifySink*>(this));
        // The channel is given the track itself as its controller, not m_pSyncController, so its
        // sync questions arrive at the track's IAVSyncListenController methods.
        if (withController)
            (void)c->SetAVSyncListenController(static_cast<IAVSyncListenController*>(this), 0);
        // The RTP channel comes last, so the identity and the sinks are in place before the listen
        // channel is joined to its source of packets.
        if (rtp)
            (void)c->SetRTPChannel(rtp);
    });
    if (rtp)
        rtp->Release();
}

ZEQRESULT CZeqRemoteVideoTrack::DeleteChannel()
{
    // The exchange takes the channel out in one step. Of two concurrent callers one gets it and
    // deletes it, while the other gets null and reports success. From here on WithChannel finds
    // nothing, yet calls already running keep their own reference, and the local copy keeps the
    // object alive until this method returns.
    const std::shared_ptr<kodo::IVyrVideoListenChannel> channel =
        std::atomic_exchange(&m_pVideoListenChannel, std::shared_ptr<kodo::IVyrVideoListenChannel>());
    if (!channel)
        return ZEQ_S_OK;
    // The channel calls the track no more: a deletion from inside one of
    // its deliveries (a renderer that drops the track's last reference)
    // returns into a channel that goes on with that delivery.
    (void)channel->SetNotifySink(nullptr);
    (void)channel->SetAVSyncListenController(nullptr, 0);
    if (!m_pEngine)
        return ZEQ_S_OK;
    // A channel the engine keeps calls nothing of the track's any more.
    const int32_t deleted = m_pEngine->DeleteVideoListenChannel(channel->GetChannelHandle());
    if (deleted == 0)
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::DeleteChannel, DeleteVideoListenChannel failed: " << deleted
                                                                                                  << self(this));
    // The track has already let go of the channel at this point, so a failure does not bring it
    // back and a second call returns ZEQ_S_OK.
    return ZEQ_E_FAIL;
}

uint64_t CZeqRemoteVideoTrack::IdentityValue() const
{
    // The low four bits of the session type sit above the 32-bit call id: type 0x12 and call id
    // 0x1234 give 0x200001234, as 0x12 & 0xF is 2. The widening cast must come before the shift,
    // because shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(m_uSessionType & 0xFu) << 32) | m_uCallId;
}

ZEQRESULT CZeqRemoteVideoTrack::UpdateIdentityToInstances()
{
    // Stays ZEQ_S_OK when there is no channel. Nothing is lost by that, since ConnectChannel calls
    // this method again for each new channel.
    ZEQRESULT result = ZEQ_S_OK;
    uint64_t identity = IdentityValue();
    (void)WithChannel([&result, &identity](kodo::IVyrVideoListenChannel* c) {
        // The identity travels through the pointer and its size of eight bytes; the plain value
        // argument is passed as 0.
        uint64_t value = 0;
        result = c->SetParams(kodo::VYR_LISTEN_IDENTITY, value, &identity, sizeof identity);
    });
    return result;
}

ZEQRESULT CZeqRemoteVideoTrack::SetCodec(IZeqMediaCodec* pCodec)
{
    if (!pCodec) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetCodec"
                             << ", Invalid argument, pCodec = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The swap below deletes the running channel and does not start the new one, so it is confined
    // to a track that is not Live. The next Start attaches the renderers and starts whichever
    // channel is current then.
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetCodec"
                             << ", Not expected track state, m_eState: " << static_cast<int32_t>(m_eState)
                             << ", not expected: " << static_cast<int32_t>(ZeqTrackState_Live) << self(this));
        return ZEQ_E_FAIL;
    }
    if (!m_pEngine) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetCodec"
                             << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // Objects are compared, not codec types: another object of the same type still rebuilds the
    // channel. A null m_pCodec cannot match, since a null argument was refused above.
    if (pCodec == m_pCodec) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteVideoTrack::SetCodec, pCodec had set" << self(this));
        return ZEQ_S_OK;
    }
    // The getter's result is ignored, so this start value is what the engine is asked for if the
    // codec writes nothing.
    ZeqCodecType codecType = static_cast<ZeqCodecType>(0);
    (void)pCodec->GetCodecType(codecType);
    // The new channel first: a codec the engine cannot decode is refused
    // while the track still has the channel it can start with.
    kodo::IVyrVideoListenChannel* channel = nullptr;
    ZEQRESULT created = ZEQ_S_OK;
    {
        CRkMutexGuard guard(m_ListenChannelMutex);
        created = MakeListenChannel(codecType, m_eType, channel);
    }
    // Returning here leaves the old channel and m_pCodec untouched, so a refused codec costs the
    // track nothing.
    if (created != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetCodec"
                             << ", CreateChannel(codecType,m_eType) return " << created << self(this));
        return created;
    }
    // The old channel goes before the new one is given the RTP channel:
    // its deletion withdraws whatever sink the RTP channel holds. One the
    // engine keeps calls nothing of the track's.
    (void)DeleteChannel();
    {
        CRkMutexGuard guard(m_ListenChannelMutex);
        // Between DeleteChannel and this store the track has no channel, and a call from another
        // thread in that gap behaves as it does before a channel is created.
        std::atomic_store(&m_pVideoListenChannel, HoldChannel(channel));
    }
    ConnectChannel(channel);
    pCodec->AddRef();
    if (m_pCodec)
        m_pCodec->Release();
    // The field changes only after the channel swap has succeeded, which keeps GetCodec in step
    // with the channel in use.
    m_pCodec = pCodec;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::GetCodec(IZeqMediaCodec** ppCodec)
{
    if (!ppCodec) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::GetCodec"
                             << ", Invalid argument, ppCodec = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The caller receives a reference of its own and has to release it. Without a codec, as after
    // UnInit, the output is null and the result is still ZEQ_S_OK, so callers must test the
    // pointer.
    IZeqMediaCodec* codec = m_pCodec;
    if (codec)
        codec->AddRef();
    *ppCodec = codec;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::SetRTPChannel(velo::IRTPChannel* pRTPChannel)
{
    (void)VideoLayer::SetRTPChannel(pRTPChannel);
    int32_t ret = 0;
    // The video layer was told first, so the binding is recorded even when no listen channel
    // exists and this call fails; ConnectChannel hands the bound RTP channel to the next one.
    if (!WithChannel([&ret, pRTPChannel](kodo::IVyrVideoListenChannel* c) { ret = c->SetRTPChannel(pRTPChannel); })) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetRTPChannel"
                             << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::SetRTPChannel"
                             << ", m_pVideoListenChannel->SetRTPChannel(pRTPChannel) return " << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::Start(bool)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Start begin, m_eState = " << static_cast<int32_t>(m_eState)
                                                                         << TrackCid{m_uCallId} << self(this));
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Start, already live" << self(this));
        return ZEQ_S_OK;
    }
    // SetOption takes a pointer, so the recorded setting is copied into a plain local first. A
    // change made by an option on another thread after this point does not alter the value being
    // passed.
    int32_t hardware = m_iHardwareDecoderSupport;
    // This doubles as the test for a channel. The option and the renderers are set before the
    // channel's Start, so decoding begins with both in place.
    if (!WithChannel([&hardware](kodo::IVyrVideoListenChannel* c) {
            (void)c->SetOption(kListenOptionHardwareDecoder, &hardware);
        })) {
        // Error does not lock the track: only Live is tested above, so Start can be tried again
        // once a channel exists.
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Start"
                             << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)AttachAllRenders();
    (void)WithChannel([](kodo::IVyrVideoListenChannel* c) { (void)c->Start(); });
    m_eState = ZeqTrackState_Live;
    ZEQ_TRACE_INFO_LINE("[CheckPoint]" << Tag() << "CZeqRemoteVideoTrack::Start end, m_eState = "
                                       << static_cast<int32_t>(m_eState) << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Stop begin, m_eState = " << static_cast<int32_t>(m_eState)
                                                                        << TrackCid{m_uCallId} << self(this));
    if (m_eState == ZeqTrackState_Stopped) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Stop, already Stopped" << self(this));
        return ZEQ_S_OK;
    }
    // The reverse of Start's order: the channel is stopped first, and its renderers are detached
    // and stopped afterwards.
    if (!WithChannel([](kodo::IVyrVideoListenChannel* c) { (void)c->Stop(); })) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::Stop"
                             << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)DetachAllRenders();
    (void)StopAllRenders();
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("[CheckPoint]" << Tag() << "CZeqRemoteVideoTrack::Stop end, m_eState = "
                                       << static_cast<int32_t>(m_eState) << self(this));
    return ZEQ_S_OK;
}

// Neither stops the channel nor detaches the renderers: they stay in the
// video layer's lists until it goes.
ZEQRESULT CZeqRemoteVideoTrack::UnInit()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Uninit begin, m_eState = " << static_cast<int32_t>(m_eState)
                                                                          << TrackCid{m_uCallId} << self(this));
    ZEQRESULT result = ZEQ_S_OK;
    // The engine pointer marks whether there is anything to tear down. DeleteChannel has to come
    // before the Release, because it deletes the channel through m_pEngine and skips that step
    // when the pointer is null.
    if (m_pEngine) {
        result = DeleteChannel();
        m_pEngine->Release();
        m_pEngine = nullptr;
        if (m_pCodec) {
            m_pCodec->Release();
            m_pCodec = nullptr;
        }
        ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Uninit, release m_pEngine" << self(this));
    }
    if (m_pObserverManager) {
        (void)m_pObserverManager->removeObserverGroup<IZeqVideoRenderObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqRemoteVideoTrackObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqOcrOutputTrackObserver>();
    }
    {
        // ConnectChannel tests this pointer under the same mutex. The lock is taken only now,
        // after DeleteChannel, which waits for the decode thread and so must not run under it.
        CRkMutexGuard sync(m_SyncMutex);
        if (m_pSyncController) {
            m_pSyncController->Release();
            m_pSyncController = nullptr;
        }
    }
    // Set even when the channel's deletion failed; that failure reaches the caller only through
    // the returned result.
    m_eState = ZeqTrackState_Uninitialized;
    m_bEnableExternalDecoder = false;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteVideoTrack::Uninit end, m_eState = " << static_cast<int32_t>(m_eState)
                                                                        << TrackCid{m_uCallId} << self(this));
    return result;
}

ZEQRESULT CZeqRemoteVideoTrack::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection)
{
    ZEQ_TRACE_INFO_LINE("zeq::CZeqRemoteVideoTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                        << kv("dir", static_cast<int32_t>(eDirection)) << TrackCid{m_uCallId} << self(this));
    // A refusal by the video layer ends the call before the engine or the channel hears of the new
    // configuration.
    if (VideoLayer::InitZeqConfig(callId, eSessionType, eDirection) != 0)
        return ZEQ_E_FAIL;
    const auto session = static_cast<int32_t>(eSessionType);
    const auto direction = static_cast<int32_t>(eDirection);
    // Before Init there is no engine and no channel, so only the video layer takes the values and
    // the call still succeeds.
    if (m_pEngine)
        (void)m_pEngine->InitZeqConfig(callId, session, direction);
    (void)WithChannel([callId, session, direction](kodo::IVyrVideoListenChannel* c) {
        (void)c->InitZeqConfig(callId, session, direction);
    });
    return ZEQ_S_OK;
}

// ---- identity ----

ZEQRESULT CZeqRemoteVideoTrack::GetTrackRole(ZeqTrackRole& eRole)
{
    return WriteOutReference(eRole, ZeqTrackRole_Remote);
}

ZEQRESULT CZeqRemoteVideoTrack::SetTrackLabel(uint32_t uLabel)
{
    // Recorded before the channel is asked, because MakeListenChannel passes m_uLabel to the
    // engine: a label set while no channel exists is applied when the next one is created.
    m_uLabel = uLabel;
    ZEQRESULT result = ZEQ_S_OK;
    (void)WithChannel([&result, uLabel](kodo::IVyrVideoListenChannel* c) { result = c->SetLabel(uLabel); });
    return result;
}

// ---- slots without work for a video receiver ----

ZEQRESULT CZeqRemoteVideoTrack::SwitchCodec(IZeqMediaCodec*) { return ZEQ_S_OK; }
// The slots from here on answer through NotImplementedSlot, while SwitchCodec above reports
// success without doing anything. A real change of codec goes through SetCodec.
ZEQRESULT CZeqRemoteVideoTrack::StartCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::StopCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::StartPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::StopPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::DisposeAudioUnit4IOS() { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::MandatoryStartOrStopAudioUnit(bool) { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::AddEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::RemoveEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
ZEQRESULT CZeqRemoteVideoTrack::CreateTrackvaultEntity() { return NotImplementedSlot(); }
// Empty because AddEffect takes no effect on this track, so there are no parameters to follow.
void CZeqRemoteVideoTrack::OnEffectParamChange(ZeqVideoEffectType, void*, int) {}

} // namespace zeq
