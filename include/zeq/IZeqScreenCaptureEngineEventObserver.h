#pragma once
#include <cstdint>

#include "zeq/IZeqExternalCaptureEngine.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

class IZeqScreenCaptureEngine;

struct _tagSize {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(_tagSize) == 8, "sizes are 8 bytes");

// The application's observer of a screen-capture engine
// (IID_IZeqScreenCaptureEngineEventObserver). Results are ignored.
class IZeqScreenCaptureEngineEventObserver {
public:
    virtual ZEQRESULT OnCaptureStatusChanged(IZeqScreenCaptureEngine* engine, ZeqExternalCapturerStatus status) = 0;
    // `windows` is null when `count` is 0.
    virtual ZEQRESULT OnCapturedWindowChanged(IZeqScreenCaptureEngine* engine, int64_t* windows, uint32_t count) = 0;
    virtual ZEQRESULT OnCaptureDisplaySizeChanged(IZeqScreenCaptureEngine* engine, _tagSize& size) = 0;
    virtual ZEQRESULT OnError(IZeqScreenCaptureEngine* engine, ZEQRESULT code) = 0;
    virtual ZEQRESULT OnCapturePositionChanged(IZeqScreenCaptureEngine* engine, int32_t x, int32_t y, int32_t width,
                                               int32_t height) = 0;
    virtual ZEQRESULT OnCaptureEvent(IZeqScreenCaptureEngine* engine, ZeqShareCaptureEvent event, int32_t data,
                                     void* detail) = 0;
    virtual ~IZeqScreenCaptureEngineEventObserver() = default;
};

} // namespace zeq
