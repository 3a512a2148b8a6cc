/*
 * Holds the audio devices that the process's engines share, and lets a test replace them, move the
 * defaults or queue failures. Queries pick the capture or playback list by direction, check the
 * index and copy the record out; setters change the same lists and indexes. One mutex guards that
 * state, so a record is never copied while its list is being replaced. Queued failures are only
 * stored here: Count, Device and Default do not look at them, so a caller has to ask TakeFailure
 * itself.
 */
#include "system_devices.h"

#include <algorithm>
#include <cstring>

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr int32_t kTransBuiltIn = 1;
constexpr int32_t kTransBluetooth = 3;
constexpr int32_t kTransUSB = 5;

// The USB serial number is set for USB devices alone; other transports keep what MakeDeviceRecord
// put there. Built-in and Bluetooth devices get the same interface text, so transType is what
// tells them apart.
TavAEdeviceID Announced(int32_t flow, int32_t id, int32_t transType, const char* friendlyName, const char* coreId,
                        const char* guid, const char* shortName, uint32_t sampleRate)
{
    TavAEdeviceID device = testing::MakeDeviceRecord(flow, id, friendlyName, coreId);
    device.transType = transType;
    device.iDeviceKind = 0;
    device.dwDefaultSampleRate = sampleRate;
    testing::SetRecordText(device.sGUID, device.uGUIDLen, guid);
    testing::SetRecordText(device.sShortName, device.uShortNameLen, shortName);
    testing::SetRecordText(device.sInterfaceID, device.uInterfaceIDLen, transType == kTransUSB ? "USB" : "CoreAudio");
    if (transType == kTransUSB)
        testing::SetRecordText(device.sUSBSerialNumber, device.uUSBSerialNumberLen, "UH2024-0001");
    return device;
}

std::vector<TavAEdeviceID> CaptureList()
{
    return {
        Announced(0, 0, kTransBuiltIn, "Built-in Microphone", "BuiltInMicrophoneDevice",
                  "6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e01", "Mic", 48000),
        Announced(0, 1, kTransUSB, "USB Headset", "AppleUSBAudioEngine:Headset:0d8c0014:1",
                  "6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e02", "Headset", 48000),
    };
}

std::vector<TavAEdeviceID> PlaybackList()
{
    std::vector<TavAEdeviceID> list = {
        Announced(1, 0, kTransBuiltIn, "Built-in Speakers", "BuiltInSpeakerDevice",
                  "6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e11", "Speakers", 48000),
        Announced(1, 1, kTransUSB, "USB Headset", "AppleUSBAudioEngine:Headset:0d8c0014:2",
                  "6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e12", "Headset", 48000),
        Announced(1, 2, kTransBluetooth, "Jane's AirPods", "A1-B2-C3-D4-E5-F6:output",
                  "6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e13", "AirPods", 16000),
    };
    // The Bluetooth record must stay last, since back() picks the one that gets the mode and
    // adapter.
    TavAEdeviceID& airPods = list.back();
    airPods.eBluetoothMode = 1;
    testing::SetRecordText(airPods.sBluetoothAdapterID, airPods.uBluetoothAdapterIDLen, "00:1A:7D:DA:71:13");
    return list;
}
} // namespace

CSystemDevices& CSystemDevices::Instance()
{
    static CSystemDevices* devices = new CSystemDevices();
    return *devices;
}

CSystemDevices::CSystemDevices() : m_capture(CaptureList()), m_playback(PlaybackList()) {}

int32_t CSystemDevices::Count(int32_t flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(List(flow).size());
}

void CSystemDevices::Fill(const TavAEdeviceID& from, TavAEdeviceID* out) const
{
    // A full fill overwrites the whole record. A partial one leaves fields such as iDeviceKind,
    // dwDefaultSampleRate and eBluetoothMode as the caller had them, so a record that was not
    // cleared keeps its old values there.
    if (!m_bPartialFill) {
        *out = from;
        return;
    }
    out->flow = from.flow;
    out->dwWaveID = from.dwWaveID;
    out->transType = from.transType;
    // `to` is a reference to the array itself, so sizeof gives the whole field, and bytes behind
    // the text's end are copied too. With a pointer it would give the pointer's size.
    const auto copyText = [](auto& to, uint32_t& toLen, const auto& text, uint32_t len) {
        std::memcpy(to, text, sizeof(to));
        toLen = len;
    };
    copyText(out->sFriendlyName, out->uFriendlyNameLen, from.sFriendlyName, from.uFriendlyNameLen);
    copyText(out->sCoreID, out->uCoreIDLen, from.sCoreID, from.uCoreIDLen);
    copyText(out->sGUID, out->uGUIDLen, from.sGUID, from.uGUIDLen);
    copyText(out->sInterfaceID, out->uInterfaceIDLen, from.sInterfaceID, from.uInterfaceIDLen);
    copyText(out->sShortName, out->uShortNameLen, from.sShortName, from.uShortNameLen);
    copyText(out->sUSBSerialNumber, out->uUSBSerialNumberLen, from.sUSBSerialNumber, from.uUSBSerialNumberLen);
    copyText(
        out->sBluetoothAdapterID, out->uBluetoothAdapterIDLen, from.sBluetoothAdapterID, from.uBluetoothAdapterIDLen);
}

