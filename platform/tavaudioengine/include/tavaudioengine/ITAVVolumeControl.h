#pragma once
#include <cstdint>

#include "tavaudioengine/TavAEdeviceID.h"

// Which volume of a device: 0 the application's, 1 the system's.
enum TavAEVolumeCtrlType : int32_t {
    TAVAE_VOLUME_APPLICATION = 0,
    TAVAE_VOLUME_SYSTEM = 1,
};

// The mixer line of a device; only engines know what is in it.
struct TavAEMixerInfo;

// Told of the changes of a device's volume control, on a notification
// thread of the engine. The engine takes LockSink before a callback and
// gives it back with UnLockSink after it.
class ITAVVolumeControlSink {
public:
    virtual ~ITAVVolumeControlSink() = default;
    virtual uint32_t LockSink() = 0;
    virtual uint32_t UnLockSink() = 0;
    virtual void OnVolumeChange(const TavAEdeviceID& device, uint32_t volume, TavAEVolumeCtrlType type) = 0;
    virtual void OnMuteChange(const TavAEdeviceID& device, bool mute, TavAEVolumeCtrlType type) = 0;
    virtual void OnLineChange(const TavAEdeviceID& device, const TavAEMixerInfo& info) = 0;
    virtual void OnVolumeDuckNotification(const TavAEdeviceID* device, uint32_t value) = 0;
    virtual void OnVolumeUnduckNotification(const TavAEdeviceID* device) = 0;
    // State 0: the device is gone.
    virtual void OnStateChange(const TavAEdeviceID* device, int state) = 0;
};

// The volume and mute of one device, 0 to 65535. Not reference counted: a
// control lives as long as the process. Results 0 success, -1 failure.
class ITAVVolumeControl {
public:
    // -1 for a null sink, one already added (Add) or one that is not
    // (Remove). A sink may remove itself from inside its callback.
    virtual int32_t AddSink(ITAVVolumeControlSink* sink) = 0;
    virtual int32_t RemoveSink(ITAVVolumeControlSink* sink) = 0;
    virtual int32_t SetVolume(uint32_t volume, TavAEVolumeCtrlType type) = 0;
    // 0xFFFFFFFF for a type the control does not have.
    virtual uint32_t GetVolume(TavAEVolumeCtrlType type) = 0;
    virtual int32_t Mute(TavAEVolumeCtrlType type) = 0;
    virtual int32_t UnMute(TavAEVolumeCtrlType type) = 0;
    virtual bool IsMute(TavAEVolumeCtrlType type) = 0;
    virtual bool IsVolumeSettable(TavAEVolumeCtrlType type) = 0;
    // The record of the device the control belongs to.
    virtual int32_t GetDevice(TavAEdeviceID* device) = 0;

protected:
    ~ITAVVolumeControl() = default;
};
