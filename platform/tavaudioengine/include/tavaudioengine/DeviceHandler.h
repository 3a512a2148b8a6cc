#pragma once

// The root of the objects that the audio engine delivers audio to or fetches
// audio from. The engine never owns them: whoever registers one removes it
// from the engine before deleting it.
class DeviceHandler {
public:
    virtual ~DeviceHandler() = default;
};
