#pragma once
#include <cstdint>

#include "tavaudioengine/TavAEdeviceID.h"
#include "zeq/ZeqAudioEngineStatusTypes.h"

// The audio engine's own events.
enum TAVAEEventType : int32_t {
    TAVAE_EVENT_NOTICE = 1,
    TAVAE_EVENT_GETAUDIOCONFIGDATA = 2, // a request for configuration data
    TAVAE_EVENT_UPDATEHEXELSTATUS = 3,
    TAVAE_EVENT_NOTIFYHEXELSETFAILED = 4,
    TAVAE_EVENT_NOTIFYPLAYBACKFIRSTSPEECH = 5,
    TAVAE_EVENT_NOTIFYCAPTUREFIRSTSPEECH = 6,
    TAVAE_EVENT_NOTIFYRXSEDISABLEDBYDPC = 7,
};

// The event sink of one audio engine. The engine calls it on its own threads
// and holds it (LockSink .. UnLockSink) while it calls.
class ITavAudioEngineSink {
public:
    virtual ~ITavAudioEngineSink() = default;
    virtual uint32_t LockSink() = 0;
    virtual uint32_t UnLockSink() = 0;
    // A device error with its message; `subCode` -1 when there is none.
    virtual void OnError(int errorCode, const char* message, int reserved, const TavAEdeviceID* device, int subCode,
                         int policy) = 0;
    virtual void OnDeviceErrNotification(const TavAEdeviceID* device, long errorCode, long rawCode, long reserved,
                                         int policy) = 0;
    virtual int32_t OnAudioEngineEvent(TAVAEEventType type, const void* data, unsigned int size) = 0;
    virtual int32_t GetAudioConfigData(TAVAEEventType type, void* buffer, unsigned int& size,
                                       unsigned long threadId) = 0;
    virtual void PostDeviceStatusNotification(const TavAEdeviceID* device, zeq::ZeqMediaEngineEventType type,
                                              int reason, unsigned int value) = 0;
};
