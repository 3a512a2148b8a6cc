#pragma once
// The video layer of the tracks, built on the media layer of
// ZeqMediaTrackImp.h.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "ZeqExternalVideoDeliverer.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "corekit/mutex.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoRenderer.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqVideoRender.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/IZeqVideoTrack.h"

namespace zeq {

// Renderer types that take encoded video: the concrete track attaches
// their deliverers with appendExternalRender; every other type (past the
// media layer's RTP data hook) takes decoded pictures through
// appendVideoRender.
constexpr int32_t kZeqRenderTypeEncodedVideo = 8;
constexpr int32_t kZeqRenderTypeEncodedVideoListen = 10;
// Scaling modes 0 to 4 are the video engine's; 1 is every track's start.
constexpr uint32_t kZeqRenderScalingModes = 5;
constexpr int32_t kZeqDefaultRenderScalingMode = 1;
// Events 7 and 9 carry the window handle itself as their data pointer.
constexpr uint32_t kZeqWindowHandleEventSize = 8;

[[nodiscard]] inline bool ZeqIsEncodedVideoRenderType(int32_t type)
{
    return type == kZeqRenderTypeEncodedVideo || type == kZeqRenderTypeEncodedVideoListen;
}

// The layer of the video tracks. It keeps the application's render windows
// (one engine renderer each), at most one window-less renderer, the
// external renderers with their deliverers and the track's processing
// object, and offers them to the concrete track, which connects them to its
// video path through appendVideoRender and its relatives.
//
// Locks: m_mutexWindowRenders, m_mutexWindowlessRender and
// m_mutexExternalRenders guard their members; only the scaling mode nests
// the first two (in that order), and m_mutexExternalRenders is never held
// with either. The concrete track's attaching hooks run with the mutex of
// the renderer concerned held; its removals, which wait for a picture being
// delivered, run with none held, since the renderer receiving it may call
// back into the layer (SetRenderWindowInfo) from that delivery.
template <class T>
class CZeqVideoTrack : public CZeqMediaTrack<T>, public kodo::IVyrWindowLessVideoRenderSink {
    using Media = CZeqMediaTrack<T>;

public:
    CZeqVideoTrack()
    {
        if (this->m_pObserverManager)
            (void)this->m_pObserverManager->template addObserverGroup<IZeqVideoRenderObserver>();
    }

    // The concrete track has detached what it attached by now; what is left
    // is released without a word to it.
    ~CZeqVideoTrack() override
    {
        if (this->m_pObserverManager)
            (void)this->m_pObserverManager->template removeObserverGroup<IZeqVideoRenderObserver>();
        (void)ReleaseAllRenders();
        if (m_pVideoProcessor) {
            m_pVideoProcessor->Release();
            m_pVideoProcessor = nullptr;
        }
    }

    ZEQRESULT GetMediaType(ZeqTrackType& type) override { return WriteOutReference(type, ZeqTrackType_Video); }

    // The three rendering options; all others go to the media layer.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override
    {
        switch (option) {
        case ZeqTrackOption_VideoWindowLessRender:
            return SetWindowLessRender(pValue, uSize);
        case ZeqTrackOption_AdaptiveAspectRatio:
            return SetAdaptiveAspectRatio(pValue, uSize);
        case ZeqTrackOption_RenderScalingMode:
            return SetRenderScalingMode(pValue, uSize);
        default:
            return Media::SetOption(option, pValue, uSize);
        }
    }
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override
    {
        switch (option) {
        case ZeqTrackOption_VideoWindowLessRender:
            if (!CheckValue("CZeqVideoTrack::GetOption(ZeqTrackOption_VideoWindowLessRender)", pValue, uSize, 1))
                return ZEQ_E_INVALIDARG;
            *static_cast<uint8_t*>(pValue) = m_bWindowlessRenderInUse ? 1 : 0;
            return ZEQ_S_OK;
        case ZeqTrackOption_AdaptiveAspectRatio:
            return GetAdaptiveAspectRatio(pValue, uSize);
        case ZeqTrackOption_RenderScalingMode: {
            if (!CheckValue("CZeqVideoTrack::GetOption(ZeqTrackOption_RenderScalingMode)", pValue, uSize, 4))
                return ZEQ_E_INVALIDARG;
            const ZeqTrackRenderScalingModeType mode = m_eRenderScalingMode.load();
            static_assert(sizeof mode == 4, "the scaling mode is 32 bits");
            std::memcpy(pValue, &mode, sizeof mode);
            return ZEQ_S_OK;
        }
        default:
            return Media::GetOption(option, pValue, uSize);
        }
    }
    // The four render events; every other event is refused here.
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override
    {
        switch (event) {
        case ZeqTrackEvent_RenderWithDC:
            return RenderWithDC(pValue, uSize);
        case ZeqTrackEvent_RenderingDisplayChanged:
            return NotifyDisplayChanged();
        case ZeqTrackEvent_RenderingPositionChanged:
            return NotifyPositionChanged(pValue, uSize);
        case ZeqTrackEvent_RenderingReDrawRequest:
            return RedrawWindow(pValue, uSize);
        default:
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = "
                                 << static_cast<int32_t>(event) << self(this));
            return ZEQ_E_INVALIDARG;
        }
    }

