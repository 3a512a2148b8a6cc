// The camera track's picture filters and preview renderers. Pictures run
// from the camera (the capture instance's deliverers) to the video processor
// and on to the encoder; a chained portrait filter sits between camera and
// processor, a gesture filter watches beside them, and the preview
// renderers hang behind the processor (or on the camera when there is no
// processor). Results of the deliverer, option and parameter calls are not
// read: a duplicate or a missing entry changes nothing that matters here.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqEffectSlot.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoGestureEffect.h"
#include "ZeqVideoPortraitEffect.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoRendererEffect.h"

namespace zeq {

namespace {

constexpr ZeqVideoEffectType kPortraitParamType = static_cast<ZeqVideoEffectType>(3);
constexpr int32_t kPortraitEffectTypeBlur = 3;
constexpr int32_t kPortraitEffectTypeFerun = 11;
constexpr int32_t kGestureEffectType = 8;
constexpr int kPortraitParamSize = 496;
constexpr size_t kProcessorHostedByte = 472;
constexpr size_t kProcessingParam24Byte = 473;

// Processing parameters the effects set.
constexpr int32_t kProcessingHostedFilter = 4;
constexpr int32_t kProcessingParam5 = 5;
constexpr int32_t kProcessingChainedPortrait = 19;
constexpr int32_t kProcessingParam24 = 24;
// The portrait filter's parameter a new filter is given once.
constexpr int32_t kPortraitParam36 = 36;

// The two bytes of the portrait parameter record the track acts on.
struct PortraitModes {
    bool processorHosted = false;
    bool param24 = false;
};

template <class T>
void PutAt(uint8_t* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Reads the effect's portrait record over the defaults the effect starts
// with; an effect that does not answer leaves the defaults.
PortraitModes ReadPortraitModes(IZeqVideoEffect* effect)
{
    uint8_t record[kPortraitParamSize] = {};
    PutAt<uint16_t>(record, 464, 1);
    PutAt<uint32_t>(record, 468, 0);
    PutAt<uint16_t>(record, 472, 0);
    PutAt<uint32_t>(record, 476, 0);
    PutAt<uint32_t>(record, 480, 1);
    PutAt<uint32_t>(record, 484, 1);
    record[488] = 1;
    PutAt<uint32_t>(record, 492, 2);
    int size = kPortraitParamSize;
    (void)effect->GetEffectParam(kPortraitParamType, record, &size);
    return {record[kProcessorHostedByte] != 0, record[kProcessingParam24Byte] != 0};
}

// A view of an engine object asked for by interface id, released when it
// goes out of scope; empty when the object offers none.
template <class View>
class CViewOf {
public:
    template <class Object>
    CViewOf(Object* object, const kodo::VyrInterfaceId& iid)
    {
        void* view = nullptr;
        if (object && object->QueryInterface(iid, &view) == 0)
            m_pView = static_cast<View*>(view);
    }
    CViewOf(const CViewOf&) = delete;
    CViewOf& operator=(const CViewOf&) = delete;
    ~CViewOf()
    {
        if (m_pView)
            m_pView->Release();
    }
    View* get() const { return m_pView; }
    View* operator->() const { return m_pView; }
    explicit operator bool() const { return m_pView != nullptr; }

private:
    View* m_pView = nullptr;
};

using ProviderView = CViewOf<kodo::IVyrVideoProvider>;
using DelivererView = CViewOf<kodo::IVyrVideoDeliverer>;

ZEQRESULT RefuseNullEffect(const char* where, const void* track)
{
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, pEffect = NULL" << self(track));
    return ZEQ_E_INVALIDARG;
}

ZeqVideoEffectType TypeOf(IZeqVideoEffect* effect, const char* where, const void* track)
{
    ZeqVideoEffectType type = static_cast<ZeqVideoEffectType>(0);
    (void)effect->GetEffectType(type);
    ZEQ_TRACE_INFO_LINE(where << ", type = " << static_cast<int32_t>(type)
                              << ", pEffect = " << static_cast<const void*>(effect) << self(track));
    return type;
}

bool IsPortraitType(ZeqVideoEffectType type)
{
    return type == kPortraitEffectTypeBlur || type == kPortraitEffectTypeFerun;
}

// The renderer-effect view of a renderer or deliverer, where it has one.
using RendererEffectView = CViewOf<kodo::IVyrVideoRendererEffect>;

void ClearEffectsOf(kodo::IVyrVideoDeliverer* deliverer)
{
    if (RendererEffectView effect{deliverer, kodo::VYRIID_IVyrVideoRendererEffect})
        (void)effect->ClearAllEffects();
}

void MirrorOf(kodo::IVyrVideoDeliverer* deliverer, bool mirror)
{
    if (RendererEffectView effect{deliverer, kodo::VYRIID_IVyrVideoRendererEffect}) {
        const uint64_t value = mirror ? 1 : 0;
        (void)effect->SetEffect(kodo::kVyrRendererEffectHorizontalMirror, &value);
    }
}

void SetBgra(CCaptureInstance* instance, bool on)
{
    uint8_t value = on ? 1 : 0;
    (void)instance->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &value, sizeof value);
}

} // namespace

// ---- processing parameters ----

void CZeqLocalVideoTrack::SetProcessingByte(int32_t param, bool value)
{
    if (!m_pVideoProcessor)
        return;
    uint8_t byte = value ? 1 : 0;
    (void)m_pVideoProcessor->SetOption(param, &byte, sizeof byte);
}

void CZeqLocalVideoTrack::SetProcessingParam5()
{
    if (!m_pVideoProcessor)
        return;
    int32_t one = 1;
    (void)m_pVideoProcessor->SetOption(kProcessingParam5, &one, sizeof one);
}

// ---- portrait effects ----

ZEQRESULT CZeqLocalVideoTrack::AddEffect(IZeqVideoEffect* pEffect)
{
    if (!pEffect)
        return RefuseNullEffect("CZeqLocalVideoTrack::AddEffect", this);
    const ZeqVideoEffectType type = TypeOf(pEffect, "CZeqLocalVideoTrack::AddEffect", this);
    if (type == kGestureEffectType)
        return AddGestureFilter(pEffect);
    if (!IsPortraitType(type))
        return ZEQ_S_OK;
    // Added already, or another thread is adding or removing one.
    CZeqEffectSlot::Turn turn(m_portraitSlot, true);
    if (!turn)
        return ZEQ_S_OK;
    const PortraitModes modes = ReadPortraitModes(pEffect);
    auto* portrait = dynamic_cast<CZeqVideoPortraitEffect*>(pEffect);
    if (!portrait)
        return ZEQ_S_OK;
    m_bPortraitEffectAdded = true;
    turn.Finish(true);
    kodo::IVyrPortraitFilter* filter = portrait->m_pFilter;
    if (filter)
        filter->AddRef();
    PutPortraitFilter(filter);
    if (modes.processorHosted) {
        if (m_pVideoProcessor) {
            kodo::IVyrPortraitFilter* hosted = filter;
            (void)m_pVideoProcessor->SetOption(kProcessingHostedFilter, &hosted, sizeof hosted);
        }
    } else {
        ChainPortraitFilter(filter);
    }
    if (filter) {
        (void)filter->SetFilterSink(static_cast<kodo::IVyrFerunFilterSink*>(this));
        if (filter != m_pLastPortraitFilter)
            (void)filter->SetParam(kPortraitParam36, nullptr, 0);
    }
    if (modes.param24)
        SetProcessingByte(kProcessingParam24, true);
    return ZEQ_S_OK;
}

// Camera, filter, processor: the filter takes the processor's place at the
// camera and the processor goes behind the filter.
void CZeqLocalVideoTrack::ChainPortraitFilter(kodo::IVyrPortraitFilter* filter)
{
    if (filter) {
        if (filter != m_pLastPortraitFilter)
            (void)filter->Prepare();
        if (const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance()) {
            if (m_bAnyVideoEffectActive.load())
                SetBgra(instance.Get(), m_bPortraitEffectAdded);
            DelivererView processor(m_pVideoProcessor, kodo::VYRIID_IVyrVideoDeliverer);
            if (processor) {
                (void)instance->RemoveVideoDeliverer(processor.get());
                if (ProviderView provider{filter, kodo::VYRIID_IVyrVideoProvider})
                    (void)provider->AppendDeliverer(processor.get());
            }
            if (DelivererView deliverer{filter, kodo::VYRIID_IVyrVideoDeliverer})
                (void)instance->AppendVideoDeliverer(deliverer.get());
        }
    }
    SetProcessingByte(kProcessingChainedPortrait, m_bPortraitEffectAdded);
    SetProcessingParam5();
}

ZEQRESULT CZeqLocalVideoTrack::RemoveEffect(IZeqVideoEffect* pEffect)
{
    if (!pEffect)
        return RefuseNullEffect("CZeqLocalVideoTrack::RemoveEffect", this);
    const ZeqVideoEffectType type = TypeOf(pEffect, "CZeqLocalVideoTrack::RemoveEffect", this);
    if (type == kGestureEffectType)
        return m_bGestureFilterAdded.load() ? RemoveGestureFilter(pEffect) : ZEQ_S_OK;
    if (!IsPortraitType(type))
        return ZEQ_S_OK;
    // None added, or another thread is adding or removing one.
    CZeqEffectSlot::Turn turn(m_portraitSlot, false);
    if (!turn)
        return ZEQ_S_OK;
    const PortraitModes modes = ReadPortraitModes(pEffect);
    m_bPortraitEffectAdded = false;
    turn.Finish(false);
    (void)m_bAnyVideoEffectActive.exchange(false);
    kodo::IVyrPortraitFilter* filter = TakePortraitFilter();
    ZEQRESULT unchained = ZEQ_S_OK;
    if (modes.processorHosted) {
        // The filter outlives the track in its effect: it reports to the
        // track no more.
        if (filter)
            (void)filter->SetFilterSink(nullptr);
        if (m_pVideoProcessor) {
            kodo::IVyrPortraitFilter* none = nullptr;
            (void)m_pVideoProcessor->SetOption(kProcessingHostedFilter, &none, sizeof none);
        }
    } else {
        unchained = UnchainPortraitFilter(filter);
    }
    if (modes.param24)
        SetProcessingByte(kProcessingParam24, false);
    RememberLastPortraitFilter(filter);
    return unchained;
}

// Camera, processor again; the camera goes back to I420 pictures. A filter
// the camera keeps (a refused removal) gets pictures with nothing behind it
// and reports to no track: 0, or the camera's refusal.
ZEQRESULT CZeqLocalVideoTrack::UnchainPortraitFilter(kodo::IVyrPortraitFilter* filter)
{
    ZEQRESULT result = ZEQ_S_OK;
    if (filter) {
        (void)filter->SetFilterSink(nullptr);
        DelivererView processor(m_pVideoProcessor, kodo::VYRIID_IVyrVideoDeliverer);
        if (processor) {
            if (ProviderView provider{filter, kodo::VYRIID_IVyrVideoProvider})
                (void)provider->RemoveDeliverer(processor.get());
        }
        if (const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance()) {
            SetBgra(instance.Get(), m_bPortraitEffectAdded);
            if (DelivererView deliverer{filter, kodo::VYRIID_IVyrVideoDeliverer})
                result = KeptByCamera(instance->RemoveVideoDeliverer(deliverer.get()));
            if (processor)
                (void)instance->AppendVideoDeliverer(processor.get());
        }
    }
    SetProcessingByte(kProcessingChainedPortrait, false);
    SetProcessingParam5();
    if (result != ZEQ_S_OK)
        ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::RemoveEffect, the camera keeps the portrait filter, result = "
                               << result << self(this));
    return result;
}

