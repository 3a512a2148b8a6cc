// Event sinks of the engines.
#include "audio_engine.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "sink_registry.h"
#include "tavaudioengine/ITavAudioEngineSink.h"
#include "tavaudioengine/event_testing.h"

namespace tavaudioengine {
namespace detail {

// Holds the sinks of all engines in one process-wide registry, keyed by engine pointer. The
// engine's add and remove methods change it, and the testing functions look up the same entries to
// call an engine's sinks directly. Both methods consult JournaledRefusal first, so a refusal
// returns before the registry is touched. Events whose callback gives no answer return what
// ForEach returns; the two that need an answer go through LastAnswer.
CSinkRegistry<ITavAudioEngine, ITavAudioEngineSink>& EngineSinks()
{
    // Allocated once and never deleted, so the registry stays usable while other static objects
    // are destroyed at exit.
    static auto* registry = new CSinkRegistry<ITavAudioEngine, ITavAudioEngineSink>();
    return *registry;
}

int32_t CTavAudioEngine::AddAudioEngineSink(ITavAudioEngineSink* sink)
{
    // A refused call leaves the engine's sinks as they were.
    if (int32_t refused = 0; corekit::testing::JournaledRefusal("ITavAudioEngine::AddAudioEngineSink", refused))
        return refused;
    return EngineSinks().Add(this, sink);
}

int32_t CTavAudioEngine::RemoveAudioEngineSink(ITavAudioEngineSink* sink)
{
    // A refused call leaves the engine's sinks as they were.
    if (int32_t refused = 0; corekit::testing::JournaledRefusal("ITavAudioEngine::RemoveAudioEngineSink", refused))
        return refused;
    return EngineSinks().Remove(this, sink);
}

} // namespace detail

namespace testing {

namespace {
// The last sink's answer, or kNoEngineSink when there was no sink.
template <class F>
int32_t LastAnswer(ITavAudioEngine* engine, F&& call)
{
    int32_t answer = kNoEngineSink;
    // Each sink overwrites the answer: if two sinks return 0 and then -1, the caller sees -1 and
    // the 0 is lost.
    detail::EngineSinks().ForEach(engine, [&](ITavAudioEngineSink* sink) { answer = call(sink); });
    return answer;
}
} // namespace

int RaiseEngineError(ITavAudioEngine* engine, int errorCode, const char* message, int reserved,
                     const TavAEdeviceID* device, int subCode, int policy)
{
    return detail::EngineSinks().ForEach(engine, [&](ITavAudioEngineSink* sink) {
        sink->OnError(errorCode, message, reserved, device, subCode, policy);
    });
}

int RaiseDeviceErrNotification(ITavAudioEngine* engine, const TavAEdeviceID* device, long errorCode, long rawCode,
                               long reserved, int policy)
{
    return detail::EngineSinks().ForEach(engine, [&](ITavAudioEngineSink* sink) {
        sink->OnDeviceErrNotification(device, errorCode, rawCode, reserved, policy);
    });
}

int32_t RaiseAudioEngineEvent(ITavAudioEngine* engine, TAVAEEventType type, const void* data, unsigned int size)
{
    return LastAnswer(engine, [&](ITavAudioEngineSink* sink) { return sink->OnAudioEngineEvent(type, data, size); });
}

int32_t RaiseAudioConfigRequest(ITavAudioEngine* engine, TAVAEEventType type, void* buffer, unsigned int& size,
                                unsigned long threadId)
{
    // Nothing resets buffer or size between sinks, so what one sink writes there is what the next
    // one starts from.
    return LastAnswer(
        engine, [&](ITavAudioEngineSink* sink) { return sink->GetAudioConfigData(type, buffer, size, threadId); });
}

int RaiseDeviceStatus(ITavAudioEngine* engine, const TavAEdeviceID* device, zeq::ZeqMediaEngineEventType type,
                      int reason, unsigned int value)
{
    // The lambda returns nothing, so any result of the callback is dropped.
    return detail::EngineSinks().ForEach(
        engine, [&](ITavAudioEngineSink* sink) { sink->PostDeviceStatusNotification(device, type, reason, value); });
}

int EngineSinkCount(ITavAudioEngine* engine) { return detail::EngineSinks().Count(engine); }

} // namespace testing
} // namespace tavaudioengine
