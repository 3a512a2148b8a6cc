// Re-entry rows of the application's volume observer: the engine's volume
// controller tells it on thread 0 of a volume change or a ducking of its
// playback device that the audio engine reported.
#include <gtest/gtest.h>

#include "corekit/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioVolumeController.h"
#include "zeq/IZeqAudioVolumeNotifier.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqDeviceTypes.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// Answers a volume or ducking report by calling back into the controller, its notifier or the
// engine. RunVolumeController provokes one of the two reports and delivers it by hand; the flag it
// passes decides which callback acts.
class ActingVolumeObserver : public zeq::IZeqAudioVolumeObserver {
public:
    ActingVolumeObserver(Action action, bool ducking, zeq::IZeqMediaEngine* engine,
                         zeq::IZeqAudioVolumeController*& controller, zeq::IZeqAudioVolumeNotifier* notifier)
        : m_acting(action), m_ducking(ducking), m_engine(engine), m_controller(controller), m_notifier(notifier)
    {}
    ZEQRESULT OnVolumeChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataVolumeChanged&) override
    {
        // A volume change that turns up in the ducking row is answered but not acted on, so the
        // probe cannot be satisfied by the wrong callback. OnDuckingChanged holds to the same rule
        // the other way round.
        if (!m_ducking)
            m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    ZEQRESULT OnDuckingChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataVolumeChanged&) override
    {
        if (m_ducking)
            m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        switch (action) {
        case Action::DropLastReference:
            m_controller->Release();
            // Nulls the test's controller variable. The notifier interface was obtained separately
            // and its reference stays with the test.
            m_controller = nullptr;
            break;
        case Action::UnInit:
            // The engine's release of its audio environment shuts the
            // controller down.
            m_engine->Uninit();
            break;
        case Action::RemoveSelf:
            // Observers are kept through the notifier interface, not the controller's, so the
            // removal goes there.
            EXPECT_EQ(m_notifier->RemoveObserver(this), ZEQ_S_OK);
            break;
        case Action::Getter:
            static_cast<void>(m_controller->GetVolume(zeq::ZeqAudioVolumeCtrlType_Application));
            break;
        case Action::Setter:
            // 2000 differs from the 1000 or 1001 that RunVolumeController sets, so this asks for a
            // real change while the first is still being reported.
            static_cast<void>(m_controller->SetVolume(2000, zeq::ZeqAudioVolumeCtrlType_Application));
            break;
        default:
            ADD_FAILURE() << "not an action of the volume controller";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    const bool m_ducking;
    zeq::IZeqMediaEngine* const m_engine;
    zeq::IZeqAudioVolumeController*& m_controller;
    zeq::IZeqAudioVolumeNotifier* const m_notifier;
};

// Runs what the engine's threads have raised, thread 0's part on this one.
void DeliverRaised()
{
    // The order matters: the volume notifications have to be through first, so that what they
    // queue for thread 0 is there when the queue is run.
    tavaudioengine::testing::WaitForVolumeNotifications();
    static_cast<void>(corekit::testing::RunThread0Queue());
}

// A volume change of the controller's own, or a ducking of the playback
// device of a playback controller.
void RunVolumeController(bool ducking, Action action)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqAudioVolumeController* controller = nullptr;
    // The ducking row needs a controller of the playback side, because the duck is raised on a
    // playback device; the volume row uses the capture side.
    ASSERT_EQ(
        engine->CreateAudioVolumeController(&controller, ducking ? zeq::ZeqDeviceOut : zeq::ZeqDeviceIn), ZEQ_S_OK);
    zeq::IZeqAudioVolumeNotifier* notifier = nullptr;
    ASSERT_EQ(
        controller->QueryInterface(zeq::IID_IZeqAudioVolumeNotifier, reinterpret_cast<void**>(&notifier)), ZEQ_S_OK);
    ActingVolumeObserver observer(action, ducking, engine, controller, notifier);
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);

    // The duck names the first announced playback device by its core id, and at(0) throws if none
    // is announced.
    if (ducking) {
        tavaudioengine::testing::RaiseDuck(1, tavaudioengine::testing::AnnouncedPlaybackDevices().at(0).sCoreID, true);
    } else {
        const uint32_t volume = controller->GetVolume(zeq::ZeqAudioVolumeCtrlType_Application);
        // Picks a value other than the present one, so that there is a change to report: a volume
        // of 500 goes to 1000, and one of 1000 goes to 1001.
        ASSERT_EQ(
            controller->SetVolume(volume == 1000 ? 1001 : 1000, zeq::ZeqAudioVolumeCtrlType_Application), ZEQ_S_OK);
    }
    DeliverRaised();
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());
    // A second round for whatever the action itself raised, such as the Setter's own volume
    // change, while the observer is still alive.
    DeliverRaised();

    // The notifier pointer is not nulled by any action, so it is used and released without a
    // check. The controller may be null after DropLastReference.
    if (action != Action::RemoveSelf)
        static_cast<void>(notifier->RemoveObserver(&observer));
    notifier->Release();
    if (controller)
        controller->Release();
    engine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    // The rows change volume settings, so these are reset once the engine is gone and before
    // another row starts.
    tavaudioengine::testing::ResetVolumeControls();
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
}

// Shared by both rows and defined before them, so that it is initialized by the time they read it.
const std::vector<Action> kControllerActions = {
    Action::DropLastReference, Action::UnInit, Action::RemoveSelf, Action::Getter, Action::Setter};
constexpr const char* kControllerMissing = "Stop: a volume controller has no Stop.";

// False picks the volume change and the capture controller; the row after it passes true for
// ducking and the playback controller.
ZEQ_REENTRY_ROW({"IZeqAudioVolumeObserver", "OnVolumeChanged", "audio volume controller", kControllerActions,
                 kControllerMissing, [](Action action) { RunVolumeController(false, action); }});
ZEQ_REENTRY_ROW({"IZeqAudioVolumeObserver", "OnDuckingChanged", "playback volume controller", kControllerActions,
                 kControllerMissing, [](Action action) { RunVolumeController(true, action); }});

} // namespace
