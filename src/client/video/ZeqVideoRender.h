#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqVideoRender.h"

namespace kodo {
class IVyrVideoRenderer;
}

namespace zeq {

// The stand-alone window renderer: a thin object over one window renderer
// of the video engine. Its own operations are forwarded to that renderer;
// a track that gets it as an external renderer feeds the engine renderer
// directly through GetVideoDeliverer, so media pushed at the object itself
// is refused.
class CZeqVideoRender : public IZeqVideoRender, public IZeqGetVideoDeliverer, public CZeqUnknown {
public:
    CZeqVideoRender();
    ~CZeqVideoRender() override;

    // IZeqExtendHandler
    int32_t GetHandlerType() override { return 0; }
    // IZeqExternalRenderer
    ZEQRESULT IsPushModeSupport(bool& bSupport) override;
    ZEQRESULT RenderMediaData(IZeqMediaPackage* pPackage) override;
    ZEQRESULT RenderMediaData(int64_t timestamp, ZeqMediaFormatType eFormatType, void* pFormat, uint8_t* pData,
                              uint32_t uLength) override;
    ZEQRESULT IsPullModeSupport(bool& bSupport) override;
    ZEQRESULT RegisterRequestAnswerer(IZeqExternalRenderAnswerer* pAnswerer) override;
    ZEQRESULT UnregisterRequestAnswerer() override;
    // The library's own renderer reports type 0 and takes pictures as they
    // come; the interface's defaults say exactly that.
    // IZeqVideoRender
    ZEQRESULT AddRenderPicture(uint32_t uId, _tagRenderPicInfo* pInfo) override;
    ZEQRESULT RemoveRenderPicture(uint32_t uId) override;
    ZEQRESULT GetRenderPictureDesc(uint32_t uId, _tagRenderPicInfo* pInfo) override;
    ZEQRESULT SetBKColor(void* pColor) override;
    ZEQRESULT ClearStream() override;
    ZEQRESULT LockDraw() override;
    ZEQRESULT UnlockDraw() override;
    ZEQRESULT ReDraw() override;
    ZEQRESULT SetRenderScalingMode(ZeqTrackRenderScalingModeType eMode) override;
    ZEQRESULT GetRenderScalingMode(ZeqTrackRenderScalingModeType& eMode) override;
    ZEQRESULT SetRectForUserScalingMode(_tagRect& first, _tagRect& second) override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    // IZeqGetVideoDeliverer: the engine renderer with one more reference.
    kodo::IVyrVideoDeliverer* GetVideoDeliverer() override;

    // Makes the engine renderer for `window`: ZEQ_E_INVALIDARG for a null
    // window, ZEQ_E_FAIL when the video engine makes none.
    ZEQRESULT Init(void* window);

private:
    // Calls `op` on the engine renderer: ZEQ_E_POINTER without one, 0 for
    // an engine answer of 0, else the failure line with the answer and
    // ZEQ_E_FAIL.
    template <class Op>
    ZEQRESULT Forward(const char* failLine, Op op);

    kodo::IVyrVideoRenderer* m_pRender = nullptr;
};

} // namespace zeq
