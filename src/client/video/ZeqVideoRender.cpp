#include "ZeqVideoRender.h"

#include <cstring>

#include "ZeqTrace.h"
#include "kodo/IVyrVideoRenderer.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {

constexpr uint32_t kScalingModes = 5;

static_assert(sizeof(_tagRenderPicInfo) == sizeof(kodo::VyrRenderPicInfo), "picture records travel whole");

kodo::VyrRenderPicInfo ToEngine(const _tagRenderPicInfo& info)
{
    kodo::VyrRenderPicInfo copy;
    std::memcpy(&copy, &info, sizeof(copy));
    return copy;
}

kodo::VyrRenderRect ToEngine(const _tagRect& rect)
{
    return kodo::VyrRenderRect{rect.x, rect.y, rect.width, rect.height};
}

} // namespace

CZeqVideoRender::CZeqVideoRender() { ZEQ_TRACE_INFO_LINE("CZeqVideoRender::CZeqVideoRender" << self(this)); }

CZeqVideoRender::~CZeqVideoRender()
{
    if (m_pRender) {
        m_pRender->Release();
        m_pRender = nullptr;
        ZEQ_TRACE_INFO_LINE("CZeqVideoRender::~CZeqVideoRender" << self(this));
    }
}

ZEQRESULT CZeqVideoRender::Init(void* window)
{
    if (!window)
        return ZEQ_E_INVALIDARG;
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    kodo::IVyrVideoRenderer* render = nullptr;
    const int32_t made = hook ? hook->KodoVyrCreateVideoRenderer(window, &render) : ZEQ_E_FAIL;
    if (made != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoRender::Init(Window) fail, KodoVyrCreateVideoRenderer error" << self(this));
        if (render)
            render->Release();
        return ZEQ_E_FAIL;
    }
    if (!render)
        return ZEQ_E_FAIL;
    if (m_pRender)
        m_pRender->Release();
    m_pRender = render;
    return ZEQ_S_OK;
}