    // External renderers: the media layer's RTP data hook first, else a
    // deliverer attached to the concrete track's video path.
    ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) override
    {
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::AddExternalRenderer, begin, Label="
                              << this->m_uLabel << ", pExternalRender=" << static_cast<const void*>(pExternalRender)
                              << self(this));
        if (!pExternalRender) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddExternalRenderer"
                                 << ", Invalid argument, pExternalRender = NULL" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // A renderer the layer serves already (a type 6 or 9 that came
        // before the channel) does not become the channel's hook as well.
        if (HasExternalRenderer(pExternalRender))
            return AlreadyHaveIt();
        if (Media::AddExternalRenderer(pExternalRender, pFormat) == ZEQ_S_OK) {
            ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::AddExternalRenderer, RTP data hook inserted for video." << self(this));
            return ZEQ_S_OK;
        }
        CRkMutexGuard guard(m_mutexExternalRenders);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::AddExternalRenderer");
        if (m_mapExternalRenders.count(pExternalRender))
            return AlreadyHaveIt();
        kodo::IVyrVideoDeliverer* deliverer = nullptr;
        if (auto* getter = dynamic_cast<IZeqGetVideoDeliverer*>(pExternalRender)) {
            deliverer = getter->GetVideoDeliverer();
            ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::AddExternalRenderer, pGetVideoDeliver is valid and pExternalDeliver ="
                                << static_cast<const void*>(deliverer) << self(this));
        }
        if (!deliverer) {
            const ZEQRESULT made =
                CreateExternalVideoDeliverer(pExternalRender, static_cast<_tagVideoRawFormat*>(pFormat), &deliverer);
            if (made != ZEQ_S_OK) {
                ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddExternalRenderer, CreateExternalVideoDeliverer fail"
                                     << ", zeqResult return " << made << self(this));
                return made;
            }
        }
        const ZEQRESULT attached = AttachDeliverer(deliverer, pExternalRender->GetExternalRenderType());
        if (attached != ZEQ_S_OK) {
            deliverer->Release();
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddExternalRenderer, appendVideoRender fail"
                                 << ", zeqResult return " << attached << self(this));
            return attached;
        }
        m_mapExternalRenders[pExternalRender] = deliverer;
        m_mapExternalRendersWindowParam[pExternalRender] = _tagRenderWindowInfo{0, 0, 1.0f};
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::AddExternalRenderer, OK, Label="
                            << this->m_uLabel << ",pExternalRender=" << static_cast<const void*>(pExternalRender)
                            << self(this));
        return ZEQ_S_OK;
    }
    ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) override
    {
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::RemoveExternalRenderer, begin, Label="
                            << this->m_uLabel << ", pExternalRender=" << static_cast<const void*>(pExternalRender)
                            << self(this));
        if (!pExternalRender) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveExternalRenderer"
                                 << ", Invalid argument, pExternalRender = NULL" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // The layer's own renderers first: the media layer's removal is
        // for the channel's data hook alone.
        kodo::IVyrVideoDeliverer* deliverer = nullptr;
        int32_t type = 0;
        bool kept = false;
        _tagRenderWindowInfo window{0, 0, 1.0f};
        {
            CRkMutexGuard guard(m_mutexExternalRenders);
            if (!guard.IsLocked())
                return VideoLockFailed("CZeqVideoTrack::RemoveExternalRenderer");
            auto it = m_mapExternalRenders.find(pExternalRender);
            kept = it != m_mapExternalRenders.end();
            if (kept) {
                deliverer = it->second;
                m_mapExternalRenders.erase(it);
                const auto param = m_mapExternalRendersWindowParam.find(pExternalRender);
                if (param == m_mapExternalRendersWindowParam.end()) {
                    ZEQ_TRACE_WARNING_LINE(
                        "CZeqVideoTrack::RemoveExternalRenderer fail. Not exist in m_mapExternalRendersWindowParam"
                        << self(this));
                } else {
                    window = param->second;
                    m_mapExternalRendersWindowParam.erase(param);
                }
                type = pExternalRender->GetExternalRenderType();
            }
        }
        // Outside the mutex: the hook's removal waits for a delivery into
        // it, and the renderer may call the layer from there.
        if (!kept)
            return RemoveRTPDataHook(pExternalRender);
        if (!deliverer) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveExternalRenderer fail, cannot find deliverer, pExternalRender="
                                 << static_cast<const void*>(pExternalRender) << self(this));
            return ZEQ_E_POINTER;
        }
        const ZEQRESULT detached = DetachDeliverer(deliverer, type);
        if (detached != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveExternalRenderer, removeVideoRender fail"
                                 << ", zeqResult return " << detached << self(this));
            // The engine still delivers to it: the renderer stays listed, so
            // that a later removal or the track's end takes it off again.
            CRkMutexGuard guard(m_mutexExternalRenders);
            if (m_mapExternalRenders.emplace(pExternalRender, deliverer).second)
                m_mapExternalRendersWindowParam.emplace(pExternalRender, window);
            else
                deliverer->Release();
            return detached;
        }
        deliverer->Release();
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::RemoveExternalRenderer, OK, Label="
                            << this->m_uLabel << ",pExternalRender=" << static_cast<const void*>(pExternalRender)
                            << self(this));
        return ZEQ_S_OK;
    }

    // Render windows.
    ZEQRESULT AddRenderWindow(void* window) override
    {
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::AddRenderWindow enter, window=" << window << self(this));
        if (!window) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddRenderWindow fail. Window is invalid" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        CRkMutexGuard guard(m_mutexWindowRenders);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::AddRenderWindow");
        if (m_mapWindowRenders.count(window)) {
            ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::AddRenderWindow fail. Already have it" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::AddRenderWindow, CreateWindowRenderer here" << self(this));
        kodo::IVyrVideoRenderer* renderer = nullptr;
        const ZEQRESULT created = CreateWindowRenderer(window, &renderer);
        if (created != ZEQ_S_OK || !renderer) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddRenderWindow, CreateWindowRenderer fail, error = "
                                 << created << ", render = " << static_cast<const void*>(renderer) << self(this));
            // A renderer handed out with a failure is not kept either.
            if (renderer)
                renderer->Release();
            // A success without a renderer is a failure to the caller.
            return created != ZEQ_S_OK ? created : ZEQ_E_FAIL;
        }
        (void)renderer->SetAspectRatioMode(static_cast<int32_t>(m_eRenderScalingMode.load()));
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::AddRenderWindow, appendVideoRender here" << self(this));
        const ZEQRESULT appended = AppendRender(renderer);
        if (appended != ZEQ_S_OK) {
            renderer->Release();
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::AddRenderWindow, appendVideoRender fail, error = " << appended
                                                                                                     << self(this));
            return appended;
        }
        m_mapWindowRenders[window] = renderer;
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::AddRenderWindow OK, Label=" << this->m_uLabel << ",pWindow=" << window
                                                                         << self(this));
        return ZEQ_S_OK;
    }
    ZEQRESULT RemoveRenderWindow(void* window) override
    {
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::RemoveRenderWindow enter, window=" << window << self(this));
        if (!window) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveRenderWindow fail. Window is invalid" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        kodo::IVyrVideoRenderer* renderer = nullptr;
        {
            CRkMutexGuard guard(m_mutexWindowRenders);
            if (!guard.IsLocked())
                return VideoLockFailed("CZeqVideoTrack::RemoveRenderWindow");
            auto it = m_mapWindowRenders.find(window);
            if (it == m_mapWindowRenders.end()) {
                ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::RemoveRenderWindow fail. Not exist" << self(this));
                return ZEQ_E_INVALIDARG;
            }
            renderer = it->second;
            m_mapWindowRenders.erase(it);
        }
        if (!renderer) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveRenderWindow, render is invalid" << self(this));
            return ZEQ_E_POINTER;
        }
        const ZEQRESULT removed = RemoveRender(renderer);
        renderer->Release();
        if (removed != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::RemoveRenderWindow, removeVideoRender fail, error = " << removed
                                                                                                        << self(this));
            return removed;
        }
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::RemoveRenderWindow OK, Label=" << this->m_uLabel << ",pWindow=" << window
                                                                            << self(this));
        return ZEQ_S_OK;
    }
    ZEQRESULT SetWindowRenderMinInterval(void* window, uint32_t interval) override
    {
        CRkMutexGuard guard(m_mutexWindowRenders);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::SetWindowRenderMinInterval");
        auto it = m_mapWindowRenders.find(window);
        if (it == m_mapWindowRenders.end()) {
            ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::SetWindowRenderMinInterval fail. Not exist" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        return ConfigVideoRenderMinInterval(it->second, interval);
    }
    ZEQRESULT SetExternalRenderMinInterval(IZeqExternalRenderer* pExternalRender, uint32_t interval) override
    {
        CRkMutexGuard guard(m_mutexExternalRenders);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::SetExternalRenderMinInterval");
        auto it = m_mapExternalRenders.find(pExternalRender);
        if (it == m_mapExternalRenders.end()) {
            ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::SetExternalRenderMinInterval fail. Not exist" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        return ConfigVideoRenderMinInterval(it->second, interval);
    }
    // Records the window of an external renderer and tells its deliverer
    // (and the concrete track) when the size changed.
    ZEQRESULT SetRenderWindowInfo(IZeqExternalRenderer* pExternalRender, _tagRenderWindowInfo* pInfo) override
    {
        if (!pExternalRender) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::SetRenderWindowInfo"
                                 << ", Invalid argument, pExternalRender = NULL" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        if (!pInfo) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::SetRenderWindowInfo"
                                 << ", Invalid argument, para = NULL" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        const _tagRenderWindowInfo info = *pInfo;
        ZEQ_TRACE_INFO_LINE("CZeqVideoTrack::SetRenderWindowInfo, begin pExternalRender="
                            << static_cast<const void*>(pExternalRender) << ", width = " << info.uWidth
                            << ", height = " << info.uHeight << ", scale = " << info.fScale << self(this));
        CRkMutexGuard guard(m_mutexExternalRenders);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::SetRenderWindowInfo");
        auto param = m_mapExternalRendersWindowParam.find(pExternalRender);
        if (param == m_mapExternalRendersWindowParam.end()) {
            ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::SetRenderWindowInfo fail. doesn't have it" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        param->second = info;
        auto it = m_mapExternalRenders.find(pExternalRender);
        kodo::IVyrVideoDeliverer* deliverer = it != m_mapExternalRenders.end() ? it->second : nullptr;
        auto* sink = deliverer ? dynamic_cast<kodo::IVyrExternalRenderInfoSink*>(deliverer) : nullptr;
        if (!sink)
            return ZEQ_S_OK;
        uint32_t width = 0;
        uint32_t height = 0;
        (void)sink->GetRenderSize(&width, &height);
        if (width == info.uWidth && height == info.uHeight)
            return ZEQ_S_OK;
        (void)sink->SetRenderSize(info.uWidth, info.uHeight);
        (void)OnExternalRenderSizeChanged(
            0, 0, static_cast<int>(info.uWidth), static_cast<int>(info.uHeight), pExternalRender);
        return ZEQ_S_OK;
    }

    // The engine renderer of a new window: 0 when the video engine made one,
    // ZEQ_E_FAIL otherwise.
    virtual ZEQRESULT CreateWindowRenderer(void* window, kodo::IVyrVideoRenderer** renderer)
    {
        std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        if (!hook)
            return ZEQ_E_FAIL;
        return hook->KodoVyrCreateVideoRenderer(window, renderer) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
    }
    // The concrete track connects a renderer or deliverer to its video path
    // or disconnects it.
    virtual ZEQRESULT appendVideoRender(void* render) = 0;
    virtual ZEQRESULT removeVideoRender(void* render) = 0;
    virtual ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) = 0;
    virtual ZEQRESULT ConfigVideoRenderMinInterval(void* /*render*/, uint32_t /*interval*/)
    {
        return NotImplementedSlot();
    }
    // Deliverers of renderer types 8 and 10.
    virtual ZEQRESULT appendExternalRender(void* /*render*/, ZeqMediaExternalRenderTypeConfig /*type*/)
    {
        return NotImplementedSlot();
    }
    virtual ZEQRESULT removeExternalRender(void* /*render*/, ZeqMediaExternalRenderTypeConfig /*type*/)
    {
        return NotImplementedSlot();
    }
    // The window-less renderer wants a device context: every render
    // observer hears of it. ZEQ_E_FAIL without a render-observer group.
    int32_t RequestDC() override
    {
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::RequestDC, begin" << self(this));
        if (!this->m_pObserverManager)
            return ZEQ_S_OK;
        IZeqMediaTrack* track = this->PrimaryPart();
        const uint32_t label = this->m_uLabel;
        const ZEQRESULT result = this->template NotifyObservers<IZeqVideoRenderObserver>(
            "CZeqVideoTrack::RequestDC",
            [track, label](IZeqVideoRenderObserver* observer) { (void)observer->OnRequestDC(track, label); });
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoTrack::RequestDC, end, result = " << result << self(this));
        return result;
    }

protected:
    // For the concrete track's start: every renderer is offered again. The
    // results are not read.
    ZEQRESULT AttachAllRenders()
    {
        AttachEachRender();
        return ZEQ_S_OK;
    }
    // For its stop: every renderer is taken off again, each held for its
    // removal, with no list mutex held.
    ZEQRESULT DetachAllRenders()
    {
        std::vector<CZeqObjectRef<kodo::IVyrVideoRenderer>> renderers;
        std::vector<std::pair<CZeqObjectRef<kodo::IVyrVideoDeliverer>, int32_t>> deliverers;
        {
            CRkMutexGuard guard(m_mutexWindowRenders);
            ForEachEntry(m_mapWindowRenders,
                         [&renderers](void*, kodo::IVyrVideoRenderer* renderer) { renderers.emplace_back(renderer); });
        }
        {
            CRkMutexGuard guard(m_mutexWindowlessRender);
            if (m_WindowlessRender)
                renderers.emplace_back(m_WindowlessRender);
        }
        {
            CRkMutexGuard guard(m_mutexExternalRenders);
            ForEachEntry(
                m_mapExternalRenders, [&deliverers](IZeqExternalRenderer* render, kodo::IVyrVideoDeliverer* deliverer) {
                    CZeqObjectRef<kodo::IVyrVideoDeliverer> held(deliverer);
                    deliverers.emplace_back(std::move(held), render ? render->GetExternalRenderType() : 0);
                });
        }
        for (const auto& renderer : renderers)
            (void)RemoveRender(renderer.Get());
        for (const auto& deliverer : deliverers)
            (void)DetachDeliverer(deliverer.first.Get(), deliverer.second);
        return ZEQ_S_OK;
    }
    // The windows go blank; external renderers are left as they are.
    ZEQRESULT StopAllRenders()
    {
        {
            CRkMutexGuard guard(m_mutexWindowRenders);
            ForEachEntry(m_mapWindowRenders, [](void*, kodo::IVyrVideoRenderer* renderer) {
                (void)renderer->ClearStream();
                (void)renderer->ReDraw();
            });
        }
        CRkMutexGuard guard(m_mutexWindowlessRender);
        if (m_WindowlessRender)
            (void)m_WindowlessRender->ClearStream();
        return ZEQ_S_OK;
    }
    // Drops every renderer and deliverer without telling the concrete track.
    // The window sizes and the window-less flag stay.
    ZEQRESULT ReleaseAllRenders()
    {
        {
            CRkMutexGuard guard(m_mutexWindowRenders);
            ReleaseAll(m_mapWindowRenders);
        }
        {
            CRkMutexGuard guard(m_mutexWindowlessRender);
            ForgetWindowLessRender();
        }
        CRkMutexGuard guard(m_mutexExternalRenders);
        // A deliverer an engine kept after a refused removal outlives the
        // track: it calls the application's renderer no more.
        for (auto& entry : m_mapExternalRenders) {
            if (auto* own = dynamic_cast<CZeqExternalVideoDeliverer*>(entry.second))
                own->Uninit();
        }
        ReleaseAll(m_mapExternalRenders);
        return ZEQ_S_OK;
    }

    std::map<void*, kodo::IVyrVideoRenderer*> m_mapWindowRenders;
    corekit::CRkMutexThreadRecursive m_mutexWindowRenders;
    kodo::IVyrVideoRenderer* m_WindowlessRender = nullptr;
    corekit::CRkMutexThreadRecursive m_mutexWindowlessRender;
    // Switched under m_mutexWindowlessRender, read by GetOption without it.
    CZeqRelaxedAtomic<bool> m_bWindowlessRenderInUse{false};
    std::map<IZeqExternalRenderer*, kodo::IVyrVideoDeliverer*> m_mapExternalRenders;
    corekit::CRkMutexThreadRecursive m_mutexExternalRenders;
    // Made by the concrete track; one reference, released by the layer.
    kodo::IVyrVideoProcessing* m_pVideoProcessor = nullptr;
    // Set by the application before any lock is taken; read under the
    // window mutex and by the window-less switch.
    std::atomic<ZeqTrackRenderScalingModeType> m_eRenderScalingMode{
        static_cast<ZeqTrackRenderScalingModeType>(kZeqDefaultRenderScalingMode)};
    std::map<IZeqExternalRenderer*, _tagRenderWindowInfo> m_mapExternalRendersWindowParam;

private:
    // The renderers and deliverers the concrete track accepted (NoteAttached).
    std::set<const void*> m_setAttached;
    std::mutex m_mutexAttached;

    // A null pointer or a wrong size: the option's line and false.
    bool CheckValue(const char* where, const void* pValue, uint32_t uSize, uint32_t expected)
    {
        if (pValue && uSize == expected)
            return true;
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid arguments, pValue = " << pValue << ", uSize = " << uSize
                                   << self(this));
        return false;
    }

    ZEQRESULT VideoLockFailed(const char* where)
    {
        ZEQ_TRACE_ERROR_LINE(where << ", lock fail" << self(this));
        return ZEQ_E_FAIL;
    }

    // Calls `fn(key, value)` for every non-null value of `map`, walking a
    // copy: an entry that a call removed (or replaced) is skipped, so the
    // callee may change the map, its own entry included. The caller holds
    // the map's mutex.
    template <class Map, class F>
    static void ForEachEntry(Map& map, F&& fn)
    {
        const std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> snapshot(
            map.begin(), map.end());
        for (const auto& entry : snapshot) {
            auto it = map.find(entry.first);
            if (!entry.second || it == map.end() || it->second != entry.second)
                continue;
            fn(entry.first, entry.second);
        }
    }

    template <class Map>
    static void ReleaseAll(Map& map)
    {
        for (auto& entry : map) {
            if (entry.second)
                entry.second->Release();
        }
        map.clear();
    }

    ZEQRESULT AttachDeliverer(kodo::IVyrVideoDeliverer* deliverer, int32_t type)
    {
        return NoteAttached(
            deliverer, ZeqIsEncodedVideoRenderType(type)
                           ? appendExternalRender(deliverer, static_cast<ZeqMediaExternalRenderTypeConfig>(type))
                           : appendVideoRender(deliverer));
    }
    ZEQRESULT DetachDeliverer(kodo::IVyrVideoDeliverer* deliverer, int32_t type)
    {
        const bool attached = ForgetAttached(deliverer);
        const ZEQRESULT removed =
            ZeqIsEncodedVideoRenderType(type)
                ? removeExternalRender(deliverer, static_cast<ZeqMediaExternalRenderTypeConfig>(type))
                : removeVideoRender(deliverer);
        return attached ? removed : ZEQ_S_OK;
    }
    ZEQRESULT AppendRender(kodo::IVyrVideoRenderer* renderer)
    {
        return NoteAttached(renderer, appendVideoRender(renderer));
    }
    ZEQRESULT RemoveRender(kodo::IVyrVideoRenderer* renderer)
    {
        const bool attached = ForgetAttached(renderer);
        const ZEQRESULT removed = removeVideoRender(renderer);
        return attached ? removed : ZEQ_S_OK;
    }

    // What the concrete track holds of the layer's renderers and
    // deliverers: each is marked by an attachment it accepted and unmarked
    // by the next removal. The removal is still made for an unmarked one
    // (the track may keep more than the attachment), but its refusal is no
    // failure: a stop took the renderer off already, and the entry the
    // application removes is gone either way.
    ZEQRESULT NoteAttached(const void* render, ZEQRESULT appended)
    {
        if (appended == ZEQ_S_OK) {
            std::lock_guard<std::mutex> lock(m_mutexAttached);
            m_setAttached.insert(render);
        }
        return appended;
    }
    [[nodiscard]] bool ForgetAttached(const void* render)
    {
        std::lock_guard<std::mutex> lock(m_mutexAttached);
        return m_setAttached.erase(render) != 0;
    }

    [[nodiscard]] bool HasExternalRenderer(IZeqExternalRenderer* renderer)
    {
        CRkMutexGuard guard(m_mutexExternalRenders);
        return m_mapExternalRenders.count(renderer) != 0;
    }
    ZEQRESULT AlreadyHaveIt()
    {
        ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::AddExternalRenderer fail. Already have it" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // A renderer the layer does not keep: the media layer's data hook, when
    // it is that one. Every answer that the renderer is not the hook (not a
    // hook type, no channel, another renderer's hook) is the layer's "not
    // exist"; a channel's refusal to remove it is passed on.
    ZEQRESULT RemoveRTPDataHook(IZeqExternalRenderer* renderer)
    {
        const ZEQRESULT removed = Media::RemoveExternalRenderer(renderer);
        if (removed == ZEQ_S_OK ||
            (removed != ZEQ_E_NOTIMPL && removed != ZEQ_E_INVALIDSTATUS && removed != ZEQ_E_NOTFOUND))
            return removed;
        ZEQ_TRACE_WARNING_LINE("CZeqVideoTrack::RemoveExternalRenderer fail. Not exist" << self(this));
        return ZEQ_E_INVALIDARG;
    }

    // The windows, the window-less renderer and the deliverers, one mutex
    // after the other; attaching does not wait for a delivery, so it runs
    // under the mutex, which keeps a renderer being removed from coming back.
    // A deliverer is held for the length of its call, so a renderer that
    // removes itself meanwhile does not free it under the call.
    void AttachEachRender()
    {
        {
            CRkMutexGuard guard(m_mutexWindowRenders);
            ForEachEntry(
                m_mapWindowRenders, [this](void*, kodo::IVyrVideoRenderer* renderer) { (void)AppendRender(renderer); });
        }
        {
            CRkMutexGuard guard(m_mutexWindowlessRender);
            if (m_WindowlessRender)
                (void)AppendRender(m_WindowlessRender);
        }
        CRkMutexGuard guard(m_mutexExternalRenders);
        ForEachEntry(m_mapExternalRenders, [this](IZeqExternalRenderer* render, kodo::IVyrVideoDeliverer* deliverer) {
            const CZeqObjectRef<kodo::IVyrVideoDeliverer> held(deliverer);
            const int32_t type = render ? render->GetExternalRenderType() : 0;
            // The renderer may have left while it was asked for its type.
            auto it = m_mapExternalRenders.find(render);
            if (it != m_mapExternalRenders.end() && it->second == deliverer)
                (void)AttachDeliverer(deliverer, type);
        });
    }

    // Registers `sink` where the renderer takes it, when it has that view.
    static void SetWindowLessSink(kodo::IVyrVideoRenderer* renderer, kodo::IVyrWindowLessVideoRenderSink* sink)
    {
        void* view = nullptr;
        if (renderer->QueryInterface(kodo::VYRIID_IVyrWindowLessVideoRenderer, &view) != 0 || !view)
            return;
        auto* windowLess = static_cast<kodo::IVyrWindowLessVideoRenderer*>(view);
        (void)windowLess->SetWindowLessRenderSink(sink);
        windowLess->Release();
    }

    // The renderer no longer reaches the track through its sink before the
    // track lets it go: another holder may keep it beyond the track.
    void ForgetWindowLessRender()
    {
        if (m_WindowlessRender)
            LetWindowLessRenderGo(std::exchange(m_WindowlessRender, nullptr));
    }
    void LetWindowLessRenderGo(kodo::IVyrVideoRenderer* renderer)
    {
        SetWindowLessSink(renderer, nullptr);
        renderer->Release();
    }

    ZEQRESULT SetWindowLessRender(void* pValue, uint32_t uSize)
    {
        static constexpr const char* kWhere = "CZeqVideoTrack::SetOption(ZeqTrackOption_VideoWindowLessRender)";
        if (!CheckValue(kWhere, pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        const bool on = *static_cast<const uint8_t*>(pValue) != 0;
        kodo::IVyrVideoRenderer* leaving = nullptr;
        {
            CRkMutexGuard guard(m_mutexWindowlessRender);
            if (!guard.IsLocked())
                return VideoLockFailed(kWhere);
            if (on == (m_WindowlessRender != nullptr)) {
                ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid arguments, bWindowlessRender = " << on
                                            << ", m_WindowlessRender = " << static_cast<const void*>(m_WindowlessRender)
                                            << self(this));
                return ZEQ_E_INVALIDARG;
            }
            if (on)
                return SwitchWindowLessOn(kWhere);
            m_bWindowlessRenderInUse = false;
            leaving = std::exchange(m_WindowlessRender, nullptr);
        }
        return SwitchWindowLessOff(kWhere, leaving);
    }

    // Holds m_mutexWindowlessRender.
    ZEQRESULT SwitchWindowLessOn(const char* where)
    {
        kodo::IVyrVideoRenderer* renderer = nullptr;
        int32_t made = 0;
        if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
            made = hook->KodoVyrCreateWindowLessVideoRenderer(&renderer);
        if (made != 0) {
            ZEQ_TRACE_ERROR_LINE(where << ", KodoVyrCreateWindowLessVideoRenderer return error, ret = " << made
                                       << self(this));
            if (renderer)
                renderer->Release();
            return made;
        }
        if (!renderer) {
            ZEQ_TRACE_ERROR_LINE(where << ", KodoVyrCreateWindowLessVideoRenderer return render is invalid."
                                       << self(this));
            return ZEQ_E_POINTER;
        }
        (void)renderer->SetAspectRatioMode(static_cast<int32_t>(m_eRenderScalingMode.load()));
        m_WindowlessRender = renderer;
        SetWindowLessSink(renderer, this);
        const ZEQRESULT appended = AppendRender(m_WindowlessRender);
        if (appended != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE(where << ", appendVideoRender return error, ret = " << appended << self(this));
            ForgetWindowLessRender();
            return appended;
        }
        m_bWindowlessRenderInUse = true;
        ZEQ_TRACE_INFO_LINE(where << ", Windowless render in usage" << self(this));
        return ZEQ_S_OK;
    }

    // The renderer has left the layer and goes whatever the concrete track
    // answers; no mutex is held, since the removal waits for a delivery.
    ZEQRESULT SwitchWindowLessOff(const char* where, kodo::IVyrVideoRenderer* renderer)
    {
        const ZEQRESULT removed = RemoveRender(renderer);
        LetWindowLessRenderGo(renderer);
        if (removed != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE(where << ", removeVideoRender return error, ret =  " << removed << self(this));
            return removed;
        }
        ZEQ_TRACE_INFO_LINE(where << ", Windowless render not in usage" << self(this));
        return ZEQ_S_OK;
    }

    ZEQRESULT SetAdaptiveAspectRatio(void* pValue, uint32_t uSize)
    {
        static constexpr const char* kWhere = "CZeqVideoTrack::SetOption(ZeqTrackOption_AdaptiveAspectRatio)";
        if (!CheckValue(kWhere, pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        if (!m_pVideoProcessor) {
            ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoProcessor = " << static_cast<const void*>(m_pVideoProcessor)
                                        << self(this));
            return ZEQ_E_POINTER;
        }
        const int32_t ret = m_pVideoProcessor->SetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, pValue, 1);
        ZEQ_TRACE_INFO_LINE(kWhere << ", pVideoCropper change aspect ratio adaptive flag, ret = " << ret
                                   << ", m_pVideoProcessor = " << static_cast<const void*>(m_pVideoProcessor)
                                   << ", bAdaptiveAspectRatio = " << (*static_cast<const uint8_t*>(pValue) != 0)
                                   << self(this));
        return ret;
    }
    ZEQRESULT GetAdaptiveAspectRatio(void* pValue, uint32_t uSize)
    {
        static constexpr const char* kWhere = "CZeqVideoTrack::GetOption(ZeqTrackOption_AdaptiveAspectRatio)";
        if (!CheckValue(kWhere, pValue, uSize, 1))
            return ZEQ_E_INVALIDARG;
        if (!m_pVideoProcessor) {
            ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoProcessor = " << static_cast<const void*>(m_pVideoProcessor)
                                        << self(this));
            return ZEQ_E_POINTER;
        }
        const int32_t ret = m_pVideoProcessor->GetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, pValue, 1);
        if (ret != 0)
            ZEQ_TRACE_INFO_LINE(kWhere << ", Get video cropper aspect ratio adaptive flag fail, ret = " << ret
                                       << self(this));
        return ret;
    }

    // The mode holds from here on, even when a renderer refuses it; the
    // first refusal stops the walk.
    ZEQRESULT SetRenderScalingMode(void* pValue, uint32_t uSize)
    {
        static constexpr const char* kWhere = "CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode)";
        if (!CheckValue(kWhere, pValue, uSize, 4))
            return ZEQ_E_INVALIDARG;
        int32_t mode = 0;
        std::memcpy(&mode, pValue, sizeof mode);
        if (static_cast<uint32_t>(mode) >= kZeqRenderScalingModes) {
            ZEQ_TRACE_ERROR_LINE(
                "CZeqVideoTrack::SetOption(ZeqTrackOption_RenderScalingMode) Render scaling mode not supported, "
                "eTrackRenderMode = "
                << mode << self(this));
            return ZEQ_E_INVALIDARG;
        }
        m_eRenderScalingMode.store(static_cast<ZeqTrackRenderScalingModeType>(mode));
        CRkMutexGuard windows(m_mutexWindowRenders);
        if (!windows.IsLocked())
            return VideoLockFailed(kWhere);
        for (const auto& entry : m_mapWindowRenders) {
            kodo::IVyrVideoRenderer* renderer = entry.second;
            if (!renderer)
                continue;
            const int32_t ret = renderer->SetAspectRatioMode(mode);
            if (ret != 0) {
                ZEQ_TRACE_WARNING_LINE(kWhere << ", SetAspectRatioMode fail, WindowRender = "
                                              << static_cast<const void*>(renderer) << self(this));
                return ret;
            }
            ZEQ_TRACE_INFO_LINE(kWhere << ", SetAspectRatioMode success, eTrackRenderMode = " << mode
                                       << ", WindowRender = " << static_cast<const void*>(renderer) << self(this));
        }
        CRkMutexGuard windowLess(m_mutexWindowlessRender);
        if (!windowLess.IsLocked())
            return VideoLockFailed(kWhere);
        if (!m_WindowlessRender)
            return ZEQ_S_OK;
        const int32_t ret = m_WindowlessRender->SetAspectRatioMode(mode);
        if (ret != 0) {
            ZEQ_TRACE_ERROR_LINE(kWhere << ", SetAspectRatioMode fail, WindowsLessRender = "
                                        << static_cast<const void*>(m_WindowlessRender) << self(this));
            return ret;
        }
        ZEQ_TRACE_INFO_LINE(kWhere << ", SetAspectRatioMode success, eTrackRenderMode = " << mode
                                   << ", WindowsLessRender = " << static_cast<const void*>(m_WindowlessRender)
                                   << self(this));
        return ZEQ_S_OK;
    }

    ZEQRESULT RenderWithDC(void* pValue, uint32_t uSize)
    {
        if (!pValue || uSize != sizeof(_tagRenderWithDCInfo)) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Invalid parameters, "
                                 "pValue = "
                                 << pValue << ", uSize = " << uSize << self(this));
            return ZEQ_E_INVALIDARG;
        }
        CRkMutexGuard guard(m_mutexWindowlessRender);
        if (!guard.IsLocked())
            return VideoLockFailed("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC)");
        if (!m_WindowlessRender) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Not exist render."
                                 << self(this));
            return ZEQ_E_FAIL;
        }
        auto* windowLess = dynamic_cast<kodo::IVyrVideoRenderWindowLess*>(m_WindowlessRender);
        if (!windowLess) {
            ZEQ_TRACE_ERROR_LINE(
                "CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderWithDC) fail. Convert window-less render fail."
                << self(this));
            return ZEQ_E_FAIL;
        }
        // Field by field: the flag is whatever byte the application left
        // there, so it is read as a byte.
        const auto* record = static_cast<const uint8_t*>(pValue);
        void* dc = nullptr;
        kodo::VyrRect rect;
        uint8_t flag = 0;
        static_assert(sizeof rect == sizeof(_tagRect), "the rectangle travels whole");
        std::memcpy(&dc, record + offsetof(_tagRenderWithDCInfo, hDC), sizeof dc);
        std::memcpy(&rect, record + offsetof(_tagRenderWithDCInfo, stRect), sizeof rect);
        std::memcpy(&flag, record + offsetof(_tagRenderWithDCInfo, bFlag), sizeof flag);
        return windowLess->RenderWithDC(dc, &rect, flag != 0);
    }

    // `fn` on the renderer's window-profile view: its result, or ZEQ_E_FAIL
    // with `found` false when the renderer has none.
    template <class F>
    static ZEQRESULT WithWinProfile(kodo::IVyrVideoRenderer* renderer, bool& found, F&& fn)
    {
        void* view = nullptr;
        found = renderer->QueryInterface(kodo::VYRIID_IVyrVideoRendererWinProfile, &view) == 0 && view;
        if (!found)
            return ZEQ_E_FAIL;
        auto* profile = static_cast<kodo::IVyrVideoRendererWinProfile*>(view);
        const ZEQRESULT result = fn(profile);
        profile->Release();
        return result;
    }

    // The last window's result counts; a failing window does not stop the
    // others.
    ZEQRESULT NotifyDisplayChanged()
    {
        static constexpr const char* kWhere = "CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderingDisplayChanged)";
        ZEQ_TRACE_DETAIL_LINE(kWhere << " begin" << self(this));
        CRkMutexGuard guard(m_mutexWindowRenders);
        if (!guard.IsLocked())
            return VideoLockFailed(kWhere);
        ZEQRESULT res = ZEQ_S_OK;
        for (const auto& entry : m_mapWindowRenders) {
            if (!entry.second) {
                ZEQ_TRACE_ERROR_LINE(kWhere << " fail. Render is zero, pWindow = " << entry.first << self(this));
                res = ZEQ_E_FAIL;
                continue;
            }
            bool found = false;
            res = WithWinProfile(
                entry.second, found, [](kodo::IVyrVideoRendererWinProfile* p) { return p->OnDisplayChanged(); });
            if (!found)
                ZEQ_TRACE_WARNING_LINE(kWhere << " fail. Query VYRIID_IVyrVideoRendererWinProfile fail, pWindow = "
                                              << entry.first << self(this));
        }
        ZEQ_TRACE_DETAIL_LINE(kWhere << " end. res = " << res << self(this));
        return res;
    }

    ZEQRESULT NotifyPositionChanged(void* pValue, uint32_t uSize)
    {
        return WithWindowOfEvent(
            "CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderingPositionChanged)", pValue, uSize,
            [this](const char* where, void* window, kodo::IVyrVideoRenderer* renderer) {
                bool found = false;
                const ZEQRESULT res = WithWinProfile(
                    renderer, found, [](kodo::IVyrVideoRendererWinProfile* p) { return p->OnPositionChanged(); });
                if (!found)
                    ZEQ_TRACE_ERROR_LINE(where << " fail. Query VYRIID_IVyrVideoRendererWinProfile fail, pWindow = "
                                               << window << self(this));
                return res;
            });
    }

    ZEQRESULT RedrawWindow(void* pValue, uint32_t uSize)
    {
        return WithWindowOfEvent("CZeqVideoTrack::SendEvent(ZeqTrackEvent_RenderingReDrawRequest)", pValue, uSize,
                                 [](const char*, void*, kodo::IVyrVideoRenderer* renderer) {
                                     return static_cast<ZEQRESULT>(renderer->ReDraw());
                                 });
    }

    // Events 7 and 9: the window is the data pointer itself; `fn` runs on
    // its renderer under m_mutexWindowRenders.
    template <class F>
    ZEQRESULT WithWindowOfEvent(const char* where, void* pValue, uint32_t uSize, F&& fn)
    {
        ZEQ_TRACE_DETAIL_LINE(where << " begin" << self(this));
        if (!pValue || uSize != kZeqWindowHandleEventSize) {
            ZEQ_TRACE_ERROR_LINE(where << " fail. Invalid parameters, pValue = " << pValue << ", uSize = " << uSize
                                       << self(this));
            return ZEQ_E_INVALIDARG;
        }
        CRkMutexGuard guard(m_mutexWindowRenders);
        if (!guard.IsLocked())
            return VideoLockFailed(where);
        auto it = m_mapWindowRenders.find(pValue);
        if (it == m_mapWindowRenders.end()) {
            ZEQ_TRACE_ERROR_LINE(where << " fail. Not exist render, pWindow = " << pValue << self(this));
            return ZEQ_E_INVALIDARG;
        }
        ZEQRESULT res = ZEQ_E_FAIL;
        if (it->second)
            res = fn(where, pValue, it->second);
        else
            ZEQ_TRACE_ERROR_LINE(where << " fail. Render is zero, pWindow = " << pValue << self(this));
        ZEQ_TRACE_DETAIL_LINE(where << " end. res = " << res << self(this));
        return res;
    }
};

} // namespace zeq
