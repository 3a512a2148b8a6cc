#pragma once
#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"

// What the audio engine pulls a playback device's audio from, on its own
// playback thread, once per block: `length` bytes into `data` in the
// device's format. The result is `length` on success; anything else leaves
// the block silent.
class IPlaybackProviderInterface : public DeviceHandler {
public:
    virtual int GetData(unsigned char*& data, int const& length, TavWaveFormat const* format) = 0;
};
