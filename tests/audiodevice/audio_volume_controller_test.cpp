#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakes/VolumeControllerTestSupport.h"
#include "ZeqFuncTracer.h"
#include "fakes/AudioNotifierTestSupport.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeq::CZeqAudioVolumeController;
using zeqtest::VolumeControllerTest;
namespace tav = tavaudioengine::testing;
using Strings = std::vector<std::string>;

constexpr auto kApp = zeq::ZeqAudioVolumeCtrlType_Application;
constexpr auto kSystem = zeq::ZeqAudioVolumeCtrlType_System;
// Neither application (0) nor system (1). Such a type bypasses the volume control and goes to the
// engine's device-level calls.
constexpr auto kOther = static_cast<zeq::ZeqAudioVolumeCtrlType>(7);
// The cached volume of a controller that has no control to load from; tests below write it out as
// 45875.
constexpr uint32_t kDefault = CZeqAudioVolumeController::kDefaultVolume;

class AudioVolumeController : public VolumeControllerTest {
protected:
    // A line of the controller's own.
    static std::string Own(const void* controller, const std::string& text)
    {
        // Ties the text to one controller, so the same line written by another one does not match.
        return zeqtest::ThisLine(text, controller);
    }
};

// The cached values of a controller after an operation, and what the
// engine was asked.
struct CacheCase {
    const char* name;
    // 0 is capture, 1 playback, 2 the shared audio and 3 the control of the device manager.
    int32_t direction;
    // The wide return type takes results, volumes and mute flags alike, so a single comparison
    // serves all the cases.
    std::function<int64_t(CZeqAudioVolumeController&)> operation;
    int64_t result;
    Strings engineCalls; // calls of the operation that must be among the engine's
    // Read after the operation and after the engine's echo has been delivered.
    uint32_t appVolume, sysVolume;
    bool appMute, sysMute;
};

