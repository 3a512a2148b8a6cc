#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"

namespace zeq {

// One change of a volume controller. Event kinds: 0 volume, 1 mute, 11 the
// system ducks other audio, 12 it stops ducking. `uVolume` is the new
// volume (volume events) or the controller's application volume (duck
// events); `bMute` the new flag (mute events); `uDirection` the engine's
// device flow (volume and mute events) or the controller's direction (duck
// events); `uControlType` the engine's control type (volume and mute
// events). Fields an event does not use are 0.
struct _tagEventDataVolumeChanged {
    uint32_t uVolume;
    bool bMute;
    uint32_t uEventKind;
    uint32_t uDirection;
    uint32_t uControlType;
};

class IZeqAudioVolumeObserver {
public:
    // Volume and mute events. The result is not looked at.
    virtual ZEQRESULT OnVolumeChanged(IZeqMediaEventNotifier* pNotifier, _tagEventDataVolumeChanged& event) = 0;
    // Duck and unduck events.
    virtual ZEQRESULT OnDuckingChanged(IZeqMediaEventNotifier* pNotifier, _tagEventDataVolumeChanged& event) = 0;
    virtual ~IZeqAudioVolumeObserver() = default;
};

// The observers of a volume controller.
class IZeqAudioVolumeNotifier : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT AddObserver(IZeqAudioVolumeObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqAudioVolumeObserver* pObserver) = 0;
};

} // namespace zeq
