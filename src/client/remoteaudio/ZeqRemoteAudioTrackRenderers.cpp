// The remote audio track's external renderers, processing objects, clips
// and pulled playback: renderers of types 4 and 5 take PCM from the
// playback taps, type 6 is the RTP channel's data hook, every other type
// pulls the playback through the track (OnRequestData) from the playback
// data platform the track installs in the engine; processing objects work
// in place at locations 4 to 6, and clips are mixed into the played audio
// by the track's clip mixer at location 5.
#include "ZeqAudioClipInput.h"
#include "ZeqExternalPlaybackDataPlatform.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "ZeqMutexGuard.h"
#include "ZeqPlaybackPlatformClaims.h"
#include "ZeqRemoteAudioMixerTrack.h"
#include "ZeqRemoteAudioTrack.h"
#include "ZeqTrace.h"

#include <algorithm>
#include <new>

namespace zeq {

namespace {

constexpr int32_t kChannelMixRenderType = 4;
constexpr int32_t kPlayedRenderType = 5;
constexpr int32_t kReceiveMixLocation = 5;

// The engine tap of a push renderer: the channels' mix (type 4) or what the
// device plays (type 5); 0 for the other types.
int32_t PushTapOf(int32_t type)
{
    switch (type) {
    case kChannelMixRenderType:
        return 7;
    case kPlayedRenderType:
        return 6;
    default:
        return 0;
    }
}

} // namespace

ZEQRESULT CZeqRemoteAudioTrack::AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::AddExternalRenderer, begin,pExternalRender:"
                        << static_cast<const void*>(pExternalRender) << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::AddExternalRenderer, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    if (pExternalRender) {
        const int32_t type = pExternalRender->GetExternalRenderType();
        if (const int32_t tap = PushTapOf(type)) {
            result = AddPushRenderer(*engine, pExternalRender, type, tap);
        } else if (type == kZeqRenderTypeRTPDataHook) {
            if (CZeqAudioTrack<IZeqRemoteAudioTrack>::AddExternalRenderer(pExternalRender, pFormat) == ZEQ_S_OK) {
                ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::AddExternalRenderer, RTP data hook inserted for audio."
                                    << self(this));
                result = ZEQ_S_OK;
            }
        } else {
            result = AddPullRenderer(pExternalRender, pFormat);
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::AddExternalRenderer, ret is " << result << self(this));
    return result;
}

// One platform for every pull-mode renderer; each add sets its format (a
// null format keeps it) and installs it again. The renderer is called
// outside the platform mutex: its pulls take that mutex on its own thread.
ZEQRESULT CZeqRemoteAudioTrack::AddPullRenderer(IZeqExternalRenderer* renderer, void* format)
{
    {
        CRkMutexGuard guard(m_mutexPlatform);
        if (!m_pPlaybackPlatform) {
            const ZEQRESULT made = MakePlaybackPlatform();
            if (made != ZEQ_S_OK)
                return made;
        }
        (void)m_pPlaybackPlatform->SetDefaultFormat(static_cast<_tagAudioRawFormat*>(format));
        if (const auto engine = m_pEngine.lock())
            (void)engine->SetPlaybackDataPlatform(m_pPlaybackPlatform);
    }
    const ZEQRESULT result = renderer->RegisterRequestAnswerer(static_cast<IZeqExternalRenderAnswerer*>(this));
    if (result == ZEQ_S_OK) {
        CRkMutexGuard guard(m_mutexPlatform);
        if (std::find(m_vecPullRenderers.begin(), m_vecPullRenderers.end(), renderer) == m_vecPullRenderers.end())
            m_vecPullRenderers.push_back(renderer);
    }
    return result;
}

// Under the platform mutex. The track holds the engine's platform slot
// exactly while it has a platform.
ZEQRESULT CZeqRemoteAudioTrack::MakePlaybackPlatform()
{
    if (!CZeqPlaybackPlatformClaims::Claim(m_pEngine, this)) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::AddExternalRenderer, the call's playback is already pulled "
                               "through another track"
                               << self(this));
        return ZEQ_E_ALREADYEXIST;
    }
    m_pPlaybackPlatform = new (std::nothrow) CZeqExternalPlaybackDataPlatform();
    if (!m_pPlaybackPlatform) {
        CZeqPlaybackPlatformClaims::Release(m_pEngine, this);
        return ZEQ_E_OUTOFMEMORY;
    }
    return ZEQ_S_OK;
}

