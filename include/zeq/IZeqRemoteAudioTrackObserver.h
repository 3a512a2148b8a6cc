#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

// Told by a remote audio track which RTP timestamp of its stream is being
// played. The track does not hold a reference: the application keeps the
// observer alive until it removes it.
class IZeqRemoteAudioTrackObserver {
public:
    // `label` is the track's label, `playbackTimestamp` the RTP timestamp.
    virtual void OnPlaybackTimestamp(uint32_t label, uint32_t playbackTimestamp) = 0;
    virtual ~IZeqRemoteAudioTrackObserver() = default;
};

} // namespace zeq
