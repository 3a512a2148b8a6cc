// The capture engine's events as a share track hears them: the capturer's
// status and user-interface state decide whether the video engine detects
// the content type; the captured size reaches the encode control; every
// other event reaches the application's capture-engine observers, errors
// its local-video-track observers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Eventually.h"
#include "ScreenCaptureNotifySupport.h"
#include "ShareSourceSupport.h"
#include "fakes/ShareEngineObserver.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::CameraShareHarness;
using zeqtest::JournalCaptureObserver;
using zeqtest::JournalLocalVideoObserver;
using zeqtest::kShareCallbackThread;
using zeqtest::Notice;
using zeqtest::RaiseNotice;
using zeqtest::ShareEventJournal;

constexpr int32_t kDetectionParam = 0x10016;

// Two capture-engine observers and a local-video observer on one journal.
class ShareTrackCaptureEvents : public zeqtest::CameraShareTest {
protected:
    void SetUp() override
    {
        CameraShareTest::SetUp();
        corekit::testing::SetSingletonThreadMode(kShareCallbackThread, corekit::testing::Thread0Mode::Manual);
    }
    void TearDown() override
    {
        CameraShareTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kShareCallbackThread, corekit::testing::Thread0Mode::Worker);
    }
    // A track with its observer groups, the recording channel and engine.
    CameraShareHarness* MakeObserved()
    {
        CameraShareHarness* t = MakeCameraShare();
        EXPECT_EQ(t->Init(7), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first)), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&second)), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&local)), ZEQ_S_OK);
        return t;
    }
    // The stand-in channel's last content-detection switch: "value" or
    // "value+extra", and how often it was given.
    std::pair<std::string, int> Detection()
    {
        for (const auto& report : kodo::testing::SourceChannels()) {
            auto it = report.params.find(kDetectionParam);
            if (it == report.params.end())
                return {"", 0};
            std::string text = std::to_string(it->second.value);
            if (it->second.data.size() == 4) {
                int32_t extra = 0;
                std::memcpy(&extra, it->second.data.data(), 4);
                text += "+" + std::to_string(extra);
            }
            return {text, it->second.sets};
        }
        return {"no channel", 0};
    }

    ShareEventJournal journal;
    JournalCaptureObserver first{"first", journal};
    JournalCaptureObserver second{"second", journal};
    JournalLocalVideoObserver local{"local", journal};
};

struct DetectionStep {
    const char* what;
    bool isStatus; // a status, else event 10 with `value`
    int32_t value;
    const char* sent; // the switch the channel holds afterwards
    int sets;         // how often it was given so far
};

TEST_F(ShareTrackCaptureEvents, ContentDetectionFollowsStatusAndUserInterfaceState)
{
    const DetectionStep steps[] = {
        {"paused", true, 3, "0", 1},
        {"capturing again", true, 2, "1", 2},
        {"a menu open", false, 1, "0+1", 3},
        {"capturing with the menu open", true, 2, "0+1", 4},
        {"paused with the menu open", true, 3, "0", 5},
        {"menu closed while paused", false, 0, "0", 6},
        {"capturing", true, 2, "1", 7},
        {"the other bit", false, 2, "0+1", 8},
        {"a bit the track does not read", false, 4, "1", 9},
    };
    CameraShareHarness* t = MakeObserved();
    t->SetAutoContentTypeDetect(true);
    for (const DetectionStep& s : steps) {
        SCOPED_TRACE(s.what);
        journal.Clear();
        const ZEQRESULT ret =
            s.isStatus ? t->OnCaptureStatusChanged(&engine, static_cast<zeq::ZeqExternalCapturerStatus>(s.value))
                       : t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(10), s.value, nullptr);
        EXPECT_EQ(ret, ZEQ_S_OK);
        EXPECT_EQ(Detection(), std::make_pair(std::string(s.sent), s.sets));
        const std::string status = "status(" + std::to_string(s.value) + ")";
        const std::vector<std::string> told =
            s.isStatus ? std::vector<std::string>{"first:" + status, "second:" + status} : std::vector<std::string>{};
        EXPECT_EQ(journal.Entries(), told) << "event 10 is the track's own";
    }
    EXPECT_TRUE(HasLine("_UpdateCaptureContentAutoDetectionStatus status = 2 uiEvent = 4", t));
    EXPECT_EQ(t->CaptureStatus(), 2);
    EXPECT_EQ(t->CaptureUiEvent(), 4u);

    t->SetAutoContentTypeDetect(false);
    journal.Clear();
    EXPECT_EQ(t->OnCaptureStatusChanged(&engine, static_cast<zeq::ZeqExternalCapturerStatus>(3)), ZEQ_S_OK);
    EXPECT_EQ(t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(10), 1, nullptr), ZEQ_S_OK);
    EXPECT_EQ(Detection(), std::make_pair(std::string("1"), 9)) << "detection off: the channel hears nothing";
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first:status(3)", "second:status(3)"}));
    EXPECT_EQ(t->CaptureStatus(), 3) << "the values are kept all the same";
    EXPECT_EQ(t->CaptureUiEvent(), 1u);
}

