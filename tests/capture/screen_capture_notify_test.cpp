#include <gtest/gtest.h>

#include <thread>

#include "Eventually.h"
#include "ScreenCaptureNotifySupport.h"

namespace {

using zeqtest::kDisplaySize;
using zeqtest::kError;
using zeqtest::kEvent;
using zeqtest::kPosition;
using zeqtest::kShareCallbackThread;
using zeqtest::kStatus;
using zeqtest::kWindows;
using zeqtest::LiveCapturer;
using zeqtest::Notice;
using zeqtest::RaiseNotice;
using zeqtest::ScreenCaptureNotifyTest;

using Calls = std::vector<std::string>;

int HandledEvents(int32_t* event = nullptr, int32_t* data = nullptr)
{
    auto fn = zeqtest::DeskcastControl<deskcast::testing::HandledCaptureEventFn>("DeskcastTesting_HandledCaptureEvent");
    return fn ? fn(event, data, nullptr) : -1;
}

std::string EventLine(const char* name, int event, int data)
{
    return std::string("CZeqDkScreenCaptureEngine::") + name + ",eventType=" + std::to_string(event) +
           ",eventData=" + std::to_string(data) + ",eventDetailData=" + zeqtest::Hex(nullptr);
}

TEST_F(ScreenCaptureNotifyTest, CaptureEventsGoAtOnceOrThroughTheCallbackThread)
{
    struct Row {
        int event;
        int data;
        bool atOnce;
        bool logged;
        bool toFramework;
    };
    const Row rows[] = {
        {2, 7, true, false, false},    {4, 8, true, true, false},        {1007, 9, true, true, false},
        {6, 1, false, false, false},   {3, 0x50004, false, true, false}, {1005, 2, false, true, true},
        {1003, 11, false, true, true}, {1006, 4, false, true, false},
    };
    zeq::IShareCaptureEngine* capturer = DesktopCapturer();
    const std::thread::id me = std::this_thread::get_id();
    for (const Row& row : rows) {
        SCOPED_TRACE("event " + std::to_string(row.event));
        corekit::testing::TraceCapture capture;
        m_observer.Clear();
        const int handledBefore = HandledEvents();
        ASSERT_EQ(RaiseNotice(capturer, Notice(kEvent, row.event, row.data)), 0);
        const std::string told = "event " + std::to_string(row.event) + " data " + std::to_string(row.data);
        EXPECT_EQ(m_observer.Calls(), (row.atOnce ? Calls{told} : Calls{})) << "before the sink returned";
        EXPECT_EQ(corekit::testing::PendingSingletonThreadEvents(kShareCallbackThread), row.atOnce ? 0 : 1);
        RunCallbacks();
        EXPECT_EQ(m_observer.Calls(), Calls{told});
        if (row.atOnce) {
            EXPECT_EQ(m_observer.Threads(), std::vector<std::thread::id>{me});
        }
        EXPECT_EQ(capture.Has(Share(EventLine("OnCaptureEvent", row.event, row.data))), row.logged);
        EXPECT_EQ(capture.Has(Share(EventLine("OnCaptureEvent::fireEvent", row.event, row.data))), row.logged);
        int32_t event = 0, data = 0;
        EXPECT_EQ(HandledEvents(&event, &data), handledBefore + (row.toFramework ? 1 : 0));
        if (row.toFramework) {
            EXPECT_EQ(event, row.event);
            EXPECT_EQ(data, row.data);
        }
    }
    corekit::testing::TraceCapture capture;
    m_observer.Clear();
    const int handledBefore = HandledEvents();
    ASSERT_EQ(RaiseNotice(capturer, Notice(kEvent, 1001, 3)), 0);
    RunCallbacks();
    EXPECT_TRUE(m_observer.Calls().empty()) << "1001 is ignored";
    EXPECT_FALSE(capture.Contains("eventType=1001"));
    EXPECT_EQ(HandledEvents(), handledBefore);
}

TEST_F(ScreenCaptureNotifyTest, TheEnginesOwnEvent5ArrivesOnTheCallbackThread)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_TRUE(m_observer.Calls().empty());
    EXPECT_EQ(RunCallbacks(), 1);
    EXPECT_EQ(m_observer.Calls(), Calls{"event 5 data 2"}) << "the share type as data";
}

