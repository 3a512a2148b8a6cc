// The audio engine stand-in's devices, on which the device classes rely.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "tavaudioengine/ITAVVolumeControl.h"

namespace {

using tavaudioengine::testing::DeviceCall;

// Both helpers build a std::string of their own from the record's text field, so results compare
// by content and stay valid after the record is gone.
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
    // Entry 1 of both lists is the headset. Its two directions share a friendly name but differ in
    // core ID, so the core ID is what tells the records apart.
    EXPECT_EQ(capture[1].transType, 5);
    EXPECT_EQ(playback[1].transType, 5);
    EXPECT_EQ(FriendlyName(capture[1]), FriendlyName(playback[1]));
    EXPECT_NE(CoreId(capture[1]), CoreId(playback[1]));
    EXPECT_EQ(capture[1].uFriendlyNameLen, FriendlyName(capture[1]).size());
}

TEST(AudioEngineDevices, SelectionFallsBackToTheDefaultWhenTheDeviceGoes)
{
    // SetDevices takes no engine, so the list it sets is not tied to the one made here. The guard
    // is declared first and is therefore destroyed last, after the engine.
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInAudioEngine engine;
    ITavAudioEngine* e = engine.engine();
    const auto playback = tavaudioengine::testing::AnnouncedPlaybackDevices();
    TavAEdeviceID current;
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[0])) << "the default until one is chosen";

    // Entry 2 is chosen because the shorter list set below keeps only entries 0 and 1.
    ASSERT_EQ(e->SetPlayDevice(&playback[2]), 0);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[2]));
    EXPECT_EQ(e->SetPlayDevice(nullptr), -1);
    EXPECT_EQ(e->SetCaptureDevice(&playback[2]), kTavAEDeviceWrongFlow);

    tavaudioengine::testing::SetDevices(tavaudioengine::testing::AnnouncedCaptureDevices(), {playback[0], playback[1]});
    EXPECT_EQ(e->SetPlayDevice(&playback[2]), kTavAEDeviceNotFound);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[2])) << "kept until the engine is told";
    // Taking the device off the list changes only what can be chosen: setting it again is refused,
    // while the engine still names it. DeviceChanged is the call that makes the engine drop the
    // selection and return to entry 0.
    ASSERT_EQ(e->DeviceChanged(1, 0, 0), 0);
    ASSERT_EQ(e->GetPlayDevice(&current), 0);
    EXPECT_EQ(CoreId(current), CoreId(playback[0]));
}

// Counts the state changes it is told of.
class StateSink : public ITAVVolumeControlSink {
public:
    // The sink is a local of the test, so its lifetime is not counted and both lock calls answer a
    // constant.
    uint32_t LockSink() override { return 1; }
    uint32_t UnLockSink() override { return 1; }
    void OnVolumeChange(const TavAEdeviceID&, uint32_t, TavAEVolumeCtrlType) override {}
    void OnMuteChange(const TavAEdeviceID&, bool, TavAEVolumeCtrlType) override {}
    void OnLineChange(const TavAEdeviceID&, const TavAEMixerInfo&) override {}
    void OnVolumeDuckNotification(const TavAEdeviceID*, uint32_t) override {}
    void OnVolumeUnduckNotification(const TavAEdeviceID*) override {}
    void OnStateChange(const TavAEdeviceID*, int) override { ++states; }
    std::atomic<int> states{0};
};

// A device that goes takes its control's registrations with it: the sinks
// hear of it once and are no longer registered. RemoveSink is journaled.
TEST(AudioEngineDevices, AVolumeControlForgetsItsSinksWhenItsDeviceGoes)
{
    zeqtest::StandInAudioEngine engine;
    const TavAEdeviceID mic = tavaudioengine::testing::AnnouncedCaptureDevices().at(0);
    ITAVVolumeControl* control = nullptr;
    ASSERT_EQ(engine.enumerator()->GetVolumeControl(mic, &control, 1), 0);
    ASSERT_NE(control, nullptr);
    StateSink sink;
    ASSERT_EQ(control->AddSink(&sink), 0);
    // Notifications are not assumed to have arrived when RaiseDeviceState returns, hence the wait
    // before each look at the count.
    tavaudioengine::testing::RaiseDeviceState(0, CoreId(mic), 1);
    tavaudioengine::testing::WaitForVolumeNotifications();
    EXPECT_EQ(sink.states, 1);
    EXPECT_EQ(tavaudioengine::testing::VolumeSinkCount(0, CoreId(mic)), 1u) << "another state keeps it";
    // State 0 is raised twice on purpose. The first takes states from 1 to 2 and clears the
    // registration; the second finds no sink, so the count stays at 2 instead of reaching 3.
    tavaudioengine::testing::RaiseDeviceState(0, CoreId(mic), 0);
    tavaudioengine::testing::RaiseDeviceState(0, CoreId(mic), 0);
    tavaudioengine::testing::WaitForVolumeNotifications();
    EXPECT_EQ(sink.states, 2) << "told once that the device went";
    EXPECT_EQ(tavaudioengine::testing::VolumeSinkCount(0, CoreId(mic)), 0u);

    ASSERT_EQ(control->AddSink(&sink), 0);
    // The journal starts after the sink is added again, so the exact comparison below sees the one
    // RemoveSink entry and nothing before it.
    corekit::testing::CallJournal journal;
    EXPECT_EQ(control->RemoveSink(&sink), 0);
    EXPECT_EQ(journal.Calls(), std::vector<std::string>{"ITAVVolumeControl::RemoveSink(" + CoreId(mic) + ")"});
}

TEST(AudioEngineDevices, InjectedFailuresAnswerAndDoNothingElse)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqtest::StandInAudioEngine engine;
    ITavAudioEngine* e = engine.engine();
    tavaudioengine::testing::FailNextCall(DeviceCall::EngineGetDeviceEnumerator, -5);
    // A pointer that is neither null nor valid, never followed: it shows that the failing call
    // itself writes null to the out-value.
    ITAVDeviceEnumerator* enumerator = reinterpret_cast<ITAVDeviceEnumerator*>(0x1);
    EXPECT_EQ(e->GetDeviceEnumerator(&enumerator), -5);
    EXPECT_EQ(enumerator, nullptr);
    ASSERT_EQ(e->GetDeviceEnumerator(&enumerator), 0) << "only the next call fails";
    EXPECT_EQ(enumerator, engine.enumerator());
    // The successful GetDeviceEnumerator handed out a reference, which is given back here although
    // the enumerator is the same object the helper holds.
    enumerator->Release();

    // The record starts with known text, so the check after the two failures can tell that they
    // wrote nothing to it. The third call gets through, and index 5 then fails by itself, without
    // injection.
    TavAEdeviceID record = tavaudioengine::testing::MakeDeviceRecord(0, 9, "kept", "kept");
    tavaudioengine::testing::FailNextCall(DeviceCall::GetCaptureDevice, 3, 2);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 3);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 3);
    EXPECT_EQ(CoreId(record), "kept");
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(0, &record), 0);
    EXPECT_EQ(engine.enumerator()->GetCaptureDevice(5, &record), -1) << "outside the list";
}

} // namespace
