#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZeqAudioDevice.h"
#include "ZeqAudioDeviceManager.h"
#include "corekit/testing.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

namespace zeqtest {

// A library audio device over a record; its direction follows the record's
// flow.
inline ZeqRef<zeq::IZeqMediaDevice> MakeAudioDevice(const TavAEdeviceID& record)
{
    zeq::CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    const auto type = record.flow == 0 ? zeq::ZeqDeviceIn : zeq::ZeqDeviceOut;
    static_cast<void>(zeq::CZeqAudioDevice::CreateFilled(
        type,
        [&](TavAEdeviceID* out) {
            *out = record;
            return 0;
        },
        device, engineResult));
    return ZeqRef<zeq::IZeqMediaDevice>(device);
}

// A raw format with the exclusive-mode and device-flag bytes that follow the
// capture source id, and the third flag set as the library's players set it.
inline zeq::_tagAudioRawFormat RawFormat(int32_t channels, int32_t rate, int32_t bits, uint8_t exclusive = 0,
                                         uint8_t deviceFlag = 0, int32_t rawType = 1)
{
    zeq::_tagAudioRawFormat format{};
    format.eRawType = rawType;
    format.iChannels = channels;
    format.iSampleRate = rate;
    format.iBitsPerSample = bits;
    format.iAudioCsi = 77;
    const uint8_t flags[2] = {exclusive, deviceFlag};
    std::memcpy(&format.uReserved1, flags, sizeof flags);
    format.uReserved2 = 1;
    return format;
}

// The journal's device manager calls, in order.
inline std::vector<std::string> ManagerCalls(const corekit::testing::CallJournal& journal)
{
    std::vector<std::string> calls;
    const std::string prefix = "DeviceManagerInterface::";
    for (const std::string& call : journal.Calls()) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            calls.push_back(call.substr(prefix.size()));
    }
    return calls;
}

// The call's stand-in audio engine with its device manager, and an audio
// device manager of the library over it. The devices it opens are stepped
// by hand (manual pacing, restored to real time at the end).
class StandInDeviceManager {
public:
    StandInDeviceManager()
    {
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        tavaudioengine::testing::ClearDeviceManagerFailures();
        engineDevices = DeviceManagerInterface::GetInterfaceV11(engine.weak().lock());
        manager = ZeqRef<zeq::IZeqAudioDeviceManager>(zeq::CreateAudioDeviceMgr(engineDevices));
    }
    ~StandInDeviceManager()
    {
        tavaudioengine::testing::ClearDeviceManagerFailures();
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    }
    StandInDeviceManager(const StandInDeviceManager&) = delete;
    StandInDeviceManager& operator=(const StandInDeviceManager&) = delete;

    // What the engine's device manager knows of a device.
    tavaudioengine::testing::OpenedDevice State(const TavAEdeviceID& record)
    {
        tavaudioengine::testing::OpenedDevice state;
        static_cast<void>(tavaudioengine::testing::FindOpenedDevice(*engineDevices, record, state));
        return state;
    }

    StandInAudioEngine engine;
    std::shared_ptr<DeviceManagerInterface> engineDevices;
    ZeqRef<zeq::IZeqAudioDeviceManager> manager;
};

} // namespace zeqtest
