#pragma once
#include <cstdint>

namespace kodo {

// The processing object's output size.
struct tagVyrVideoSizeInfo {
    uint32_t uInputWidth;
    uint32_t uInputHeight;
    uint32_t uOutputWidth;
    uint32_t uOutputHeight;
    uint32_t uCropX;
    uint32_t uCropY;
};
static_assert(sizeof(tagVyrVideoSizeInfo) == 24, "size records are 24 bytes");

// Implemented by the owner of a processing object.
class IVyrVideoProcessingNotifySink {
public:
    virtual ~IVyrVideoProcessingNotifySink() = default;

    virtual int32_t OnProcessingOutputChanged(tagVyrVideoSizeInfo* info) = 0;
    virtual int32_t DisableDenoise(bool bDisable) = 0;
    virtual int32_t OnTransferSceneChangeType(int32_t type) = 0;
};

} // namespace kodo
