// The camera track's start, its engine callbacks and its thread-0 events
// against the application's calls on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LocalVideoTrackSupport.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"
#include "VideoFrameInputSupport.h"
#include "corekit/testing.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/CameraTrackCaptureObserver.h"
#include "zeq/ZeqResultEx.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::CameraTrackCaptureObserver;

// A deliverer of the camera that swaps the track's camera from inside its
// first picture, once the test lets it.
class SwappingDeliverer : public kodo::IVyrVideoDeliverer {
public:
    SwappingDeliverer(CZeqLocalVideoTrack* track, zeq::IZeqMediaDevice* camera) : m_track(track), m_camera(camera) {}
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override { return --m_count; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample*) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_pictures++ != 0)
            return 0;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_go; });
        lock.unlock();
        const ZEQRESULT swapped = m_track->SetCaptureDevice(m_camera);
        lock.lock();
        m_result = swapped;
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }

    void WaitForPicture()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pictures > 0; });
    }
    void Go()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_go = true;
        m_changed.notify_all();
    }
    ZEQRESULT Result()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_result;
    }

private:
    CZeqLocalVideoTrack* const m_track;
    zeq::IZeqMediaDevice* const m_camera;
    std::atomic<uint32_t> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pictures = 0;
    bool m_go = false;
    ZEQRESULT m_result = ZEQ_E_FAIL;
};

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

// The restart on thread 0 waits, inside its stop of the camera, for the
// delivery in progress, and a deliverer of that delivery swaps the camera:
// the restart waits with no lock of the track held, so the swap returns,
// and the camera ends as the swap asked.
TEST_F(CameraTrackStartThreads, ASwapFromADeliveryWhileTheRestartWaitsForIt)
{
    CZeqLocalVideoTrack* track = Make();
    zeq::IZeqMediaDevice* cameras[2] = {zeqtest::CameraDevice(0), zeqtest::CameraDevice(1)};
    ASSERT_EQ(track->SetCaptureDevice(cameras[0]), ZEQ_S_OK);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    SwappingDeliverer swapper(track, cameras[1]);
    ASSERT_EQ(InstanceOf(track)->AppendVideoDeliverer(&swapper), ZEQ_S_OK);
    const void* engine = kodo::testing::CaptureEngines().back().engine;
    std::thread stepper([engine] { (void)kodo::testing::StepFrames(engine, 1); });
    swapper.WaitForPicture();
    EXPECT_EQ(track->OnStarted(nullptr, static_cast<int>(0x46024111), 0), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::WaitForWaitingRemovals(engine, 1));
    swapper.Go();
    zeqtest::Torture torture({});
    torture.Watched("the restart beside the delivery's swap", [&] {
        stepper.join();
        corekit::testing::WaitThread0Idle();
    });
    EXPECT_EQ(swapper.Result(), ZEQ_S_OK);
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(track->GetCaptureDevice(&device), ZEQ_S_OK);
    EXPECT_EQ(device->IsSameDevice(cameras[1]), 0);
    const zeq::CCaptureInstance* instance = InstanceOf(track);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetDevice()->IsSameDevice(cameras[1]), 0);
    device->Release();
    for (zeq::IZeqMediaDevice* camera : cameras)
        camera->Release();
}

// The application lets tracks go without UnInit while their camera calls
// them back: a live track gets the engine's callbacks, one never set up
// the camera's capability reports (which post to thread 0). Each track
// leaves its camera before its destruction begins.
TEST_F(CameraTrackStartThreads, TheLastReleaseWhileTheCameraCallsBack)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    for (int round = 0; round < 20; ++round) {
        const bool live = round % 2 == 0;
        auto* track = new CZeqLocalVideoTrack();
        track->AddRef();
        if (live) {
            ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
        }
        ASSERT_EQ(track->SetCaptureDevice(camera), ZEQ_S_OK);
        if (live) {
            ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        }
        std::atomic<bool> done{false};
        zeqtest::ThreadProgress callbacks;
        std::thread engine([&] {
            while (!done.load()) {
                if (live)
                    (void)kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Resume);
                else
                    (void)kodo::testing::ReleaseCapabilities("kodo-camera-0", zeq::_tagZeqResultEx{});
                callbacks.Tick();
            }
        });
        callbacks.WaitFor(1);
        track->Release();
        done.store(true);
        engine.join();
        corekit::testing::WaitThread0Idle();
    }
    camera->Release();
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
}

} // namespace
