// A Stop that an application's capture observer makes while the camera
// track's Start is still under way (the camera reports its start on its own
// thread while Start waits for it) wins: the track ends stopped, with no
// camera held and nothing capturing.
#include <gtest/gtest.h>

#include <atomic>

#include "Eventually.h"
#include "LocalVideoTrackSupport.h"
#include "corekit/testing.h"
#include "fakes/StoppingCaptureObserver.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::StopOn;
using zeqtest::StoppingObserver;

class CameraTrackStopWithinStartThreads : public zeqtest::LocalVideoTrackTest {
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
        kodo::testing::SetManualPacing(nullptr, false);
        LocalVideoTrackTest::TearDown();
    }
    static bool AnyCameraCapturing()
    {
        for (const kodo::testing::CaptureEngineReport& engine : kodo::testing::CaptureEngines())
            if (engine.capturing)
                return true;
        return false;
    }
};

TEST_F(CameraTrackStopWithinStartThreads, TheStopWins)
{
    const struct {
        const char* name;
        StopOn on;
    } cases[] = {{"OnStarted", StopOn::Started}, {"OnCaptureResolutionChanged", StopOn::ResolutionChanged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZeqLocalVideoTrack* track = Make();
        StoppingObserver observer(c.on, [track] { return track->Stop(); });
        ASSERT_EQ(track->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
        // Either the start is taken back, or it went live before the Stop
        // and the Stop stopped it.
        const ZEQRESULT started = track->Start(true);
        EXPECT_TRUE(started == ZEQ_S_OK || started == ZEQ_E_INVALIDSTATUS) << started;
        ASSERT_TRUE(zeqtest::Eventually([&] { return observer.Stopped(); }));
        EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
        EXPECT_EQ(InstanceOf(track), nullptr);
        EXPECT_FALSE(AnyCameraCapturing());
        EXPECT_EQ(track->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
        // The track starts again afterwards.
        EXPECT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(State(track), zeq::ZeqTrackState_Live);
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
        Drop(track);
    }
}

} // namespace