TEST_F(AudioVolumeController, TheCacheAcrossControlTypes)
{
    const CacheCase cases[] = {
        {"SetVolume app", 0, [](auto& c) { return c.SetVolume(30000, kApp); }, 0, {}, 30000, 30000, false, false},
        {"SetVolume system", 1, [](auto& c) { return c.SetVolume(20000, kSystem); }, 0, {}, 20000, 20000, false, false},
        // The stand-in's device-level kinds 0 and 1 are the devices' system
        // volumes: the control's change comes back and fills the cache.
        {"SetVolume other, capture",
         0,
         [](auto& c) { return c.SetVolume(12345, kOther); },
         0,
         {"ITavAudioEngine::SetDeviceVolume(12345,0)"},
         12345,
         12345,
         false,
         false},
        {"SetVolume other, playback",
         1,
         [](auto& c) { return c.SetVolume(12345, kOther); },
         0,
         {"ITavAudioEngine::SetDeviceVolume(12345,1)"},
         12345,
         12345,
         false,
         false},
        {"GetVolume other, capture",
         0,
         [](auto& c) { return c.GetVolume(kOther); },
         65535,
         {"ITavAudioEngine::GetDeviceVolume(0)"},
         65535,
         65535,
         false,
         false},
        {"GetVolume other, playback",
         1,
         [](auto& c) { return c.GetVolume(kOther); },
         65535,
         {"ITavAudioEngine::GetDeviceVolume(1)"},
         65535,
         65535,
         false,
         false},
        {"Mute app", 0, [](auto& c) { return c.Mute(kApp); }, 0, {}, 65535, 65535, true, true},
        // Every change writes both flags, the system mute's echo from the
        // engine too; the application unmute clears both again.
        {"Mute system, then UnMute app",
         1,
         [](auto& c) {
             // Any value other than the expected 0 would do: it makes the case fail if the system
             // mute does not show up in the application's flag.
             if (c.Mute(kSystem) != 0 || !c.IsMute(kApp))
                 return -5;
             // The echo of the mute has to come in before the unmute; arriving later, it could set
             // the flags again.
             Deliver();
             return c.UnMute(kApp);
         },
         0,
         {},
         65535,
         65535,
         false,
         false},
        {"Mute other, capture",
         0,
         [](auto& c) { return c.Mute(kOther); },
         0,
         {"ITavAudioEngine::PauseCapture(1)"},
         65535,
         65535,
         false,
         false},
        {"UnMute other, playback",
         1,
         [](auto& c) { return c.UnMute(kOther); },
         0,
         {"ITavAudioEngine::PausePlayback(0)"},
         65535,
         65535,
         false,
         false},
        {"IsMute other, capture",
         0,
         [](auto& c) { return c.IsMute(kOther); },
         0,
         {"ITavAudioEngine::GetCapturePaused"},
         65535,
         65535,
         false,
         false},
        {"IsMute other, playback",
         1,
         [](auto& c) { return c.IsMute(kOther); },
         0,
         {"ITavAudioEngine::GetPlaybackPaused"},
         65535,
         65535,
         false,
         false},
        {"share SetVolume",
         2,
         [](auto& c) { return c.SetVolume(100, kApp); },
         0,
         {"ITavAudioEngine::SetDeviceVolume(100,2)"},
         kDefault,
         kDefault,
         false,
         false},
        {"share GetVolume other",
         2,
         [](auto& c) { return c.GetVolume(kOther); },
         65535,
         {"ITavAudioEngine::GetDeviceVolume(1)"},
         kDefault,
         kDefault,
         false,
         false},
        // IsMute of the shared audio is the sharing mute, whatever the type.
        {"share Mute",
         2,
         [](auto& c) { return c.Mute(kApp); },
         0,
         {"AudioChannelManagerInterface::SetSharingMute(1)"},
         kDefault,
         kDefault,
         true,
         true},
        {"share IsMute",
         2,
         [](auto& c) { return c.Mute(kOther) == 0 && c.IsMute(kSystem); },
         1,
         {"AudioChannelManagerInterface::GetSharingMute"},
         kDefault,
         kDefault,
         true,
         true},
        // Reloaded from the manager's control at every re-check.
        {"device manager SetVolume",
         3,
         [](auto& c) { return c.SetVolume(500, kApp); },
         0,
         {},
         500,
         65535,
         false,
         false},
        {"device manager SetVolume other",
         3,
         [](auto& c) { return c.SetVolume(700, kOther); },
         0,
         {"ITavAudioEngine::SetDeviceVolume(700,1)"},
         65535,
         65535,
         false,
         false},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change volumes, pauses and the sharing mute, so each one starts with reset
        // controls and a new engine.
        tav::ResetVolumeControls();
        zeqtest::MakeStandInEngine(kCallId, 48000, wrapper, engine);
        // Without sharing there is no shared-audio device, and the controller would stay at its
        // default volume.
        if (c.direction == 3)
            StartSharing();
        CZeqAudioVolumeController* controller = Make(c.direction);
        ASSERT_NE(controller, nullptr);
        // Cleared after the controller is made, so that calls from its initialisation cannot pass
        // for calls of the operation.
        journal.Clear();
        EXPECT_EQ(c.operation(*controller), c.result);
        for (const std::string& call : c.engineCalls)
            EXPECT_TRUE(Called(call)) << call;
        Deliver();
        // Setting 30000 for the application on a capture controller reads back as 30000 for both
        // types, since a change writes both cached values. With direction 3 these reads reload
        // from the control first, so 500 for the application leaves the system volume at 65535.
        EXPECT_EQ(controller->GetVolume(kApp), c.appVolume);
        EXPECT_EQ(controller->GetVolume(kSystem), c.sysVolume);
        EXPECT_EQ(controller->IsMute(kApp), c.appMute);
        EXPECT_EQ(controller->IsMute(kSystem), c.sysMute);
    }
}

