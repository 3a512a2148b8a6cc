/*
 * Sets up, runs and tears down a video send track fed by the application, and passes its settings
 * to an engine source channel. Init builds the engine, the channel and, for source type 5, a
 * processor linked in front of the channel, and must succeed before Start does anything. Start and
 * Stop may race on different threads; a stop counter under m_mutexInput decides which one holds.
 * UnInit undoes the links in an order that keeps callbacks out while objects go. Settings calls
 * take their own reference to the channel first, so a concurrent UnInit cannot pull it away in the
 * middle of a call.
 */
#include "ZeqLocalVideoExternalTrack.h"

#include <cstring>
#include <memory>
#include <new>

#include "ZeqDefaultSlots.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqSourceChannelGiveBack.h"
#include "ZeqTrace.h"
#include "ZeqVideoCodec.h"
#include "kodo/IVyrVideoProvider.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

constexpr int32_t kProcessingKindCrop = 7;
constexpr uint32_t kRawTypeI420 = 1;
// Output format asked of the processor when hardware acceleration is on at the time the 3D capture
// setting changes; CreateVideoProcessor itself starts with I420.
constexpr uint32_t kRawTypeHardware = 3;
// This kind and the next are the two that SetResolutionInfo lets through to the channel;
// SetDefaultSVSConfig sends this one.
constexpr uint32_t kSourceKindDefault = 2;
constexpr uint32_t kSourceKindExternal = 4;

// One encoder layer as the track writes it.
struct LayerSpec {
    uint64_t width;
    uint64_t height;
    float frameRate;
    uint64_t bitrate;
};

// Layers run from smallest to largest, and the array length becomes the channel's layer count, so
// adding a row here adds a layer. Init writes these with engine codec number 1.
constexpr LayerSpec kInitLayers[] = {
    {160, 90, 6.0f, 64000}, {320, 180, 12.0f, 330000}, {640, 360, 30.0f, 600000}, {1280, 720, 30.0f, 1440000}};
// The top row equals the 640x480 at 24 frames that SetDefaultSVSConfig announces as the source
// resolution; change the two together.
constexpr LayerSpec kDefaultSVSLayers[] = {
    {160, 120, 24.0f, 64000}, {320, 240, 24.0f, 330000}, {640, 480, 24.0f, 600000}};
// Used by SetCodec when mapToVyr gives 0 for the codec type.
constexpr LayerSpec kSingleLayer[] = {{1280, 720, 30.0f, 1440000}};
// Used by SetCodec for a codec type that maps to a non-zero number. It differs from kInitLayers
// just in the smallest layer's bitrate, 96000 against 64000, so a SetCodec after Init changes that
// layer even for the same codec.
constexpr LayerSpec kCodecLayers[] = {
    {160, 90, 6.0f, 96000}, {320, 180, 12.0f, 330000}, {640, 360, 30.0f, 600000}, {1280, 720, 30.0f, 1440000}};

// Reads the channel's configuration and writes it back with `layers`, each
// with the engine codec number `codec`. The channel's answers are not read.
template <size_t N>
void RewriteLayers(kodo::IVyrVideoSourceChannel* channel, const LayerSpec (&layers)[N], uint32_t codec)
{
    // The loop below indexes stLayers without a bounds check, so a table that is too long has to
    // fail here, at compile time.
    static_assert(N <= static_cast<size_t>(kodo::kVyrSourceConfigLayers), "the record has room for the layers");
    auto params = std::make_unique<kodo::st_VyrSourceConfigParams>();
    // The answer of GetConfigParams is dropped, so a read that fills nothing must leave zeros in
    // the fields that are not set below.
    std::memset(params.get(), 0, sizeof *params);
    (void)channel->GetConfigParams(params.get());
    // Entries past N keep what the channel reported, and the count is what cuts them off: with
    // kSingleLayer uNumLayers is 1 while stLayers[1] and later stay as read.
    params->uNumLayers = N;
    for (size_t k = 0; k < N; ++k) {
        // Taken by reference so that the layer's other fields keep the values just read and go
        // back unchanged.
        kodo::st_VyrSourceLayerConfig& layer = params->stLayers[k];
        layer.uCodecType = codec;
        layer.uWidth = layers[k].width;
        layer.uHeight = layers[k].height;
        layer.fMaxFrameRate = layers[k].frameRate;
        layer.uBitrate = layers[k].bitrate;
    }
    (void)channel->SetConfigParams(params.get());
}