TEST_F(ShareTrackCaptureEvents, EveryOtherEventIsPassedOnWithItsNotifier)
{
    CameraShareHarness* t = MakeObserved();
    zeq::_tagSize size{800, 600};
    int64_t windows[2] = {11, 12};
    EXPECT_EQ(t->OnCaptureDisplaySizeChanged(&engine, size), ZEQ_S_OK);
    EXPECT_EQ(t->OnCapturePositionChanged(&engine, 1, 2, 3, 4), ZEQ_S_OK);
    EXPECT_EQ(t->OnCapturedWindowChanged(&engine, windows, 2), ZEQ_S_OK);
    EXPECT_EQ(t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(7), 9, nullptr), ZEQ_S_OK);
    EXPECT_EQ(t->OnError(&engine, static_cast<ZEQRESULT>(0x46034101)), ZEQ_S_OK);
    EXPECT_EQ(t->OnError(nullptr, static_cast<ZEQRESULT>(0x46034109)), ZEQ_S_OK);
    EXPECT_EQ(
        journal.Entries(),
        (std::vector<std::string>{
            "first:display(800x600)", "second:display(800x600)", "first:position(1,2,3,4)", "second:position(1,2,3,4)",
            "first:windows(2)", "second:windows(2)", "first:event(7,9)", "second:event(7,9)",
            "local:error(" + std::to_string(0x46034101u) + ")", "local:error(" + std::to_string(0x46034109u) + ")"}))
        << "errors reach the local-video observers only";
    const std::vector<const void*> notifiers = journal.Notifiers();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(notifiers[i], static_cast<const void*>(&engine)) << i;
    EXPECT_EQ(notifiers[8], nullptr) << "the error code only";
    EXPECT_EQ(t->SourceHeight(), 600) << "the display size reached the encode control first";
}

// The source channel's "capture size too small" reaches the local-video
// observers as the capture's error; its other errors reach nobody.
TEST_F(ShareTrackCaptureEvents, TheChannelsCaptureSizeErrorReachesTheLocalObservers)
{
    CameraShareHarness* t = MakeObserved();
    EXPECT_EQ(t->OnVideoSourceChannelError(0x46034108u, 1), ZEQ_S_OK);
    EXPECT_EQ(t->OnVideoSourceChannelError(0x46034109u, 2), ZEQ_S_OK);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"local:error(" + std::to_string(0x46034109u) + ")"}));
    EXPECT_EQ(journal.Notifiers(), (std::vector<const void*>{nullptr}));
}

TEST_F(ShareTrackCaptureEvents, CapturedSizeGoesToTheEncodeControlOnly)
{
    CameraShareHarness* t = MakeObserved();
    t->SetFpsMax(15);
    EXPECT_EQ(
        t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(3), (1920 << 16) | 1080, nullptr), ZEQ_S_OK);
    EXPECT_EQ(t->CaptureSourceWidth(), 1920);
    EXPECT_EQ(t->SourceHeight(), 1080);
    t->OnCaptureDimensionsChanged(1280, 720);
    EXPECT_EQ(t->CaptureSourceWidth(), 1280);
    EXPECT_EQ(t->SourceHeight(), 720);
    EXPECT_TRUE(journal.Entries().empty());
}

// Without observer groups (before Init) the track's own reaction happens
// and the pass-on answers that nobody could be told.
TEST_F(ShareTrackCaptureEvents, ResultsWithoutObserverGroups)
{
    CameraShareHarness* t = MakeCameraShareWired();
    zeq::_tagSize size{640, 480};
    int64_t window = 5;
    EXPECT_EQ(t->OnCaptureStatusChanged(&engine, static_cast<zeq::ZeqExternalCapturerStatus>(3)), ZEQ_E_FAIL);
    EXPECT_EQ(t->CaptureStatus(), 3);
    EXPECT_EQ(t->OnCaptureDisplaySizeChanged(&engine, size), ZEQ_E_FAIL);
    EXPECT_EQ(t->SourceHeight(), 480);
    EXPECT_EQ(t->OnCapturePositionChanged(&engine, 0, 0, 1, 1), ZEQ_E_FAIL);
    EXPECT_EQ(t->OnCapturedWindowChanged(&engine, &window, 1), ZEQ_E_FAIL);
    EXPECT_EQ(t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(7), 0, nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(t->OnError(&engine, ZEQ_E_FAIL), ZEQ_E_FAIL);
    EXPECT_EQ(t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(10), 1, nullptr), ZEQ_S_OK);
    EXPECT_EQ(t->OnCaptureEvent(&engine, static_cast<zeq::ZeqShareCaptureEvent>(3), (8 << 16) | 6, nullptr), ZEQ_S_OK);
}

