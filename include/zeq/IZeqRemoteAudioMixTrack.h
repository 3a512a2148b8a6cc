#pragma once
#include "zeq/IZeqAudioTrack.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// A handle on the audio engine's mixed playback of a call, the sum of all
// remote audio it plays (IID_IZeqRemoteAudioMixTrack). A remote audio track
// hands out a new one on every GetPlayMixTrack. It reads the level of the
// mixed playback and takes one renderer type (5, the mixed playback) and
// processing objects at location 5; it has no life cycle of its own.
class IZeqRemoteAudioMixTrack : public IZeqAudioTrack {
public:
    // Always 1.
    virtual ZEQRESULT ReservedQuery() = 0;
    virtual ZEQRESULT GetPlayFormat(_tagAudioRawFormat& format) = 0;
};

} // namespace zeq
