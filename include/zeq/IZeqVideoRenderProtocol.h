#pragma once
#include <cstdint>

#include "zeq/IZeqExternalRenderer.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// The size of the window in which an external renderer shows a track's
// pictures, and its scale.
struct _tagRenderWindowInfo {
    uint32_t uWidth;
    uint32_t uHeight;
    float fScale;
};
static_assert(sizeof(_tagRenderWindowInfo) == 12, "render window records are 12 bytes");

// How the application shows a video track: in its windows (each drawn by a
// renderer of the video engine) and through its own external renderers.
// A window handle is opaque: the track never reads it.
class IZeqVideoRenderProtocol {
public:
    virtual ZEQRESULT AddRenderWindow(void* window) = 0;
    virtual ZEQRESULT RemoveRenderWindow(void* window) = 0;
    // The smallest interval between two pictures of the window, in the
    // video engine's unit.
    virtual ZEQRESULT SetWindowRenderMinInterval(void* window, uint32_t interval) = 0;
    // `pFormat` is a _tagVideoRawFormat* that the track hands on unread.
    virtual ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) = 0;
    virtual ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) = 0;
    virtual ZEQRESULT SetExternalRenderMinInterval(IZeqExternalRenderer* pExternalRender, uint32_t interval) = 0;
    virtual ZEQRESULT SetRenderWindowInfo(IZeqExternalRenderer* pExternalRender, _tagRenderWindowInfo* pInfo) = 0;
    virtual ~IZeqVideoRenderProtocol() {}
};

} // namespace zeq