TEST_F(AudioVolumeController, TheEngineControlTakesWhatTheControllerSets)
{
    CZeqAudioVolumeController* capture = Make(0);
    CZeqAudioVolumeController* playback = Make(1);
    ASSERT_EQ(capture->SetVolume(30000, kApp), ZEQ_S_OK);
    ASSERT_EQ(playback->Mute(kSystem), ZEQ_S_OK);
    // The engine's control keeps its values per type, unlike the controller's cache: 30000 for
    // type 0, still 65535 for type 1.
    EXPECT_EQ(tav::DeviceVolume(0, CoreId(mic), 0), 30000u);
    EXPECT_EQ(tav::DeviceVolume(0, CoreId(mic), 1), 65535u) << "only the type set";
    EXPECT_TRUE(tav::DeviceMuted(1, CoreId(speakers), 1));
    EXPECT_FALSE(tav::DeviceMuted(1, CoreId(speakers), 0));
    EXPECT_TRUE(capture->IsVolumeSettable(kApp));
    EXPECT_TRUE(capture->IsVolumeSettable(kSystem));
    EXPECT_FALSE(capture->IsVolumeSettable(kOther));
}

TEST_F(AudioVolumeController, WithoutEngineControl)
{
    // Has to come before the controller is made, because initialisation already looks for a
    // control.
    tav::SetNoVolumeControl(0, CoreId(mic), true);
    CZeqAudioVolumeController* controller = Make(0);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetVolume(kApp), 45875u);
    EXPECT_EQ(controller->GetVolume(kSystem), 45875u);
    EXPECT_FALSE(controller->IsMute(kApp));
    EXPECT_FALSE(controller->IsMute(kSystem));
    // With no control to be had, the operations fail with -1, even for the type that would
    // otherwise go straight to the engine.
    EXPECT_EQ(controller->SetVolume(100, kApp), static_cast<ZEQRESULT>(-1));
    EXPECT_EQ(controller->SetVolume(100, kOther), static_cast<ZEQRESULT>(-1));
    EXPECT_EQ(controller->Mute(kApp), static_cast<ZEQRESULT>(-1));
    EXPECT_EQ(controller->UnMute(kOther), static_cast<ZEQRESULT>(-1));
    EXPECT_FALSE(controller->IsVolumeSettable(kApp));
    // Starts as a non-null value that is no real device, so the null afterwards shows that
    // GetDevice wrote the pointer.
    zeq::IZeqMediaDevice* device = reinterpret_cast<zeq::IZeqMediaDevice*>(uintptr_t{1});
    controller->GetDevice(&device);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController:GetDevice, Can't create tav volume "
                                            "control")));

    // Once the device has a control, the next operation makes it and the
    // cache comes from it.
    tav::SetNoVolumeControl(0, CoreId(mic), false);
    // Gives the device different values per type, volume 1000 for type 0 and mute for type 1, so a
    // load can be told from a change, which would write both.
    ASSERT_EQ(tav::RaiseVolumeChange(0, CoreId(mic), 1000, 0), 0);
    ASSERT_EQ(tav::RaiseMuteChange(0, CoreId(mic), true, 1), 0);
    // Delivered before the controller becomes a sink of the control, so
    // that the cache shows what the control holds, not what a change told.
    tav::WaitForVolumeNotifications();
    // This read creates the control and loads the four cached values one by one: 1000 and 65535,
    // not muted and muted.
    EXPECT_EQ(controller->GetVolume(kApp), 1000u);
    EXPECT_EQ(controller->GetVolume(kSystem), 65535u);
    EXPECT_FALSE(controller->IsMute(kApp));
    EXPECT_TRUE(controller->IsMute(kSystem));
}

TEST_F(AudioVolumeController, AFailedEngineSetVolumeLeavesTheCache)
{
    CZeqAudioVolumeController* controller = Make(0);
    ASSERT_EQ(controller->SetVolume(1000, kApp), ZEQ_S_OK);
    // 70000 lies above the full volume of 65535 and is refused. The cache is written only after
    // the engine accepts, so both types keep 1000.
    EXPECT_EQ(controller->SetVolume(70000, kApp), static_cast<ZEQRESULT>(-1)) << "the engine's answer, unchanged";
    EXPECT_EQ(controller->GetVolume(kApp), 1000u);
    EXPECT_EQ(controller->GetVolume(kSystem), 1000u);
}

