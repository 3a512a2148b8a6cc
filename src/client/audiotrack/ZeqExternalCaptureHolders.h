#pragma once
#include <functional>
#include <memory>

#include "tavaudioengine/ITavAudioEngine.h"

namespace zeq {

// Who holds the one external-capture slot of each audio engine. The engine
// pulls from a single capture platform, and installing one replaces the
// last: the track that installed itself last holds the slot, and only the
// holder empties it again, so that a track whose slot was taken over does
// not silence its successor when it ends.
//
// Threads: tracks of different calls take and give back the slot on their
// application threads at once. A slot changes hands one engine call at a
// time: the holder and the engine's platform change together, so that an
// emptying never lands after a newer installation. The table's mutex is
// held across no call; a change waits (without it) for the one in progress.
class CZeqExternalCaptureHolders {
public:
    // Makes `holder` the holder of the slot of `engine`, with `install`
    // (the engine call) run meanwhile; whether another track held it.
    [[nodiscard]] static bool Take(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder,
                                   const std::function<void()>& install);
    // When `holder` holds the slot, empties it with `uninstall`; whether it
    // did.
    static bool GiveBack(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder,
                         const std::function<void()>& uninstall);
};

} // namespace zeq
