#pragma once
#include <cstdint>

#include "tavaudioengine/TavAEdeviceID.h"

class ITAVDeviceEnumeratorSink;
class ITAVVolumeControl;

// The audio engine's list of the system's audio devices. Results: 0 success,
// anything else failure (the record is then left as it was). Reference
// counted: whoever is handed an enumerator gives it back with Release.
class ITAVDeviceEnumerator {
public:
    virtual int32_t GetPlaybackDeviceCount() = 0;
    virtual int32_t GetCaptureDeviceCount() = 0;
    virtual int32_t GetPlaybackDevice(int32_t index, TavAEdeviceID* device) = 0;
    virtual int32_t GetCaptureDevice(int32_t index, TavAEdeviceID* device) = 0;
    // `flag` 1 asks for the device the system uses now.
    virtual int32_t GetDefaultSpeaker(TavAEdeviceID* device, int32_t flag) = 0;
    virtual int32_t GetDefaultMicrophone(TavAEdeviceID* device, int32_t flag) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Whether the engine may lower other applications' audio during a call.
    virtual void SetDuckingPreference(const bool& prefer) = 0;
    // Hot-plug callbacks go to the sink until it is unregistered; the
    // enumerator holds it only while it calls it. -1 for a null sink, one
    // already registered (Register) or one that is not (Unregister).
    virtual int32_t RegisterNotification(ITAVDeviceEnumeratorSink* sink) = 0;
    virtual int32_t UnregisterNotification(ITAVDeviceEnumeratorSink* sink, int32_t flag) = 0;
    // The volume control of a device (found by flow and core id) into
    // *control; `flag` 1 makes it when the engine has none yet. -1 and null
    // for a device without one.
    virtual int32_t GetVolumeControl(const TavAEdeviceID& /*device*/, ITAVVolumeControl** control, int32_t /*flag*/)
    {
        if (control)
            *control = nullptr;
        return -1;
    }
    // Gives back the reference GetDeviceEnumerator handed out.
    virtual uint32_t ReleaseEnumerator() { return Release(); }

protected:
    virtual ~ITAVDeviceEnumerator() = default;
};