TEST_F(ScreenCaptureNotifyTest, AGhostFilterOnAWindowCapturerBecomesAStreamError)
{
    ASSERT_EQ(m_pEngine->AddSharedWindow(reinterpret_cast<void*>(0x1001)), ZEQ_S_OK);
    RunCallbacks();
    m_observer.Clear();
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(RaiseNotice(LiveCapturer(), Notice(kEvent, 1006, 4)), 0);
    RunCallbacks();
    EXPECT_EQ(m_observer.Calls(), Calls{"event 1003 data -3817"});
    int32_t event = 0, data = 0;
    EXPECT_EQ(HandledEvents(&event, &data), 1);
    EXPECT_EQ(event, 1003);
    EXPECT_EQ(data, -3817);
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnCaptureEvent, [Ghost Filter] received for Window "
                                  "Share, triggerring stop")));
}

TEST_F(ScreenCaptureNotifyTest, AStreamErrorOfAPickedShareMayBeVital)
{
    zeq::IShareCaptureEngine* capturer = DesktopCapturer();
    const std::string line = "CZeqDkScreenCaptureEngine::OnCaptureEvent, SHARE_CAPTURE_EVENT_SCREEN_STREAM_ERROR ";
    {
        corekit::testing::TraceCapture capture;
        ASSERT_EQ(RaiseNotice(capturer, Notice(kEvent, 1003, -3810)), 0);
        RunCallbacks();
        EXPECT_EQ(m_observer.Calls(), Calls{"event 1003 data -3810"}) << "no sequence: no error";
        EXPECT_FALSE(capture.Contains("SHARE_CAPTURE_EVENT_SCREEN_STREAM_ERROR"));
    }
    ASSERT_EQ(m_pEngine->SetShareableContentFilterSeq(0x42), ZEQ_S_OK);
    struct Row {
        int data;
        bool vital;
    };
    for (const Row& row : {Row{-3810, true}, Row{-3817, false}, Row{10009, true}, Row{-3800, false}}) {
        SCOPED_TRACE(row.data);
        m_observer.Clear();
        corekit::testing::TraceCapture capture;
        ASSERT_EQ(RaiseNotice(capturer, Notice(kEvent, 1003, row.data)), 0);
        RunCallbacks();
        const std::string told = "event 1003 data " + std::to_string(row.data);
        EXPECT_EQ(m_observer.Calls(), (row.vital ? Calls{told, "error 0x46034101"} : Calls{told}));
        EXPECT_TRUE(
            capture.Has(Share(line + std::to_string(row.data) + " received, " + (row.vital ? "VITAL" : "not VITAL"))));
    }
}

TEST_F(ScreenCaptureNotifyTest, NotificationsReachTheObserversTranslated)
{
    zeq::IShareCaptureEngine* capturer = DesktopCapturer();
    struct Row {
        deskcast::testing::NoticeRequest notice;
        Calls told;
    };
    const long windows[] = {0x1001, 0x1003};
    deskcast::testing::NoticeRequest list = Notice(kWindows);
    list.windows = windows;
    list.count = 2;
    deskcast::testing::NoticeRequest empty = Notice(kWindows);
    empty.windows = windows;
    deskcast::testing::NoticeRequest nullList = Notice(kWindows);
    nullList.count = 3;
    const Row rows[] = {
        {Notice(kStatus, 1), {"status 2"}},
        {Notice(kStatus, 2), {"status 6"}},
        {Notice(kStatus, 3), {"status 3"}},
        {Notice(kStatus, 4), {"status 7"}},
        {Notice(kStatus, 0), {}},
        {Notice(kStatus, 5), {}},
        {Notice(kError, static_cast<int32_t>(0x46034102)), {"error 0x46034102"}},
        {Notice(kError, static_cast<int32_t>(0x46034103)), {"error 0x46034103"}},
        {Notice(kError, static_cast<int32_t>(0x46034104)), {"error 0x46004001"}},
        {Notice(kError, 5), {"error 0x46004001"}},
        {Notice(kPosition, 10, 20, 300, 400), {"position 10,20,300,400"}},
        {list, {"windows 2: 4097 4099"}},
        {empty, {"windows null 0"}},
        {nullList, {"windows null 0"}},
        {Notice(kDisplaySize, 640, 480), {"size 640x480"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.notice.kind) + " a " + std::to_string(row.notice.a));
        m_observer.Clear();
        ASSERT_EQ(RaiseNotice(capturer, row.notice), 0);
        EXPECT_TRUE(m_observer.Calls().empty()) << "told on the callback thread";
        EXPECT_EQ(RunCallbacks(), row.told.empty() ? 0 : 1);
        EXPECT_EQ(m_observer.Calls(), row.told);
    }
}

