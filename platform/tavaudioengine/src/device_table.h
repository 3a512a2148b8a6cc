#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

class CManagedDevice;
class CPlaybackDevice;

// The devices one engine's device manager initialised and opened, with the
// handlers it delivers into. One recursive mutex guards the table and is
// held while a handler is called, so that a close waits for a block that
// is being delivered (and a handler may close its device from inside).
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

    std::recursive_mutex m_mutex;
    std::map<Key, testing::OpenedDevice> m_devices;
    // The devices open with a handler run paced; stopped outside the lock,
    // so that a close never waits for a block while holding it.
    std::map<Key, std::shared_ptr<CManagedDevice>> m_running;
    bool m_bCaptureFlag = false;
    bool m_bPlaybackFlag = false;
};

} // namespace detail
} // namespace tavaudioengine
