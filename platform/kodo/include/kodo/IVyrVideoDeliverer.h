#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

// Takes decoded pictures from the engine.
class IVyrVideoDeliverer : public IVyrUnknown {
public:
    virtual int32_t DeliverImage(IVyrVideoSample* sample) = 0;
    // No further picture follows for now; a deliverer may drop what it keeps.
    virtual int32_t DeliverEnd() = 0;
};

// Takes encoded frames from the engine: the frame's description, its bytes
// and the encoder's flags.
class IVyrVideoTransport : public IVyrUnknown {
public:
    virtual int32_t SendData(video_frame_struct_ frame, uint8_t* data, int length, int flags) = 0;
};

// The size of the window in which a deliverer's pictures are shown.
class IVyrExternalRenderInfoSink : public IVyrUnknown {
public:
    virtual int32_t SetRenderSize(uint32_t width, uint32_t height) = 0;
    virtual int32_t GetRenderSize(uint32_t* width, uint32_t* height) = 0;
};

constexpr VyrInterfaceId VYRIID_IVyrVideoDeliverer = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x01}, 0};
constexpr VyrInterfaceId VYRIID_IVyrVideoTransport = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x02}, 0};

} // namespace kodo
