#pragma once
#include <cstdint>

#include "tavaudioengine/TavAEdeviceID.h"

// What happened to a device.
enum TavAEDeviceChangeType : int32_t {
    TAVAE_DEVICE_PLUGIN = 0,
    TAVAE_DEVICE_PLUGOUT = 1,
    TAVAE_DEVICE_SERVICERESTART = 2, // the system's audio service started again
    TAVAE_DEVICE_DATASRCCHANGED = 3, // a device's data source changed
};

// Whose default changed: the default capture or playback device, or the
// default communication capture or playback device.
enum TavAEDeviceType : int32_t {
    TAVAE_DEFAULT_CAPTURE = 0,
    TAVAE_DEFAULT_PLAYBACK = 1,
    TAVAE_DEFAULT_COMM_CAPTURE = 100,
    TAVAE_DEFAULT_COMM_PLAYBACK = 101,
};

// Audio route events of the Apple platforms: 0 the route changed (the
// defaults are to be read again); 1 and 2 two further route events.
enum TAV_MACIOS_EVENT : int32_t {
    TAV_MACIOS_EVENT_ROUTE_CHANGED = 0,
    TAV_MACIOS_EVENT_ROUTE_FIRST = 1,
    TAV_MACIOS_EVENT_ROUTE_SECOND = 2,
};

// The kind of route of a route event.
enum MACIOS_RouteType : int32_t {
    MACIOS_ROUTE_UNKNOWN = 0,
};

// The hot-plug sink of the audio engine's device enumerator. The engine calls
// it on its own threads and holds it (LockSink .. UnLockSink) while it calls.
class ITAVDeviceEnumeratorSink {
public:
    virtual ~ITAVDeviceEnumeratorSink() = default;
    virtual uint32_t LockSink() = 0;
    virtual uint32_t UnLockSink() = 0;
    virtual void OnDeviceChange(const TavAEdeviceID* device, TavAEDeviceChangeType type, bool flag) = 0;
    virtual void OnDefaultDeviceChange(TavAEDeviceType type) = 0;
    virtual void OnMacIOSEvent(TAV_MACIOS_EVENT event, MACIOS_RouteType route) = 0;
};
