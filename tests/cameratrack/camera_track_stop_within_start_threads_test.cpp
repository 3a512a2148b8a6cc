// A Stop that an application's capture observer makes while the camera
// track's Start is still under way (the camera reports its start on its own
// thread while Start waits for it) wins: the track ends stopped, with no
// camera held and nothing capturing.
#include <gtest/gtest.h>

#include <atomic>

#include "Eventually.h"
#include "LocalVideoTrackSupport.h"
#include "corekit/testing.h"
#include "zeq/IZeqMediaCaptureObserver.h"

namespace {

using zeq::CZeqLocalVideoTrack;

enum class StopOn { Started, ResolutionChanged };

// Stops the track from inside the first notification of its kind.
class StoppingObserver : public zeq::IZeqMediaCaptureObserver {
public:
    StoppingObserver(StopOn on, CZeqLocalVideoTrack* track) : m_on(on), m_track(track) {}

    ZEQRESULT OnStarted(zeq::IZeqMediaTrack*, int32_t, int64_t) override { return Maybe(StopOn::Started); }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack*, unsigned long, unsigned long) override
    {
        return Maybe(StopOn::ResolutionChanged);
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack*, unsigned long) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack*, zeq::ZeqVideoRawType) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureStartTime(uint64_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnSetCameraCapability(const char*, uint32_t, const char*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnGetCameraCapablity(const char*, uint32_t, uint32_t) override { return ZEQ_S_OK; }

    bool Stopped() const { return m_stopped.load(); }

private:
    ZEQRESULT Maybe(StopOn on)
    {
        if (on == m_on && !m_acted.exchange(true)) {
            EXPECT_EQ(m_track->Stop(), ZEQ_S_OK);
            m_stopped.store(true);
        }
        return ZEQ_S_OK;
    }

    const StopOn m_on;
    CZeqLocalVideoTrack* const m_track;
    std::atomic<bool> m_acted{false};
    std::atomic<bool> m_stopped{false};
};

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
        StoppingObserver observer(c.on, track);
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
