#pragma once
#include "zeq/IZeqVideoTrack.h"

namespace zeq {

// The statistics record of a screen-share send track.
struct _tagScreenShareStatistics;

// The base of the screen-share tracks.
class IZeqScreenShareTrack : public IZeqVideoTrack {
public:
    using IZeqVideoTrack::GetStatistics;
    using IZeqVideoTrack::GetStatisticsOthers;
    virtual ZEQRESULT GetStatistics(_tagScreenShareStatistics& statistics, bool reset) = 0;
    virtual ZEQRESULT GetStatisticsOthers(_tagScreenShareStatistics& statistics) = 0;
};

} // namespace zeq
