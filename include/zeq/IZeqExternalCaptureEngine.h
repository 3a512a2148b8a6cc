#pragma once
#include <cstdint>

#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The status of a capture engine that feeds an external inputter.
enum ZeqExternalCapturerStatus : int32_t {
    ZeqExternalCapturerStatus_Uninit = 0,
    ZeqExternalCapturerStatus_Starting = 1,
    ZeqExternalCapturerStatus_Capturing = 2,
    ZeqExternalCapturerStatus_Paused = 3,
    ZeqExternalCapturerStatus_Stopping = 5,
    ZeqExternalCapturerStatus_Stopped = 6,
    ZeqExternalCapturerStatus_Error = 7,
};

// A source that hands what it captures to an IZeqExternalInputter
// (IID_IZeqExternalCaptureEngine).
class IZeqExternalCaptureEngine : public IZeqMediaEventNotifier {
public:
    // The inputter that receives the media (one reference is held; null
    // detaches the previous one). The media type is not looked at.
    virtual ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) = 0;
    virtual ZEQRESULT Start() = 0;
    virtual ZEQRESULT Stop() = 0;
    virtual ZEQRESULT Pause() = 0;
    virtual ZEQRESULT Resume() = 0;
    virtual ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& eStatus) = 0;
};

} // namespace zeq
