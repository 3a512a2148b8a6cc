/*
 * Connects an application's renderers and processing objects to the mixed playback of the audio
 * engine and reads the level of that mix. The track holds the engine weakly, so each operation
 * locks it first and answers ZEQ_E_FAIL once the engine is gone. Additions and removals check the
 * renderer type or processing location, then leave the list and claim work to the base class
 * helpers, which are handed the engine. The destructor takes everything out of the engine before
 * it frees the transports and wrappers.
 */
#include "ZeqRemoteAudioMixerTrack.h"

#include "ZeqTrace.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeq {

namespace {
// The one renderer type and its tap, the one processing location.
constexpr int32_t kMixedPlaybackRenderType = 5;
constexpr int32_t kMixedPlaybackTap = 3;
constexpr int32_t kMixProcessingLocation = 5;
// The engine's playback channel of the mixed playback.
constexpr int32_t kMixedPlaybackChannel = -1;
// Serves both as the answer when there is no engine and as the starting value handed to the
// engine's level query.
constexpr int32_t kSilenceDb = -127;
} // namespace

CZeqRemoteAudioMixerTrack::CZeqRemoteAudioMixerTrack(std::weak_ptr<ITavAudioEngine> engine)
    : m_pEngine(std::move(engine))
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::CZeqRemoteAudioMixerTrack begin" << self(this));
    (void)ResetStatistic();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::CZeqRemoteAudioMixerTrack end" << self(this));
}

// The engine may still hold what the application forgot to remove: nothing
// is freed while it is registered.
CZeqRemoteAudioMixerTrack::~CZeqRemoteAudioMixerTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::~CZeqRemoteAudioMixerTrack begin" << self(this));
    // With the engine already gone there is nothing to unregister from, and the frees further down
    // still run.
    if (const auto engine = m_pEngine.lock()) {
        UnregisterAllMediaExternalProcessing(*engine);
        UnregisterAllRendererTransports(
            *engine, [](uint32_t type) { return type == kMixedPlaybackRenderType ? kMixedPlaybackTap : 0; },
            "CZeqRemoteAudioMixerTrack::~CZeqRemoteAudioMixerTrack, RemoveAudioLocalDataTransport failed, type=");
    }
    // The locked reference ended with the block above, so from here on the track keeps no hold on
    // the engine, strong or weak. The two calls that follow free the entries, which is why they
    // must stay behind the unregistering.
    m_pEngine.reset();
    (void)RemoveAllExternalAudioDataRenders();
    (void)DeleteAllMediaExternalProcessing();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::~CZeqRemoteAudioMixerTrack end" << self(this));
}

ZEQRESULT CZeqRemoteAudioMixerTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryTrackInterface(iid, ppInterface, {{IID_IZeqRemoteAudioMixTrack, PrimaryPart()}});
}

// Without an engine `level` is left as the caller passed it, unlike in GetVoiceDBLevel. The
// engine's own answer is dropped, so ZEQ_S_OK means that the engine was there to be asked.
ZEQRESULT CZeqRemoteAudioMixerTrack::GetVoiceLevel(uint32_t& level)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::GetVoiceLevel, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    (void)engine->GetPlaybackVoiceLevel(level);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioMixerTrack::GetVoiceDBLevel(int32_t& level)
{
    // Written ahead of the engine check, so that a caller who ignores ZEQ_E_FAIL still reads
    // silence.
    level = kSilenceDb;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::GetVoiceDBLevel, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    // Starts at -127 because the engine's answer is ignored: if the query leaves `db` unwritten,
    // the result is silence and not an uninitialised value.
    float db = static_cast<float>(kSilenceDb);
    (void)engine->GetPlaybackVoiceDBLevel(db, kMixedPlaybackChannel);
    // The cast drops the fraction, so -35.7 dB is reported as -35.
    level = static_cast<int32_t>(db);
    return ZEQ_S_OK;
}

// The transport is claimed while the engine takes it, and a removal claims
// it while the engine lets go of it, so that another thread (or the
// renderer's own delivery) never reaches a transport being registered or
// freed.
ZEQRESULT CZeqRemoteAudioMixerTrack::AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* /*pFormat*/)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::AddExternalRenderer, begin." << self(this));
    // The strong reference lives until the method returns, so the engine can't be destroyed
    // halfway through the registration.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::AddExternalRenderer, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    // A null renderer, or one of a type other than 5, skips the block and gets the initial
    // ZEQ_E_FAIL; the engine is not called for it.
    if (pExternalRender && pExternalRender->GetExternalRenderType() == kMixedPlaybackRenderType) {
        result = AddRendererTransportAt(
            "CZeqRemoteAudioMixerTrack", *engine, pExternalRender, kMixedPlaybackRenderType, kMixedPlaybackTap);
        // A renderer that has a transport already.
        if (result == ZEQ_E_OUTOFMEMORY)
            result = ZEQ_E_FAIL;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::AddExternalRenderer, end." << self(this));
    return result;
}

