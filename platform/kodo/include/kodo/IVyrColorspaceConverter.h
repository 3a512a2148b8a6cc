#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

// Converts one picture into another sample of the same size whose format
// gives the wanted raw type.
class IVyrColorspaceConverter : public IVyrUnknown {
public:
    virtual int32_t Convert(IVyrVideoSample* source, IVyrVideoSample* target, int32_t flags) = 0;
};

} // namespace kodo