// For parameters that fit in the 64-bit value; no data block goes along. Parameters that need a
// record go the way of GiveSourceResolution, with a pointer and its size.
void SetParamValue(kodo::IVyrVideoSourceChannel* channel, int32_t param, int64_t value)
{
    (void)channel->SetParams(param, value, nullptr, 0);
}

void GiveSourceResolution(kodo::IVyrVideoSourceChannel* channel, const kodo::VyrSourceResolution& resolution)
{
    int64_t value = 0;
    // The channel gets the address of a local copy, which is valid just for the length of the
    // call, so the caller's const record is never exposed.
    kodo::VyrSourceResolution record = resolution;
    (void)channel->SetParams(kodo::VYR_SOURCE_RESOLUTION, value, &record, sizeof record);
}

// Init makes the track's first codec from this. Its type has to stay the one that
// ConfigureSourceChannel gives the channel, ZeqCodecType_Video1, or the track and its channel
// would start out with different codecs.
const ZeqVideoCodecStruct kDefaultCodec = {ZeqCodecType_Video1, "H264-SVC", 8, 97, 90000};

} // namespace

CZeqLocalVideoExternalTrack::CZeqLocalVideoExternalTrack() { m_eState = static_cast<ZeqTrackState>(0); }

// UnInit runs here even if the application has called it already. The first run leaves the entity
// pointer null and the subscription id 0, so the second passes over those steps. Called from a
// destructor, it is this class's UnInit that runs, while the members still exist.
CZeqLocalVideoExternalTrack::~CZeqLocalVideoExternalTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::~CZeqLocalVideoExternalTrack begin" << TrackCid{CallId()}
                                                                                            << self(this));
    (void)UnInit();
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::~CZeqLocalVideoExternalTrack end" << TrackCid{CallId()}
                                                                                        << self(this));
}

ZEQRESULT CZeqLocalVideoExternalTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // Each IID is paired with the part of the object whose address answers it, as the bases lie at
    // different addresses. IZeqExternalInputter is not in the list; callers get it from
    // GetExternalInputter.
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqLocalVideoExternalTrack, PrimaryPart()},
                                {IID_IZeqMediaEventNotifier, PrimaryPart()},
                                {IID_IZeqRTPPackObject, PacketPart()}});
}

// ---- life cycle ----

ZEQRESULT CZeqLocalVideoExternalTrack::FailInit(ZEQRESULT result)
{
    // Start accepts no state but Stopped and Live, and Stop leaves Error as it is, so a failed
    // Init stays visible. Objects made before the failure remain in their members until UnInit
    // gives them back.
    m_eState = ZeqTrackState_Error;
    return result;
}

// Runs the steps in a fixed order: observer groups, inputter, codec, engine objects, channel
// settings. The state becomes Stopped at the very end, which is what opens the way for Start; a
// step that fails goes through FailInit and the later ones are not tried.
ZEQRESULT CZeqLocalVideoExternalTrack::Init(ZeqSourceType eSourceType)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::Init, begin with eType = " << static_cast<int32_t>(eSourceType)
                                                                                   << TrackCid{CallId()} << self(this));
    m_eState = ZeqTrackState_Init;
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return FailInit(ZEQ_E_POINTER);
    }
    (void)m_pObserverManager->addObserverGroup<IZeqMediaCaptureObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqLocalVideoTrackObserver>();
    // The track is its own inputter. The pointer is stored without a reference, since a reference
    // to itself would keep the track alive for good; GetExternalInputter adds one for each caller.
    m_pExternalInputter = static_cast<IZeqExternalInputter*>(this);
    // If the allocation fails, Init goes on without a codec object; the channel settings below do
    // not depend on it.
    if (auto* codec = new (std::nothrow) CZeqVideoCodec(kDefaultCodec))
        PutCodec(codec);
    const ZEQRESULT made = CreateEngineObjects(eSourceType);
    if (made != ZEQ_S_OK)
        return FailInit(made);
    // Uses m_pVideoSourceChannel without a null check, so it may run only after
    // CreateEngineObjects has returned ZEQ_S_OK.
    ConfigureSourceChannel();
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Init, end" << TrackCid{CallId()} << self(this));
    return ZEQ_S_OK;
}

