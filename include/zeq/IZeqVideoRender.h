#pragma once
#include <cstdint>

#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace kodo {
class IVyrVideoDeliverer;
}

namespace zeq {

// The scaling modes 0 to 4 of a renderer: the video engine renderer's
// aspect-ratio modes, with the same numbers.
enum ZeqTrackRenderScalingModeType : int32_t;

// A renderer that can hand the video engine a deliverer of its own, so that
// a track feeds it directly.
class IZeqGetVideoDeliverer {
public:
    // The deliverer with one reference for the caller.
    virtual kodo::IVyrVideoDeliverer* GetVideoDeliverer() = 0;
    virtual ~IZeqGetVideoDeliverer() {}
};

// The stand-alone window renderer that ZeqCreateVideoRender hands out.
class IZeqVideoRender : public IZeqExternalRenderer, public IZeqUnknown {
public:
    virtual ZEQRESULT AddRenderPicture(uint32_t uId, _tagRenderPicInfo* pInfo) = 0;
    virtual ZEQRESULT RemoveRenderPicture(uint32_t uId) = 0;
    virtual ZEQRESULT GetRenderPictureDesc(uint32_t uId, _tagRenderPicInfo* pInfo) = 0;
    virtual ZEQRESULT SetBKColor(void* pColor) = 0;
    virtual ZEQRESULT ClearStream() = 0;
    virtual ZEQRESULT LockDraw() = 0;
    virtual ZEQRESULT UnlockDraw() = 0;
    virtual ZEQRESULT ReDraw() = 0;
    virtual ZEQRESULT SetRenderScalingMode(ZeqTrackRenderScalingModeType eMode) = 0;
    virtual ZEQRESULT GetRenderScalingMode(ZeqTrackRenderScalingModeType& eMode) = 0;
    virtual ZEQRESULT SetRectForUserScalingMode(_tagRect& first, _tagRect& second) = 0;
};

} // namespace zeq
