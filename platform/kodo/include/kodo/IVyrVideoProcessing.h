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

// 31: the picture is encoded as RGB by the AV1 encoder (bool, 1 byte).
constexpr int32_t kVyrProcessingOptionAV1RGB = 31;

// What a screen processing object is told to expect: the picture format,
// followed by the object's own layout values.
struct VyrVideoProcessingInput {
    video_frame_struct_ stFormat;
    uint32_t uLayout0;
    uint8_t aPadding0[4];
    uint64_t uLayout1;
    uint64_t uLayout2;
    uint32_t uLayout3;
    uint8_t aPadding1[4];
    uint64_t uLayout4;
    uint32_t uLayout5;
    uint8_t aPadding2[4];
    uint32_t uLayout6;
    uint8_t aPadding3[4];
};
static_assert(sizeof(VyrVideoProcessingInput) == 104, "processing input records are 104 bytes");
static_assert(offsetof(VyrVideoProcessingInput, uLayout0) == 48, "layout value at 48");
static_assert(offsetof(VyrVideoProcessingInput, uLayout1) == 56, "layout value at 56");
static_assert(offsetof(VyrVideoProcessingInput, uLayout2) == 64, "layout value at 64");
static_assert(offsetof(VyrVideoProcessingInput, uLayout3) == 72, "layout value at 72");
static_assert(offsetof(VyrVideoProcessingInput, uLayout4) == 80, "layout value at 80");
static_assert(offsetof(VyrVideoProcessingInput, uLayout5) == 88, "layout value at 88");
static_assert(offsetof(VyrVideoProcessingInput, uLayout6) == 96, "layout value at 96");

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
    // The input record is kept as given (a null one is refused).
    virtual int32_t SetInputFormat(VyrVideoProcessingInput* /*input*/) { return VYR_E_NOTIMPL; }
    // Hands the picture to every deliverer behind the provider view before
    // it returns; the caller keeps the sample.
    virtual int32_t DeliverImage(IVyrVideoSample* /*sample*/) { return VYR_E_NOTIMPL; }
};

} // namespace kodo
