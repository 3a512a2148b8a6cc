// The local screen-share track under torture: application threads loop over
// the control calls while the capture stand-in captures on its own thread
// and the source channel encodes, and observers call back into the track or
// its engine from their events, and UnInit runs against the control calls.
// A call that never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineSessionSupport.h"
#include "ShareTrackSupport.h"
#include "TortureSupport.h"
#include "fakes/RtpTestSupport.h"
#include "fakes/ShareEngineObserver.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqScreenShareStatistics.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::Torture;
using zeqtest::TortureCall;
using ShareTrackCapturerThreads = zeqtest::ShareTrackLibraryTest;

// The performance control reads the capture engine on the video engine's
// thread while the application switches to the external inputter and back.
TEST_F(ShareTrackCapturerThreads, PerformanceReportsWhileTheEngineIsReplaced)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    t->SetContentChangePoint(1);
    std::atomic<bool> stop{false};
    std::thread reports([&] {
        while (!stop.load())
            (void)t->OnNewShareDpcStatus(1u, 1'000'000u);
    });
    Torture({}).Watched("GetExternalInputter and the switch back", [&] {
        for (int round = 0; round < 2000; ++round) {
            zeq::IZeqExternalInputter* inputter = nullptr;
            ASSERT_EQ(t->GetExternalInputter(&inputter), ZEQ_S_OK);
            inputter->Release();
            t->SetExternalCapturer(false);
            ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
        }
    });
    stop.store(true);
    reports.join();
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

// The camera's thread and a statistics read bring the frame estimate up to
// date at once: each whole second is counted once.
TEST_F(ShareTrackCapturerThreads, TheCameraEstimateCountsAnIntervalOnce)
{
    ShareTrackHarness* t = Make();
    corekit::testing::SetMockTime(11'000'000ull);
    int doubled = 0;
    for (int round = 0; round < 2000; ++round) {
        t->StartCameraEstimate(1000, 5);
        std::atomic<int> ready{0};
        auto update = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            t->UpdateCameraEstimate();
        };
        std::thread other(update);
        update();
        other.join();
        doubled += t->CameraEstimate() == 50u ? 0 : 1;
    }
    corekit::testing::ClearMockTime();
    EXPECT_EQ(doubled, 0);
}

// An observer of the track's capture events that calls back into the track
// and its engine, and stops the track, from the event's thread.
class CallingBackObserver : public zeqtest::RecordingCaptureEventObserver {
public:
    explicit CallingBackObserver(zeq::IZeqLocalScreenShareTrack* track) : m_track(track) {}
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier* notifier, zeq::ZeqShareCaptureEvent event, int32_t data,
                             void* detail) override
    {
        (void)RecordingCaptureEventObserver::OnCaptureEvent(notifier, event, data, detail);
        uint8_t value = 0;
        (void)m_track->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &value, 1);
        bool shared = false;
        (void)m_track->IsDisplayShared(1ul, shared);
        // The notifier is the engine, or the track for the events it raises.
        void* view = nullptr;
        if (notifier && notifier->QueryInterface(zeq::IID_IZeqScreenCaptureEngine, &view) == ZEQ_S_OK && view) {
            auto* engine = static_cast<zeq::IZeqScreenCaptureEngine*>(view);
            (void)engine->GetCaptureFps();
            engine->Release();
        }
        return ZEQ_S_OK;
    }

private:
    zeq::IZeqLocalScreenShareTrack* const m_track;
};

