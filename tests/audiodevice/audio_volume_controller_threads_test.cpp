// The volume controller under threads: the application's calls, the audio
// engine's volume notification thread and thread 0 side by side.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fakes/VolumeControllerTestSupport.h"

namespace {

using zeq::CZeqAudioVolumeController;
using zeqtest::RecordingVolumeObserver;
namespace tav = tavaudioengine::testing;

constexpr auto kApp = zeq::ZeqAudioVolumeCtrlType_Application;
constexpr auto kSystem = zeq::ZeqAudioVolumeCtrlType_System;
constexpr int kRounds = 300;

class AudioVolumeControllerThreads : public zeqtest::VolumeControllerTest {
protected:
    void SetUp() override
    {
        VolumeControllerTest::SetUp();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
    }
    void TearDown() override
    {
        // Notifications are drained first because they can still hand work to thread 0; waiting in
        // the other order could leave late work running into the base TearDown.
        tav::WaitForVolumeNotifications();
        corekit::testing::WaitThread0Idle();
        VolumeControllerTest::TearDown();
    }
    // Volume, mute, duck and state changes of the device, as the system
    // raises them.
    static void RaiseChanges(const std::string& coreId, int rounds)
    {
        // The remainders run out of step so that flags meet in changing pairs: within six rounds
        // each mute state comes with both values of the last argument. With 300 rounds the device
        // state is raised six times, at i = 49, 99 and so on up to 299.
        for (int i = 0; i < rounds; ++i) {
            (void)tav::RaiseVolumeChange(1, coreId, static_cast<uint32_t>(1000 + i), i % 2);
            (void)tav::RaiseMuteChange(1, coreId, i % 3 == 0, i % 2);
            tav::RaiseDuck(1, coreId, i % 2 == 0);
            if (i % 50 == 49)
                tav::RaiseDeviceState(1, coreId, 0);
        }
    }
    // What the application does with a controller meanwhile.
    static void UseController(CZeqAudioVolumeController* controller, int rounds)
    {
        // Odd rounds set the application's volume and mute the system, even rounds set the
        // system's volume and unmute the application. Results are dropped, since another thread
        // may change the state between two calls.
        for (int i = 0; i < rounds; ++i) {
            (void)controller->SetVolume(static_cast<uint32_t>(i * 100), i % 2 ? kApp : kSystem);
            (void)controller->GetVolume(kApp);
            (void)(i % 2 ? controller->Mute(kSystem) : controller->UnMute(kApp));
            (void)controller->IsMute(kSystem);
            (void)controller->IsVolumeSettable(kApp);
            zeq::IZeqMediaDevice* device = nullptr;
            controller->GetDevice(&device);
            if (device)
                device->Release();
        }
    }
};

TEST_F(AudioVolumeControllerThreads, CallsWhileTheEngineRaisesAndThread0Delivers)
{
    CZeqAudioVolumeController* controller = Make(1);
    ASSERT_NE(controller, nullptr);
    RecordingVolumeObserver staying, leaving;
    // The removal runs inside the observer's own callback, where its result is dropped; the
    // ZEQ_E_FAIL from the second removal below shows that it took effect.
    leaving.action = [&] { (void)controller->RemoveObserver(&leaving); };
    ASSERT_EQ(controller->AddObserver(&staying), ZEQ_S_OK);
    ASSERT_EQ(controller->AddObserver(&leaving), ZEQ_S_OK);

    std::thread system([&] { RaiseChanges(CoreId(speakers), kRounds); });
    std::thread application([&] { UseController(controller, kRounds); });
    // After both joins no further change is raised, so the two waits that follow reach a real end;
    // only then are the observers' lists complete and the reference count settled.
    system.join();
    application.join();
    tav::WaitForVolumeNotifications();
    corekit::testing::WaitThread0Idle();

    EXPECT_FALSE(staying.Events().empty());
    EXPECT_EQ(leaving.Events().size(), 1u) << "it left inside its first callback";
    EXPECT_EQ(controller->RemoveObserver(&staying), ZEQ_S_OK);
    EXPECT_EQ(controller->RemoveObserver(&leaving), ZEQ_E_FAIL);
    EXPECT_EQ(controller->GetRefCount(), 1u) << "no event or callback kept a reference";
}

TEST_F(AudioVolumeControllerThreads, ControllersGoWhileNotificationsAreUnderWay)
{
    std::atomic<bool> stop{false};
    std::thread system([&] {
        // Batches of five rounds let the flag be seen soon, and since i stops at 4 no device state
        // change is raised in this test.
        while (!stop.load())
            RaiseChanges(CoreId(speakers), 5);
    });
    for (int i = 0; i < 40; ++i) {
        auto* controller =
            static_cast<CZeqAudioVolumeController*>(zeq::CreateAudioVolumeContr(engine, zeq::ZeqDeviceOut));
        ASSERT_NE(controller, nullptr);
        RecordingVolumeObserver observer;
        ASSERT_EQ(controller->AddObserver(&observer), ZEQ_S_OK);
        UseController(controller, 3);
        // The observer lives on this round's stack, so it has to be off the controller before the
        // round ends.
        EXPECT_EQ(controller->RemoveObserver(&observer), ZEQ_S_OK);
        // As the media engine does: Uninit, then the last reference.
        controller->Uninit();
        controller->Release();
    }
    stop = true;
    system.join();
    tav::WaitForVolumeNotifications();
    corekit::testing::WaitThread0Idle();
    EXPECT_EQ(tav::VolumeSinkCount(1, CoreId(speakers)), 0u);
}

} // namespace
