#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoProcessingNotifySink.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

// The options of a processing object.
// 0: the cropper adapts the picture's aspect ratio to the target (bool, 1 byte).
constexpr int32_t kVyrProcessingOptionAdaptiveAspectRatio = 0;
// 1: the picture is kept in landscape (bool, 1 byte).
constexpr int32_t kVyrProcessingOptionLandscapeForce = 1;

// What a processing object makes of its input: the input and output
// formats (zero fields are taken from the pictures) and the resize method.
struct VyrVideoProcessingConfig {
    video_frame_struct_ stInput;
    video_frame_struct_ stOutput;
    int32_t iResizeMethod;
    uint8_t aPadding[4];
    uint8_t aReserved[64];
};
static_assert(sizeof(VyrVideoProcessingConfig) == 168, "processing configurations are 168 bytes");
static_assert(offsetof(VyrVideoProcessingConfig, stOutput) == 48, "output format at 48");
static_assert(offsetof(VyrVideoProcessingConfig, iResizeMethod) == 96, "resize method at 96");
static_assert(offsetof(VyrVideoProcessingConfig, aReserved) == 104, "reserved bytes from 104");

// A processing object between a source and its deliverers (cropping,
// scaling, filters). Its options are values of a fixed size each.
class IVyrVideoProcessing : public IVyrUnknown {
public:
    virtual int32_t SetOption(int32_t option, void* value, uint32_t size) = 0;
    virtual int32_t GetOption(int32_t option, void* value, uint32_t size) = 0;
    // Kinds that report nothing, or take no configuration, answer
    // VYR_E_NOTIMPL. A null sink returns once no callback runs.
    virtual int32_t SetNotifySink(IVyrVideoProcessingNotifySink* /*sink*/) { return VYR_E_NOTIMPL; }
    virtual int32_t SetProcessingConfig(VyrVideoProcessingConfig* /*config*/) { return VYR_E_NOTIMPL; }
};

} // namespace kodo