// Two tracks in a screen-share session capture the generated desktop while
// the calls run on them; one slot's track is now and then uninitialised and
// replaced.
class ShareTrackTortureThreads : public zeqtest::ProcessDefaultsTest {
protected:
    struct Box {
        explicit Box(zeq::IZeqLocalScreenShareTrack* made) : track(made), observer(made) {}
        // The observer goes with the box: it leaves the track first, which
        // another holder may keep a while.
        ~Box()
        {
            (void)track->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer));
            track->Release();
        }
        Box(const Box&) = delete;
        Box& operator=(const Box&) = delete;
        zeq::IZeqLocalScreenShareTrack* const track;
        CallingBackObserver observer;
    };
    using BoxRef = std::shared_ptr<Box>;
    static constexpr size_t kTracks = 2;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(zeqtest::OpenEngineSession(zeq::ZeqSessionType_ScreenShare, &transport, engine, session));
        corekit::set_external_trace_mask(1);
        for (size_t i = 0; i < kTracks; ++i)
            std::atomic_store(&slots[i], MakeBox());
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots) {
                const BoxRef box = std::atomic_exchange(&slot, BoxRef());
                if (box) {
                    (void)session->RemoveTrack(box->track);
                    (void)box->track->UnInit();
                }
            }
        });
        session->Release();
        engine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    BoxRef MakeBox()
    {
        zeq::IZeqLocalScreenShareTrack* made = nullptr;
        EXPECT_EQ(engine->CreateLocalScreenShareTrack(&made), ZEQ_S_OK);
        auto box = std::make_shared<Box>(made);
        EXPECT_EQ(session->AddTrack(made), ZEQ_S_OK);
        zeq::_tagRect portion{0, 0, 320, 180};
        (void)made->SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &portion, sizeof portion);
        (void)made->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&box->observer));
        (void)made->Start(false);
        return box;
    }
    BoxRef Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }
    static ZEQRESULT SendShareOption(zeq::IZeqLocalScreenShareTrack* track, uint32_t id, uint8_t value)
    {
        zeq::ZeqShareTrackOptionData data{static_cast<zeq::ZeqShareConfigOption>(id), &value, 1};
        return track->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, sizeof data);
    }

    std::vector<TortureCall> Calls()
    {
        auto on = [this](void (*call)(Box&, uint32_t)) {
            return [this, call](uint32_t round) { call(*Pick(round), round); };
        };
        return {
            {"Start", on([](Box& b, uint32_t) { (void)b.track->Start(false); })},
            {"Stop", on([](Box& b, uint32_t) { (void)b.track->Stop(); })},
            {"SelectSharedDisplay/SelectSharedPortion", on([](Box& b, uint32_t round) {
                 unsigned long display = 1;
                 (void)b.track->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display);
                 zeq::_tagRect portion{0, 0, 160 + static_cast<int32_t>(round % 2) * 160, 180};
                 (void)b.track->SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &portion, sizeof portion);
             })},
            {"SendEvent(UpLinkStat, ForceKeyFrame)", on([](Box& b, uint32_t round) {
                 zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 4, 300000 + round % 5 * 100000, 0};
                 (void)b.track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat);
                 uint8_t instant = 1;
                 (void)b.track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &instant, 1);
             })},
            {"GetExternalInputter/switch back", on([](Box& b, uint32_t) {
                 zeq::IZeqExternalInputter* inputter = nullptr;
                 if (b.track->GetExternalInputter(&inputter) == ZEQ_S_OK && inputter) {
                     inputter->Release();
                 }
                 (void)b.track->Stop();
                 (void)SendShareOption(b.track, 0x80000010u, 1);
             })},
            {"AddObserver/RemoveObserver", on([](Box& b, uint32_t) {
                 auto* observer = static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&b.observer);
                 (void)b.track->RemoveObserver(observer);
                 (void)b.track->AddObserver(observer);
             })},
            {"GetStatistics/GetOption", on([](Box& b, uint32_t) {
                 zeq::_tagScreenShareStatistics statistics{};
                 (void)b.track->GetStatistics(statistics, false);
                 uint8_t value = 0;
                 (void)b.track->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &value, 1);
             })},
            {"RemoveTrack/AddTrack", [this](uint32_t round) {
                 const BoxRef box = Pick(round);
                 (void)session->RemoveTrack(box->track);
                 (void)session->AddTrack(box->track);
             }},
            {"Release of a replaced track", [this](uint32_t round) {
                 // The last of the threads still calling it releases it.
                 const BoxRef old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
                 (void)session->RemoveTrack(old->track);
             }},
        };
    }

    zeqtest::CapturingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    BoxRef slots[kTracks];
};

TEST_F(ShareTrackTortureThreads, ControlCallsWhileTheDesktopIsCaptured)
{
    Torture torture(Calls());
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

// UnInit on one application thread gives the source channel back to the
// engine while the option calls on others hand settings to it.
TEST_F(ShareTrackTortureThreads, UnInitAgainstControlCalls)
{
    auto on = [this](void (*call)(zeq::IZeqLocalScreenShareTrack*, uint32_t)) {
        return [this, call](uint32_t round) { call(Pick(round)->track, round); };
    };
    // The application runs one UnInit at a time; the calls run beside it.
    std::mutex lifecycle;
    std::vector<TortureCall> calls = {
        {"UnInit",
         [&](uint32_t round) {
             const BoxRef box = Pick(round);
             const std::lock_guard<std::mutex> serialised(lifecycle);
             (void)box->track->UnInit();
         }},
        {"SetOption(TemporalLayerNum)", on([](zeq::IZeqLocalScreenShareTrack* track, uint32_t round) {
             uint32_t layers = 1 + round % 3;
             (void)track->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &layers, sizeof layers);
         })},
        {"SetOption(EnableAutoContentTypeDetect)", on([](zeq::IZeqLocalScreenShareTrack* track, uint32_t round) {
             bool detect = round % 2 == 0;
             (void)track->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &detect, sizeof detect);
         })},
        {"SendEvent(UpLinkStat)", on([](zeq::IZeqLocalScreenShareTrack* track, uint32_t round) {
             zeq::ZeqTrackUpLinkStat stat{1, 2, 3, 4, 300000 + round % 5 * 100000, 0};
             (void)track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, &stat, sizeof stat);
         })},
        {"Release of a replaced track", [this](uint32_t round) {
             const BoxRef old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
             (void)session->RemoveTrack(old->track);
         }},
    };
    Torture torture(calls);
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
