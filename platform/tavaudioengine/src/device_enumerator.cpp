#include "device_enumerator.h"

#include <string>

#include "corekit/testing.h"
#include "system_devices.h"

namespace tavaudioengine {
namespace detail {

namespace {
using testing::DeviceCall;

void Record(const std::string& call) { corekit::testing::RecordCall("ITAVDeviceEnumerator::" + call); }

int32_t DeviceAt(DeviceCall call, int32_t flow, int32_t index, TavAEdeviceID* device)
{
    CSystemDevices& devices = CSystemDevices::Instance();
    int32_t injected = 0;
    if (devices.TakeFailure(call, injected))
        return injected;
    return devices.Device(flow, index, device);
}

int32_t DefaultOf(DeviceCall call, int32_t flow, TavAEdeviceID* device)
{
    CSystemDevices& devices = CSystemDevices::Instance();
    int32_t injected = 0;
    if (devices.TakeFailure(call, injected))
        return injected;
    return devices.Default(flow, device);
}
} // namespace

int32_t CDeviceEnumerator::GetPlaybackDeviceCount()
{
    Record("GetPlaybackDeviceCount");
    return CSystemDevices::Instance().Count(1);
}
int32_t CDeviceEnumerator::GetCaptureDeviceCount() { return CSystemDevices::Instance().Count(0); }

int32_t CDeviceEnumerator::GetPlaybackDevice(int32_t index, TavAEdeviceID* device)
{
    Record("GetPlaybackDevice(" + std::to_string(index) + ")");
    return DeviceAt(DeviceCall::GetPlaybackDevice, 1, index, device);
}

int32_t CDeviceEnumerator::GetCaptureDevice(int32_t index, TavAEdeviceID* device)
{
    Record("GetCaptureDevice(" + std::to_string(index) + ")");
    return DeviceAt(DeviceCall::GetCaptureDevice, 0, index, device);
}

int32_t CDeviceEnumerator::GetDefaultSpeaker(TavAEdeviceID* device, int32_t flag)
{
    Record("GetDefaultSpeaker(" + std::to_string(flag) + ")");
    return DefaultOf(DeviceCall::GetDefaultSpeaker, 1, device);
}

int32_t CDeviceEnumerator::GetDefaultMicrophone(TavAEdeviceID* device, int32_t flag)
{
    Record("GetDefaultMicrophone(" + std::to_string(flag) + ")");
    return DefaultOf(DeviceCall::GetDefaultMicrophone, 0, device);
}

uint32_t CDeviceEnumerator::AddRef()
{
    Record("AddRef");
    return CRefCounted::AddRef();
}

uint32_t CDeviceEnumerator::Release()
{
    Record("Release");
    return CRefCounted::Release();
}

void CDeviceEnumerator::SetDuckingPreference(const bool& prefer)
{
    Record(std::string("SetDuckingPreference(") + (prefer ? "1" : "0") + ")");
    m_bPreferDucking = prefer;
}

} // namespace detail
} // namespace tavaudioengine