ZEQRESULT CZeqRemoteAudioMixerTrack::RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalRenderer, begin." << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalRenderer, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    // A null renderer gives ZEQ_E_FAIL here, whereas the two processing methods answer null with
    // ZEQ_E_INVALIDARG.
    if (!pExternalRender) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalRenderer, pExternalRender is NULL"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    // The type is asked again at removal, so a renderer has to go on reporting 5 for as long as it
    // is added. Otherwise its transport stays registered until the destructor.
    if (pExternalRender->GetExternalRenderType() != kMixedPlaybackRenderType)
        return ZEQ_E_FAIL;
    // A renderer with no listed transport is turned away before the engine is involved, so a
    // second removal after a successful one gives ZEQ_E_FAIL.
    if (!GetAudioExternalAudioDataTransport(pExternalRender))
        return ZEQ_E_FAIL;
    // A transport the engine keeps stays listed (ZEQ_E_FAIL), so that a
    // later removal or the track's end takes it out again.
    const ZEQRESULT result = RemoveRendererTransportAt(*engine, pExternalRender, kMixedPlaybackTap);
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalRenderer, end." << self(this));
    return result;
}

ZEQRESULT CZeqRemoteAudioMixerTrack::AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::AddMediaExternalProcessing()" << self(this));
    if (!pProcessing) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::AddMediaExternalProcessing, input paramter point is null"
                               << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::AddMediaExternalProcessing  m_pEngine expired!"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    // Read once, ahead of the claim, so that the application's object is not asked for it inside
    // the callback and the value tested is the value traced.
    const int32_t location = pProcessing->GetProcessingLocation();
    // The wrapper (made before the location is tested, and kept) is claimed
    // while the engine takes it.
    ZEQRESULT result = ZEQ_E_FAIL;
    (void)WithClaimedProcessing(
        "CZeqRemoteAudioMixerTrack", pProcessing, result, [&](CZeqMediaExternalProcessing& wrapper) {
            // Location 3, for example, ends here with ZEQ_E_FAIL and the engine is never asked to
            // register the wrapper. The callback captures `engine` and `location` by reference, so
            // it must not be kept beyond this call.
            if (location != kMixProcessingLocation) {
                ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::AddExternalDataProcessing(), "
                                    "location is not support:"
                                    << location << self(this));
                return ZEQ_E_FAIL;
            }
            const ZEQRESULT answer = RegisterProcessing(*engine, wrapper, kMixProcessingLocation);
            ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::AddExternalDataProcessing() end, "
                                "pEngine->AddAudioDataExternalProcessing = "
                                << answer << self(this));
            return answer;
        });
    // The helper's own return value is discarded; the caller gets what was stored in `result`,
    // which began as ZEQ_E_FAIL.
    return result;
}

ZEQRESULT CZeqRemoteAudioMixerTrack::RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    // Null is tested before the engine, so it gives ZEQ_E_INVALIDARG even when the engine is gone.
    if (!pProcessing) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing(), input processing = NULL"
                               << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing() pEngine = NULL"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    // As with renderers, the object must still report the location it was added with, or the
    // removal stops here and its wrapper stays listed.
    if (pProcessing->GetProcessingLocation() != kMixProcessingLocation) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing() not support type" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    // An object without a wrapper in the list leaves `result` at ZEQ_E_FAIL. One that was refused
    // at its addition for a wrong location does have a wrapper, so being found does not prove that
    // the engine ever took it.
    if (FindMediaExternalProcessing(pProcessing)) {
        // Claimed while the engine lets go of it; one the engine keeps stays
        // listed, and its refusal is the answer.
        result = RemoveProcessingAt(
            {"CZeqRemoteAudioMixerTrack", kMixProcessingLocation, kMixProcessingLocation}, m_pEngine, pProcessing);
    } else {
        ZEQ_TRACE_WARNING_LINE(
            "CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing(), can't find external data processing"
            << self(this));
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioMixerTrack::RemoveExternalDataProcessing() end, and result = " << result
                                                                                                       << self(this));
    return result;
}

} // namespace zeq