// Steps of Init that can fail: the engine object, its source channel and,
// for source type 5, the processing object in front of the channel.
ZEQRESULT CZeqLocalVideoExternalTrack::CreateEngineObjects(ZeqSourceType eSourceType)
{
    // Starts as a failure so that a null hook ends in the same error branch as a call that fails.
    int32_t ret = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        ret = hook->KodoVyrCreateEngine(&m_pEngine);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", kodoApiRet return " << ret << self(this));
        return ret;
    }
    // A call can answer 0 and still leave the pointer null; both must hold before the engine is
    // used. The channel and the processor are checked in the same two steps.
    if (!m_pEngine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    m_eSourceType = eSourceType;
    ret = m_pEngine->CreateVideoSourceChannel(
        m_uLabel, kodo::VYR_REALTIME_APP, static_cast<int32_t>(m_eSourceType), nullptr, &m_pVideoSourceChannel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", m_pEngine->CreateVideoSourceChannel(m_uLabel, VYR_REALTIME_APP, m_eSourceType, "
                                "NULL, &m_pVideoSourceChannel) return "
                             << ret << self(this));
        return ret;
    }
    if (!m_pVideoSourceChannel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pVideoSourceChannel->SetNotifySink(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(this));
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Init, CreateVideoSourceChannel, m_pVideoSourceChannel="
                        << static_cast<const void*>(m_pVideoSourceChannel)
                        << ", eType = " << static_cast<int32_t>(eSourceType) << TrackCid{CallId()} << self(this));
    // For other source types no processor is made here, which is why UnInit and the 3D capture
    // handler test m_pVideoProcessor before they use it.
    if (eSourceType == 5)
        return CreateVideoProcessor();
    return ZEQ_S_OK;
}

// Sets the processor up completely, with sink, configuration and landscape option, before it is
// linked to the channel, so the first picture it delivers is already processed with these
// settings. Needs m_pVideoSourceChannel to exist. Errors carry the Init name because this is one
// of its steps.
ZEQRESULT CZeqLocalVideoExternalTrack::CreateVideoProcessor()
{
    int32_t ret = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        ret = hook->KodoVyrCreateVideoProcessing(
            kProcessingKindCrop, nullptr, &m_pVideoProcessor, m_bEnableHardwareAccelerator ? 1u : 0u);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", kodoApiRet return " << ret << self(this));
        return ret;
    }
    if (!m_pVideoProcessor) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Init"
                             << ", Invalid pointer, m_pVideoProcessor = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pVideoProcessor->SetNotifySink(static_cast<kodo::IVyrVideoProcessingNotifySink*>(this));
    GiveProcessingConfig(kRawTypeI420);
    // The option is read through a pointer to a plain bool, while the member is an atomic wrapper;
    // hence the local copy. The last argument, 1, is the size in bytes.
    bool landscape = m_bLandscapeForce;
    (void)m_pVideoProcessor->SetOption(kodo::kVyrProcessingOptionLandscapeForce, &landscape, 1);
    void* view = nullptr;
    // The provider view comes with a reference of its own, which is released as soon as the
    // channel is appended. The link itself stays until UnInit removes it with the same channel
    // pointer. A processor that does not offer the view is left unlinked, and the step still
    // succeeds.
    if (m_pVideoProcessor->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) == 0 && view) {
        auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
        (void)provider->AppendDeliverer(m_pVideoSourceChannel);
        provider->Release();
    }
    return ZEQ_S_OK;
}

