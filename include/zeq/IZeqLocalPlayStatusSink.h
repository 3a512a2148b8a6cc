#pragma once

namespace zeq {

// Told by the library when audio it plays locally for the application (a
// tone, a ring tone) has run out. Called on the audio engine's playback
// thread; the application keeps the sink alive while it is set.
class IZeqLocalPlayStatusSink {
public:
    virtual ~IZeqLocalPlayStatusSink() {}
    virtual void OnLocalPlayFinished() = 0;
};

} // namespace zeq