CZeqObjectRef<kodo::IVyrPortraitFilter> CZeqLocalVideoTrack::PortraitFilter()
{
    std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
    return CZeqObjectRef<kodo::IVyrPortraitFilter>(m_pPortraitFilter);
}

// The filter's reference moves in with it.
void CZeqLocalVideoTrack::PutPortraitFilter(kodo::IVyrPortraitFilter* filter)
{
    std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
    m_pPortraitFilter = filter;
}

kodo::IVyrPortraitFilter* CZeqLocalVideoTrack::TakePortraitFilter()
{
    std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
    return std::exchange(m_pPortraitFilter, nullptr);
}

CZeqObjectRef<kodo::IVyrGestureFilter> CZeqLocalVideoTrack::GestureFilter()
{
    std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
    return CZeqObjectRef<kodo::IVyrGestureFilter>(m_pGestureFilter);
}

// The reference GetFitler gave moves in with the filter; one stored before
// is given back.
void CZeqLocalVideoTrack::PutGestureFilter(kodo::IVyrGestureFilter* filter)
{
    const CZeqObjectRef<kodo::IVyrGestureFilter> old = CZeqObjectRef<kodo::IVyrGestureFilter>::Adopt([&] {
        std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
        return std::exchange(m_pGestureFilter, filter);
    }());
}

