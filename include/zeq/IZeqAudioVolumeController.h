#pragma once
#include <cstdint>

#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// Which volume an operation means: 0 the application's volume, 1 the
// system's; any other value goes to the audio engine's device operations.
enum ZeqAudioVolumeCtrlType : int32_t {
    ZeqAudioVolumeCtrlType_Application = 0,
    ZeqAudioVolumeCtrlType_System = 1,
};

// Volume and mute control over one direction of the call's audio devices.
// Volumes run from 0 to 65535. Its IZeqAudioVolumeNotifier (through
// QueryInterface) tells observers of changes on the utility framework's
// thread 0.
class IZeqAudioVolumeController : public IZeqUnknown {
public:
    // The device the control belongs to, with one reference for the caller,
    // or null when there is none.
    virtual void GetDevice(IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT SetVolume(uint32_t uVolume, ZeqAudioVolumeCtrlType eType) = 0;
    // The volume, 0xFFFFFFFF when unknown.
    virtual uint32_t GetVolume(ZeqAudioVolumeCtrlType eType) = 0;
    virtual ZEQRESULT Mute(ZeqAudioVolumeCtrlType eType) = 0;
    virtual ZEQRESULT UnMute(ZeqAudioVolumeCtrlType eType) = 0;
    virtual bool IsMute(ZeqAudioVolumeCtrlType eType) = 0;
    virtual bool IsVolumeSettable(ZeqAudioVolumeCtrlType eType) = 0;
};

} // namespace zeq
