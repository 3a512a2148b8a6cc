#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqVideoEffectObserver.h"
#include "zeq/IZeqVideoRenderProtocol.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

class IZeqVideoEffect;
struct _tagVideoStatistics;

// The data of ZeqTrackEvent_RenderWithDC: where the window-less renderer
// draws its current picture. The rectangle and the flag go to the video
// engine unchanged.
struct _tagRenderWithDCInfo {
    void* hDC;
    _tagRect stRect;
    bool bFlag;
};
static_assert(sizeof(_tagRenderWithDCInfo) == 32, "render-with-DC records are 32 bytes");
static_assert(offsetof(_tagRenderWithDCInfo, stRect) == 8, "rectangle at 8");
static_assert(offsetof(_tagRenderWithDCInfo, bFlag) == 24, "flag at 24");

// The base interface of every video track (camera, external input, remote
// video and screen share, preview).
class IZeqVideoTrack : public IZeqMediaTrack, public IZeqVideoRenderProtocol, public IZeqVideoEffectObserver {
public:
    virtual ZEQRESULT GetStatistics(_tagVideoStatistics& statistics, bool reset) = 0;
    virtual ZEQRESULT AddEffect(IZeqVideoEffect* effect) = 0;
    virtual ZEQRESULT RemoveEffect(IZeqVideoEffect* effect) = 0;
    virtual ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) = 0;
    virtual ZEQRESULT CreateTrackvaultEntity() = 0;
};

} // namespace zeq
