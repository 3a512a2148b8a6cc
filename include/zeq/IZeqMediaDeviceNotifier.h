#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"

namespace zeq {

// One device change. Change types: 0 a device was plugged in, 1 plugged out,
// 2 the system default device changed, 3 and 4 the two route events of the
// Apple platforms, 5 and 6 camera changes, 7 the audio service restarted,
// 8 the data source of a device changed, 9 the system default communication
// device changed.
struct _tagEventDataDeviceChanged {
    char* pGUID;      // the device's unique name, NUL-terminated; valid during the call only; may be null
    uint32_t uLength; // its length without the NUL
    uint32_t uChangeType;
};

class IZeqMediaDeviceObserver {
public:
    // `pNotifier` is the notifier that reports the change. The result is not
    // looked at.
    virtual ZEQRESULT OnDeviceChanged(IZeqMediaEventNotifier* pNotifier, _tagEventDataDeviceChanged& event) = 0;
    virtual ~IZeqMediaDeviceObserver() = default;
};

// Reports the device changes of one media type and direction.
class IZeqMediaDeviceNotifier : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT AddObserver(IZeqMediaDeviceObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaDeviceObserver* pObserver) = 0;
    // The same for an observer given without its type: it must be an
    // IZeqMediaDeviceObserver; the id is not looked at.
    virtual ZEQRESULT AddObserver(const _tagUUID& observerId, void* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(const _tagUUID& observerId, void* pObserver) = 0;
};

} // namespace zeq
