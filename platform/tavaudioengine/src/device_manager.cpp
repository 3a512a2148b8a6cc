// Opening and closing devices for the library's own players and recorder:
// the device manager half of the stand-in engine, and its test controls.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "corekit/testing.h"
#include "device_table.h"
#include "managed_device.h"
#include "system_devices.h"
#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"
#include "tavaudioengine/IPlaybackProviderInterface.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

struct ManagerFailures {
    std::mutex mutex;
    std::map<testing::DeviceManagerCall, std::vector<int32_t>> pending;
    std::shared_ptr<const testing::DeviceManagerCallHook> hook;
};

// Never destroyed, so that engines released at process exit still find it.
ManagerFailures& Failures()
{
    static ManagerFailures* failures = new ManagerFailures();
    return *failures;
}

bool Injected(testing::DeviceManagerCall call, int32_t& result)
{
    ManagerFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    auto it = failures.pending.find(call);
    if (it == failures.pending.end() || it->second.empty())
        return false;
    result = it->second.front();
    it->second.erase(it->second.begin());
    return true;
}

void RunHook(testing::DeviceManagerCall call, const TavAEdeviceID* device)
{
    std::shared_ptr<const testing::DeviceManagerCallHook> hook;
    {
        ManagerFailures& failures = Failures();
        std::lock_guard<std::mutex> lock(failures.mutex);
        hook = failures.hook;
    }
    if (hook)
        (*hook)(call, device);
}

std::string Label(const TavAEdeviceID& device)
{
    return FieldText(device.sCoreID) + "," + std::to_string(device.dwWaveID) + "," + std::to_string(device.flow);
}

void Record(const std::string& call) { corekit::testing::RecordCall("DeviceManagerInterface::" + call); }

const char* HandlerText(const DeviceHandler* handler) { return handler ? "handler" : "null"; }
} // namespace

CDeviceTable::Key CDeviceTable::KeyOf(const TavAEdeviceID& device)
{
    return Key(FieldText(device.sCoreID), device.dwWaveID, device.flow);
}

testing::OpenedDevice* CDeviceTable::OpenEntry(const TavAEdeviceID& device)
{
    auto it = m_devices.find(KeyOf(device));
    return it != m_devices.end() && it->second.bOpen ? &it->second : nullptr;
}

int32_t CDeviceTable::Init(const TavAEdeviceID& device, const TavWaveFormat& format)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    testing::OpenedDevice& entry = m_devices[KeyOf(device)];
    entry.bInitialised = true;
    entry.format = format;
    return 0;
}

int32_t CDeviceTable::SetExclusive(const TavAEdeviceID& device, bool exclusive)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_devices[KeyOf(device)].bExclusive = exclusive;
    return 0;
}

void CDeviceTable::SetFlag(int32_t flow, bool flag)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    (flow == 0 ? m_bCaptureFlag : m_bPlaybackFlag) = flag;
}

bool CDeviceTable::Flag(int32_t flow)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return flow == 0 ? m_bCaptureFlag : m_bPlaybackFlag;
}

int32_t CDeviceTable::Open(const TavAEdeviceID& device, const TavWaveFormat& format, DeviceHandler* handler,
                           std::shared_ptr<CPlaybackDevice> callPlayback)
{
    const Key key = KeyOf(device);
    std::multimap<Key, std::thread::id>::iterator opening;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_devices.find(key);
        if (it == m_devices.end() || !it->second.bInitialised || it->second.bOpen)
            return kFail;
        it->second.bOpen = true;
        it->second.format = format;
        it->second.handler = handler;
        // A close waits for the open to end, so that no block of the
        // device reaches the handler after the close.
        opening = m_delivering.emplace(key, std::this_thread::get_id());
    }
    // Started outside the lock: the device delivers under its own lock, and
    // its handler may come back to the table.
    std::shared_ptr<CManagedDevice> running =
        CManagedDevice::Start(device.flow, format, handler, std::move(callPlayback));
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_delivering.erase(opening);
        testing::OpenedDevice* entry = OpenEntry(device);
        if (running && entry && entry->handler == handler)
            m_running[key] = std::move(running);
    }
    m_delivered.notify_all();
    // Closed while it started.
    if (running)
        running->Stop();
    return 0;
}

CDeviceTable::~CDeviceTable()
{
    for (auto& running : m_running)
        running.second->Stop();
}

