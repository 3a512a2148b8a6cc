#pragma once
#include "zeq/ZeqResult.h"

namespace zeq {

class IZeqMediaTrack;

// Implemented by the application to hear of a camera track's render
// thread; called on the capture engine's thread. Results are not read.
class IZeqRenderThreadObserver {
public:
    // The engine could not render the camera's pictures.
    virtual ZEQRESULT OnNotifyGLRenderError(IZeqMediaTrack* track) = 0;
};

} // namespace zeq