template <class Op>
ZEQRESULT CZeqVideoRender::Forward(const char* failLine, Op op)
{
    if (!m_pRender)
        return ZEQ_E_POINTER;
    const int32_t answer = op(*m_pRender);
    if (answer == 0)
        return ZEQ_S_OK;
    ZEQ_TRACE_WARNING_LINE(failLine << answer << self(this));
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqVideoRender::IsPushModeSupport(bool& bSupport)
{
    bSupport = true;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoRender::RenderMediaData(IZeqMediaPackage*)
{
    ZEQ_TRACE_WARNING_LINE("CZeqVideoRender::RenderMediaData ZEQ_E_NOTIMPL.implement GetVideoDeliverer, it is useless"
                           << self(this));
    return ZEQ_E_NOTIMPL;
}

ZEQRESULT CZeqVideoRender::RenderMediaData(int64_t, ZeqMediaFormatType, void*, uint8_t*, uint32_t)
{
    return RenderMediaData(static_cast<IZeqMediaPackage*>(nullptr));
}

ZEQRESULT CZeqVideoRender::IsPullModeSupport(bool& bSupport)
{
    bSupport = false;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoRender::RegisterRequestAnswerer(IZeqExternalRenderAnswerer*) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqVideoRender::UnregisterRequestAnswerer() { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqVideoRender::AddRenderPicture(uint32_t uId, _tagRenderPicInfo* pInfo)
{
    if (!pInfo) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoRender::AddRenderPicture, invalid argument" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const kodo::VyrRenderPicInfo info = ToEngine(*pInfo);
    return Forward("CZeqVideoRender::AddRenderPicture Fail and ret = ",
                   [&](kodo::IVyrVideoRenderer& r) { return r.AddRenderPicture(uId, info); });
}

ZEQRESULT CZeqVideoRender::RemoveRenderPicture(uint32_t uId)
{
    return Forward("CZeqVideoRender::RemoveRenderPicture Fail and ret = ",
                   [&](kodo::IVyrVideoRenderer& r) { return r.RemoveRenderPicture(uId); });
}

ZEQRESULT CZeqVideoRender::GetRenderPictureDesc(uint32_t uId, _tagRenderPicInfo* pInfo)
{
    if (!pInfo) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoRender::GetRenderPictureDesc, invalid argument" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    kodo::VyrRenderPicInfo info{};
    const ZEQRESULT result = Forward("CZeqVideoRender::GetRenderPictureDesc Fail and ret = ",
                                     [&](kodo::IVyrVideoRenderer& r) { return r.GetRenderPictureDesc(uId, &info); });
    if (result == ZEQ_S_OK)
        std::memcpy(pInfo, &info, sizeof(*pInfo));
    return result;
}

ZEQRESULT CZeqVideoRender::SetBKColor(void* pColor)
{
    return Forward("CZeqVideoRender::SetBKColor Fail and ret = ",
                   [&](kodo::IVyrVideoRenderer& r) { return r.SetBKColor(pColor); });
}

ZEQRESULT CZeqVideoRender::ClearStream()
{
    return Forward(
        "CZeqVideoRender::ClearStream Fail and ret = ", [](kodo::IVyrVideoRenderer& r) { return r.ClearStream(); });
}

ZEQRESULT CZeqVideoRender::LockDraw()
{
    return Forward(
        "CZeqVideoRender::LockDraw Fail and ret = ", [](kodo::IVyrVideoRenderer& r) { return r.LockDraw(); });
}

ZEQRESULT CZeqVideoRender::UnlockDraw()
{
    return Forward(
        "CZeqVideoRender::UnlockDraw Fail and ret = ", [](kodo::IVyrVideoRenderer& r) { return r.UnlockDraw(); });
}

ZEQRESULT CZeqVideoRender::ReDraw()
{
    return Forward("CZeqVideoRender::ReDraw Fail and ret = ", [](kodo::IVyrVideoRenderer& r) { return r.ReDraw(); });
}

ZEQRESULT CZeqVideoRender::SetRenderScalingMode(ZeqTrackRenderScalingModeType eMode)
{
    if (!m_pRender)
        return ZEQ_E_POINTER;
    if (static_cast<uint32_t>(eMode) >= kScalingModes) {
        ZEQ_TRACE_WARNING_LINE("CZeqVideoRender::SetRenderScalingMode Video Render scaling mode not supported, mode = "
                               << eMode << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return Forward("CZeqVideoRender::SetRenderScalingMode Fail, SetAspectRatioMode Fail and ret = ",
                   [&](kodo::IVyrVideoRenderer& r) { return r.SetAspectRatioMode(static_cast<int32_t>(eMode)); });
}

ZEQRESULT CZeqVideoRender::GetRenderScalingMode(ZeqTrackRenderScalingModeType& eMode)
{
    int32_t mode = 0;
    const ZEQRESULT result = Forward("CZeqVideoRender::GetRenderScalingMode Fail, GetAspectRatioMode Fail and ret = ",
                                     [&](kodo::IVyrVideoRenderer& r) { return r.GetAspectRatioMode(&mode); });
    if (result != ZEQ_S_OK)
        return result;
    if (static_cast<uint32_t>(mode) >= kScalingModes) {
        ZEQ_TRACE_WARNING_LINE(
            "CZeqVideoRender::GetRenderScalingMode Video Render scaling mode not supported, eVyrTrackRenderMode = "
            << mode << self(this));
        return ZEQ_E_FAIL;
    }
    eMode = static_cast<ZeqTrackRenderScalingModeType>(mode);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoRender::SetRectForUserScalingMode(_tagRect& first, _tagRect& second)
{
    const kodo::VyrRenderRect source = ToEngine(first);
    const kodo::VyrRenderRect target = ToEngine(second);
    return Forward("CZeqVideoRender::SetRectForUserScalingMode Fail and ret = ",
                   [&](kodo::IVyrVideoRenderer& r) { return r.SetRectForUserScalingMode(source, target); });
}

ZEQRESULT CZeqVideoRender::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqVideoRender, IZeqVideoRender)
    return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
}

kodo::IVyrVideoDeliverer* CZeqVideoRender::GetVideoDeliverer()
{
    if (m_pRender)
        m_pRender->AddRef();
    return m_pRender;
}

} // namespace zeq