kodo::IVyrGestureFilter* CZeqLocalVideoTrack::TakeGestureFilter()
{
    std::lock_guard<std::mutex> guard(m_mutexPortraitFilter);
    return std::exchange(m_pGestureFilter, nullptr);
}

// The reference moves from m_pPortraitFilter to the remembered filter; the
// one remembered before is given back.
void CZeqLocalVideoTrack::RememberLastPortraitFilter(kodo::IVyrPortraitFilter* filter)
{
    kodo::IVyrPortraitFilter* previous = m_pLastPortraitFilter;
    m_pLastPortraitFilter = filter;
    if (previous)
        previous->Release();
}

// An add or removal under way on another thread lets the filters go itself
// once it is done, so that none is put on after it was let go here.
void CZeqLocalVideoTrack::ReleaseEffectFilters()
{
    m_portraitSlot.Teardown();
    m_gestureSlot.Teardown();
}

void CZeqLocalVideoTrack::ReleasePortraitFilter()
{
    if (kodo::IVyrPortraitFilter* portrait = TakePortraitFilter()) {
        (void)portrait->SetFilterSink(nullptr);
        // A chained filter lives on in its effect: the processor leaves it.
        DelivererView processor(m_pVideoProcessor, kodo::VYRIID_IVyrVideoDeliverer);
        if (processor) {
            if (ProviderView provider{portrait, kodo::VYRIID_IVyrVideoProvider})
                (void)provider->RemoveDeliverer(processor.get());
        }
        portrait->Release();
    }
    RememberLastPortraitFilter(nullptr);
}