TEST_F(ScreenCaptureNotifyTest, NotificationLinesAndTheNewestDisplaySize)
{
    zeq::IShareCaptureEngine* capturer = DesktopCapturer();
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(RaiseNotice(capturer, Notice(kDisplaySize, 100, 50)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kDisplaySize, 200, 80), true), 0) << "from the capture thread";
    EXPECT_EQ(RunCallbacks(), 2);
    EXPECT_EQ(m_observer.Calls(), (Calls{"size 200x80", "size 200x80"})) << "each told the newest size";
    ASSERT_EQ(RaiseNotice(capturer, Notice(kStatus, 2)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kError, 5)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kPosition, 1, 2, 3, 4)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kWindows)), 0);
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnCaptureDisplaySizeChanged,width=100,height=50")));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnCaptureStatusChanged,eZeqExternalCapturerStatus=6")));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnError, errorcode=5")));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnCapturePositionChanged,x=1,y=2,width=3,height=4")));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::OnCapturedWindowChanged")));
}

TEST_F(ScreenCaptureNotifyTest, WithoutCallbackThreadOrQueueNotificationsAreLost)
{
    corekit::testing::TraceCapture capture;
    zeq::IShareCaptureEngineSink* sink = Impl();
    sink->OnCaptureStatusChanged(zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING);
    EXPECT_EQ(corekit::testing::PendingSingletonThreadEvents(kShareCallbackThread), 0);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    RunCallbacks();
    EXPECT_EQ(m_observer.Calls(), Calls{"event 5 data 2"}) << "the status before the first capturer is lost";
    sink->OnCaptureEvent(static_cast<zeq::ZeqShareCaptureEvent>(4), 1, nullptr);
    EXPECT_EQ(m_observer.Calls(), (Calls{"event 5 data 2", "event 4 data 1"}));
}

class ScreenCaptureNoQueueTest : public ScreenCaptureNotifyTest {
protected:
    corekit::testing::Thread0Mode CallbackThreadMode() const override { return corekit::testing::Thread0Mode::NoQueue; }
};

TEST_F(ScreenCaptureNoQueueTest, AThreadWithoutQueueRaisesTheAssertion)
{
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(RaiseNotice(LiveCapturer(), Notice(kStatus, 1)), 0);
    const auto lines = capture.Lines();
    const int asserted = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.module == "COREKIT" && l.level == 0 &&
               l.text.find("Assert failed: pEventQueue != NULL") != std::string::npos;
    }));
    EXPECT_EQ(asserted, 2) << "the engine's event 5 and the status";
    EXPECT_TRUE(m_observer.Calls().empty());
}

