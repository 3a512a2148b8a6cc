#pragma once
#include "zeq/ZeqResult.h"

namespace zeq {

class IZeqMediaTrack;

// Implemented by the application to hear of a camera track's render thread;
// called on the video engine's thread. Results are not read.
class IZeqRenderThreadObserver {
public:
    virtual ZEQRESULT OnNotifyGLRenderError(IZeqMediaTrack* track) = 0;

protected:
    virtual ~IZeqRenderThreadObserver() = default;
};

} // namespace zeq