// Under the platform mutex: the platform out of the engine and deleted, and
// the engine's slot given back. The engine's answer, or `engineGone`.
ZEQRESULT CZeqRemoteAudioTrack::DropPlaybackPlatform(ZEQRESULT engineGone)
{
    ZEQRESULT result = engineGone;
    if (const auto engine = m_pEngine.lock())
        result = static_cast<ZEQRESULT>(engine->SetPlaybackDataPlatform(nullptr));
    delete m_pPlaybackPlatform;
    m_pPlaybackPlatform = nullptr;
    CZeqPlaybackPlatformClaims::Release(m_pEngine, this);
    return result;
}

ZEQRESULT CZeqRemoteAudioTrack::RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::RemoveExternalRenderer, begin,pExternalRender:"
                        << static_cast<const void*>(pExternalRender) << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::RemoveExternalRenderer, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    // A push renderer comes out at the tap it went in at, whatever type it
    // reports now.
    const int32_t addedAt = PushTapAddedAt(pExternalRender);
    const int32_t type = pExternalRender ? static_cast<int32_t>(pExternalRender->GetExternalRenderType()) : 0;
    if (addedAt != 0) {
        result = RemovePushRenderer(*engine, pExternalRender, addedAt);
    } else if (PushTapOf(type) != 0) {
        ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::RemoveExternalRenderer, no transport for the renderer."
                              << self(this));
    } else if (type == kZeqRenderTypeRTPDataHook) {
        result = CZeqAudioTrack<IZeqRemoteAudioTrack>::RemoveExternalRenderer(pExternalRender);
    } else {
        result = RemovePullRenderer(pExternalRender);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::RemoveExternalRenderer, end." << self(this));
    return result;
}

// The transport is claimed while the engine takes it, so that a removal on
// another thread (or from the renderer's first delivery) waits its turn. The
// tap is remembered before the engine may call the renderer: the removal
// looks it up there. A renderer added already is refused (ZEQ_E_FAIL).
ZEQRESULT CZeqRemoteAudioTrack::AddPushRenderer(ITavAudioEngine& engine, IZeqExternalRenderer* renderer, int32_t type,
                                                int32_t tap)
{
    {
        std::lock_guard<std::mutex> guard(m_mutexPushTaps);
        if (!m_mapPushTaps.emplace(renderer, tap).second)
            return ZEQ_E_FAIL;
    }
    const ZEQRESULT result =
        AddRendererTransportAt("CZeqRemoteAudioTrack", engine, renderer, static_cast<uint32_t>(type), tap);
    // A renderer without a transport at the engine is not the track's.
    if (result != ZEQ_S_OK) {
        std::lock_guard<std::mutex> guard(m_mutexPushTaps);
        m_mapPushTaps.erase(renderer);
    }
    return result;
}

// A transport the engine keeps stays with the track, remembered at its tap,
// so that a later removal or the track's end takes it out again; the
// engine's refusal is answered (ZEQ_E_FAIL).
ZEQRESULT CZeqRemoteAudioTrack::RemovePushRenderer(ITavAudioEngine& engine, IZeqExternalRenderer* renderer, int32_t tap)
{
    const ZEQRESULT result = RemoveRendererTransportAt(engine, renderer, tap);
    if (result == ZEQ_S_OK && !GetAudioExternalAudioDataTransport(renderer)) {
        std::lock_guard<std::mutex> guard(m_mutexPushTaps);
        m_mapPushTaps.erase(renderer);
    }
    return result;
}

int32_t CZeqRemoteAudioTrack::PushTapAddedAt(IZeqExternalRenderer* renderer)
{
    std::lock_guard<std::mutex> guard(m_mutexPushTaps);
    const auto it = m_mapPushTaps.find(renderer);
    return it != m_mapPushTaps.end() ? it->second : 0;
}

// Removing any pull-mode renderer tears the platform down for all of them.
ZEQRESULT CZeqRemoteAudioTrack::RemovePullRenderer(IZeqExternalRenderer* renderer)
{
    ZEQRESULT result = ZEQ_E_FAIL;
    if (renderer) {
        result = renderer->UnregisterRequestAnswerer();
        CRkMutexGuard guard(m_mutexPlatform);
        m_vecPullRenderers.erase(
            std::remove(m_vecPullRenderers.begin(), m_vecPullRenderers.end(), renderer), m_vecPullRenderers.end());
    }
    CRkMutexGuard guard(m_mutexPlatform);
    if (m_pPlaybackPlatform) {
        result = DropPlaybackPlatform(result);
    } else {
        ZEQ_TRACE_DETAIL_LINE(
            "CZeqRemoteAudioTrack::RemoveExternalRenderer, failed to set playback data platform to NULL."
            << self(this));
    }
    return result;
}

