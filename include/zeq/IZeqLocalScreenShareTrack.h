#pragma once
#include <cstdint>

#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalScreenSource.h"
#include "zeq/IZeqScreenShareTrack.h"

namespace zeq {

// The screen-share send track (made by the engine's
// CreateLocalScreenShareTrack): it captures a screen, an application or a
// window, encodes in the video engine and sends into the RTP channel its
// media session binds.
class IZeqLocalScreenShareTrack : public IZeqScreenShareTrack, public IZeqLocalScreenSource {
public:
    // One reference count for both bases.
    using IZeqScreenShareTrack::AddRef;
    using IZeqScreenShareTrack::GetRefCount;
    using IZeqScreenShareTrack::QueryInterface;
    using IZeqScreenShareTrack::Release;

    // Hands the source type, coding mode and temporal layers to the encoder
    // before the track starts.
    virtual ZEQRESULT PrepareForStart() = 0;
    // Switches the track to pictures the application pushes. The inputter
    // carries two references: the caller releases it twice.
    virtual ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) = 0;
    virtual ZEQRESULT CopySharedRegionForRemoteControl(void** region) = 0;
    virtual ZEQRESULT GetShareHostCrashReport(char* buffer, uint32_t size) = 0;
};

} // namespace zeq