// The real capture engine over the framework stand-in: its events come on
// "zeq_share_capturer_cb" (stepped by hand here), the track's own 104 on
// the thread that starts the capture.
TEST_F(ShareTrackCaptureEvents, EventsThroughTheCaptureEngine)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    CameraShareHarness* t = MakeObserved();
    t->SetAutoContentTypeDetect(true);
    t->SetContentType(static_cast<zeq::ZeqContentType>(2));
    zeq::IZeqScreenCaptureEngine* const captureEngine = t->CaptureEngine();
    ASSERT_EQ(captureEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    // The capturer tells its own start from its thread; wait for it.
    auto told = [this](const std::string& entry) {
        (void)corekit::testing::RunSingletonThreadQueue(kShareCallbackThread);
        const std::vector<std::string> all = journal.Entries();
        return std::find(all.begin(), all.end(), entry) != all.end();
    };
    EXPECT_TRUE(zeqtest::Eventually([&] { return told("second:status(2)"); }));
    std::vector<std::string> entries = journal.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "first:event(104,2)");
    EXPECT_EQ(journal.Notifiers().front(), t->TrackNotifier()) << "the track raised it";
    journal.Clear();

    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kStatus, 3)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kEvent, 3, (1920 << 16) | 1080)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kEvent, 10, 1)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kEvent, 9, 5)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kError, static_cast<int32_t>(0x46034102))), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kStatus, 1)), 0);
    EXPECT_TRUE(journal.Entries().empty()) << "nothing before the callback thread runs";
    (void)corekit::testing::RunSingletonThreadQueue(kShareCallbackThread);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"first:status(3)", "second:status(3)", "first:event(9,5)", "second:event(9,5)",
                                        "local:error(" + std::to_string(0x46034102u) + ")", "first:status(2)",
                                        "second:status(2)"}));
    for (size_t i : {0, 1, 2, 3, 5, 6})
        EXPECT_EQ(journal.Notifiers()[i], static_cast<const void*>(captureEngine)) << i;
    EXPECT_EQ(Detection().first, "0+1") << "capturing again, with the user-interface state set";
    EXPECT_EQ(t->CaptureSourceWidth(), 1920);

    // Event 4 comes at once on the framework's thread.
    journal.Clear();
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kEvent, 4, 1)), 0);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first:event(4,1)", "second:event(4,1)"}));
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    (void)corekit::testing::RunSingletonThreadQueue(kShareCallbackThread);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

// Observers are told which object raised an event as its notifier view,
// and ask it with QueryInterface what else it is: only a capture engine
// answers for the capture-engine interface.
static_assert(std::is_same_v<decltype(&zeq::IZeqScreenCaptureEngineEventObserver::OnCaptureEvent),
                             ZEQRESULT (zeq::IZeqScreenCaptureEngineEventObserver::*)(
                                 zeq::IZeqMediaEventNotifier*, zeq::ZeqShareCaptureEvent, int32_t, void*)>,
              "the notifier is typed as what it is");

TEST_F(ShareTrackCaptureEvents, EachNotifierAnswersForWhatItIs)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    CameraShareHarness* t = MakeObserved();
    zeqtest::RecordingCaptureEventObserver asking;
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&asking)), ZEQ_S_OK);
    zeq::IZeqScreenCaptureEngine* const captureEngine = t->CaptureEngine();
    ASSERT_EQ(captureEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    ASSERT_EQ(RaiseNotice(capturer, Notice(zeqtest::kEvent, 4, 1)), 0);
    const auto events = asking.Events();
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[0].event, 104);
    ASSERT_EQ(events[1].event, 4);

    struct Case {
        const char* name;
        zeq::IZeqMediaEventNotifier* notifier;
        ZEQRESULT engineAnswer;
        void* engineView;
        const void* notifierView;
    };
    const Case cases[] = {
        {"the track's own event", events[0].notifier, ZEQ_E_NOINTERFACE, nullptr, t->TrackNotifier()},
        {"the capture engine's event", events[1].notifier, ZEQ_S_OK, captureEngine,
         static_cast<zeq::IZeqMediaEventNotifier*>(captureEngine)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.notifier, nullptr);
        EXPECT_EQ(static_cast<const void*>(c.notifier), c.notifierView);
        void* engine = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.notifier->QueryInterface(zeq::IID_IZeqScreenCaptureEngine, &engine), c.engineAnswer);
        EXPECT_EQ(engine, c.engineView);
        if (engine)
            static_cast<zeq::IZeqScreenCaptureEngine*>(engine)->Release();
    }
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    (void)corekit::testing::RunSingletonThreadQueue(kShareCallbackThread);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

} // namespace
