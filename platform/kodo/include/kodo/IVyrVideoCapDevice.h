#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoCapEngineSink.h"
#include "kodo/VyrInterfaceId.h"
#include "kodo/VyrResult.h"

namespace kodo {

// The engine's kind of a camera. 1 is a camera of an iOS device; 3 to 21
// are the transports the engine tells apart.
enum VyrCameraDeviceType : int32_t {
    VyrCameraDeviceType_Unknown = 0,
    VyrCameraDeviceType_iOS = 1,
    VyrCameraDeviceType_FirstTransport = 3,
    VyrCameraDeviceType_LastTransport = 21,
};

// One picture format a camera can deliver.
struct VyrCameraCapability {
    int32_t eVideoType; // the picture's raw type (1 I420)
    uint8_t aReserved[4];
    int64_t iWidth;
    int64_t iHeight;
    float fMinFrameRate;
    float fMaxFrameRate;
};
static_assert(sizeof(VyrCameraCapability) == 32, "camera capabilities are 32 bytes");
static_assert(offsetof(VyrCameraCapability, aReserved) == 4, "reserved bytes at 4");
static_assert(offsetof(VyrCameraCapability, iWidth) == 8, "width at 8");
static_assert(offsetof(VyrCameraCapability, iHeight) == 16, "height at 16");
static_assert(offsetof(VyrCameraCapability, fMinFrameRate) == 24, "lowest frame rate at 24");
static_assert(offsetof(VyrCameraCapability, fMaxFrameRate) == 28, "highest frame rate at 28");

// One camera of the machine. Reference counted: the last Release frees it.
class IVyrVideoCapDevice {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // VYR_OK and the entry while `index` names one.
    virtual int32_t GetCapability(int index, VyrCameraCapability* entry) = 0;
    // When the capability list last changed.
    virtual uint32_t GetCapsTime() = 0;
    // Where the camera reports to; null clears. No reference is taken.
    virtual int32_t SetSink(IVyrVideoCapEngineSink* sink) = 0;
    // The names: `length` holds the buffer's room and receives the name's
    // length. The name is terminated when there is room for it; a buffer
    // shorter than the name is refused and not written.
    virtual int32_t GetUniqueName(char* buffer, int& length) = 0;
    virtual int32_t GetFriendlyName(char* buffer, int& length) = 0;
    // VYR_OK when the first `length` bytes of `name` are this camera's
    // unique name.
    virtual int32_t IsSameDevice(const char* name, int length) = 0;
    virtual int32_t GetCameraDeviceType(VyrCameraDeviceType& type) = 0;
    // VYR_OK when the camera has a settings dialog, and when it was shown.
    virtual int32_t CanShowProperties() = 0;
    virtual int32_t ShowProperties(char* title, int length, void* parent) = 0;
    // The position, type and suspended views below.
    virtual int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) = 0;

protected:
    virtual ~IVyrVideoCapDevice() = default;
};

// Where a camera sits on the machine (front, back, ...), as the engine
// numbers it.
class IVyrVideoCapDevicePosition : public IVyrUnknown {
public:
    virtual int32_t GetPosition(int32_t* position) = 0;
};

// The camera's kind as the engine numbers it for the application.
class IVyrVideoCapDeviceTypeView : public IVyrUnknown {
public:
    virtual int32_t GetType(int32_t* type) = 0;
};

// Whether the system took the camera away for now.
class IVyrVideoCapDeviceSuspended : public IVyrUnknown {
public:
    virtual int32_t GetSuspended(bool& suspended) = 0;
};

// c404750e-cf15-434f-bf7e-b9eaac537fa7
constexpr VyrInterfaceId VYRIID_IVyrVideoCapDevicePosition = {
    0xc404750e, 0xcf15, 0x434f, {0xbf, 0x7e, 0xb9, 0xea, 0xac, 0x53, 0x7f, 0xa7}, 0};
// 96b00c42-6bae-4030-b3d0-96559c87cb2d
constexpr VyrInterfaceId VYRIID_IVyrVideoCapDeviceType = {
    0x96b00c42, 0x6bae, 0x4030, {0xb3, 0xd0, 0x96, 0x55, 0x9c, 0x87, 0xcb, 0x2d}, 0};
// 22b9c96f-573c-43f6-bf0b-e9e5dc9fc512
constexpr VyrInterfaceId VYRIID_IVyrVideoCapDeviceSuspended = {
    0x22b9c96f, 0x573c, 0x43f6, {0xbf, 0x0b, 0xe9, 0xe5, 0xdc, 0x9f, 0xc5, 0x12}, 0};

} // namespace kodo
