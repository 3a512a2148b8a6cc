// The capture engine calls the preview back on its thread while the
// application starts and stops the track on one thread and changes its
// observers on another.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PreviewTrackSupport.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace {

using zeqtest::PreviewTrackTest;
using zeqtest::RecordingCaptureObserver;

class PreviewTrackThreads : public PreviewTrackTest {};

TEST_F(PreviewTrackThreads, CallbacksWhileStartingStoppingAndChangingObservers)
{
    corekit::set_external_trace_mask(-1);
    zeq::CZeqVideoPreviewTrack* t = Make(2);
    RecordingCaptureObserver::Log log;
    RecordingCaptureObserver kept{"kept", log};
    RecordingCaptureObserver moving{"moving", log};
    ASSERT_EQ(t->AddObserver(&kept), ZEQ_S_OK);
    ASSERT_EQ(t->AddObserver(&moving), ZEQ_S_OK);
    static int window = 0;
    ASSERT_EQ(t->AddRenderWindow(&window), ZEQ_S_OK);

    std::atomic<bool> done{false};
    std::thread lifeCycle([&] {
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(t->Start(true), ZEQ_S_OK);
            (void)kodo::testing::StepFrames(nullptr, 1);
            EXPECT_EQ(t->Stop(), ZEQ_S_OK);
        }
        done = true;
    });
    std::thread observers([&] {
        while (!done) {
            (void)t->RemoveObserver(&moving);
            (void)t->AddObserver(&moving);
        }
    });
    int raised = 0;
    while (!done) {
        raised += kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::RuntimeDie, 9) ? 1 : 0;
        raised += kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::NoAuth) ? 1 : 0;
    }
    lifeCycle.join();
    observers.join();

    int starts = 0;
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.track, TrackView(t));
        starts += entry.text == "kept:OnStarted(0,0)" ? 1 : 0;
    }
    EXPECT_EQ(starts, 40) << "every start reached the kept observer once";
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_TRUE(Processing().deliverers.empty());
    (void)raised;
}

// The call id reaches the capture engine from one thread while another
// starts and stops the track, which replaces the engine each time.
TEST_F(PreviewTrackThreads, CallIdSetWhileStartAndStopReplaceTheEngine)
{
    zeq::CZeqVideoPreviewTrack* t = Make(4);
    std::atomic<bool> done{false};
    std::thread lifeCycle([&] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(t->Start(true), ZEQ_S_OK);
            EXPECT_EQ(t->Stop(), ZEQ_S_OK);
        }
        done = true;
    });
    char cid[] = "call";
    while (!done)
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid), ZEQ_S_OK);
    lifeCycle.join();
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
}

} // namespace
