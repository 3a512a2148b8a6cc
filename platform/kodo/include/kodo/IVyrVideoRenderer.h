#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/VyrResult.h"

namespace kodo {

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
    // The pictures the renderer has drawn since it was made.
    virtual int32_t GetRenderCount(uint32_t* count) = 0;
};

// What a window renderer learns about its window from the application.
class IVyrVideoRendererWinProfile : public IVyrUnknown {
public:
    // The window went to another display.
    virtual int32_t OnDisplayChanged() = 0;
    // The window moved on its display.
    virtual int32_t OnPositionChanged() = 0;
};

// Implemented by the owner of a window-less renderer: the renderer asks it
// for a device context whenever it has a picture to draw.
class IVyrWindowLessVideoRenderSink {
public:
    virtual int32_t RequestDC() = 0;

protected:
    ~IVyrWindowLessVideoRenderSink() = default;
};

// Where a window-less renderer takes its sink; null unregisters it. The
// renderer keeps no reference on the sink.
class IVyrWindowLessVideoRenderer : public IVyrUnknown {
public:
    virtual int32_t SetWindowLessRenderSink(IVyrWindowLessVideoRenderSink* sink) = 0;
};

// A renderer without a window: it draws its current picture into the device
// context that its owner hands it.
class IVyrVideoRenderWindowLess : public IVyrVideoRenderer {
public:
    virtual int32_t RenderWithDC(void* dc, const VyrRect* rect, bool flag) = 0;
};

constexpr VyrInterfaceId VYRIID_IVyrVideoRenderer = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x10}, 0};
constexpr VyrInterfaceId VYRIID_IVyrVideoRendererWinProfile = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x11}, 0};
constexpr VyrInterfaceId VYRIID_IVyrWindowLessVideoRenderer = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x12}, 0};

} // namespace kodo
