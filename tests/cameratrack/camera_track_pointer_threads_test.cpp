// The camera track's pointers that one thread replaces while another uses
// them: the source channel under a camera start on thread 0, the portrait
// filter under the configuration store's overlay report, the camera device
// under the camera-type query.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "CameraTrackEffectsSupport.h"
#include "fakes/CameraOwnerFakes.h"
#include "zeq/ZeqResultEx.h"

namespace {

using zeqtest::TestCameraTrack;

class CameraTrackPointerThreads : public zeqtest::CameraTrackEffectsTest {
protected:
    void SetUp() override
    {
        CameraTrackEffectsTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
    void TearDown() override
    {
        corekit::testing::WaitThread0Idle();
        CameraTrackEffectsTest::TearDown();
    }
};

// The capability event starts the camera on thread 0 while UnInit gives the
// source channel back: the start uses the channel it holds, or finds none,
// and a start that chained the channel after UnInit took the camera down
// takes the chain back, so that no channel outlives the round.
TEST_F(CameraTrackPointerThreads, TheCapabilityEventsStartRacesUnInit)
{
    for (int round = 0; round < 20; ++round) {
        TestCameraTrack* track = MakeCamera();
        ASSERT_EQ(kodo::testing::HoldCapabilities("kodo-camera-0"), kodo::VYR_OK);
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        std::thread engine([] { (void)kodo::testing::ReleaseCapabilities("kodo-camera-0", zeq::_tagZeqResultEx{}); });
        EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
        engine.join();
        corekit::testing::WaitThread0Idle();
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
}

// The presenter overlay goes off on the configuration store's thread while
// the application adds and removes a portrait effect and lets the track go.
TEST_F(CameraTrackPointerThreads, TheOverlayReportRacesTheEffectAndUnInit)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    std::atomic<bool> done{false};
    std::thread store([&] {
        while (!done.load())
            track->OnPresenterOverlayStatus(0);
    });
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(track->AddEffect(effect), ZEQ_S_OK);
        EXPECT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
    }
    EXPECT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    done.store(true);
    store.join();
}

// The camera-type query reads the device while the application swaps it.
TEST_F(CameraTrackPointerThreads, TheCameraTypeQueryRacesSetCaptureDevice)
{
    TestCameraTrack* track = MakeCamera();
    zeq::IZeqMediaDevice* cameras[2] = {zeqtest::CameraDevice(0), zeqtest::CameraDevice(1)};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            int32_t type = -1;
            EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CameraType, &type, sizeof type), ZEQ_S_OK);
        }
    });
    for (int round = 0; round < 100; ++round)
        EXPECT_EQ(track->SetCaptureDevice(cameras[round % 2]), ZEQ_S_OK);
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    done.store(true);
    reader.join();
    for (zeq::IZeqMediaDevice* camera : cameras)
        camera->Release();
}

} // namespace
