// The audio engine stand-in's device opening: the rules it holds the
// library to, its journal and its test controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "tavaudioengine/IPlaybackProviderInterface.h"

namespace {

using tavaudioengine::testing::DeviceManagerCall;
using Calls = std::vector<std::string>;

// The journal writes this device as "spk,3,1": the id first, then the two numbers in reverse
// order.
const TavAEdeviceID kSpeaker = tavaudioengine::testing::MakeDeviceRecord(1, 3, "Speakers", "spk");

// Claims the whole block as delivered without writing to the buffer, and keeps the number of pulls
// and the last sample rate so a test can tell whether, and with which format, it was asked.
class SilentProvider : public IPlaybackProviderInterface {
public:
    int GetData(unsigned char*&, int const& length, TavWaveFormat const* format) override
    {
        ++pulls;
        lastRate = format->nSamplesPerSec;
        return length;
    }
    int pulls = 0;
    uint32_t lastRate = 0;
};

TEST(StandInDeviceManager, OpensAfterInitOnceAndClosesWithItsHandler)
{
    zeqtest::StandInDeviceManager stand;
    DeviceManagerInterface& devices = *stand.engineDevices;
    SilentProvider provider, other;
    const TavWaveFormat format = zeqtest::PcmWave(44100, 16);
    corekit::testing::CallJournal journal;
    EXPECT_EQ(devices.OpenDevice(kSpeaker, format, &provider), -1) << "not initialised";
    ASSERT_EQ(devices.InitDevice(kSpeaker, format), 0);
    ASSERT_EQ(devices.OpenDevice(kSpeaker, format, &provider), 0);
    // This refusal and the next must leave the first provider in place: the pull below has to
    // reach it, and its own close has to succeed.
    EXPECT_EQ(devices.OpenDevice(kSpeaker, format, &other), -1) << "already open";
    EXPECT_EQ(devices.CloseDevice(kSpeaker, &other), -1) << "opened with another handler";
    // 882 bytes are 441 samples of 16 bits, 10 ms of one channel at 44100 Hz.
    std::vector<uint8_t> block(882);
    EXPECT_EQ(tavaudioengine::testing::PullPlayback(devices, kSpeaker, block), 882);
    EXPECT_EQ(provider.pulls, 1);
    EXPECT_EQ(provider.lastRate, 44100u);
    EXPECT_EQ(tavaudioengine::testing::PushCapture(devices, kSpeaker, block.data(), 2, 0), -1) << "no capture sink";
    ASSERT_EQ(devices.CloseDevice(kSpeaker, &provider), 0);
    EXPECT_EQ(devices.CloseDevice(kSpeaker, &provider), -1) << "closed";
    EXPECT_EQ(tavaudioengine::testing::PullPlayback(devices, kSpeaker, block), -1);
    // Refused calls are journalled like accepted ones, so three opens and three closes appear
    // although one of each succeeded. Every provider is written as "handler", so the list shows
    // the order of calls but not which provider was passed; the return values above cover that.
    // The pulls and the push leave no entry.
    EXPECT_EQ(zeqtest::ManagerCalls(journal),
              (Calls{"OpenDevice(spk,3,1,handler)", "InitDevice(spk,3,1)", "OpenDevice(spk,3,1,handler)",
                     "OpenDevice(spk,3,1,handler)", "CloseDevice(spk,3,1,handler)", "CloseDevice(spk,3,1,handler)",
                     "CloseDevice(spk,3,1,handler)"}));
}

TEST(StandInDeviceManager, FlagsAndInjectedFailures)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInDeviceManager stand;
    DeviceManagerInterface& devices = *stand.engineDevices;
    ASSERT_EQ(devices.SetCaptureDeviceFlag(true), 0);
    // Flag 0 is the capture flag and flag 1 the playback flag; setting one must not change the
    // other.
    EXPECT_TRUE(tavaudioengine::testing::DeviceFlag(devices, 0));
    EXPECT_FALSE(tavaudioengine::testing::DeviceFlag(devices, 1));
    // No InitDevice comes before this, so setting the mode is enough to give the device an entry
    // in the table, exclusive but not initialised.
    ASSERT_EQ(devices.SetExclusiveMode(kSpeaker, true), 0);
    tavaudioengine::testing::OpenedDevice state;
    ASSERT_TRUE(tavaudioengine::testing::FindOpenedDevice(devices, kSpeaker, state));
    EXPECT_TRUE(state.bExclusive);
    EXPECT_FALSE(state.bInitialised);

    // The next two calls answer -8 and the third runs normally. The flag is read between them,
    // while it must still be false, because after the third call a failed call that had set it
    // anyway would go unnoticed.
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::SetPlaybackDeviceFlag, -8, 2);
    EXPECT_EQ(devices.SetPlaybackDeviceFlag(true), -8);
    EXPECT_EQ(devices.SetPlaybackDeviceFlag(true), -8);
    EXPECT_FALSE(tavaudioengine::testing::DeviceFlag(devices, 1)) << "a failed call does nothing";
    EXPECT_EQ(devices.SetPlaybackDeviceFlag(true), 0);
    EXPECT_TRUE(tavaudioengine::testing::DeviceFlag(devices, 1));
}

// A device manager of another engine cannot open devices and is unknown to
// the test controls.
TEST(StandInDeviceManager, OtherEnginesCannotOpenDevices)
{
    // Overrides just these four methods, so the device calls below run the bodies inherited from
    // the interface, and those answer -1.
    struct Foreign : DeviceManagerInterface {
        int32_t SetIOSVPIOEnable(bool) override { return 0; }
        int32_t SetCaptureRawDataEnable(bool) override { return 0; }
        int32_t SetPlaybackRawDataEnable(bool) override { return 0; }
        int32_t SetTrainSolutionFlag(bool) override { return 0; }
    } foreign;
    const TavWaveFormat format = zeqtest::PcmWave(48000, 16);
    EXPECT_EQ(foreign.InitDevice(kSpeaker, format), -1);
    EXPECT_EQ(foreign.SetExclusiveMode(kSpeaker, true), -1);
    EXPECT_EQ(foreign.SetCaptureDeviceFlag(true), -1);
    EXPECT_EQ(foreign.SetPlaybackDeviceFlag(true), -1);
    EXPECT_EQ(foreign.OpenDevice(kSpeaker, format, nullptr), -1);
    EXPECT_EQ(foreign.CloseDevice(kSpeaker, nullptr), -1);
    EXPECT_EQ(foreign.SetDeviceFormat(kSpeaker, format), -1);
    tavaudioengine::testing::OpenedDevice state;
    // The lookup reports an unknown manager by returning false, the pull below by returning -1.
    EXPECT_FALSE(tavaudioengine::testing::FindOpenedDevice(foreign, kSpeaker, state));
    std::vector<uint8_t> block(4);
    EXPECT_EQ(tavaudioengine::testing::PullPlayback(foreign, kSpeaker, block), -1);
}

} // namespace
