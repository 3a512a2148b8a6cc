// The microphone track's external renderers, processing objects and clips:
// renderers take PCM from the send side's taps, processing objects work in
// place at its locations 1 to 3, and clips pushed through the inputter are
// mixed into the sent audio by the track's clip mixer at location 2.
#include "ZeqAudioClipInput.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// Engine taps of the renderers by render type 1 to 7; only types 1, 2, 3
// and 7 are served.
constexpr int32_t kRenderLocations[7] = {1, 1, 2, 1, 1, 1, 4};
constexpr int32_t kSendMixLocation = 2;

bool IsServedType(int32_t type) { return type == 1 || type == 2 || type == 3 || type == 7; }

} // namespace

// Where the track registers a renderer of the type, or 0 for none.
int32_t CZeqLocalAudioTrack::RenderLocationOf(int32_t type)
{
    return IsServedType(type) ? kRenderLocations[type - 1] : 0;
}

ZEQRESULT CZeqLocalAudioTrack::AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* /*pFormat*/)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::AddExternalRenderer() Begin" << self(this));
    if (!pExternalRender)
        return ZEQ_E_INVALIDARG;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::AddExternalRenderer  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t type = pExternalRender->GetExternalRenderType();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::AddExternalRenderer() eType = " << type << self(this));
    return AddRendererTransportAt(
        "CZeqLocalAudioTrack", *engine, pExternalRender, static_cast<uint32_t>(type), RenderLocationOf(type));
}

ZEQRESULT CZeqLocalAudioTrack::RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender)
{
    if (!pExternalRender)
        return ZEQ_E_INVALIDARG;
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::RemoveExternalRenderer() pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t type = pExternalRender->GetExternalRenderType();
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::RemoveExternalRenderer() eType = " << type << self(this));
    const int32_t location = RenderLocationOf(type);
    if (location == 0) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioTrack::RemoveExternalRenderer() not support type" << self(this));
        return ZEQ_E_FAIL;
    }
    return RemoveRendererTransportAt(*engine, pExternalRender, location);
}

ZEQRESULT CZeqLocalAudioTrack::AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    return AddProcessingAt(SendProcessingPlace(), m_pEngine, pProcessing);
}

ZEQRESULT CZeqLocalAudioTrack::RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing)
{
    return RemoveProcessingAt(SendProcessingPlace(), m_pEngine, pProcessing);
}

ZEQRESULT CZeqLocalAudioTrack::GetExternalInputter(IZeqExternalInputter** ppInputter)
{
    return ZeqHandOutInputter("CZeqLocalAudioTrack", this, static_cast<IZeqExternalInputter*>(this), ppInputter);
}

ZEQRESULT CZeqLocalAudioTrack::InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType formatType, void* format,
                                                uint8_t* data, uint32_t length, const _tagInputMediaDataConfig* config)
{
    static constexpr ZeqClipInputPlace kPlace{
        "CZeqLocalAudioTrack", "CZeqLocalAudioTrack::InputMediaDataEx with InputMediaDataConfig", 0, kSendMixLocation};
    return ZeqInputClip(
        kPlace, this, m_pEngine, m_pMediaDataPlaybackManager,
        [this] { return GetMediaExternalProcessing(m_pMediaDataPlaybackManager); }, timestamp, formatType, format, data,
        length, config);
}

} // namespace zeq
