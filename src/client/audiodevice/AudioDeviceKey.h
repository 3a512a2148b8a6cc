#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "ZeqAudioDevice.h"
#include "tavaudioengine/TavAEdeviceID.h"

namespace zeq {

// Names one audio device of the engine for the library's device tables: its
// core id, and its device id × 10 + data flow. Records that differ only in
// other fields (the friendly name) share a key. Ordered by the core id,
// bytewise as unsigned values with a proper prefix first, then by number.
struct AudioDeviceKey {
    std::string sCoreID;
    uint32_t uNumber = 0;

    AudioDeviceKey() = default;
    explicit AudioDeviceKey(const TavAEdeviceID& device)
        : sCoreID(CZeqAudioDevice::RecordText(device.sCoreID)),
          uNumber(static_cast<uint32_t>(device.dwWaveID) * 10u + static_cast<uint32_t>(device.flow))
    {}

    // std::string compares through char_traits<char>, which orders bytes as
    // unsigned values.
    bool operator<(const AudioDeviceKey& other) const
    {
        return std::tie(sCoreID, uNumber) < std::tie(other.sCoreID, other.uNumber);
    }
    bool operator==(const AudioDeviceKey& other) const { return sCoreID == other.sCoreID && uNumber == other.uNumber; }
};

} // namespace zeq