// Sends a whole new configuration each time, built from the current 3D capture flag and resize
// method, so a change to either takes effect at the next call. Callers must make sure that
// m_pVideoProcessor is set.
void CZeqLocalVideoExternalTrack::GiveProcessingConfig(uint32_t uOutputRawType)
{
    kodo::VyrVideoProcessingConfig config;
    std::memset(&config, 0, sizeof config);
    config.stOutput.eRawType = uOutputRawType;
    // 3D capture doubles the width and leaves the height: 32 by 9 instead of 16 by 9, room for two
    // 16 by 9 pictures side by side.
    config.stOutput.iWidth = m_bEnable3DCapture.load() ? 32 : 16;
    config.stOutput.iHeight = 9;
    config.iResizeMethod = m_eVideoResizeMethod;
    (void)m_pVideoProcessor->SetProcessingConfig(&config);
}

// The steps after the objects exist; the channel's answers are not read.
void CZeqLocalVideoExternalTrack::ConfigureSourceChannel()
{
    (void)m_pVideoSourceChannel->SetCid(CallId());
    SetParamValue(m_pVideoSourceChannel, kodo::VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator ? 1 : 0);
    SetParamValue(m_pVideoSourceChannel, kodo::VYR_EXTERNAL_CODEC_TYPE, ZeqCodecType_Video1);
    RewriteLayers(m_pVideoSourceChannel, kInitLayers, 1);
}

// The flag is ignored, as there is no device to start. A track that is already live answers
// ZEQ_S_OK without touching the channel; every state other than Live and Stopped is refused with
// ZEQ_E_FAIL.
ZEQRESULT CZeqLocalVideoExternalTrack::Start(bool)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::Start begin, m_eState="
                          << static_cast<int32_t>(m_eState) << ",m_bEnableHardwareAccelerator="
                          << m_bEnableHardwareAccelerator << TrackCid{CallId()} << self(this));
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Start, already live" << TrackCid{CallId()} << self(this));
        return ZEQ_S_OK;
    }
    if (m_eState != ZeqTrackState_Stopped) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Start, not ready" << self(this));
        return ZEQ_E_FAIL;
    }
    // Must be read before the channel is started. Say it is 3 here: if a Stop comes in during the
    // calls below, the count becomes 4, GoLiveUnlessStopped(3) returns false, and this start
    // undoes its work. Read later, the count would already include that Stop and the track would
    // go live after it.
    const uint64_t stops = StopCount();
    // A track without a channel (uninitialised) has nothing to send. The
    // reference keeps the channel for a Start that meets UnInit.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Start"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // With m_bSendingData off the channel is not started, yet the track goes live. A StartSend
    // that fails is logged and does not end the start.
    if (m_bSendingData && channel->StartSend() != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Start, video source channel start send fail" << self(this));
    (void)AttachAllRenders();
    if (!GoLiveUnlessStopped(stops)) {
        // A Stop on another thread came in meanwhile and wins: it may have
        // stopped the channel before this start started it.
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Start, stopped meanwhile, start taken back" << self(this));
        (void)channel->StopSend();
        (void)DetachAllRenders();
        // Differs from the ZEQ_E_FAIL above, so a caller can tell a start that was overtaken from
        // one made in the wrong state.
        return ZEQ_E_INVALIDSTATUS;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Start end" << TrackCid{CallId()} << self(this));
    return ZEQ_S_OK;
}

// Also runs as a part of UnInit, and so has to cope with a track that has no channel or never
// finished Init. Failures on the way are logged or dropped, so that the remaining steps still run,
// and the answer is ZEQ_S_OK.
ZEQRESULT CZeqLocalVideoExternalTrack::Stop()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::Stop begin" << TrackCid{CallId()} << self(this));
    // Counted before the channel is stopped: a start that has not gone live
    // by now sees the count and takes itself back.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = CountStop();
    if (channel && channel->StopSend() != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::Stop, video source channel stop send fail" << self(this));
    (void)DetachAllRenders();
    (void)StopAllRenders();
    ClearSendStatistics();
    // A track that never initialised, or failed to, says so still.
    {
        // A second, separate hold: the channel and renderer calls since CountStop leave the track
        // and must not run under m_mutexInput.
        std::unique_lock<std::shared_mutex> input(m_mutexInput);
        if (m_eState == ZeqTrackState_Stopped || m_eState == ZeqTrackState_Live)
            m_eState = ZeqTrackState_Stopped;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Stop end" << TrackCid{CallId()} << self(this));
    return ZEQ_S_OK;
}

// The order matters: subscription and processor sink go first, then sending stops and the
// renderers are released, then the processor is unlinked from the channel, and after that the
// channel goes back. The observer groups go last, as reports may still arrive until the channel is
// gone.
ZEQRESULT CZeqLocalVideoExternalTrack::UnInit()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Uninit, begin" << TrackCid{CallId()} << self(this));
    // Nothing may call into the track while it lets its objects go.
    EndSubscriptions();
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->SetNotifySink(nullptr);
    (void)Stop();
    (void)ReleaseAllRenders();
    // No frame is in the source channel once it is taken out, and later ones
    // find none. The channel goes back to the engine after the lock is let
    // go: that waits for a report under way, whose observers may come back
    // into the track and take the lock.
    if (const auto channel = ReferUnder(m_mutexInput, m_pVideoSourceChannel)) {
        // The processor must drop the channel while the pointer it was given in
        // CreateVideoProcessor is still at hand; once the channel is given back there is nothing
        // left to name it by. The reference taken for this ends with the block, before
        // GiveBackSourceChannel runs.
        void* view = nullptr;
        if (m_pVideoProcessor && m_pVideoProcessor->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) == 0 &&
            view) {
            auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::UnInit,pProvider="
                                << static_cast<const void*>(provider)
                                << ", m_pVideoProcessor=" << static_cast<const void*>(m_pVideoProcessor) << self(this));
            (void)provider->RemoveDeliverer(channel.Get());
            provider->Release();
        }
    }
    // Kept as the answer of UnInit, but a failure here does not skip the clean-up below.
    const ZEQRESULT result = GiveBackSourceChannel(
        m_mutexInput, m_pEngine, m_pVideoSourceChannel, "CZeqLocalVideoExternalTrack::UnInit", this);
    {
        std::lock_guard<std::mutex> lock(m_mutexEntity);
        if (m_pTrackvaultEntity) {
            (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityVideo, CallId(), m_pTrackvaultEntity);
            // Cleared under the same lock, so that a second UnInit, such as the destructor's, does
            // not release the entity twice.
            m_pTrackvaultEntity = nullptr;
        }
    }
    // From here on GetExternalInputter hands out null. Inputters handed out earlier still hold the
    // track by their references.
    m_pExternalInputter = nullptr;
    if (m_pObserverManager) {
        (void)m_pObserverManager->removeObserverGroup<IZeqMediaCaptureObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqLocalVideoTrackObserver>();
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::Uninit, end" << TrackCid{CallId()} << self(this));
    return result;
}

