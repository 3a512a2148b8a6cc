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
// reference on `channel`. False when the channel refused to let the sink
// go: it may still call the sink, which must then outlive it.
template <class Bound>
bool ZeqSettleChannelSink(velo::IRTPChannel& channel, velo::IMediaDataRecvSink* sink,
                          corekit::CRkMutexThreadRecursive& mutex, Bound&& bound)
{
    bool wanted = false;
    {
        CRkMutexGuard guard(mutex);
        wanted = bound();
    }
    for (;;) {
        const int32_t result = channel.SetMediaDataRecvSink(wanted ? sink : nullptr);
        CRkMutexGuard guard(mutex);
        const bool now = bound();
        if (now == wanted)
            return wanted || result == 0;
        wanted = now;
    }
}

} // namespace zeq
