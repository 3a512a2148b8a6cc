#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"

namespace kodo {

// The options of a processing object.
// 0: the cropper adapts the picture's aspect ratio to the target (bool, 1 byte).
constexpr int32_t kVyrProcessingOptionAdaptiveAspectRatio = 0;

// A processing object between a source and its deliverers (cropping,
// scaling, filters). Its options are values of a fixed size each.
class IVyrVideoProcessing : public IVyrUnknown {
public:
    virtual int32_t SetOption(int32_t option, void* value, uint32_t size) = 0;
    virtual int32_t GetOption(int32_t option, void* value, uint32_t size) = 0;
};

} // namespace kodo
