#pragma once
#include <cstdint>

// The engine's side of a play platform: the platform asks it for playback
// PCM when its own device (or the application) wants a buffer.
class ITavAeAudioPlaybackDataSink {
public:
    virtual ~ITavAeAudioPlaybackDataSink() = default;
    // Fills `data` with up to `length` bytes of the call's playback in the
    // platform's default format, running the playback side for that much
    // audio; `mode` 1 is a pull of the application. The bytes written (0
    // for a format the engine cannot produce or a null buffer).
    virtual int32_t ReadPlaybackData(uint8_t* data, uint32_t length, int32_t mode) = 0;
};
