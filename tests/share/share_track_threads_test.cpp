/*
 * Runs one track's limit routine from two threads at once, 300 rounds each, one through the
 * harness's setters and the other through options and uplink events, then checks the last height
 * and that a frame rate reached the engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ShareTrackSupport.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeqtest::ShareTrackHarness;
using ShareTrackThreads = zeqtest::ShareTrackTest;

// The limit routine runs on the application's thread (options 134 and 135,
// uplink reports) while the encoder's and the performance control's
// callbacks run it on theirs; what it shares is atomic.
TEST_F(ShareTrackThreads, LimitRoutineFromTwoThreads)
{
    corekit::set_external_trace_mask(1);
    channel.sourceInfo = {0, 1920, 1080, 15.0f};
    ShareTrackHarness* t = MakeWired();
    t->SetSourceSize(1920, 1080);
    t->SetFpsMax(30);
    constexpr int kRounds = 300;
    std::atomic<bool> go{false};
    std::thread engineThread([&] {
        // Waits until the main thread is ready, so that the two loops overlap and thread creation
        // does not let one finish first.
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            t->SetEncodeMax(1280 + i % 2, 720);
            t->SetShareDpcMaxFps(10 + i % 5);
            t->SetNewShareDpcTextFps(i % 7);
            t->SetOverVideoPipeline(i % 3 == 0);
            t->UpdateLimits(i % 2 == 0, true);
        }
    });
    go.store(true);
    zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 4, 500000, 0};
    for (int i = 0; i < kRounds; ++i) {
        int32_t height = 360 + i;
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight, &height, 4), ZEQ_S_OK);
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight, &height, 4), ZEQ_S_OK);
        EXPECT_EQ(t->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat), ZEQ_S_OK);
    }
    engineThread.join();
    // Read after the join. Just the main thread writes this height, so its last round decides: 360
    // + 299 = 659.
    EXPECT_EQ(t->DownSampleMaxHeight(), 360 + kRounds - 1);
    EXPECT_FALSE(engine.CallsOf("SetCaptureFps(").empty());
}

} // namespace