ZEQRESULT CZeqRemoteAudioTrack::OnRequestData(int64_t& timestamp, ZeqMediaFormatType& type, void* format, uint8_t* data,
                                              uint32_t& length)
{
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqRemoteAudioTrack::OnRequestData, begin." << self(this));
    if (!data) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqRemoteAudioTrack::OnRequestData, Failed to request data because invalid pData pointer." << self(this));
        return ZEQ_E_POINTER;
    }
    uint32_t requested = length;
    timestamp = 0;
    type = ZeqMediaFormatAudioRaw;
    ZEQRESULT result = ZEQ_E_FAIL;
    // The platform reads through the engine's sink, which goes with the
    // engine: the pull holds the engine until it is over, and lets go of it
    // only after the platform mutex (a last reference ends the engine here).
    const auto engine = m_pEngine.lock();
    CRkMutexGuard guard(m_mutexPlatform);
    if (m_pPlaybackPlatform) {
        if (format) {
            TavWaveFormat wave{};
            (void)m_pPlaybackPlatform->GetDefaultFormat(&wave);
            auto* raw = static_cast<_tagAudioRawFormat*>(format);
            raw->eRawType = 1;
            raw->iChannels = wave.nChannels;
            raw->iSampleRate = static_cast<int32_t>(wave.nSamplesPerSec);
            raw->iBitsPerSample = wave.wBitsPerSample;
        }
        (void)m_pPlaybackPlatform->GetPlaybackData(data, requested);
        length = requested;
        result = ZEQ_S_OK;
    }
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqRemoteAudioTrack::OnRequestData, end." << self(this));
    return result;
}

void CZeqRemoteAudioTrack::WithdrawPlaybackPlatform()
{
    std::vector<IZeqExternalRenderer*> renderers;
    {
        CRkMutexGuard guard(m_mutexPlatform);
        if (m_pPlaybackPlatform)
            (void)DropPlaybackPlatform(ZEQ_S_OK);
        renderers.swap(m_vecPullRenderers);
    }
    for (IZeqExternalRenderer* renderer : renderers)
        (void)renderer->UnregisterRequestAnswerer();
}

void CZeqRemoteAudioTrack::UnregisterEngineAdapters(ITavAudioEngine& engine)
{
    // One exchange: a clip admitted meanwhile registers the mixer again
    // rather than find it still marked as registered.
    if (m_pPlaybackManager && m_pPlaybackManager->RegisteredFlag().exchange(false)) {
        if (CZeqMediaExternalProcessing* wrapper = FindMediaExternalProcessing(m_pPlaybackManager))
            (void)engine.RemoveAudioDataExternalProcessing(wrapper, kReceiveMixLocation);
    }
    UnregisterAllMediaExternalProcessing(engine);
    // A transport keeps the type it was added with, so its tap is the one it
    // went in at.
    UnregisterAllRendererTransports(
        engine, [](uint32_t type) { return PushTapOf(static_cast<int32_t>(type)); },
        "CZeqRemoteAudioTrack::~CZeqRemoteAudioTrack, RemoveAudioLocalDataTransport failed, type=");
}

ZEQRESULT CZeqRemoteAudioTrack::AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    return AddProcessingAt(PlaybackProcessingPlace(), m_pEngine, pProcessing);
}

ZEQRESULT CZeqRemoteAudioTrack::RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    return RemoveProcessingAt(PlaybackProcessingPlace(), m_pEngine, pProcessing);
}

ZEQRESULT CZeqRemoteAudioTrack::GetExternalInputter(IZeqExternalInputter** ppInputter)
{
    return ZeqHandOutInputter("CZeqRemoteAudioTrack", this, static_cast<IZeqExternalInputter*>(this), ppInputter);
}

ZEQRESULT CZeqRemoteAudioTrack::InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType formatType, void* format,
                                                 uint8_t* data, uint32_t length, const _tagInputMediaDataConfig* config)
{
    static constexpr ZeqClipInputPlace kPlace{
        "CZeqRemoteAudioTrack", "CZeqRemoteAudioTrack::InputMediaDataEx with InputMediaDataEx", 1, kReceiveMixLocation};
    return ZeqInputClip(
        kPlace, this, m_pEngine, m_pPlaybackManager, [this] { return GetMediaExternalProcessing(m_pPlaybackManager); },
        timestamp, formatType, format, data, length, config);
}

// A new mixed-playback track over the same engine on every call; the track
// keeps no pointer to it.
ZEQRESULT CZeqRemoteAudioTrack::GetPlayMixTrack(IZeqRemoteAudioMixTrack** ppTrack)
{
    if (!ppTrack)
        return ZEQ_E_INVALIDARG;
    if (m_pEngine.expired()) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetPlayMixTrack, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    auto* track = new (std::nothrow) CZeqRemoteAudioMixerTrack(m_pEngine);
    if (!track)
        return ZEQ_E_OUTOFMEMORY;
    track->AddRef();
    *ppTrack = track;
    return ZEQ_S_OK;
}

} // namespace zeq