int32_t CDeviceTable::Close(const TavAEdeviceID& device, DeviceHandler* handler)
{
    std::shared_ptr<CManagedDevice> running;
    {
        std::unique_lock<std::recursive_mutex> lock(m_mutex);
        testing::OpenedDevice* entry = OpenEntry(device);
        if (!entry || entry->handler != handler)
            return kFail;
        entry->bOpen = false;
        entry->bInitialised = false;
        entry->handler = nullptr;
        m_delivered.wait(lock, [&] { return !DeliveringElsewhere(KeyOf(device)); });
        auto it = m_running.find(KeyOf(device));
        if (it != m_running.end()) {
            running = std::move(it->second);
            m_running.erase(it);
        }
    }
    // Waits for a block being delivered (one the handler closes from
    // inside ends first).
    if (running)
        running->Stop();
    return 0;
}

bool CDeviceTable::TakePlayed(const TavAEdeviceID& device, uint32_t& rate, std::vector<int16_t>& out)
{
    std::shared_ptr<CManagedDevice> running;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_running.find(KeyOf(device));
        if (it != m_running.end())
            running = it->second;
    }
    out.clear();
    if (!running || device.flow == 0)
        return false;
    rate = running->Rate();
    running->TakePlayed(out);
    return true;
}

int32_t CDeviceTable::SetFormat(const TavAEdeviceID& device, const TavWaveFormat& format)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_devices[KeyOf(device)].format = format;
    return 0;
}

bool CDeviceTable::Find(const TavAEdeviceID& device, testing::OpenedDevice& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_devices.find(KeyOf(device));
    if (it == m_devices.end())
        return false;
    out = it->second;
    return true;
}

bool CDeviceTable::DeliveringElsewhere(const Key& key) const
{
    const auto range = m_delivering.equal_range(key);
    return std::any_of(
        range.first, range.second, [](const auto& entry) { return entry.second != std::this_thread::get_id(); });
}

int CDeviceTable::Deliver(const TavAEdeviceID& device, const Hand& hand)
{
    DeviceHandler* handler = nullptr;
    TavWaveFormat format{};
    std::multimap<Key, std::thread::id>::iterator delivering;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        testing::OpenedDevice* entry = OpenEntry(device);
        if (!entry || !entry->handler)
            return kFail;
        handler = entry->handler;
        format = entry->format;
        delivering = m_delivering.emplace(KeyOf(device), std::this_thread::get_id());
    }
    const std::optional<int> result = hand(handler, format);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_delivering.erase(delivering);
    }
    m_delivered.notify_all();
    return result.value_or(kFail);
}

int CDeviceTable::Pull(const TavAEdeviceID& device, std::vector<uint8_t>& block)
{
    return Deliver(device, [&](DeviceHandler* handler, const TavWaveFormat& format) -> std::optional<int> {
        auto* provider = dynamic_cast<IPlaybackProviderInterface*>(handler);
        if (!provider)
            return std::nullopt;
        unsigned char* data = block.data();
        const int length = static_cast<int>(block.size());
        return provider->GetData(data, length, &format);
    });
}

int32_t CDeviceTable::Push(const TavAEdeviceID& device, const uint8_t* data, uint32_t length, uint32_t timestamp)
{
    return Deliver(device, [&](DeviceHandler* handler, const TavWaveFormat& format) -> std::optional<int> {
        auto* sink = dynamic_cast<ITavAeAudioDataExternalTransport*>(handler);
        if (!sink)
            return std::nullopt;
        return sink->SendData(data, length, &format, timestamp);
    });
}

template <class Body>
int32_t CDeviceManager::Journaled(testing::DeviceManagerCall call, const TavAEdeviceID* device,
                                  const std::string& entry, Body&& body)
{
    Record(entry);
    RunHook(call, device);
    int32_t result = 0;
    if (Injected(call, result))
        return result;
    return body();
}

int32_t CDeviceManager::InitDevice(const TavAEdeviceID& device, const TavWaveFormat& format)
{
    return Journaled(testing::DeviceManagerCall::InitDevice, &device, "InitDevice(" + Label(device) + ")",
                     [&] { return m_devices.Init(device, format); });
}

