#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

class CManagedDevice;
class CPlaybackDevice;

// The devices one engine's device manager initialised and opened, with the
// handlers it delivers into. One recursive mutex guards the table; it is
// never held while a handler is called or a paced device is started or
// stopped: a paced device calls its handler under its own delivery lock,
// and that handler may come back to the table. A close still waits for an
// open under way and for a block that is being handed to the device's
// handler on another thread (a handler may close its device from inside
// its own block).
class CDeviceTable {
public:
    CDeviceTable() = default;
    ~CDeviceTable();
    CDeviceTable(const CDeviceTable&) = delete;
    CDeviceTable& operator=(const CDeviceTable&) = delete;

    int32_t Init(const TavAEdeviceID& device, const TavWaveFormat& format);
    int32_t SetExclusive(const TavAEdeviceID& device, bool exclusive);
    void SetFlag(int32_t flow, bool flag);
    int32_t Open(const TavAEdeviceID& device, const TavWaveFormat& format, DeviceHandler* handler,
                 std::shared_ptr<CPlaybackDevice> callPlayback);
    int32_t Close(const TavAEdeviceID& device, DeviceHandler* handler);
    int32_t SetFormat(const TavAEdeviceID& device, const TavWaveFormat& format);

    bool Find(const TavAEdeviceID& device, testing::OpenedDevice& out);
    bool Flag(int32_t flow);
    int Pull(const TavAEdeviceID& device, std::vector<uint8_t>& block);
    int32_t Push(const TavAEdeviceID& device, const uint8_t* data, uint32_t length, uint32_t timestamp);
    // What an open playback device played since the last take; false when
    // it does not run.
    bool TakePlayed(const TavAEdeviceID& device, uint32_t& rate, std::vector<int16_t>& out);

private:
    using Key = std::tuple<std::string, int32_t, int32_t>;
    static Key KeyOf(const TavAEdeviceID& device);
    // The open entry of a device, or null.
    testing::OpenedDevice* OpenEntry(const TavAEdeviceID& device);
    // Hands one block to the handler of an open device, outside the lock;
    // kFail when the device is not open with a handler `hand` can use (it
    // answers nullopt for those).
    using Hand = std::function<std::optional<int>(DeviceHandler*, const TavWaveFormat&)>;
    [[nodiscard]] int Deliver(const TavAEdeviceID& device, const Hand& hand);
    // Whether a block is being handed to the handler of `key` on a thread
    // other than the caller's; under the lock.
    [[nodiscard]] bool DeliveringElsewhere(const Key& key) const;

    std::recursive_mutex m_mutex;
    // Blocks handed out by Deliver and opens under way, not yet back, by
    // device and thread.
    std::multimap<Key, std::thread::id> m_delivering;
    std::condition_variable_any m_delivered;
    std::map<Key, testing::OpenedDevice> m_devices;
    // The devices open with a handler run paced; stopped outside the lock,
    // so that a close never waits for a block while holding it.
    std::map<Key, std::shared_ptr<CManagedDevice>> m_running;
    bool m_bCaptureFlag = false;
    bool m_bPlaybackFlag = false;
};

} // namespace detail
} // namespace tavaudioengine
