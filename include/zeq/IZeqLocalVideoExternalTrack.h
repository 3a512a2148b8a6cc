#pragma once
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/IZeqVideoTrack.h"
#include "zeq/ZeqLocalVideoRecords.h"

namespace zeq {

// A video track that sends pictures the application pushes in
// (IID_IZeqLocalVideoExternalTrack), made by the engine's
// CreateLocalVideoExternalTrack.
class IZeqLocalVideoExternalTrack : public IZeqVideoTrack {
public:
    // The inputter face with one reference for the caller; null once the
    // track is uninitialised.
    virtual ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) = 0;
    // A 640x480 source encoded in three layers up to 640x480.
    virtual ZEQRESULT SetDefaultSVSConfig() = 0;
    virtual ZEQRESULT SetResolutionInfo(_tagVideoSourceInfo* pInfo) = 0;
    virtual ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaCaptureObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) = 0;
};

} // namespace zeq
