#pragma once
#include <memory>

#include "tavaudioengine/ITavAudioEngine.h"

namespace zeq {

// The audio engine of a call has one playback-platform slot, and the remote
// audio tracks of the call share that engine. The track that installs its
// platform claims the slot and holds it until it withdraws the platform;
// another track's claim is refused meanwhile, so that no track replaces or
// withdraws a platform another track's renderers pull from.
//
// Threads: any; one process-wide mutex guards the table and is held only
// around it. An entry keeps the engine's control block (not the engine), so
// that a claim outliving its engine never matches a later engine.
class CZeqPlaybackPlatformClaims {
public:
    // True when `holder` holds the slot of `engine` afterwards: it held it
    // already, or the slot was free.
    [[nodiscard]] static bool Claim(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder);
    // Gives the slot back when `holder` holds it; the engine may be gone.
    static void Release(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder);
};

} // namespace zeq
