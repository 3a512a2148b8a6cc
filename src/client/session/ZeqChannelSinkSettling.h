#pragma once
// How a receiving track puts its media-data sink on an RTP channel and takes
// it off again. The channel's sink change waits for a delivery in progress,
// and that delivery (the sink itself, or the application's RTP data hook
// before it) may call the track back into its channel mutex: the change is
// therefore made with that mutex free, and the binding is read again under
// it afterwards, so that a binding another thread changed meanwhile is
// followed rather than overwritten.
#include "ZeqMutexGuard.h"
#include "corekit/mutex.h"
#include "velo/IRTPChannel.h"

namespace zeq {

// Leaves `sink` on `channel` exactly while `bound()` (read under `mutex`)
// says the channel is the track's; called without `mutex` held, with a
// reference on `channel`.
template <class Bound>
void ZeqSettleChannelSink(velo::IRTPChannel& channel, velo::IMediaDataRecvSink* sink,
                          corekit::CRkMutexThreadRecursive& mutex, Bound&& bound)
{
    bool wanted = false;
    {
        CRkMutexGuard guard(mutex);
        wanted = bound();
    }
    for (;;) {
        (void)channel.SetMediaDataRecvSink(wanted ? sink : nullptr);
        CRkMutexGuard guard(mutex);
        const bool now = bound();
        if (now == wanted)
            return;
        wanted = now;
    }
}

} // namespace zeq