void CZeqLocalVideoExternalTrack::EndSubscriptions()
{
    // Ids above 0 stand for a live subscription. The reset to 0 makes a repeated call do nothing,
    // which both UnInit and a second InitZeqConfig rely on.
    if (m_i3DCaptureSubscription > 0)
        Unsubscribe(m_i3DCaptureSubscription);
    m_i3DCaptureSubscription = 0;
}

// ---- codec, configuration and binding ----

ZEQRESULT CZeqLocalVideoExternalTrack::GetTrackRole(ZeqTrackRole& eRole)
{
    return WriteOutReference(eRole, ZeqTrackRole_Local);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetTrackLabel(uint32_t uLabel)
{
    // Stored only; the channel is given the label when it is created in CreateEngineObjects, so a
    // label set after Init does not reach the existing channel through this call.
    m_uLabel = uLabel;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetCodec(IZeqMediaCodec* pCodec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::SetCodec begin" << self(this));
    // Without a codec there is no type to configure the channel for.
    if (!pCodec) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetCodec, Invalid argument, pCodec = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Held for a channel made later; taken back if the engine refuses it.
    CodecTrial trial = TryCodec(pCodec);
    // Holding a reference through all the calls below keeps the channel alive if UnInit runs on
    // another thread, without holding m_mutexInput across engine calls.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> held = ReferSourceChannel({m_mutexInput, m_pVideoSourceChannel});
    kodo::IVyrVideoSourceChannel* const channel = held.Get();
    if (!channel) {
        // The codec is kept although the call answers ZEQ_E_POINTER, so this error does not mean
        // that the codec was turned down.
        trial.Keep();
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetCodec error, source channel is NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // The answer of GetCodecType is dropped; if it writes nothing, the type stays
    // ZeqCodecType_Video1.
    ZeqCodecType type = ZeqCodecType_Video1;
    (void)pCodec->GetCodecType(type);
    SetParamValue(channel, kodo::VYR_EXTERNAL_CODEC_TYPE, type);
    // Two numberings are in play: the channel's external codec type takes the track's own number,
    // while the layers and VYR_ENGINE_CODEC_TYPE take the mapped one.
    const auto wCodecType = static_cast<uint32_t>(mapToVyr(type));
    if (wCodecType == 0)
        RewriteLayers(channel, kSingleLayer, wCodecType);
    else
        RewriteLayers(channel, kCodecLayers, wCodecType);
    int64_t engineCodec = wCodecType;
    // An engine without this codec goes on with the one it had: the caller
    // is told, since nothing of the new codec would be sent.
    if (const int32_t refused = channel->SetParams(kodo::VYR_ENGINE_CODEC_TYPE, engineCodec, nullptr, 0)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetCodec, SetParams(VYR_ENGINE_CODEC_TYPE) return "
                             << refused << self(this));
        return refused;
    }
    trial.Keep();
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetCodec end, wCodecType=" << wCodecType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SwitchCodec(IZeqMediaCodec*) { return ZEQ_S_OK; }

uint64_t CZeqLocalVideoExternalTrack::StopCount()
{
    std::shared_lock<std::shared_mutex> guard(m_mutexInput);
    return m_uStopCount;
}

// Counting and reading the channel share one exclusive hold, which leaves two possible orders. If
// Start went live first, its StartSend is already done and the StopSend that follows ends it. If
// this count comes first, GoLiveUnlessStopped sees a different number and Start calls StopSend
// itself. The reference is null when the track has no channel.
CZeqObjectRef<kodo::IVyrVideoSourceChannel> CZeqLocalVideoExternalTrack::CountStop()
{
    std::unique_lock<std::shared_mutex> guard(m_mutexInput);
    ++m_uStopCount;
    return CZeqObjectRef<kodo::IVyrVideoSourceChannel>(m_pVideoSourceChannel);
}

bool CZeqLocalVideoExternalTrack::GoLiveUnlessStopped(uint64_t stops)
{
    // The comparison and the change to Live must share one exclusive hold; with a gap between them
    // a Stop could slip in and be overwritten by Live.
    std::unique_lock<std::shared_mutex> guard(m_mutexInput);
    if (stops != m_uStopCount)
        return false;
    m_eState = ZeqTrackState_Live;
    return true;
}

CZeqObjectRef<kodo::IVyrVideoSourceChannel> CZeqLocalVideoExternalTrack::SourceChannelRef()
{
    return ReferSourceChannel({m_mutexInput, m_pVideoSourceChannel});
}

CZeqObjectRef<kodo::IVyrVideoSourceChannel> CZeqLocalVideoExternalTrack::HeldSourceChannel(const char* where)
{
    CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel)
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
    return channel;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetDefaultSVSConfig()
{
    const auto channel = HeldSourceChannel("CZeqLocalVideoExternalTrack::SetDefaultSVSConfig");
    if (!channel)
        return ZEQ_E_POINTER;
    // The source size goes first and the layers after it; the one held reference covers both
    // calls.
    GiveSourceResolution(channel.Get(), {kSourceKindDefault, 640, 480, 24.0f});
    RewriteLayers(channel.Get(), kDefaultSVSLayers, 1);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetResolutionInfo(_tagVideoSourceInfo* pInfo)
{
    if (!pInfo) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetResolutionInfo, Invalid argument, pInfo = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Copied once, so the kind that is checked is the kind that is sent, even if the caller
    // changes its record meanwhile.
    const _tagVideoSourceInfo info = *pInfo;
    // An unknown kind is answered with ZEQ_S_FALSE, not with an argument error, and the channel is
    // left alone: nType 3 ends here, 2 and 4 go on.
    if (info.nType != kSourceKindDefault && info.nType != kSourceKindExternal) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetResolutionInfo, invalid source type, pInfo->nType="
                             << info.nType << self(this));
        return ZEQ_S_FALSE;
    }
    const auto channel = HeldSourceChannel("CZeqLocalVideoExternalTrack::SetResolutionInfo");
    if (!channel)
        return ZEQ_E_POINTER;
    GiveSourceResolution(channel.Get(), {info.nType, info.iWidth, info.iHeight, info.fFrameRate});
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType,
                                                     ZeqDirection eDirection)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                        << kv("dir", static_cast<int32_t>(eDirection)) << TrackCid{CallId()} << self(this));
    // Any non-zero answer of the video layer becomes ZEQ_E_FAIL, and neither the engine, the
    // channel nor the subscription is touched.
    if (VideoLayer::InitZeqConfig(callId, eSessionType, eDirection) != 0)
        return ZEQ_E_FAIL;
    // Engine and channel are each told only if they exist, so a call before Init or after UnInit
    // still sets up the layer below and, for video, the subscription.
    if (const CZeqObjectRef<kodo::IVyrEngine> engine = ReferUnder(m_mutexInput, m_pEngine))
        (void)engine->InitZeqConfig(callId, static_cast<int32_t>(eSessionType), static_cast<int32_t>(eDirection));
    if (const auto channel = ReferSourceChannel({m_mutexInput, m_pVideoSourceChannel}))
        (void)channel->InitZeqConfig(callId, static_cast<int32_t>(eSessionType), static_cast<int32_t>(eDirection));
    if (eSessionType == ZeqSessionType_Video) {
        // A later binding replaces the subscription of an earlier one.
        EndSubscriptions();
        // The handler captures this without a reference to the track, so the subscription has to
        // end before the track does; UnInit therefore begins with EndSubscriptions.
        const int32_t subscription = SubscribeConfig(
            "Enable3DCaptureMode",
            [this](const zeqStore::ZeqConfigEvent& event) { VIDEO_CONFIG_Enable3DCaptureMode(event); },
            zeqStore::kAnyGroup, nullptr, true);
        // A failed subscription is stored as 0, meaning none, and does not fail the binding.
        m_i3DCaptureSubscription = subscription > 0 ? subscription : 0;
    }
    return ZEQ_S_OK;
}

