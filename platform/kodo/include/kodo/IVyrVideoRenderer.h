#pragma once
#include <cstdint>

#include "kodo/VyrResult.h"

namespace kodo {

class IVyrVideoSample;

// Takes pictures; reference counted, the last Release frees it.
class IVyrVideoDeliverer {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual int32_t DeliverImage(IVyrVideoSample* sample) = 0;

protected:
    virtual ~IVyrVideoDeliverer() = default;
};

// Where and how one stream's pictures appear in a window: the stream, its
// stacking order, its place as fractions of the window and drawing flags.
struct VyrRenderPicInfo {
    uint32_t uStreamId;
    int32_t iZOrder;
    float fLeft;
    float fTop;
    float fRight;
    float fBottom;
    uint32_t uFlags;
    uint32_t uReserved;
};
static_assert(sizeof(VyrRenderPicInfo) == 32, "render picture records are 32 bytes");

struct VyrRenderRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The aspect-ratio modes 0 to 4 of a window renderer.
constexpr int32_t kVyrAspectRatioModes = 5;

// A renderer into one application window; it delivers what it is given.
class IVyrVideoRenderer : public IVyrVideoDeliverer {
public:
    virtual int32_t AddRenderPicture(uint32_t id, const VyrRenderPicInfo& info) = 0;
    virtual int32_t RemoveRenderPicture(uint32_t id) = 0;
    virtual int32_t GetRenderPictureDesc(uint32_t id, VyrRenderPicInfo* info) = 0;
    // The colour is four bytes: blue, green, red, alpha.
    virtual int32_t SetBKColor(void* colour) = 0;
    virtual int32_t ClearStream() = 0;
    // Drawing waits while locked; locks nest.
    virtual int32_t LockDraw() = 0;
    virtual int32_t UnlockDraw() = 0;
    virtual int32_t ReDraw() = 0;
    virtual int32_t SetAspectRatioMode(int32_t mode) = 0;
    virtual int32_t GetAspectRatioMode(int32_t* mode) = 0;
    virtual int32_t SetMirror(bool mirror) = 0;
    // The source and window rectangles of the user scaling mode.
    virtual int32_t SetRectForUserScalingMode(const VyrRenderRect& source, const VyrRenderRect& target) = 0;
};

} // namespace kodo
