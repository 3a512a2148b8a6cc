#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/ZeqAudioEngineStatusTypes.h"

namespace zeq {

// What the call's audio engine reports about itself. Device errors and
// configuration requests come on the engine's threads; device errors the
// engine reports through its error callback, and device status events, on
// thread 0 of the utility framework. Results are not looked at.
class IZeqAudioEngineStatusObserver {
public:
    // A device error; `pDevice` describes the device and is valid during the
    // call only.
    virtual ZEQRESULT OnAudioEngineStatus(const _tagEventAudioEngineStatus& status,
                                          const _tagAudioDeviceErrorInfo* pDevice) = 0;
    // An engine event (ZeqMediaEngineEventType) with its data, or a device
    // status event with a _tagAudioDeviceStatusInfo of 1,044 bytes.
    virtual ZEQRESULT OnAudioEngineEvent(int eventType, const void* pData, uint32_t uSize) = 0;
    // The engine asks for configuration data of `configType`: the observer
    // writes up to `uSize` bytes into the buffer and sets `uSize` to what it
    // wrote. Every observer is asked in turn, with the same buffer.
    virtual ZEQRESULT GetAudioConfigData(int configType, void* pBuffer, uint32_t& uSize,
                                         unsigned long notifyThreadId) = 0;
    virtual ~IZeqAudioEngineStatusObserver() = default;
};

class IZeqAudioEngineStatusNotifier : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT AddObserver(IZeqAudioEngineStatusObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqAudioEngineStatusObserver* pObserver) = 0;
    // The same for an observer given without its type: it must be an
    // IZeqAudioEngineStatusObserver; the id is not looked at.
    virtual ZEQRESULT AddObserver(const _tagUUID& observerId, void* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(const _tagUUID& observerId, void* pObserver) = 0;
};

} // namespace zeq
