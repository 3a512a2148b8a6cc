// The camera track's start, its engine callbacks and its thread-0 events
// against the application's calls on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LocalVideoTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/CameraTrackCaptureObserver.h"
#include "zeq/ZeqResultEx.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::CameraTrackCaptureObserver;

class CameraTrackStartThreads : public zeqtest::LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
        kodo::testing::SetManualPacing(nullptr, true);
    }
    void TearDown() override
    {
        for (CZeqLocalVideoTrack* t : tracks)
            (void)t->UnInit();
        corekit::testing::WaitThread0Idle();
        LocalVideoTrackTest::TearDown();
    }
    CameraTrackCaptureObserver observer;
};

// Pictures and engine callbacks run while the application starts, stops,
// swaps the camera and changes its observers.
TEST_F(CameraTrackStartThreads, TheCaptureThreadDeliversWhileTheApplicationChangesTheTrack)
{
    CZeqLocalVideoTrack* track = Make();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> delivered{0};
    std::thread pictures([&] {
        while (!done.load()) {
            delivered.fetch_add(kodo::testing::StepFrames(nullptr, 1));
            (void)kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Resume);
            std::this_thread::yield();
        }
    });
    zeq::IZeqMediaDevice* cameras[2] = {zeqtest::CameraDevice(0), zeqtest::CameraDevice(1)};
    for (int round = 0; round < 30; ++round) {
        CameraTrackCaptureObserver passing;
        EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
        EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&passing)), ZEQ_S_OK);
        EXPECT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(track->SetCaptureDevice(cameras[round % 2]), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&passing)), ZEQ_S_OK);
        std::this_thread::yield();
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
    }
    done.store(true);
    pictures.join();
    for (zeq::IZeqMediaDevice* camera : cameras)
        camera->Release();
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(InstanceOf(track), nullptr);
    EXPECT_GT(observer.Count(), 0u);
}

// The capability event and the time-out run on the worker thread 0 while
// the application stops the track; whatever the order, no timer is left
// and no camera is left.
TEST_F(CameraTrackStartThreads, TheCapabilityEventAndTheTimerRaceStop)
{
    corekit::testing::SetMockTime(1000000);
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
    const int timersBefore = corekit::testing::ScheduledTimerCount();
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        std::thread engine([round] {
            zeq::_tagZeqResultEx result{};
            result.result = round % 3 == 0 ? static_cast<ZEQRESULT>(0x46024120) : ZEQ_S_OK;
            (void)kodo::testing::ReleaseCapabilities("kodo-camera-0", result);
        });
        std::thread clock([round] { corekit::testing::SetMockTime(1000000 + (round + 1) * 4000000LL); });
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        engine.join();
        clock.join();
        corekit::testing::WaitThread0Idle();
        // A start under way on thread 0 may have failed after the stop
        // (state 5); the camera is gone either way.
        const zeq::ZeqTrackState state = State(track);
        EXPECT_TRUE(state == zeq::ZeqTrackState_Stopped || state == zeq::ZeqTrackState_Error) << state;
        EXPECT_EQ(InstanceOf(track), nullptr);
    }
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), timersBefore);
}

// The restart event swaps the camera on thread 0 while the application
// swaps it too: each device reference is given back once.
TEST_F(CameraTrackStartThreads, TheRestartEventRacesSetCaptureDevice)
{
    CZeqLocalVideoTrack* track = Make();
    const int devicesBefore = kodo::testing::LiveCaptureDevices();
    zeq::IZeqMediaDevice* cameras[2] = {zeqtest::CameraDevice(0), zeqtest::CameraDevice(1)};
    for (int round = 0; round < 30; ++round) {
        // The one restart is allowed again. The two swaps of a round run
        // one after the other in either order; afterwards the track holds
        // one of the cameras and the assistant's instance is that camera's.
        (void)track->Stop();
        (void)track->Start(true);
        std::thread engine([track] { (void)track->OnStarted(nullptr, static_cast<int>(0x46024111), 0); });
        (void)track->SetCaptureDevice(cameras[round % 2]);
        engine.join();
        corekit::testing::WaitThread0Idle();
        zeq::IZeqMediaDevice* device = nullptr;
        ASSERT_EQ(track->GetCaptureDevice(&device), ZEQ_S_OK);
        EXPECT_TRUE(device->IsSameDevice(cameras[0]) == 0 || device->IsSameDevice(cameras[1]) == 0);
        const zeq::CCaptureInstance* instance = InstanceOf(track);
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(instance->GetDevice(), nullptr);
        EXPECT_EQ(instance->GetDevice()->IsSameDevice(device), 0);
        device->Release();
    }
    (void)track->Stop();
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    for (zeq::IZeqMediaDevice* camera : cameras)
        camera->Release();
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), devicesBefore);
}

} // namespace
