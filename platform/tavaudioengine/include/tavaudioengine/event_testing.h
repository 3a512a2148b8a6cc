#pragma once
#include <cstdint>

#include "tavaudioengine/ITAVDeviceEnumeratorSink.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/ITavAudioEngineSink.h"

// Test controls of the tavaudioengine stand-in: the callbacks its engines
// make into their sinks, raised on the calling thread as an engine thread
// would. Each sink is held (LockSink .. UnLockSink) while it is called.
// Not for production callers.
namespace tavaudioengine {
namespace testing {

// A device change of the system: every sink registered with any engine's
// enumerator is told, in registration order. The number of sinks called.
int RaiseDeviceChange(const TavAEdeviceID* device, TavAEDeviceChangeType type, bool flag = false);
int RaiseDefaultDeviceChange(TavAEDeviceType type);
int RaiseMacIOSEvent(TAV_MACIOS_EVENT event, MACIOS_RouteType route = MACIOS_ROUTE_UNKNOWN);
// Sinks registered with enumerators now (null: with any enumerator).
int DeviceSinkCount(ITAVDeviceEnumerator* enumerator = nullptr);

// The answer of the engine callbacks that have one when no sink was called.
constexpr int32_t kNoEngineSink = -1;

// Events of one engine, to every sink added to it. The void callbacks answer
// the number of sinks called; the others the last sink's answer.
int RaiseEngineError(ITavAudioEngine* engine, int errorCode, const char* message, int reserved,
                     const TavAEdeviceID* device, int subCode, int policy);
int RaiseDeviceErrNotification(ITavAudioEngine* engine, const TavAEdeviceID* device, long errorCode, long rawCode,
                               long reserved, int policy);
int32_t RaiseAudioEngineEvent(ITavAudioEngine* engine, TAVAEEventType type, const void* data, unsigned int size);
int32_t RaiseAudioConfigRequest(ITavAudioEngine* engine, TAVAEEventType type, void* buffer, unsigned int& size,
                                unsigned long threadId);
int RaiseDeviceStatus(ITavAudioEngine* engine, const TavAEdeviceID* device, zeq::ZeqMediaEngineEventType type,
                      int reason, unsigned int value);
// Sinks added to engines now (null: to any engine).
int EngineSinkCount(ITavAudioEngine* engine = nullptr);

} // namespace testing
} // namespace tavaudioengine
