#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/TavAEdeviceID.h"

// Test controls of the tavaudioengine stand-in. Not for production callers.
namespace tavaudioengine {
namespace testing {

// InitAudioModule calls not yet matched by UninitAudioModule.
int ModuleInitDepth();
// Number of calls that currently have a wrapper.
int WrapperCount();

// The system's audio devices as every engine's enumerator reports them.
// Until a test sets its own, the stand-in announces: capture "Built-in
// Microphone" and the capture side of a USB headset; playback "Built-in
// Speakers", the playback side of that headset (both sides named "USB
// Headset", transport 5) and a Bluetooth headphone "Jane's AirPods". The
// first device of each direction is the system default.
void SetDevices(const std::vector<TavAEdeviceID>& capture, const std::vector<TavAEdeviceID>& playback);
// Back to the announced devices, defaults and full records.
void ResetDevices();
std::vector<TavAEdeviceID> AnnouncedCaptureDevices();
std::vector<TavAEdeviceID> AnnouncedPlaybackDevices();
// The default device of a direction (0 capture, 1 playback) by list index;
// an index outside the list leaves the direction without a default.
void SetDefaultDevice(int32_t flow, int index);
// When set, the enumerator writes only the flow, the device id, the
// transport type and the texts of a record, as an engine that knows no more.
void SetPartialRecordFill(bool partial);

// The engine operations whose next calls can be made to fail.
enum class DeviceCall {
    GetPlaybackDevice,
    GetCaptureDevice,
    GetDefaultSpeaker,
    GetDefaultMicrophone,
    EngineGetDeviceEnumerator,
    EngineSetCaptureDevice,
    EngineSetPlayDevice,
    EngineGetCaptureDevice,
    EngineGetPlayDevice,
    EngineDeviceChanged,
};
// The next `count` calls of `call` answer `result` and do nothing else.
void FailNextCall(DeviceCall call, int32_t result, int count = 1);
void ClearFailures();

// Every device call is written into corekit's call journal, for example
// "ITAVDeviceEnumerator::GetCaptureDevice(1)", "ITAVDeviceEnumerator::AddRef",
// "ITavAudioEngine::SetPlayDevice(<core id>)" or
// "ITavAudioEngine::DeviceChanged(2,7,9)".

// Writes a text and its length into a record field (cut to the field less
// its terminator).
template <size_t N>
void SetRecordText(char (&field)[N], uint32_t& length, std::string_view text)
{
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    if (n)
        std::memcpy(field, text.data(), n);
    length = static_cast<uint32_t>(n);
}

// A record with the given flow, id, friendly name and core id; every other
// field keeps its default.
inline TavAEdeviceID MakeDeviceRecord(int32_t flow, int32_t id, std::string_view friendlyName, std::string_view coreId)
{
    TavAEdeviceID device;
    device.flow = flow;
    device.dwWaveID = id;
    SetRecordText(device.sFriendlyName, device.uFriendlyNameLen, friendlyName);
    SetRecordText(device.sCoreID, device.uCoreIDLen, coreId);
    return device;
}
// The codec records every engine answers in place of its built-in thirteen,
// and the count it reports (the number of records unless set); an index
// outside the records answers -1. ResetCodecRecords restores both.
void SetCodecRecords(const std::vector<TavAECodecInst>& records);
void SetCodecCount(int32_t count);
void ResetCodecRecords();


// What CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo set last
// (false at start).
bool GatherAudioDriverInfoEnabled();

} // namespace testing
} // namespace tavaudioengine
