// A Stop that an application's capture observer makes while the preview
// track's Start still waits for the camera to start wins: the track ends
// stopped with no capture engine left, and starts again afterwards.
#include <gtest/gtest.h>

#include "Eventually.h"
#include "PreviewTrackSupport.h"
#include "fakes/StoppingCaptureObserver.h"

namespace {

using zeqtest::StopOn;
using zeqtest::StoppingObserver;

class PreviewTrackStopWithinStartThreads : public zeqtest::PreviewTrackTest {
protected:
    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }
};

TEST_F(PreviewTrackStopWithinStartThreads, TheStopWins)
{
    zeq::CZeqVideoPreviewTrack* t = Make(2);
    StoppingObserver observer(StopOn::Started, [t] { return t->Stop(); });
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
    const ZEQRESULT started = t->Start(true);
    EXPECT_TRUE(started == ZEQ_S_OK || started == ZEQ_E_INVALIDSTATUS) << started;
    ASSERT_TRUE(zeqtest::Eventually([&] { return observer.Stopped(); }));
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(t->RemoveObserver(static_cast<zeq::IZeqMediaCaptureObserver*>(&observer)), ZEQ_S_OK);
    EXPECT_EQ(t->Start(true), ZEQ_S_OK);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live);
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
}

} // namespace