int32_t CDeviceManager::SetExclusiveMode(const TavAEdeviceID& device, bool exclusive)
{
    return Journaled(testing::DeviceManagerCall::SetExclusiveMode, &device,
                     "SetExclusiveMode(" + Label(device) + "," + std::to_string(exclusive ? 1 : 0) + ")",
                     [&] { return m_devices.SetExclusive(device, exclusive); });
}

int32_t CDeviceManager::SetCaptureDeviceFlag(bool flag)
{
    return Journaled(testing::DeviceManagerCall::SetCaptureDeviceFlag, nullptr,
                     "SetCaptureDeviceFlag(" + std::to_string(flag ? 1 : 0) + ")", [&] {
                         m_devices.SetFlag(0, flag);
                         return 0;
                     });
}

int32_t CDeviceManager::SetPlaybackDeviceFlag(bool flag)
{
    return Journaled(testing::DeviceManagerCall::SetPlaybackDeviceFlag, nullptr,
                     "SetPlaybackDeviceFlag(" + std::to_string(flag ? 1 : 0) + ")", [&] {
                         m_devices.SetFlag(1, flag);
                         return 0;
                     });
}

int32_t CDeviceManager::OpenDevice(const TavAEdeviceID& device, const TavWaveFormat& format, DeviceHandler* handler)
{
    return Journaled(testing::DeviceManagerCall::OpenDevice, &device,
                     "OpenDevice(" + Label(device) + "," + HandlerText(handler) + ")", [&] {
                         return m_devices.Open(
                             device, format, handler, m_pEngine ? m_pEngine->CallPlaybackOn(device) : nullptr);
                     });
}

int32_t CDeviceManager::CloseDevice(const TavAEdeviceID& device, DeviceHandler* handler)
{
    return Journaled(testing::DeviceManagerCall::CloseDevice, &device,
                     "CloseDevice(" + Label(device) + "," + HandlerText(handler) + ")",
                     [&] { return m_devices.Close(device, handler); });
}

int32_t CDeviceManager::SetDeviceFormat(const TavAEdeviceID& device, const TavWaveFormat& format)
{
    return Journaled(testing::DeviceManagerCall::SetDeviceFormat, &device, "SetDeviceFormat(" + Label(device) + ")",
                     [&] { return m_devices.SetFormat(device, format); });
}

} // namespace detail

namespace testing {

namespace {
detail::CDeviceTable* TableOf(DeviceManagerInterface& manager)
{
    auto* own = dynamic_cast<detail::CDeviceManager*>(&manager);
    return own ? &own->Devices() : nullptr;
}
} // namespace

void FailNextDeviceManagerCall(DeviceManagerCall call, int32_t result, int count)
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    for (int i = 0; i < count; ++i)
        failures.pending[call].push_back(result);
}

void SetDeviceManagerCallHook(DeviceManagerCallHook hook)
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.hook = hook ? std::make_shared<const DeviceManagerCallHook>(std::move(hook)) : nullptr;
}

void ClearDeviceManagerFailures()
{
    auto& failures = detail::Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.pending.clear();
    failures.hook.reset();
}

bool FindOpenedDevice(DeviceManagerInterface& manager, const TavAEdeviceID& device, OpenedDevice& out)
{
    detail::CDeviceTable* table = TableOf(manager);
    return table && table->Find(device, out);
}

bool DeviceFlag(DeviceManagerInterface& manager, int32_t flow)
{
    detail::CDeviceTable* table = TableOf(manager);
    return table && table->Flag(flow);
}

int PullPlayback(DeviceManagerInterface& manager, const TavAEdeviceID& device, std::vector<uint8_t>& block)
{
    detail::CDeviceTable* table = TableOf(manager);
    return table ? table->Pull(device, block) : -1;
}

int32_t TakeDevicePlayedAudio(DeviceManagerInterface& manager, const TavAEdeviceID& device, WavAudio& out)
{
    out = WavAudio{};
    detail::CDeviceTable* table = TableOf(manager);
    uint32_t rate = 0;
    if (!table || !table->TakePlayed(device, rate, out.samples))
        return -1;
    out.sampleRate = rate;
    out.channels = 1;
    return 0;
}

int32_t PushCapture(DeviceManagerInterface& manager, const TavAEdeviceID& device, const uint8_t* data, uint32_t length,
                    uint32_t timestamp)
{
    detail::CDeviceTable* table = TableOf(manager);
    return table ? table->Push(device, data, length, timestamp) : -1;
}

} // namespace testing
} // namespace tavaudioengine