void CZeqLocalVideoExternalTrack::VIDEO_CONFIG_Enable3DCaptureMode(const zeqStore::ZeqConfigEvent& event)
{
    const auto method = event.value.ToInt64();
    const bool enable = method != 0;
    // The exchange stores the new flag and yields the old one in a single step, so the processor
    // is configured again only on a real change. From off, a value of 2 turns 3D capture on and
    // reconfigures; a following 1 is still on and changes nothing.
    const bool changed = m_bEnable3DCapture.exchange(enable) != enable;
    // Without a processor the flag is merely stored; CreateVideoProcessor picks it up later
    // through GiveProcessingConfig.
    if (m_pVideoProcessor && changed)
        GiveProcessingConfig(m_bEnableHardwareAccelerator ? kRawTypeHardware : kRawTypeI420);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::VIDEO_CONFIG_Enable3DCaptureMode m_bEnable3DCapture ="
                        << enable << ", Zeq3DCaptureMethod = " << static_cast<long long>(method) << TrackCid{CallId()}
                        << self(this));
}

// Keeps at most one entity, tied to the current call id. With an entity for call 7 and a current
// id of 9, the old one is released and a new one made; a further call with 9 answers ZEQ_S_FALSE
// and keeps it. The lock spans the whole exchange, so two callers cannot both create one.
ZEQRESULT CZeqLocalVideoExternalTrack::CreateTrackvaultEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    const uint32_t callId = CallId();
    if (m_pTrackvaultEntity && m_pTrackvaultEntity->GetCallId() == callId) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::createTrackvaultEntity, same CallId to create. Do nothing"
                            << self(this));
        return ZEQ_S_FALSE;
    }
    if (m_pTrackvaultEntity) {
        (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityVideo, callId, m_pTrackvaultEntity);
        m_pTrackvaultEntity = nullptr;
    }
    // Created into a local, so that after a failure the member stays null and the next call tries
    // again.
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(zeqStore::kEntityVideo, callId, &entity);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::createTrackvaultEntity, trackvault created with callId="
                        << callId << TrackCid{callId} << self(this));
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::createTrackvaultEntity, create TrackvaultEntity failed!"
                             << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    return result;
}

