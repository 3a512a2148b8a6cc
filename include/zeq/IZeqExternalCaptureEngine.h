#pragma once
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// A capture engine that an application can start, pause and feed
// (IID_IZeqExternalCaptureEngine).
class IZeqExternalCaptureEngine : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) = 0;
    virtual ZEQRESULT Start() = 0;
    virtual ZEQRESULT Stop() = 0;
    virtual ZEQRESULT Pause() = 0;
    virtual ZEQRESULT Resume() = 0;
    virtual ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& status) = 0;
};

} // namespace zeq
