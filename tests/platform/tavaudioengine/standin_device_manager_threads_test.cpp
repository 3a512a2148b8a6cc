// The audio engine stand-in's device opening between threads: a block a
// test control hands to a device's handler and a block its paced device
// delivers at the same time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "tavaudioengine/IPlaybackProviderInterface.h"

namespace {

const TavAEdeviceID kSpeaker = tavaudioengine::testing::MakeDeviceRecord(1, 3, "Speakers", "spk");

// Told on the pulling thread, it closes its device once the paced block is
// in the same provider on another thread; told there, it asks the device
// table about its device once the pulled block is in.
class MeetingProvider : public IPlaybackProviderInterface {
public:
    MeetingProvider(DeviceManagerInterface& devices, std::thread::id puller) : m_devices(devices), m_puller(puller) {}

    int GetData(unsigned char*&, int const& length, TavWaveFormat const*) override
    {
        if (std::this_thread::get_id() == m_puller) {
            pulled.Tick();
            paced.WaitFor(1);
            closed = m_devices.CloseDevice(kSpeaker, this);
        } else if (paced.Count() == 0) {
            paced.Tick();
            pulled.WaitFor(1);
            tavaudioengine::testing::OpenedDevice state;
            (void)tavaudioengine::testing::FindOpenedDevice(m_devices, kSpeaker, state);
        }
        return length;
    }

    zeqtest::ThreadProgress pulled;
    zeqtest::ThreadProgress paced;
    int32_t closed = 1;

private:
    DeviceManagerInterface& m_devices;
    const std::thread::id m_puller;
};

// The pulled block's provider closes the device, which waits for the paced
// block, whose provider waits for the table: both blocks end.
TEST(StandInDeviceManagerThreads, PulledBlockClosesWhilePacedBlockAsksTheTable)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInDeviceManager stand;
    DeviceManagerInterface& devices = *stand.engineDevices;
    MeetingProvider provider(devices, std::this_thread::get_id());
    const TavWaveFormat format = zeqtest::PcmWave(48000, 16);
    ASSERT_EQ(devices.InitDevice(kSpeaker, format), 0);
    ASSERT_EQ(devices.OpenDevice(kSpeaker, format, &provider), 0);

    std::vector<uint8_t> block(960);
    int pulled = 0;
    zeqtest::Torture watch({});
    watch.Watched("PullPlayback", [&] {
        std::thread pacing([] { (void)tavaudioengine::testing::AdvanceAudio(10); });
        pulled = tavaudioengine::testing::PullPlayback(devices, kSpeaker, block);
        pacing.join();
    });
    EXPECT_EQ(pulled, 960);
    EXPECT_EQ(provider.closed, 0);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
    EXPECT_EQ(tavaudioengine::testing::PullPlayback(devices, kSpeaker, block), -1);
}

} // namespace
