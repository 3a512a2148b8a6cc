// The audio engine stand-in's devices, on which the device classes rely.
#include <gtest/gtest.h>

#include <string>

#include "ProcessDefaults.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using tavaudioengine::testing::DeviceCall;

std::string CoreId(const TavAEdeviceID& record)
{
    return std::string(zeq::CZeqAudioDevice::RecordText(record.sCoreID));
}
std::string FriendlyName(const TavAEdeviceID& record)
{
    return std::string(zeq::CZeqAudioDevice::RecordText(record.sFriendlyName));
}

TEST(AudioEngineDevices, AnnouncesBothDirectionsAndAUSBHeadset)
{
    const auto capture = tavaudioengine::testing::AnnouncedCaptureDevices();
    const auto playback = tavaudioengine::testing::AnnouncedPlaybackDevices();
    ASSERT_GE(capture.size(), 2u);
    ASSERT_GE(playback.size(), 2u);
    for (const auto& d : capture)
        EXPECT_EQ(d.flow, 0);
    for (const auto& d : playback)
        EXPECT_EQ(d.flow, 1);
    EXPECT_EQ(capture[1].transType, 5);
    EXPECT_EQ(playback[1].transType, 5);
    EXPECT_EQ(FriendlyName(capture[1]), FriendlyName(playback[1]));
    EXPECT_NE(CoreId(capture[1]), CoreId(playback[1]));
    EXPECT_EQ(capture[1].uFriendlyNameLen, FriendlyName(capture[1]).size());
}

TEST(AudioEngineDevices, SelectionFallsBackToTheDefaultWhenTheDeviceGoes)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInAudioEngine engine;
    ITavAudioEngine* e = engine.engine();
    const auto playback = tavaudioengine::testing::AnnouncedPlaybackDevices();
    TavAEdeviceID current;
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[0])) << "the default until one is chosen";

    ASSERT_EQ(e->SetPlayDevice(&playback[2]), 0);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[2]));
    EXPECT_EQ(e->SetPlayDevice(nullptr), -1);
    EXPECT_EQ(e->SetCaptureDevice(&playback[2]), kTavAEDeviceWrongFlow);

    tavaudioengine::testing::SetDevices(tavaudioengine::testing::AnnouncedCaptureDevices(), {playback[0], playback[1]});
    EXPECT_EQ(e->SetPlayDevice(&playback[2]), kTavAEDeviceNotFound);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[2])) << "kept until the engine is told";
    ASSERT_EQ(e->DeviceChanged(1, 0, 0), 0);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[0]));
}

TEST(AudioEngineDevices, InjectedFailuresAnswerAndDoNothingElse)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInAudioEngine engine;
    ITavAudioEngine* e = engine.engine();
    tavaudioengine::testing::FailNextCall(DeviceCall::EngineGetDeviceEnumerator, -5);
    ITAVDeviceEnumerator* enumerator = reinterpret_cast<ITAVDeviceEnumerator*>(0x1);
    EXPECT_EQ(e->GetDeviceEnumerator(&enumerator), -5);
    EXPECT_EQ(enumerator, nullptr);
    ASSERT_EQ(e->GetDeviceEnumerator(&enumerator), 0) << "only the next call fails";
    EXPECT_EQ(enumerator, engine.enumerator());
    enumerator->Release();

    TavAEdeviceID record = tavaudioengine::testing::MakeDeviceRecord(0, 9, "kept", "kept");
    tavaudioengine::testing::FailNextCall(DeviceCall::GetCaptureDevice, 3, 2);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 3);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 3);
    EXPECT_EQ(CoreId(record), "kept");
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 0);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(5, &record), -1) << "outside the list";
}

} // namespace
