#pragma once
#include "zeq/IZeqOcrOutputTrackObserver.h"
#include "zeq/IZeqRemoteVideoTrackObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/IZeqVideoTrack.h"

namespace zeq {

// A track that receives, decodes and renders one video stream
// (IID_IZeqRemoteVideoTrack), made by the engine's CreateRemoteVideoTrack.
class IZeqRemoteVideoTrack : public IZeqVideoTrack {
public:
    virtual ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqRemoteVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqRemoteVideoTrackObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IZeqOcrOutputTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqOcrOutputTrackObserver* pObserver) = 0;
};

} // namespace zeq
