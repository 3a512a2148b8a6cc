#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

// The audio engine could not give a capture device, or a playback device.
#define ZEQ_E_AUDIO_NO_CAPTURE_DEVICE ((ZEQRESULT)0x46014101)
#define ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE ((ZEQRESULT)0x46014102)
// The audio engine refused a device selection: it does not know the device,
// or it cannot use it (wrong direction, would not open).
#define ZEQ_E_AUDIO_DEVICE_NOT_FOUND ((ZEQRESULT)0x46014105)
#define ZEQ_E_AUDIO_DEVICE_UNUSABLE ((ZEQRESULT)0x46014106)

namespace zeq {

// The direction of a device. Device lists and default devices exist only for
// capture and playback.
enum ZeqDeviceInOutType : int32_t {
    ZeqDeviceIn = 0,
    ZeqDeviceOut = 1,
    ZeqDeviceShare = 2,
};

// A device's transport as the engines report it; the library only tells USB
// apart and passes every other value through.
enum ZeqDeviceTransType : int32_t {
    ZeqDeviceTransType_Unknown = 0,
    ZeqDeviceTransType_USB = 5,
};

// The audio engine's Bluetooth mode of a device (0 and up), passed through.
// A device has a Bluetooth adapter id only in the modes 0 and 1.
enum ZeqBlueToothMode : int32_t {
    ZeqBlueToothMode_None = -1,
};

// The kind of a device change the application tells the audio engine about:
// 1 to 4, whose meaning is the engine's; any other value reaches the engine
// as ZeqDeviceNotification_None.
enum ZeqDeviceNotification : int32_t {
    ZeqDeviceNotification_None = 0,
    ZeqDeviceNotification_First = 1,
    ZeqDeviceNotification_Last = 4,
};

// A capability query of a device: the caller owns the data block.
struct _tagDeviceCapability {
    uint32_t uType;
    uint32_t uDataSize;
    void* pData;
};

} // namespace zeq