void CZeqLocalVideoTrack::ReleaseGestureFilter()
{
    if (kodo::IVyrGestureFilter* gesture = TakeGestureFilter()) {
        (void)gesture->SetGestureSink(nullptr);
        gesture->Release();
    }
}

// ---- gesture filter ----

ZEQRESULT CZeqLocalVideoTrack::AddGestureFilter(IZeqVideoEffect* pEffect)
{
    if (!pEffect)
        return RefuseNullEffect("CZeqLocalVideoTrack::AddGestureFilter", this);
    // Added already, or another thread is adding or removing one.
    CZeqEffectSlot::Turn turn(m_gestureSlot, true);
    if (!turn) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::AddGestureFilter, already added, can not add, return!" << self(this));
        return ZEQ_S_FALSE;
    }
    auto* gesture = dynamic_cast<CZeqVideoGestureEffect*>(pEffect);
    if (!gesture)
        return ZEQ_S_OK;
    m_bGestureFilterAdded = true;
    turn.Finish(true);
    PutGestureFilter(gesture->GetFitler());
    if (const CZeqObjectRef<kodo::IVyrGestureFilter> filter = GestureFilter()) {
        if (const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance())
            HangGestureFilter(*instance.Get(), filter.Get());
    }
    SetProcessingParam5();
    return ZEQ_S_OK;
}

// The filter reports its gestures to the track from the camera's pictures,
// whether it is hung there now or by the next camera start.
void CZeqLocalVideoTrack::HangGestureFilter(CCaptureInstance& instance, kodo::IVyrGestureFilter* filter)
{
    (void)filter->SetGestureSink(static_cast<kodo::IVyrVideoGestureFilterSink*>(this));
    if (DelivererView deliverer{filter, kodo::VYRIID_IVyrVideoDeliverer})
        (void)instance.AppendVideoDeliverer(deliverer.get());
}

// Whatever effect is passed, an added filter is taken out of the camera's
// deliverers and released: a filter left there with the track as its sink
// would outlive the track's hold on it, and a flag left set would refuse
// every later gesture filter.
ZEQRESULT CZeqLocalVideoTrack::RemoveGestureFilter(IZeqVideoEffect*)
{
    // None added, or another thread is adding or removing one.
    CZeqEffectSlot::Turn turn(m_gestureSlot, false);
    if (!turn) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::RemoveGestureFilter type = no filter can be removed, return"
                            << self(this));
        return ZEQ_S_FALSE;
    }
    m_bGestureFilterAdded = false;
    turn.Finish(false);
    if (kodo::IVyrGestureFilter* filter = TakeGestureFilter()) {
        DetachGestureFilter(filter);
        filter->Release();
    }
    return ZEQ_S_OK;
}

void CZeqLocalVideoTrack::DetachGestureFilter(kodo::IVyrGestureFilter* filter)
{
    (void)filter->SetGestureSink(nullptr);
    if (const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance()) {
        if (DelivererView deliverer{filter, kodo::VYRIID_IVyrVideoDeliverer})
            (void)instance->RemoveVideoDeliverer(deliverer.get());
    }
    SetProcessingParam5();
}

// ---- preview renderers ----

ZEQRESULT CZeqLocalVideoTrack::CreateWindowRenderer(void* window, kodo::IVyrVideoRenderer** renderer)
{
    return VideoLayer::CreateWindowRenderer(window, renderer);
}

