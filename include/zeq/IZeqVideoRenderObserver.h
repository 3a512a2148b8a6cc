#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

class IZeqMediaTrack;

// Implemented by the application to hear from a video track's renderers.
class IZeqVideoRenderObserver {
public:
    // The track's window-less renderer has a picture to draw: the
    // application answers with ZeqTrackEvent_RenderWithDC on `track`. The
    // result is not read.
    virtual ZEQRESULT OnRequestDC(IZeqMediaTrack* track, uint32_t label) = 0;
    virtual ~IZeqVideoRenderObserver() {}
};

} // namespace zeq