TEST_F(AudioVolumeController, ACaptureDeviceChangeMovesToTheNewControl)
{
    CZeqAudioVolumeController* controller = Make(0);
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 1u);
    // Prepares the second microphone before the switch: volume 2000 and mute for type 0, with type
    // 1 left at its reset values.
    ASSERT_EQ(tav::RaiseVolumeChange(0, CoreId(headsetMic), 2000, 0), 0);
    ASSERT_EQ(tav::RaiseMuteChange(0, CoreId(headsetMic), true, 0), 0);
    ASSERT_EQ(engine->SetCaptureDevice(&headsetMic), 0);
    journal.Clear();
    // Nothing has told the controller about the new device; reading the volume is what makes it
    // compare devices and change controls.
    EXPECT_EQ(controller->GetVolume(kApp), 2000u);
    EXPECT_TRUE(controller->IsMute(kApp)) << "the whole cache reloaded";
    EXPECT_FALSE(controller->IsMute(kSystem));
    // The sink on the old control is taken off, so changes of the previous microphone no longer
    // reach this controller.
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 0u);
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(headsetMic)), 1u);
    EXPECT_TRUE(Called("ITAVDeviceEnumerator::GetVolumeControl(" + CoreId(headsetMic) + ",1)"));

    // The same device again: no new control.
    journal.Clear();
    // The call missing from the journal shows that the check compares devices and does not simply
    // fetch the control again.
    EXPECT_EQ(controller->GetVolume(kApp), 2000u);
    EXPECT_FALSE(Called("ITAVDeviceEnumerator::GetVolumeControl(" + CoreId(headsetMic) + ",1)"));
}

TEST_F(AudioVolumeController, AnEmptyCoreIdIsReplacedByTheDefaultDevice)
{
    // The engine answers success without filling the record.
    tav::FailNextCall(tav::DeviceCall::EngineGetPlayDevice, 0);
    CZeqAudioVolumeController* controller = Make(1);
    EXPECT_TRUE(Called("ITAVDeviceEnumerator::GetDefaultSpeaker(1)"));
    EXPECT_TRUE(Called("ITAVDeviceEnumerator::GetVolumeControl(" + CoreId(speakers) + ",1)"));
    EXPECT_EQ(tav::VolumeSinkCount(1, CoreId(speakers)), 1u);
    ASSERT_NE(controller, nullptr);
}

// The control of a device that has gone goes with it: the controller
// forgets it without calling it again.
TEST_F(AudioVolumeController, OnStateChangeForgetsWithoutUnregistering)
{
    CZeqAudioVolumeController* controller = Make(0);
    ASSERT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 1u);
    const std::string removeSink = "ITAVVolumeControl::RemoveSink(" + CoreId(mic) + ")";
    // Another state, another device: nothing changes.
    tav::RaiseDeviceState(0, CoreId(mic), 1);
    controller->OnStateChange(&headsetMic, 0);
    controller->OnStateChange(nullptr, 0);
    Deliver();
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 1u);
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController:OnStateChange()"), 0);

    // State 0 for the controller's own device is the one combination that makes it drop the
    // control.
    tav::RaiseDeviceState(0, CoreId(mic), 0);
    Deliver();
    const auto calls = journal.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), removeSink), 0) << "forgotten, not called";
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController:OnStateChange(), State:0, Friend Name:"), 1);
    zeq::IZeqMediaDevice* device = nullptr;
    // Asking for the device does not create a control, so the answer stays null until the volume
    // is read below.
    controller->GetDevice(&device);
    EXPECT_EQ(device, nullptr) << "no control until an operation makes one";

    // An operation fetches a new control and registers on it, which brings the sink count back to
    // 1.
    EXPECT_EQ(controller->GetVolume(kApp), 65535u);
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 1u);
    controller->GetDevice(&device);
    ASSERT_NE(device, nullptr);
    char name[1024] = {};
    // Goes in as the room in the buffer and comes back as the length of the name, which the
    // comparison uses.
    int length = sizeof name;
    EXPECT_EQ(device->GetUniqueName(name, length), ZEQ_S_OK);
    EXPECT_EQ(std::string(name, static_cast<size_t>(length)), CoreId(mic));
    // GetDevice hands its caller a reference, which has to be given back.
    device->Release();
}