TEST_F(ScreenCaptureNotifyTest, SharingQueriesAnswerFromTheCapturer)
{
    bool flag = true;
    uint32_t count = 9;
    void* region = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_pEngine->IsDesktopSharing(flag), ZEQ_E_FAIL);
    EXPECT_TRUE(flag) << "not written";
    EXPECT_EQ(m_pEngine->IsApplicationShared(101, flag), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->IsWindowShared(reinterpret_cast<void*>(0x1001), flag), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->IsDisplayShared(1ul, flag), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->GetSharedAppCount(count), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->CopySharedRegionForRemoteControl(&region), ZEQ_E_FAIL);
    char report[8] = "xyz";
    EXPECT_EQ(m_pEngine->GetShareHostCrashReport(report, sizeof report), ZEQ_S_OK);
    EXPECT_STREQ(report, "xyz") << "nobody to ask";
    EXPECT_EQ(m_pEngine->Refresh(), ZEQ_S_OK);

    ASSERT_EQ(m_pEngine->AddSharedProcess(101), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddSharedWindow(reinterpret_cast<void*>(0x1003)), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(2ul), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->IsApplicationShared(101, flag), ZEQ_S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_pEngine->IsApplicationShared(102, flag), ZEQ_S_OK);
    EXPECT_FALSE(flag);
    EXPECT_EQ(m_pEngine->IsWindowShared(reinterpret_cast<void*>(0x1003), flag), ZEQ_S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_pEngine->IsWindowShared(reinterpret_cast<void*>(0x1002), flag), ZEQ_S_OK);
    EXPECT_FALSE(flag);
    EXPECT_EQ(m_pEngine->IsDisplayShared(2ul, flag), ZEQ_S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_pEngine->IsDisplayShared(0x100000002ul, flag), ZEQ_S_OK);
    EXPECT_TRUE(flag) << "the display id is cut to 32 bits";
    EXPECT_EQ(m_pEngine->GetSharedAppCount(count), ZEQ_S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(m_pEngine->CopySharedRegionForRemoteControl(&region), ZEQ_E_FAIL) << "no remote control here";
    EXPECT_EQ(m_pEngine->GetShareHostCrashReport(report, sizeof report), ZEQ_S_OK);
    EXPECT_STREQ(report, "");
}

// Over the stand-in's own capture threads and a real callback thread.
class ScreenCaptureNotifyLiveTest : public ScreenCaptureNotifyTest {
protected:
    corekit::testing::Thread0Mode CallbackThreadMode() const override { return corekit::testing::Thread0Mode::Worker; }
};

TEST_F(ScreenCaptureNotifyLiveTest, ADesktopCaptureTellsItsStatusAndSize)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(2ul), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw("status 2"); }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw("size 1280x720"); }));
    EXPECT_TRUE(
        zeqtest::Eventually([&] { return m_observer.Saw("event 3 data " + std::to_string((1280 << 16) | 720)); }));
    ASSERT_EQ(m_pEngine->Pause(), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw("status 3"); }));
}

TEST_F(ScreenCaptureNotifyLiveTest, AMovedSharedWindowAndItsClosingAreTold)
{
    ASSERT_EQ(m_pEngine->AddSharedWindow(reinterpret_cast<void*>(0x1002)), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    ASSERT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw("status 2"); }));
    auto move = zeqtest::DeskcastControl<deskcast::testing::MoveWindowFn>("DeskcastTesting_MoveWindow");
    auto info = zeqtest::DeskcastControl<deskcast::testing::WindowInfoFn>("DeskcastTesting_WindowInfo");
    auto close = zeqtest::DeskcastControl<deskcast::testing::CloseWindowFn>("DeskcastTesting_CloseWindow");
    zeq::TAVRect rect{};
    ASSERT_EQ(info(0x1002, &rect, nullptr), 0);
    ASSERT_EQ(move(0x1002, 33, 44), 0);
    const std::string moved =
        "position 33,44," + std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top);
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw(moved); }));
    ASSERT_EQ(close(0x1002), 0);
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_observer.Saw("status 7"); }));
}

TEST_F(ScreenCaptureNotifyLiveTest, AnApplicationShareTellsTheWindowsItCaptures)
{
    ASSERT_EQ(m_pEngine->AddSharedProcess(103), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    auto calls = [&] {
        for (const std::string& c : m_observer.Calls())
            if (c.compare(0, 8, "windows ") == 0)
                return c;
        return std::string();
    };
    ASSERT_TRUE(zeqtest::Eventually([&] { return !calls().empty(); }));
    EXPECT_EQ(calls(), "windows 1: 4099");
}

} // namespace
