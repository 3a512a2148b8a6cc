// Share sources and capture events against other threads: the capture
// engine's events on "zeq_share_capturer_cb" while the application changes
// sources and observers and stops the track, and a shared camera's frames
// and callbacks on the camera's thread while the application ends the
// camera share.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ScreenCaptureNotifySupport.h"
#include "ShareSourceSupport.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::CameraShareHarness;
using zeqtest::JournalCaptureObserver;
using zeqtest::JournalLocalVideoObserver;
using zeqtest::Notice;
using zeqtest::RaiseNotice;
using zeqtest::ScriptedShareSource;
using zeqtest::ShareEventJournal;
using ShareSourcesThreads = zeqtest::CameraShareTest;

TEST_F(ShareSourcesThreads, CaptureEventsWhileSourcesAndObserversChangeAndTheTrackStops)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    corekit::set_external_trace_mask(1);
    CameraShareHarness* t = MakeCameraShare();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SetAutoContentTypeDetect(true);
    // The raiser needs a live capturer to raise notices on, so a display is selected and the track
    // started before LiveCapturer is asked for it.
    ASSERT_EQ(t->CaptureEngine()->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    ShareEventJournal journal;
    // `kept` and `local` stay registered until the track has stopped and share the journal read at
    // the end. The spares come and go, each with a journal of its own.
    JournalCaptureObserver kept("kept", journal);
    JournalLocalVideoObserver local("local", journal);
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&kept)), ZEQ_S_OK);
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&local)), ZEQ_S_OK);
    // Sized at once and declared before the observers that write to it, so no journal moves or
    // goes away under them. `spares` is likewise filled before the loop registers its elements by
    // address.
    std::vector<ShareEventJournal> spareJournals(3);
    std::vector<JournalCaptureObserver> spares;
    for (ShareEventJournal& j : spareJournals)
        spares.emplace_back("spare", j);

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread raiser([&] {
        // The values vary with i. Event 3 packs two numbers into one: for i = 3 it carries 643 in
        // the upper 16 bits and 480 in the lower. Event 4 is raised in odd rounds with i as its
        // value, so the pair (4, 1) comes from the second round.
        for (int i = 0; !stop.load(); ++i) {
            (void)RaiseNotice(capturer, Notice(zeqtest::kStatus, 1 + i % 3), i % 2 == 0);
            (void)RaiseNotice(capturer, Notice(zeqtest::kEvent, 10, i % 4));
            (void)RaiseNotice(capturer, Notice(zeqtest::kEvent, 3, ((640 + i % 8) << 16) | 480));
            (void)RaiseNotice(capturer, Notice(zeqtest::kEvent, i % 2 ? 4 : 9, i));
            (void)RaiseNotice(capturer, Notice(zeqtest::kDisplaySize, 800, 600 + i % 4));
            (void)RaiseNotice(capturer, Notice(zeqtest::kError, static_cast<int32_t>(0x46034101)));
            // Counted after the round's last notice, so the main thread can wait for whole rounds.
            rounds.fetch_add(1);
        }
    });
    ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-0");
    ScriptedShareSource unlisted(zeq::ZeqScreenSourceType_Desktop, "424242");
    // The results are ignored because the overlap with the notices is what matters. The desktop
    // source is added after the camera in each pass, which leaves no camera chosen for the check
    // at the end.
    for (int i = 0; i < 30; ++i) {
        (void)t->AddScreenSource(&camera);
        for (JournalCaptureObserver& spare : spares)
            (void)t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&spare));
        (void)t->RemoveScreenSource(&camera);
        (void)t->AddScreenSource(&unlisted);
        bool shared = false;
        (void)t->IsDisplayShared(1ul, shared);
        for (JournalCaptureObserver& spare : spares)
            (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&spare));
        (void)t->RemoveScreenSource(&unlisted);
    }
    // Without this wait a raiser that was scheduled late could let the test pass with hardly any
    // notices raised.
    EXPECT_TRUE(zeqtest::Eventually([&] { return rounds.load() > 5; }));
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    const int stoppedAt = rounds.load();
    // At least six more rounds run against the stopped track. They still use the capturer pointer,
    // so UnInit comes only after the raiser is joined.
    EXPECT_TRUE(zeqtest::Eventually([&] { return rounds.load() > stoppedAt + 5; }));
    stop.store(true);
    raiser.join();
    // Join first, then drain: once nothing new can be raised, an idle callback thread means the
    // journal is complete.
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    const std::vector<std::string> entries = journal.Entries();
    // Raised for i = 1, right after the raiser starts, so `kept` has to be registered before that
    // thread exists.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "kept:event(4," + std::to_string(1) + ")"), entries.end());
    EXPECT_NE(
        std::find(entries.begin(), entries.end(), "local:error(" + std::to_string(0x46034101u) + ")"), entries.end());
    EXPECT_EQ(t->CameraId(), "") << "the last source was a desktop source";
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    Drop(t);
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

TEST_F(ShareSourcesThreads, CameraFramesAndCallbacksWhileTheCameraShareEnds)
{
    // Rounds 0 and 2 end the share with StopCapture, round 1 by switching to a desktop source.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        channel.Clear();
        CameraShareHarness* t = MakeCameraShareWired();
        ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
        ASSERT_EQ(t->AddScreenSource(&camera), ZEQ_S_OK);
        ASSERT_EQ(t->StartCapture(), ZEQ_S_OK);
        t->SetState(zeq::ZeqTrackState_Live);
        // Waits for a first delivery, so the share ends while frames are really flowing.
        EXPECT_TRUE(zeqtest::Eventually([&] { return zeqtest::DeliveredTo(channel) >= 1; }));
        // Taken while the engine exists and then used only as a key for raising callbacks. The
        // thread keeps using it after the share has ended, so nothing here may dereference it.
        const void* cameraEngine = t->CameraEngine();
        std::atomic<bool> stop{false};
        std::thread callbacks([&] {
            while (!stop.load()) {
                (void)kodo::testing::RaiseEngineCallback(cameraEngine, kodo::testing::EngineCallback::RuntimeDie, 1);
                (void)kodo::testing::RaiseEngineCallback(cameraEngine, kodo::testing::EngineCallback::Resume);
            }
        });
        if (round % 2 == 0) {
            ASSERT_EQ(t->StopCapture(), ZEQ_S_OK);
        } else {
            ScriptedShareSource desktop(zeq::ZeqScreenSourceType_Desktop, "1");
            (void)t->AddScreenSource(&desktop);
        }
        // Set only after the share has ended, so callbacks can arrive before, during and after the
        // teardown.
        stop.store(true);
        callbacks.join();
        // These hold before UnInit: ending the share must by itself release the camera engine and
        // the channel.
        EXPECT_EQ(t->CameraEngine(), nullptr);
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        EXPECT_EQ(channel.refs.load(), 0u) << "nothing holds the channel to deliver to it";
        t->SetState(zeq::ZeqTrackState_Stopped);
        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        Drop(t);
        EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    }
}

} // namespace
