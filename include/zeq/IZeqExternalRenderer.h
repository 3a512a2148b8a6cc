#pragma once
#include <cstdint>

#include "zeq/IZeqExtendHandler.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

class IZeqExternalRenderAnswerer;

// What an external renderer wants of a track, as it reports it through
// GetExternalRenderType. The values carry no names: 6 and 9 make the renderer
// a data hook on the track's RTP channel (9 with the hook's type-9 flag),
// 8 and 10 take encoded video, 1, 2, 3 and 7 PCM of the local audio send
// tracks, 4 and 5 PCM of the remote audio track, and any other value decoded
// pictures on video tracks. The library's own renderers report 0.
enum ZeqMediaExternalRenderTypeConfig : int32_t {};

// A renderer object of the application that a track hands media to instead
// of, or besides, a window. Tracks keep no reference on it: the application
// keeps it alive while it is attached.
class IZeqExternalRenderer : public IZeqExtendHandler {
public:
    virtual ZEQRESULT IsPushModeSupport(bool& supported) = 0;
    virtual ZEQRESULT RenderMediaData(IZeqMediaPackage* package) = 0;
    virtual ZEQRESULT RenderMediaData(int64_t timestamp, ZeqMediaFormatType type, void* format, uint8_t* data,
                                      uint32_t length) = 0;
    virtual ZEQRESULT IsPullModeSupport(bool& supported) = 0;
    virtual ZEQRESULT RegisterRequestAnswerer(IZeqExternalRenderAnswerer* answerer) = 0;
    virtual ZEQRESULT UnregisterRequestAnswerer() = 0;
    virtual ZeqMediaExternalRenderTypeConfig GetExternalRenderType() { return ZeqMediaExternalRenderTypeConfig{}; }
    // Two operations the library does not call.
    virtual void ReservedSlot1() {}
    virtual void ReservedSlot2() {}
    // The raw type the renderer wants its pictures in; 0 takes them as
    // they are delivered.
    virtual int32_t GetRequestedVideoRawType() { return 0; }
    // An operation the library does not call.
    virtual void ReservedSlot3() {}
};

} // namespace zeq
