#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"

namespace kodo {

// The statistics view of the window and window-less renderers.
class IVyrVideoRendererStatistics : public IVyrUnknown {
public:
    // The pictures the renderer has drawn, as one 32-bit figure.
    virtual int32_t GetStatistic(uint32_t* value) = 0;
};

constexpr VyrInterfaceId VYRIID_IVyrVideoRendererStatistics = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x14}, 0};

} // namespace kodo
