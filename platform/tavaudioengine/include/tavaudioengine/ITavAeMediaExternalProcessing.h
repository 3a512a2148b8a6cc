#pragma once
#include <cstdint>

#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"

// Works in place on the audio that the audio engine processes at one point
// of its pipeline. Called on the engine's threads; `context` and
// `contextValue` are the engine's own.
class ITavAeMediaExternalProcessing : public DeviceHandler {
public:
    virtual int32_t OnMediaProcessing(uint8_t* data, uint32_t length, const TavWaveFormat* format, const void* context,
                                      uint32_t contextValue) = 0;
};
