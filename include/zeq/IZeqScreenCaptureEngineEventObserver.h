#pragma once
#include <cstdint>

#include "zeq/IZeqExternalCaptureEngine.h"
#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

struct _tagSize {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(_tagSize) == 8, "sizes are 8 bytes");

// The application's observer of a screen-capture engine
// (IID_IZeqScreenCaptureEngineEventObserver). Results are ignored.
//
// `notifier` is the object that raised the event, as its notifier view:
// the screen-capture engine, or a local screen-share track for the events
// it raises itself (its content-type event 104); null for a track's own
// errors. Ask it with QueryInterface for the interface you need (for
// example IID_IZeqScreenCaptureEngine, which only an engine answers); do
// not cast it.
class IZeqScreenCaptureEngineEventObserver {
public:
    virtual ZEQRESULT OnCaptureStatusChanged(IZeqMediaEventNotifier* notifier, ZeqExternalCapturerStatus status) = 0;
    // `windows` is null when `count` is 0.
    virtual ZEQRESULT OnCapturedWindowChanged(IZeqMediaEventNotifier* notifier, int64_t* windows, uint32_t count) = 0;
    virtual ZEQRESULT OnCaptureDisplaySizeChanged(IZeqMediaEventNotifier* notifier, _tagSize& size) = 0;
    virtual ZEQRESULT OnError(IZeqMediaEventNotifier* notifier, ZEQRESULT code) = 0;
    virtual ZEQRESULT OnCapturePositionChanged(IZeqMediaEventNotifier* notifier, int32_t x, int32_t y, int32_t width,
                                               int32_t height) = 0;
    virtual ZEQRESULT OnCaptureEvent(IZeqMediaEventNotifier* notifier, ZeqShareCaptureEvent event, int32_t data,
                                     void* detail) = 0;
    virtual ~IZeqScreenCaptureEngineEventObserver() = default;
};

} // namespace zeq
