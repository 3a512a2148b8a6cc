// Camera send tracks under torture: application threads loop over the
// control calls while the stand-in's cameras capture and its source
// channels encode real pictures and report, and an observer calls back
// into its track from the reports (an option, a query, an event, Stop) or
// lets the track's last reference go from inside one. A call that never
// returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>

#include "SendTrackTortureSupport.h"
#include "fakes/CameraOwnerFakes.h"

namespace zeqtest {
namespace {

class CameraTrackTortureThreads : public SendTrackTorture<zeq::IZeqLocalVideoTrack> {
protected:
    ZEQRESULT CreateTrack(zeq::IZeqLocalVideoTrack** track) override { return engine->CreateLocalVideoTrack(track); }
    // One of the cameras, at its smallest and slowest pictures, so that the
    // encoding keeps up with them also in a sanitizer's build on a busy
    // machine.
    void Prepare(zeq::IZeqLocalVideoTrack* track) override
    {
        EXPECT_EQ(track->SetCaptureDevice(cameras[prepared++ % 2]), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        format.iWidth = 320;
        format.iHeight = 180;
        format.fFrameRate = 5.0f;
        EXPECT_EQ(track->SetCaptureFormat(&format), ZEQ_S_OK);
    }

    void SetUp() override
    {
        cameras[0] = CameraDevice(0);
        cameras[1] = CameraDevice(1);
        ASSERT_NE(cameras[0], nullptr);
        ASSERT_NE(cameras[1], nullptr);
        SendTrackTorture::SetUp();
    }
    void TearDown() override
    {
        SendTrackTorture::TearDown();
        for (zeq::IZeqMediaDevice* camera : cameras)
            if (camera)
                camera->Release();
    }

    std::vector<TortureCall> ControlCalls()
    {
        std::vector<TortureCall> calls = CommonCalls();
        calls.push_back({"SetCaptureDevice", [this](uint32_t round) {
                             (void)Pick(round)->track->SetCaptureDevice(cameras[round % 2]);
                         }});
        return calls;
    }

    zeq::IZeqMediaDevice* cameras[2] = {};
    std::atomic<uint32_t> prepared{0};
};

TEST_F(CameraTrackTortureThreads, TeardownBesideAnObserverCallingBack)
{
    RunUnderReports(TeardownCalls(), 2);
}

TEST_F(CameraTrackTortureThreads, ControlCallsWhileTheCamerasCapture)
{
    RunUnderReports(ControlCalls(), 4);
}

} // namespace
} // namespace zeqtest