int32_t CSystemDevices::Device(int32_t flow, int32_t index, TavAEdeviceID* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& list = List(flow);
    if (!out || index < 0 || static_cast<size_t>(index) >= list.size())
        return kFail;
    Fill(list[static_cast<size_t>(index)], out);
    return 0;
}

int32_t CSystemDevices::Default(int32_t flow, TavAEdeviceID* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& list = List(flow);
    const int index = DefaultIndex(flow);
    // SetDefault takes any index and Set keeps the old one, so the range is checked at each use.
    // With the default at 2 and a new playback list of two devices, the answer is -1 and `out`
    // stays as it was.
    if (!out || index < 0 || static_cast<size_t>(index) >= list.size())
        return kFail;
    Fill(list[static_cast<size_t>(index)], out);
    return 0;
}

bool CSystemDevices::Contains(int32_t flow, const TavAEdeviceID& device)
{
    // Texts are compared up to their first null character, so leftover bytes behind a shorter id
    // do not matter. The name and the other fields play no part.
    const std::string coreId = FieldText(device.sCoreID);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& list = List(flow);
    return std::any_of(
        list.begin(), list.end(), [&](const TavAEdeviceID& d) { return FieldText(d.sCoreID) == coreId; });
}

bool CSystemDevices::TakeFailure(testing::DeviceCall call, int32_t& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_failures.find(call);
    // A used-up queue stays in the map as an empty vector, so both cases mean no failure, and
    // `result` is then left alone. FailNext with -1 twice and then 5 once is answered -1, -1, 5,
    // and after that false.
    if (it == m_failures.end() || it->second.empty())
        return false;
    result = it->second.front();
    it->second.erase(it->second.begin());
    return true;
}

void CSystemDevices::Set(const std::vector<TavAEdeviceID>& capture, const std::vector<TavAEdeviceID>& playback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capture = capture;
    m_playback = playback;
}

void CSystemDevices::Reset()
{
    // Queued failures outlive this call; ClearFailures drops them.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capture = CaptureList();
    m_playback = PlaybackList();
    m_iDefaultCapture = 0;
    m_iDefaultPlayback = 0;
    m_bPartialFill = false;
}

void CSystemDevices::SetDefault(int32_t flow, int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DefaultIndex(flow) = index;
}

void CSystemDevices::SetPartialFill(bool partial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPartialFill = partial;
}

void CSystemDevices::FailNext(testing::DeviceCall call, int32_t result, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& pending = m_failures[call];
    for (int i = 0; i < count; ++i)
        pending.push_back(result);
}

void CSystemDevices::ClearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
}

} // namespace detail

namespace testing {
void SetDevices(const std::vector<TavAEdeviceID>& capture, const std::vector<TavAEdeviceID>& playback)
{
    detail::CSystemDevices::Instance().Set(capture, playback);
}
void ResetDevices() { detail::CSystemDevices::Instance().Reset(); }
// Built afresh, so these are the initial devices even after SetDevices, and changing the returned
// list does not touch the shared one.
std::vector<TavAEdeviceID> AnnouncedCaptureDevices() { return detail::CaptureList(); }
std::vector<TavAEdeviceID> AnnouncedPlaybackDevices() { return detail::PlaybackList(); }
void SetDefaultDevice(int32_t flow, int index) { detail::CSystemDevices::Instance().SetDefault(flow, index); }
void SetPartialRecordFill(bool partial) { detail::CSystemDevices::Instance().SetPartialFill(partial); }
void FailNextCall(DeviceCall call, int32_t result, int count)
{
    detail::CSystemDevices::Instance().FailNext(call, result, count);
}
void ClearFailures() { detail::CSystemDevices::Instance().ClearFailures(); }
} // namespace testing
} // namespace tavaudioengine
