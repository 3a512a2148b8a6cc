#pragma once
#include <shared_mutex>

#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "ZeqVideoSendEvents.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Whether the track still holds its engine object (nothing to give back
// otherwise), read under `guard` without a reference of the reader's.
[[nodiscard]] inline bool HoldsEngine(std::shared_mutex& guard, kodo::IVyrEngine* const& member)
{
    std::shared_lock<std::shared_mutex> lock(guard);
    return member != nullptr;
}

// How a video send track (camera, external input, share) gives its source
// channel back to the engine object that made it. The channel's reports are
// stopped first, so that a channel the engine keeps (a refused deletion)
// calls no track that is gone: such a channel goes with the engine object.
// One the engine keeps with the track still its sink stays the track's, with
// the engine object, so that the track's end asks again. Both are taken out
// under `guard` and given back after it is let go (the deletion waits for a
// report under way, which may come back into the track).
//
// 0 once the engine let the channel go (or there was none); otherwise the
// engine's refusal, with a line naming `where`.
[[nodiscard]] inline ZEQRESULT GiveBackSourceChannel(std::shared_mutex& guard, kodo::IVyrEngine*& engineMember,
                                                     kodo::IVyrVideoSourceChannel*& channelMember, const char* where,
                                                     const void* track)
{
    auto engine = CZeqObjectRef<kodo::IVyrEngine>::Adopt(TakeUnder(guard, engineMember));
    kodo::IVyrVideoSourceChannel* const channel = TakeSourceChannel(guard, channelMember);
    if (!engine || !channel)
        return ZEQ_S_OK;
    const int32_t silenced = channel->SetNotifySink(nullptr);
    const int32_t deleted = engine->DeleteVideoSourceChannel(channel->GetChannelId());
    if (deleted == 0)
        return ZEQ_S_OK;
    if (silenced != 0) {
        ZEQ_TRACE_ERROR_LINE(where << ", the engine keeps the source channel and its reports, kept for another try, "
                                      "result = "
                                   << deleted << self(track));
        std::unique_lock<std::shared_mutex> lock(guard);
        engineMember = engine.Detach();
        channelMember = channel;
        return deleted;
    }
    ZEQ_TRACE_WARNING_LINE(
        where << ", the engine keeps the source channel, it goes with the engine, result = " << deleted << self(track));
    return deleted;
}

} // namespace zeq
