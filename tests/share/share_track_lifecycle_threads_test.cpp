// The share track's life cycle against other threads: configuration
// changes while the track comes apart, and the switch to the external
// inputter while the built-in capture engine captures on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Eventually.h"
#include "ScreenCaptureTestSupport.h"
#include "ShareTrackSupport.h"
#include "corekit/config_data.h"
#include "fakes/VideoSyncController.h"
#include "trackvault/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/IZeqExternalInputter.h"

namespace {

using zeqtest::ShareTrackHarness;
using ShareTrackLifeCycleThreads = zeqtest::ShareTrackTest;

// Counts trace lines as a measure of how often a method ran, which lets a test watch calls made on
// other threads without changing the track.
size_t CountFragment(const corekit::testing::TraceCapture& capture, const std::string& fragment)
{
    size_t count = 0;
    for (const auto& line : capture.Lines())
        if (line.text.find(fragment) != std::string::npos)
            ++count;
    return count;
}

// A second thread keeps changing two subscribed values while the track is uninitialized and
// destroyed. Once UnInit has returned, no configuration callback may run any more.
TEST_F(ShareTrackLifeCycleThreads, ConfigurationChangesRaceUnInitAndRelease)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread store([&] {
        // The frame rate runs from 5 to 24 and the overlay state alternates between 0 and 1, so
        // each round differs from the one before.
        for (int i = 0; !stop.load(); ++i) {
            zeqStore::testing::SetConfigValue(
                7, zeq::ZeqSessionType_ScreenShare, "ScreenMaxCaptureFps", corekit::ConfigData(5 + i % 20));
            zeqStore::testing::SetConfigValue(
                7, zeq::ZeqSessionType_ScreenShare, "PresenterOverlayState", corekit::ConfigData(i % 2));
            rounds.fetch_add(1);
        }
    });
    const std::string fps = "CZeqLocalScreenShareTrackNew::OnScreenMaxCaptureFpsConfig, value = ";
    const std::string overlay = "CZeqLocalScreenShareTrackNew::OnPresenterOverlayStateConfig, value = ";
    // Waits until both callbacks have run several times, so that UnInit meets a store that is
    // really busy. It is EXPECT because leaving the test early would destroy a thread that is
    // still joinable, which ends the process.
    EXPECT_TRUE(
        zeqtest::Eventually([&] { return CountFragment(capture, fps) > 2 && CountFragment(capture, overlay) > 2; }));
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    // Counted only after UnInit has returned; calls made during it are allowed, later ones are
    // not.
    const size_t fpsCalls = CountFragment(capture, fps);
    const size_t overlayCalls = CountFragment(capture, overlay);
    Drop(t);
    // The store keeps changing both values for a while after the track went.
    const int after = rounds.load();
    // More than 50 further rounds give a callback that was left behind plenty of chances to show
    // up.
    EXPECT_TRUE(zeqtest::Eventually([&] { return rounds.load() > after + 50; }));
    // The loop ends only on this flag, so it must be set before the join.
    stop.store(true);
    store.join();
    EXPECT_EQ(CountFragment(capture, fps), fpsCalls);
    EXPECT_EQ(CountFragment(capture, overlay), overlayCalls);
}

// The exchange of capture engines is tried here with a real capture thread delivering frames, so
// it must wait for that thread before it lets the old engine go.
TEST_F(ShareTrackLifeCycleThreads, ExternalInputterWhileTheBuiltInEngineCaptures)
{
    // The library's sample allocator carries the captured frames.
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    unsigned long display = 1;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display), ZEQ_S_OK);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    const std::string frame = "CZeqLocalScreenShareTrackNew::DeliverImage";
    // A delivered frame proves that the capture thread is running before the engine is exchanged.
    EXPECT_TRUE(zeqtest::Eventually([&] { return CountFragment(capture, frame) > 0; }));
    EXPECT_EQ(zeqtest::LiveCapturers(), 1);
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(t->GetExternalInputter(&inputter), ZEQ_S_OK);
    ASSERT_NE(inputter, nullptr);
    // Checked without waiting: the capturer has to be gone by the time GetExternalInputter
    // returns.
    EXPECT_EQ(zeqtest::LiveCapturers(), 0) << "the built-in engine stopped capturing";
    // Nothing is pushed into the inputter in this test, so a higher count at the end could come
    // only from the old engine.
    const size_t frames = CountFragment(capture, frame);
    EXPECT_TRUE(t->ExternalCapturer());
    inputter->Release();
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(CountFragment(capture, frame), frames) << "no frame after the engine went";
    Drop(t);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

using zeqtest::CountingSyncController;

// Frames come on the capture thread while the application starts and
// stops the track, makes it the sync source and changes its controller.
TEST_F(ShareTrackLifeCycleThreads, CaptureThreadDeliversWhileTheTrackStartsStopsAndSyncs)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    corekit::set_external_trace_mask(1);
    // The controllers are local variables declared ahead of the track, and the track must have
    // released both before they are destroyed, as the reference counts at the end check.
    CountingSyncController first;
    CountingSyncController second;
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    unsigned long display = 1;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display), ZEQ_S_OK);
    ASSERT_EQ(t->SetSyncSource(true), ZEQ_S_OK);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Stop forgets the chosen display, so it has to be selected again for each round.
        ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display), ZEQ_S_OK);
        // Rounds 0 and 2 use the first controller and round 1 the second, so every restart comes
        // with a change of controller.
        CountingSyncController& controller = round % 2 ? second : first;
        // In round 2 the first controller already has calls from round 0, so only an increase
        // shows that the new run reaches it.
        const int before = controller.times.load();
        ASSERT_EQ(t->SetSyncController(&controller), ZEQ_S_OK);
        ASSERT_EQ(t->Start(false), ZEQ_S_OK);
        EXPECT_TRUE(zeqtest::Eventually([&] { return controller.times.load() > before; }));
        ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    }
    // Taken after the last Stop: a count that rises later would mean that a frame was still
    // delivered during UnInit or destruction.
    const int firstTimes = first.times.load();
    const int secondTimes = second.times.load();
    // As an application does: UnInit first, so that no report of the
    // encoder reaches the track while it is destroyed.
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    Drop(t);
    EXPECT_EQ(first.GetRefCount(), 0u);
    EXPECT_EQ(second.GetRefCount(), 0u);
    EXPECT_EQ(first.times.load(), firstTimes);
    EXPECT_EQ(second.times.load(), secondTimes);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

} // namespace
