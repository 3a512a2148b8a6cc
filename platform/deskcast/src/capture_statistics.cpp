/*
 * Overwrites the measured rate and the low byte of uReserved; the capturer's own override wins,
 * and with neither set nothing changes.
 */
#include "capture_statistics.h"

namespace deskcast {

void ApplyStatisticsOverride(const StatisticsOverride& own, const StatisticsOverride& all,
                             zeq::_tagScreenShareCaptureStatistics& stats)
{
    const StatisticsOverride& chosen = own.set ? own : all;
    if (!chosen.set)
        return;
    stats.fCaptureFps = chosen.fps;
    stats.uReserved = (stats.uReserved & ~0xffu) | chosen.loadFlag;
}

} // namespace deskcast
