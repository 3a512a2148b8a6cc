// Hot-plug sinks of the engines' device enumerators.
#include <string>

#include "corekit/testing.h"
#include "device_enumerator.h"
#include "sink_registry.h"
#include "tavaudioengine/ITAVDeviceEnumeratorSink.h"
#include "tavaudioengine/event_testing.h"

namespace tavaudioengine {
namespace detail {

CSinkRegistry<ITAVDeviceEnumerator, ITAVDeviceEnumeratorSink>& DeviceSinks()
{
    static auto* registry = new CSinkRegistry<ITAVDeviceEnumerator, ITAVDeviceEnumeratorSink>();
    return *registry;
}

int32_t CDeviceEnumerator::RegisterNotification(ITAVDeviceEnumeratorSink* sink)
{
    corekit::testing::RecordCall("ITAVDeviceEnumerator::RegisterNotification");
    return DeviceSinks().Add(this, sink);
}

int32_t CDeviceEnumerator::UnregisterNotification(ITAVDeviceEnumeratorSink* sink, int32_t flag)
{
    corekit::testing::RecordCall("ITAVDeviceEnumerator::UnregisterNotification(" + std::to_string(flag) + ")");
    return DeviceSinks().Remove(this, sink);
}

CDeviceEnumerator::~CDeviceEnumerator() { DeviceSinks().RemoveAll(this); }

} // namespace detail

namespace testing {

int RaiseDeviceChange(const TavAEdeviceID* device, TavAEDeviceChangeType type, bool flag)
{
    return detail::DeviceSinks().ForEach(
        nullptr, [&](ITAVDeviceEnumeratorSink* sink) { sink->OnDeviceChange(device, type, flag); });
}

int RaiseDefaultDeviceChange(TavAEDeviceType type)
{
    return detail::DeviceSinks().ForEach(
        nullptr, [&](ITAVDeviceEnumeratorSink* sink) { sink->OnDefaultDeviceChange(type); });
}

int RaiseMacIOSEvent(TAV_MACIOS_EVENT event, MACIOS_RouteType route)
{
    return detail::DeviceSinks().ForEach(
        nullptr, [&](ITAVDeviceEnumeratorSink* sink) { sink->OnMacIOSEvent(event, route); });
}

int DeviceSinkCount(ITAVDeviceEnumerator* enumerator) { return detail::DeviceSinks().Count(enumerator); }

} // namespace testing
} // namespace tavaudioengine
