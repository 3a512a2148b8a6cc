// The sharing track's external renderers (type 3 only, fed from the
// engine's shared-audio tap 5) and processing objects (location 3 only).
#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// AddExternalRenderer maps this type to its tap, and RemoveExternalRenderer accepts no other.
constexpr int32_t kSharingRenderType = 3;
constexpr int32_t kSharingRenderLocation = 5;
constexpr int32_t kSharingProcessingLocation = 3;

} // namespace

// The renderer names its own type and the type picks the location: 3 goes to tap 5, while any
// other type is handed on with location 0.
ZEQRESULT CZeqLocalAudioSharingTrack::AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* /*pFormat*/)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::AddExternalRenderer() Begin" << self(this));
    if (!pExternalRender)
        return ZEQ_E_INVALIDARG;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::AddExternalRenderer  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t type = pExternalRender->GetExternalRenderType();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::AddExternalRenderer() eType = " << type << self(this));
    return AddRendererTransportAt("CZeqLocalAudioSharingTrack", *engine, pExternalRender, static_cast<uint32_t>(type),
                                  type == kSharingRenderType ? kSharingRenderLocation : 0);
}

// The type is judged before the engine is asked to remove anything: whatever is not 3 ends with
// ZEQ_E_FAIL. Since the renderer is asked for its type again, it must give the same answer as when
// it was added. An expired engine is ZEQ_E_POINTER here, but ZEQ_E_FAIL in AddExternalRenderer.
ZEQRESULT CZeqLocalAudioSharingTrack::RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender)
{
    if (!pExternalRender)
        return ZEQ_E_INVALIDARG;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::RemoveExternalRenderer() pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t type = pExternalRender->GetExternalRenderType();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::RemoveExternalRenderer() eType = " << type << self(this));
    if (type != kSharingRenderType) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::RemoveExternalRenderer() not support type" << self(this));
        return ZEQ_E_FAIL;
    }
    return RemoveRendererTransportAt(*engine, pExternalRender, kSharingRenderLocation);
}

ZEQRESULT CZeqLocalAudioSharingTrack::AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::AddMediaExternalProcessing() Begin" << self(this));
    if (!pProcessing)
        return ZEQ_E_INVALIDARG;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::AddMediaExternalProcessing  m_pEngine expired!"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t location = pProcessing->GetProcessingLocation();
    // Starts as a failure, so that a claim which never sets it cannot look like success to the
    // caller.
    ZEQRESULT result = ZEQ_E_FAIL;
    (void)WithClaimedProcessing("CZeqLocalAudioSharingTrack", pProcessing, result, [&](auto& wrapper) {
        // Returns inside the callback go to WithClaimedProcessing and not to the caller. A wrong
        // location is therefore reported the same way as a failed registration, as the callback's
        // answer.
        if (location != kSharingProcessingLocation) {
            ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::AddMediaExternalProcessing(), location is not support:"
                                << location << self(this));
            return ZEQ_E_FAIL;
        }
        // What is registered with the engine is the wrapper made for pProcessing, and not the
        // object itself.
        const ZEQRESULT answer = RegisterProcessing(*engine, wrapper, location);
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalAudioSharingTrack::AddMediaExternalProcessing() end, pEngine->AddAudioDataExternalProcessing = "
            << answer << self(this));
        return answer;
    });
    return result;
}

ZEQRESULT CZeqLocalAudioSharingTrack::RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::RemoveMediaExternalProcessing(),processing:"
                        << static_cast<const void*>(pProcessing) << self(this));
    // Both locations of the place are 3, the one location at which AddMediaExternalProcessing
    // registers.
    static constexpr ProcessingPlace kPlace{
        "CZeqLocalAudioSharingTrack", kSharingProcessingLocation, kSharingProcessingLocation};
    // Neither the object nor the engine is tested here; both go on as they are, and the helper's
    // answer is the result.
    return RemoveProcessingAt(kPlace, m_pEngine, pProcessing);
}

// Before the adapters are freed: takes every renderer transport and
// processing wrapper out of the engine, so that the engine calls none of
// them again.
void CZeqLocalAudioSharingTrack::RemoveEngineAdapters()
{
    // With the engine gone, nobody is left to call the adapters, so there is nothing to take out.
    const auto engine = m_pAdaptersEngine.lock();
    if (!engine)
        return;
    UnregisterAllMediaExternalProcessing(*engine);
    UnregisterAllRendererTransports(
        *engine, [](uint32_t) { return kSharingRenderLocation; },
        "CZeqLocalAudioSharingTrack::~CZeqLocalAudioSharingTrack, RemoveAudioLocalDataTransport failed, type=");
}

} // namespace zeq
