#pragma once
#include <cstdint>

#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"

// Takes the PCM that the audio engine hands out at one point of its
// pipeline. Called on the engine's threads; the result goes back to the
// engine.
class ITavAeAudioDataExternalTransport : public DeviceHandler {
public:
    virtual int32_t SendData(const uint8_t* data, uint32_t length, const TavWaveFormat* format, uint32_t timestamp) = 0;
};
