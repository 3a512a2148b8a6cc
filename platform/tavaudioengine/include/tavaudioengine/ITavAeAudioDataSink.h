#pragma once
#include <cstdint>

// The engine's side of a capture platform: the platform writes what it
// captured, in the format it reported to the engine, and the engine carries
// it on through its send side on the writing thread.
class ITavAeAudioDataSink {
public:
    virtual ~ITavAeAudioDataSink() = default;
    // 0 when the bytes were taken; -1 for no data or while the engine has
    // no open platform.
    virtual int32_t WriteCaptureData(const void* data, uint32_t bytes) = 0;
};