TEST_F(AudioVolumeController, UninitAndDestruction)
{
    CZeqAudioVolumeController* controller = Make(1);
    ASSERT_EQ(controller->SetVolume(4000, kApp), ZEQ_S_OK);
    journal.Clear();
    controller->Uninit();
    EXPECT_TRUE(Called("ITAVDeviceEnumerator::ReleaseEnumerator"));
    EXPECT_EQ(tav::VolumeSinkCount(1, CoreId(speakers)), 0u);
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController::Uninit()")));
    // Reading still works from the cache after Uninit, while setting fails, because no new control
    // is made any more.
    EXPECT_EQ(controller->GetVolume(kApp), 4000u) << "the cache keeps its values";
    EXPECT_EQ(controller->SetVolume(1, kApp), static_cast<ZEQRESULT>(-1));

    // A controller released without Uninit unregisters in its destructor.
    auto* other = static_cast<CZeqAudioVolumeController*>(zeq::CreateAudioVolumeContr(engine, zeq::ZeqDeviceIn));
    ASSERT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 1u);
    // Built while the controller still exists; it identifies the destructor's last line
    // afterwards.
    const std::string self = " [this=" + zeqtest::Hex(other) + "]";
    // Zero means this was the last reference, so the destructor has run and the sink must be gone.
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(tav::VolumeSinkCount(0, CoreId(mic)), 0u);
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController::~CZeqAudioVolumeController() begin, m_TavAudioEngine:alive "
                         "m_pTavVolumeControl:0x"),
              1);
    EXPECT_TRUE(capture.Has("CZeqAudioVolumeController::~CZeqAudioVolumeController() end" + self));
}

TEST_F(AudioVolumeController, TheSharedAudioDirectionWorksThroughTheEngineOnly)
{
    // Cleared before the controller is made, because the point is that initialisation does not ask
    // for a device enumerator.
    journal.Clear();
    CZeqAudioVolumeController* controller = Make(zeq::ZeqDeviceShare);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController::Init() end. Type = ZeqDeviceShare")));
    EXPECT_FALSE(Called("ITavAudioEngine::GetDeviceEnumerator"));
    zeqtest::RecordingVolumeObserver observer;
    // This direction has no observer list, so adding and removing both fail, though with different
    // codes.
    EXPECT_EQ(controller->AddObserver(&observer), ZEQ_E_NOTFOUND) << "no observer group";
    EXPECT_EQ(controller->RemoveObserver(&observer), ZEQ_E_FAIL);
    zeq::IZeqMediaDevice* device = reinterpret_cast<zeq::IZeqMediaDevice*>(uintptr_t{1});
    controller->GetDevice(&device);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController:GetDevice Can't get tav volume "
                                            "control  device because m_iInOutType = 2")));
    // The volume goes to the engine as device volume 2 and is not cached: the engine holds 100
    // while the controller still reports 45875 for both types.
    EXPECT_EQ(controller->SetVolume(100, kApp), ZEQ_S_OK);
    EXPECT_EQ(controller->GetVolume(kApp), 45875u);
    EXPECT_EQ(controller->GetVolume(kSystem), 45875u);
    int32_t shared = 0;
    ASSERT_EQ(engine->GetDeviceVolume(&shared, 2), 0);
    EXPECT_EQ(shared, 100);
    // Muted as application, read as other and unmuted as system: the shared audio has a single
    // mute, and the type makes no difference.
    EXPECT_EQ(controller->Mute(kApp), ZEQ_S_OK);
    EXPECT_TRUE(tav::SharingMuted(engine.get()));
    EXPECT_TRUE(controller->IsMute(kOther));
    EXPECT_EQ(controller->UnMute(kSystem), ZEQ_S_OK);
    EXPECT_FALSE(tav::SharingMuted(engine.get()));
    // Engine callbacks post nothing.
    controller->OnVolumeChange(mic, 10, TAVAE_VOLUME_APPLICATION);
    controller->OnMuteChange(mic, true, TAVAE_VOLUME_APPLICATION);
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 0);
    EXPECT_EQ(controller->GetVolume(kApp), 45875u);
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController:OnMuteChange(), m_iInOutType:2")));
    EXPECT_TRUE(capture.Has(Own(controller, "CZeqAudioVolumeController:OnVolumeChange(),m_iInOutType : 2")));
}

