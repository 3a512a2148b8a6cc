#pragma once
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqRenderThreadObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/IZeqVideoTrack.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// A track that shows the local camera in the application's renderers and
// sends nothing (IID_IZeqVideoPreviewTrack), made by the engine's
// CreateVideoPreviewTrack.
class IZeqVideoPreviewTrack : public IZeqVideoTrack {
public:
    // The camera; refused while the track is live.
    virtual ZEQRESULT SetCaptureDevice(IZeqMediaDevice* pDevice) = 0;
    // The selected camera with one reference for the caller, or null.
    virtual ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) = 0;
    // A format one of the camera's capabilities offers; used from the next
    // Start, refused while live.
    virtual ZEQRESULT SetCaptureFormat(_tagVideoRawFormat* pFormat) = 0;
    virtual ZEQRESULT GetCaptureFormat(_tagVideoRawFormat& format) = 0;
    virtual ZEQRESULT AddObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqRenderThreadObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqRenderThreadObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) = 0;
};

} // namespace zeq