// A render window's renderer or an external renderer's deliverer: both are
// deliverers of the engine.
ZEQRESULT CZeqLocalVideoTrack::appendVideoRender(void* render)
{
    if (!render) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::appendVideoRender, Invalid argument, render = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance();
    if (!instance)
        return ZEQ_S_OK;
    if (m_pVideoProcessor) {
        if (ProviderView provider{m_pVideoProcessor, kodo::VYRIID_IVyrVideoProvider}) {
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::appendVideoRender, render = "
                                << render << ", pProvider = " << static_cast<const void*>(provider.get())
                                << ", m_pVideoProcessor = " << static_cast<const void*>(m_pVideoProcessor)
                                << self(this));
            // A refused deliverer gets no pictures: the layer does not keep
            // its renderer.
            const int32_t appended = provider->AppendDeliverer(deliverer);
            if (appended < 0) {
                ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::appendVideoRender, AppendDeliverer refused: " << appended
                                                                                                         << self(this));
                return ZEQ_E_FAIL;
            }
        }
        MirrorDeliverer(deliverer);
        return ZEQ_S_OK;
    }
    return CameraAnswer(instance->AppendVideoDeliverer(deliverer));
}

// The capture instance's answer as the layer takes it: a deliverer listed
// already, or one kept until the camera is there, is the layer's.
ZEQRESULT CZeqLocalVideoTrack::CameraAnswer(ZEQRESULT answer)
{
    return answer == ZEQ_E_ALREADYEXIST || answer == ZEQ_E_INVALIDSTATUS || answer == ZEQ_E_NOTFOUND ? ZEQ_S_OK
                                                                                                     : answer;
}

ZEQRESULT CZeqLocalVideoTrack::removeVideoRender(void* render)
{
    if (!render) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::removeVideoRender, Invalid argument, render = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    if (m_pVideoProcessor) {
        if (ProviderView provider{m_pVideoProcessor, kodo::VYRIID_IVyrVideoProvider}) {
            ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::removeVideoRender, render = "
                                << render << ", pProvider = " << static_cast<const void*>(provider.get())
                                << ", m_pVideoProcessor = " << static_cast<const void*>(m_pVideoProcessor)
                                << self(this));
            // The processing object still delivers to a deliverer whose
            // removal it refused (one it does not list is off it already):
            // the layer keeps the renderer, and its effects stay.
            const int32_t removed = provider->RemoveDeliverer(deliverer);
            if (removed != kodo::VYR_OK && removed != kodo::VYR_E_INVALIDARG) {
                ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::removeVideoRender, RemoveDeliverer refused: " << removed
                                                                                                         << self(this));
                return ZEQ_E_FAIL;
            }
        }
        ClearDelivererEffects(deliverer);
        return ZEQ_S_OK;
    }
    if (const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance())
        return CameraAnswer(instance->RemoveVideoDeliverer(deliverer));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::ClearRenderEffect(kodo::IVyrVideoRenderer* render)
{
    ClearDelivererEffects(render);
    return ZEQ_S_OK;
}

void CZeqLocalVideoTrack::ClearDelivererEffects(kodo::IVyrVideoDeliverer* deliverer)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::ClearRenderEffect, render = "
                        << static_cast<const void*>(deliverer) << ", m_bEnableSelfPreviewHorizontalMirror = "
                        << m_bEnableSelfPreviewHorizontalMirror << self(this));
    ClearEffectsOf(deliverer);
}

void CZeqLocalVideoTrack::MirrorDeliverer(kodo::IVyrVideoDeliverer* deliverer)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetPreviewHorizontalMirror, render = "
                        << static_cast<const void*>(deliverer) << ", m_bEnableSelfPreviewHorizontalMirror = "
                        << m_bEnableSelfPreviewHorizontalMirror << self(this));
    if (deliverer) {
        MirrorOf(deliverer, m_bEnableSelfPreviewHorizontalMirror);
        return;
    }
    CRkMutexGuard guard(m_mutexExternalRenders);
    for (const auto& entry : m_mapExternalRenders) {
        if (entry.second)
            MirrorOf(entry.second, m_bEnableSelfPreviewHorizontalMirror);
    }
}

// Without a renderer every external renderer's deliverer is mirrored; the
// render windows are mirrored as they are appended.
ZEQRESULT CZeqLocalVideoTrack::SetPreviewHorizontalMirror(kodo::IVyrVideoRenderer* render)
{
    MirrorDeliverer(render);
    return ZEQ_S_OK;
}

} // namespace zeq
