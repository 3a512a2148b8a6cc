#pragma once
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqRenderThreadObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/IZeqVideoTrack.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

struct _tagCaptureInfo;

// The camera send track (IID_IZeqLocalVideoTrack), made by the engine's
// CreateLocalVideoTrack: it captures a shared camera, encodes in the video
// engine and sends into the RTP channel its media session binds.
//
// ZeqTrackOption_SendingData switches sending of a live track at once; a
// start or stop of sending that fails is returned, and the track keeps the
// flag it was given all the same, so the same value set again does nothing.
class IZeqLocalVideoTrack : public IZeqVideoTrack {
public:
    virtual ZEQRESULT SetCaptureDevice(IZeqMediaDevice* pDevice) = 0;
    // One reference for the caller.
    virtual ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT SetCaptureFormat(_tagVideoRawFormat* pFormat) = 0;
    virtual ZEQRESULT GetCaptureFormat(_tagVideoRawFormat& format) = 0;
    virtual ZEQRESULT AddObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqRenderThreadObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqRenderThreadObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT GetDriverVersion(_tagCaptureInfo* pInfo) = 0;
    virtual ZEQRESULT TakePhoto() = 0;
};

} // namespace zeq
