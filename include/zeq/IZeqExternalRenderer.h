#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace zeq {

class IZeqMediaPackage;
class IZeqExternalRenderAnswerer;

// The root of the application's handlers: renderers answer 0, the local
// playback handlers 1.
class IZeqExtendHandler {
public:
    virtual ~IZeqExtendHandler() {}
    virtual int32_t GetHandlerType() = 0;
};

// A renderer of the application that receives a track's media.
class IZeqExternalRenderer : public IZeqExtendHandler {
public:
    virtual ZEQRESULT IsPushModeSupport(bool& bSupport) = 0;
    virtual ZEQRESULT RenderMediaData(IZeqMediaPackage* pPackage) = 0;
    virtual ZEQRESULT RenderMediaData(int64_t timestamp, ZeqMediaFormatType eFormatType, void* pFormat,
                                      uint8_t* pData, uint32_t uLength) = 0;
    virtual ZEQRESULT IsPullModeSupport(bool& bSupport) = 0;
    virtual ZEQRESULT RegisterRequestAnswerer(IZeqExternalRenderAnswerer* pAnswerer) = 0;
    virtual ZEQRESULT UnregisterRequestAnswerer() = 0;
    // The renderer's ZeqMediaExternalRenderTypeConfig.
    virtual int32_t GetExternalRenderType() = 0;
    virtual void OnRenderAttached() = 0;
    virtual void OnRenderDetached() = 0;
    // The raw video type the renderer wants its pictures in; 0 as delivered.
    virtual int32_t GetRequestedVideoRawType() = 0;
    virtual void OnRenderReset() = 0;
};

} // namespace zeq