uint64_t CZeqLocalVideoExternalTrack::IdentityBits() const { return IdentityWord(); }

// The entity follows the call id first, whatever comes of it, and even when there is no channel.
// The identity then travels as an 8-byte data block, with the plain value left at 0.
ZEQRESULT CZeqLocalVideoExternalTrack::UpdateIdentityToInstances()
{
    (void)CreateTrackvaultEntity();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel)
        return ZEQ_E_FAIL;
    int64_t value = 0;
    uint64_t identity = IdentityBits();
    return channel->SetParams(kodo::VYR_SOURCE_IDENTITY, value, &identity, sizeof identity);
}

// The video layer takes the RTP channel first, so it has it even when the source channel does not
// exist and the call answers ZEQ_E_POINTER.
ZEQRESULT CZeqLocalVideoExternalTrack::SetRTPChannel(velo::IRTPChannel* pRTPChannel)
{
    (void)VideoLayer::SetRTPChannel(pRTPChannel);
    const auto channel = HeldSourceChannel("CZeqLocalVideoExternalTrack::SetRTPChannel");
    if (!channel)
        return ZEQ_E_POINTER;
    const int32_t ret = channel->SetRTPChannel(pRTPChannel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetRTPChannel"
                             << ", m_pVideoSourceChannel->SetRTPChannel(pRTPChannel) return " << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::GetExternalInputter(IZeqExternalInputter** ppInputter)
{
    if (!ppInputter) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::GetExternalInputter, Invalid arguments, ppInputter = "
                             << static_cast<const void*>(ppInputter) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Read once into a local: UnInit may clear the member at any moment, and the null test, the
    // AddRef and the result must all use the same pointer. The caller owns the added reference.
    // After UnInit the answer is ZEQ_S_OK with a null pointer, so callers have to check the
    // pointer as well.
    IZeqExternalInputter* inputter = m_pExternalInputter;
    if (inputter)
        inputter->AddRef();
    *ppInputter = inputter;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::GetExternalInputter, pInputter = "
                        << static_cast<const void*>(inputter) << self(this));
    return ZEQ_S_OK;
}

// ---- slots without work here ----

ZEQRESULT CZeqLocalVideoExternalTrack::StartCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::StopCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::StartPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::StopPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::DisposeAudioUnit4IOS() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::MandatoryStartOrStopAudioUnit(bool) { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::AddEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoExternalTrack::RemoveEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
void CZeqLocalVideoExternalTrack::OnEffectParamChange(ZeqVideoEffectType, void*, int) {}

// The static type of the pointer picks the overload and with it the kind of observer. An object
// that implements several of these interfaces must be cast to the wanted one, and removed through
// the same type it was added with.
ZEQRESULT CZeqLocalVideoExternalTrack::AddObserver(IZeqLocalVideoTrackObserver* pObserver)
{
    return AddObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoExternalTrack::RemoveObserver(IZeqLocalVideoTrackObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoExternalTrack::AddObserver(IZeqMediaCaptureObserver* pObserver)
{
    return AddObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoExternalTrack::RemoveObserver(IZeqMediaCaptureObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoExternalTrack::AddObserver(IZeqVideoRenderObserver* pObserver)
{
    return AddObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoExternalTrack::RemoveObserver(IZeqVideoRenderObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

ZEQRESULT CZeqLocalVideoExternalTrack::InputMediaDataEx(int64_t, ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                                                        const _tagInputMediaDataConfig*)
{
    return NotImplementedSlot();
}

} // namespace zeq
