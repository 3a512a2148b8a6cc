// The device half of the stand-in engine: its enumerator, the devices the
// application selects and the device-change word.
#include <string>

#include "audio_engine.h"
#include "corekit/testing.h"
#include "device_enumerator.h"
#include "sink_registry.h"
#include "system_devices.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
using testing::DeviceCall;

// The public device calls use this before they look for an injected failure or check their
// arguments, so refused calls appear in the journal too.
void Record(const std::string& call) { corekit::testing::RecordCall("ITavAudioEngine::" + call); }

// Device calls take their failures from CSystemDevices by DeviceCall value, not from the queues by
// name that EngineCall consults.
bool Injected(DeviceCall call, int32_t& result) { return CSystemDevices::Instance().TakeFailure(call, result); }
} // namespace

CTavAudioEngine::CTavAudioEngine(int32_t sampleRate)
    : m_iSampleRate(sampleRate),
      m_pDeviceEnumerator(new CDeviceEnumerator()),
      m_receiveSide(static_cast<uint32_t>(sampleRate)),
      m_sendSide(static_cast<uint32_t>(sampleRate))
{
    // Both sides get a pointer to the same taps object, which belongs to the engine.
    m_sendSide.SetTaps(&m_taps);
    m_receiveSide.SetTaps(&m_taps);
    // This is the engine's own reference, balanced by the Release in the destructor.
    m_pDeviceEnumerator->AddRef();
    m_deviceManager.SetEngine(this);
    m_channelManager.SetSendSide(&m_sendSide);
    m_channelManager.SetEngine(this);
    // The gain is asked for through the engine by flow, 0 for capture and 1 for playback. The
    // callbacks hold this, so they must not be called after the engine is gone.
    m_sendSide.SetGainSource([this] { return DeviceGain(0); });
    m_receiveSide.SetGainSource([this] { return DeviceGain(1); });
    // What the speaker plays reaches the microphone's echo canceller and,
    // as a test may ask, the microphone itself; what an application pulls
    // to play on its own is the canceller's reference just the same.
    m_receiveSide.Device().AddPlayedListener(m_sendSide.FarEnd());
    m_receiveSide.Device().AddPlayedListener(m_sendSide.DeviceEcho());
    m_platformLink.SetPulledListener(m_sendSide.FarEnd());
}

// The engine is first removed from the sink registry and the application's platform uninstalled,
// while the members they may use still exist. Release gives up only the engine's reference to the
// enumerator; one handed to an application has its own.
CTavAudioEngine::~CTavAudioEngine()
{
    ForgetEngineSinks(this);
    m_captureLink.Install(nullptr);
    m_pDeviceEnumerator->Release();
}

int32_t CTavAudioEngine::GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator)
{
    Record("GetDeviceEnumerator");
    if (!ppEnumerator)
        return kFail;
    *ppEnumerator = nullptr;
    // The out pointer is already null here, so an injected failure does not leave the caller with
    // a stale enumerator.
    int32_t result = 0;
    if (Injected(DeviceCall::EngineGetDeviceEnumerator, result))
        return result;
    // Taken on the caller's behalf; the caller must release it.
    m_pDeviceEnumerator->AddRef();
    *ppEnumerator = m_pDeviceEnumerator;
    return 0;
}

// Common path of both device setters. It refuses, in this order, a null pointer, a device of the
// other flow and a device the system does not list; each refusal leaves the earlier selection in
// force.
int32_t CTavAudioEngine::Select(int32_t flow, const TavAEdeviceID* device)
{
    if (!device)
        return kFail;
    // Any flow other than 0 counts as playback, so a device with flow 2 passes as 1.
    const int32_t deviceFlow = device->flow == 0 ? 0 : 1;
    if (deviceFlow != flow)
        return kTavAEDeviceWrongFlow;
    if (!CSystemDevices::Instance().Contains(flow, *device))
        return kTavAEDeviceNotFound;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    SelectedDevice& selected = Selected(flow);
    // The description is copied, so the selection does not depend on the caller's structure.
    selected.device = *device;
    selected.bSet = true;
    return 0;
}

int32_t CTavAudioEngine::SetCaptureDevice(const TavAEdeviceID* device)
{
    // A null device is journaled as "null" and goes on to the failure check, so an injected result
    // takes precedence over the refusal by Select.
    Record("SetCaptureDevice(" + (device ? FieldText(device->sCoreID) : std::string("null")) + ")");
    int32_t result = 0;
    if (Injected(DeviceCall::EngineSetCaptureDevice, result))
        return result;
    return Select(0, device);
}

int32_t CTavAudioEngine::SetPlayDevice(const TavAEdeviceID* device)
{
    Record("SetPlayDevice(" + (device ? FieldText(device->sCoreID) : std::string("null")) + ")");
    int32_t result = 0;
    if (Injected(DeviceCall::EngineSetPlayDevice, result))
        return result;
    return Select(1, device);
}

// Gives the application's selection if one is set, otherwise the system's default for that flow.
int32_t CTavAudioEngine::Current(int32_t flow, TavAEdeviceID* device)
{
    if (!device)
        return kFail;
    {
        // The inner block ends the lock before the system is asked for its default, so that query
        // does not run under the engine's mutex.
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        const SelectedDevice& selected = Selected(flow);
        if (selected.bSet) {
            *device = selected.device;
            return 0;
        }
    }
    return CSystemDevices::Instance().Default(flow, device);
}

// Returns the engine's playback device if the given device is the one the engine plays on at
// present, selected or default, and null otherwise. The shared pointer keeps the device alive for
// as long as the caller holds it.
std::shared_ptr<CPlaybackDevice> CTavAudioEngine::CallPlaybackOn(const TavAEdeviceID& device)
{
    TavAEdeviceID current;
    // The flow must be exactly 1 here, stricter than in Select. A failure to find a current device
    // also gives null, so current is read only after it was filled.
    if (device.flow != 1 || Current(1, &current) != 0)
        return nullptr;
    // Both the id text and the wave id must match.
    if (FieldText(current.sCoreID) != FieldText(device.sCoreID) || current.dwWaveID != device.dwWaveID)
        return nullptr;
    return ReceiveSide().DeviceRef();
}

int32_t CTavAudioEngine::GetCaptureDevice(TavAEdeviceID* device)
{
    Record("GetCaptureDevice");
    int32_t result = 0;
    if (Injected(DeviceCall::EngineGetCaptureDevice, result))
        return result;
    return Current(0, device);
}

int32_t CTavAudioEngine::GetPlayDevice(TavAEdeviceID* device)
{
    Record("GetPlayDevice");
    int32_t result = 0;
    if (Injected(DeviceCall::EngineGetPlayDevice, result))
        return result;
    return Current(1, device);
}

// The three values are only journaled. Whatever they say, both selections are checked against the
// system's list.
int32_t CTavAudioEngine::DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue)
{
    Record("DeviceChanged(" + std::to_string(type) + "," + std::to_string(deviceValue) + "," +
           std::to_string(moreValue) + ")");
    int32_t result = 0;
    if (Injected(DeviceCall::EngineDeviceChanged, result))
        return result;
    // A selected device that the system no longer lists is given up, so
    // that the engine falls back to the default.
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // If the selected headset is gone from the list, its flag is cleared and GetPlayDevice answers
    // with the default. A headset that comes back is not selected again until the application does
    // so.
    for (int32_t flow : {0, 1}) {
        SelectedDevice& selected = Selected(flow);
        if (selected.bSet && !CSystemDevices::Instance().Contains(flow, selected.device))
            selected.bSet = false;
    }
    return 0;
}

} // namespace detail
} // namespace tavaudioengine