TEST_F(AudioVolumeController, TheDeviceManagerControlIsFetchedAnewEachTime)
{
    // Made before sharing starts, which shows that the controller picks up the control later
    // without being initialised again.
    CZeqAudioVolumeController* controller = Make(3);
    EXPECT_EQ(controller->GetVolume(kApp), 45875u) << "no shared-audio device before sharing runs";
    zeq::IZeqMediaDevice* device = nullptr;
    controller->GetDevice(&device);
    EXPECT_EQ(device, nullptr);
    StartSharing();
    ASSERT_EQ(tav::RaiseVolumeChange(0, tav::kSharedAudioCoreId, 3000, 0), 0);
    journal.Clear();
    EXPECT_EQ(controller->GetVolume(kApp), 3000u);
    EXPECT_TRUE(Called("DeviceManagerInterface::GetVolumeControl"));
    EXPECT_EQ(tav::VolumeSinkCount(0, tav::kSharedAudioCoreId), 0u) << "no sink on the manager's control";
    // With no sink on this control the change is not announced to the controller. The next read
    // shows 3500 only because it fetches the control and reloads.
    ASSERT_EQ(tav::RaiseVolumeChange(0, tav::kSharedAudioCoreId, 3500, 0), 0);
    EXPECT_EQ(controller->GetVolume(kApp), 3500u) << "reloaded on every re-check";
    controller->GetDevice(&device);
    ASSERT_NE(device, nullptr);
    device->Release();
}

TEST_F(AudioVolumeController, AnUnknownVolumeIsReportedAsADeviceError)
{
    zeqtest::RecordingStatusObserver statusObserver;
    zeqtest::NotifierHolder<zeq::IZeqAudioEngineStatusNotifier, zeq::CZeqAudioEngineStatusNotifier> status(
        zeq::CreateZeqAudioEngineStatusNotifier(engine));
    ASSERT_EQ(status->AddObserver(&statusObserver), ZEQ_S_OK);
    struct Case {
        int32_t direction;
        long code;
        std::string coreId;
    };
    // The error code depends on the direction, and the report must name the device the controller
    // works on.
    const Case cases[] = {{0, 0x46014144, CoreId(mic)}, {1, 0x46014143, CoreId(speakers)}};
    // The observer is shared by both cases and keeps its records, so the expected total grows by
    // one per case.
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        CZeqAudioVolumeController* controller = Make(c.direction);
        // Without a notify sink only the line is written.
        tav::FailNextEngineCall("GetDeviceVolume", -1);
        EXPECT_EQ(controller->GetVolume(kOther), 0xFFFFFFFFu);
        EXPECT_EQ(statusObserver.Status().size(), reports);
        controller->SetNotifySink(status.get());
        tav::FailNextEngineCall("GetDeviceVolume", -1);
        EXPECT_EQ(controller->GetVolume(kOther), 0xFFFFFFFFu) << "the value itself is still returned";
        // The report travels to the observer by way of thread 0, so it is not there before this.
        Deliver();
        const auto seen = statusObserver.Status();
        ASSERT_EQ(seen.size(), ++reports);
        EXPECT_EQ(seen.back().status.lSubErrCode, c.code);
        EXPECT_EQ(std::string(seen.back().device.sCoreID, seen.back().device.uCoreIDLen), c.coreId);
        EXPECT_GE(LinesAt(2, "CZeqAudioVolumeController::GetVolume(), m_pTavVolumeControl = "), 2);
        // The notifier is local to this test, so the controller must not keep pointing at it.
        controller->SetNotifySink(nullptr);
    }
    EXPECT_EQ(status->RemoveObserver(&statusObserver), ZEQ_S_OK);
}

