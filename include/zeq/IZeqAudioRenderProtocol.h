#pragma once
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// How the application takes an audio track's PCM (or its RTP data) through
// its own external renderers. A renderer is not reference counted: the
// application keeps it alive while it is attached.
class IZeqAudioRenderProtocol {
public:
    // `pFormat` is a _tagAudioRawFormat*, read only by a remote track's pull
    // mode.
    virtual ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) = 0;
    virtual ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) = 0;
    virtual ~IZeqAudioRenderProtocol() {}
};

} // namespace zeq
