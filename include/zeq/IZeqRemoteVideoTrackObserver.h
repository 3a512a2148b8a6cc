#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Implemented by the application to hear what happens on a received video
// stream. Called on the video engine's threads; results are not read.
class IZeqRemoteVideoTrackObserver {
public:
    // The observer may change `bMsync`; the next observer and the engine
    // see the value it leaves.
    virtual ZEQRESULT OnKeyFrameLost(uint32_t uLabel, uint32_t uiSSRC, uint64_t dwTimestamp, bool bFir,
                                     bool& bMsync) = 0;
    virtual ZEQRESULT OnRenderBlocked(uint32_t uLabel, bool bBlocked, uint32_t uiCSI) = 0;
    virtual ZEQRESULT OnDecodeSizeChanged(uint32_t uLabel, uint32_t uWidth, uint32_t uHeight) = 0;
    virtual ZEQRESULT OnRenderSizeChanged(uint32_t uLabel, uint32_t uWidth, uint32_t uHeight) = 0;
    virtual ZEQRESULT OnVideoListenChannelError(uint32_t uLabel, uint32_t uError, uint32_t uDetail) = 0;
    virtual ZEQRESULT OnRenderIndication(uint32_t uLabel) = 0;
    virtual ZEQRESULT OnKeyFrameLostTimeout(uint32_t uLabel) = 0;
    virtual ZEQRESULT OnVideoOverlapShareFramePos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                                  int32_t g, int32_t& out) = 0;
    virtual ZEQRESULT OnDetectFlickering(bool bFlag, ZeqSessionType eSessionType, uint64_t uValue, uint32_t uCount) = 0;
};

} // namespace zeq