TEST_F(AudioVolumeController, QueryInterface)
{
    CZeqAudioVolumeController* controller = Make(0);
    void* out = nullptr;
    ASSERT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioVolumeController, &out), ZEQ_S_OK);
    // The two interfaces are separate bases of the controller, so the result is compared with the
    // cast to the interface that was asked for.
    EXPECT_EQ(out, static_cast<zeq::IZeqAudioVolumeController*>(controller));
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    ASSERT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioVolumeNotifier, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqAudioVolumeNotifier*>(controller));
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    // A null output pointer gives a different code for the controller's own two interfaces than
    // for an id it does not know.
    EXPECT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioVolumeController, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioVolumeNotifier, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->QueryInterface(zeq::IID_IZeqMediaEngine, nullptr), ZEQ_E_POINTER);
    // Filled with a real address first, so that the null afterwards shows that a refused query
    // clears it.
    out = controller;
    EXPECT_EQ(controller->QueryInterface(zeq::IID_IZeqMediaEngine, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(controller->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    // The successful queries added a reference each and the releases gave them back; a leaked one
    // would show here.
    EXPECT_EQ(controller->GetRefCount(), 1u);
}

} // namespace

namespace {

TEST_F(AudioVolumeController, InitMuteAndUnMuteTraceTheirFirst150Calls)
{
    // The counters outlast a single test, so calls made by earlier tests would use up part of the
    // 150. They are reset before the controller is made, since Init is counted as well.
    zeq::CZeqCallCounter::ResetAll();
    CZeqAudioVolumeController* controller = Make(0);
    for (int i = 0; i < 200; ++i) {
        (void)controller->Mute(kApp);
        (void)controller->UnMute(kApp);
    }
    const auto lines = capture.Lines();
    auto count = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const corekit::testing::TraceRecord& line) {
            // Matches only at the start of a line, so text further in does not count.
            return line.module == "COREKIT" && line.text.rfind(start, 0) == 0;
        });
    };
    EXPECT_EQ(count("Enter: zeq::CZeqAudioVolumeController::Init,line="), 1);
    EXPECT_EQ(count("Leave: zeq::CZeqAudioVolumeController::Init,line="), 1);
    // Of 200 calls only the first 150 write Enter and Leave lines. The result line is not limited
    // and appears all 200 times.
    EXPECT_EQ(count("Enter: zeq::CZeqAudioVolumeController::Mute,line="), 150);
    EXPECT_EQ(count("Leave: zeq::CZeqAudioVolumeController::Mute,line="), 150);
    EXPECT_EQ(count("Enter: zeq::CZeqAudioVolumeController::UnMute,line="), 150);
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController:UnMute(),Control type(0:APP, 1:System):0, result:0"), 200);
    // Gives the tests that follow their full number of traced calls again.
    zeq::CZeqCallCounter::ResetAll();
}

} // namespace

namespace {

TEST_F(AudioVolumeController, AnEngineThatIsGoneLeavesTheControlAndTheCache)
{
    CZeqAudioVolumeController* controller = Make(0);
    ASSERT_EQ(controller->SetVolume(2500, kApp), ZEQ_S_OK);
    // The engine is held by the fixture's two pointers and by the manager under the call id, so
    // these are dropped together. The controller does not keep it alive.
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    EXPECT_EQ(controller->GetVolume(kApp), 2500u);
    EXPECT_EQ(controller->SetVolume(2600, kSystem), ZEQ_S_OK) << "the control is still used for types 0 and 1";
    // The cache still follows the control: 2600 set for the system type also reads back for the
    // application.
    EXPECT_EQ(controller->GetVolume(kApp), 2600u);
    // The other type needs the engine itself, so reading gives 0xFFFFFFFF, setting gives -1 and
    // the mute query gives false.
    EXPECT_EQ(controller->GetVolume(kOther), 0xFFFFFFFFu);
    EXPECT_EQ(controller->SetVolume(1, kOther), static_cast<ZEQRESULT>(-1));
    EXPECT_FALSE(controller->IsMute(kOther));
    EXPECT_GE(LinesAt(0, "CZeqAudioVolumeController::CompAndCreateAEVolumeContr, Audio device enumerator "
                         "[m_pTavDeviceEnum] or m_TavAudioEngine is NULL"),
              1);
}

} // namespace
