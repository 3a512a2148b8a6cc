#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Eventually.h"
#include "ScreenSourceTestSupport.h"
#include "TraceLines.h"
#include "ZeqDkScreenSourceEnumerator.h"
#include "ZeqDkScreenSourceFilter.h"
#include "corekit/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqWindowEnumerator.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::DeskcastControl;
using zeqtest::ListedNames;
using zeqtest::RecordingSourceObserver;
using zeqtest::ScreenCaptureEngineTest;
using zeqtest::TellSourceEvent;

using Names = std::vector<std::string>;

constexpr int32_t kApplications = 1;

// An enumerator over the framework stand-in's synthetic desktop, with an
// observer.
class ScreenSourceEnumeratorTest : public ScreenCaptureEngineTest {
protected:
    void TearDown() override
    {
        if (m_pList)
            m_pList->Release();
        m_pList = nullptr;
        ScreenCaptureEngineTest::TearDown();
    }
    zeq::IZeqScreenSourceEnumerator* Make(zeq::ZeqScreenSourceType type, bool autoUpdate = true)
    {
        m_pList = zeq::ZeqCreateScreenSourceEnumerator(type, autoUpdate);
        EXPECT_NE(m_pList, nullptr);
        if (m_pList) {
            EXPECT_EQ(m_pList->AddObserver(&m_observer), ZEQ_S_OK);
        }
        return m_pList;
    }
    std::string Share(const std::string& text)
    {
        return zeqtest::ThisLine(text + ",[ScreenShare]", static_cast<zeq::CZeqDkScreenSourceEnumerator*>(m_pList));
    }
    bool Told(const std::string& call)
    {
        return zeqtest::Eventually([&] {
            auto calls = m_observer.Calls();
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        });
    }
    // Every event told so far has reached the observer once this returns.
    void Settle(int32_t type) { ASSERT_EQ(TellSourceEvent(type, 6, 0, false), 0); }
    int64_t OpenWindow(uint32_t processId, const char* title = "window")
    {
        auto open = DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
        return open(processId, title, zeq::TAVRect{10, 10, 210, 110}, 0xFF123456u);
    }
    int CloseWindow(int64_t window)
    {
        return DeskcastControl<deskcast::testing::CloseWindowFn>("DeskcastTesting_CloseWindow")(window);
    }

    zeq::IZeqScreenSourceEnumerator* m_pList = nullptr;
    RecordingSourceObserver m_observer;
};

TEST_F(ScreenSourceEnumeratorTest, TheFirstListingHoldsTheDisplaysOrTheProcesses)
{
    EXPECT_EQ(zeq::ZeqCreateScreenSourceEnumerator(zeq::ZeqScreenSourceType_Camera, true), nullptr);
    zeq::IZeqScreenSourceEnumerator* desktops =
        zeq::ZeqCreateScreenSourceEnumerator(zeq::ZeqScreenSourceType_Desktop, true);
    ASSERT_NE(desktops, nullptr);
    EXPECT_EQ(ListedNames(desktops), (Names{"1", "2"}));
    zeq::IZeqScreenSource* source = nullptr;
    ASSERT_EQ(desktops->GetSource(1, &source), ZEQ_S_OK);
    zeq::_tagRect rect{};
    EXPECT_EQ(source->GetRect(rect), ZEQ_S_OK);
    EXPECT_EQ(rect.x, 1920);
    EXPECT_EQ(rect.width, 1280);
    EXPECT_EQ(rect.height, 720);
    zeq::ZeqScreenSourceType type = zeq::ZeqScreenSourceType_Camera;
    EXPECT_EQ(source->GetSourceType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqScreenSourceType_Desktop);
    source->Release();
    desktops->Release();

    corekit::testing::TraceCapture capture;
    zeq::IZeqScreenSourceEnumerator* list = Make(zeq::ZeqScreenSourceType_Application);
    EXPECT_EQ(ListedNames(list), (Names{"101", "102", "103"}));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenSourceEnumerator::InitSource,SourceType=2,TotalCount=3")));
    int count = 0;
    EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 3);
    source = reinterpret_cast<zeq::IZeqScreenSource*>(1);
    EXPECT_EQ(list->GetSource(-1, &source), ZEQ_E_FAIL);
    EXPECT_EQ(list->GetSource(count, &source), ZEQ_E_FAIL);
    EXPECT_EQ(source, reinterpret_cast<zeq::IZeqScreenSource*>(1));
    EXPECT_EQ(list->GetSource(0, nullptr), ZEQ_E_FAIL);
    ASSERT_EQ(list->GetSource(0, &source), ZEQ_S_OK);
    char name[32] = {};
    int length = sizeof name;
    EXPECT_EQ(source->GetFriendlyName(name, length), ZEQ_S_OK);
    EXPECT_STREQ(name, "Editor");
    source->Release();

    zeq::CZeqDkScreenSourceFilter filter;
    EXPECT_EQ(list->SetFilter(nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(list->SetFilter(&filter), ZEQ_E_FAIL);
    EXPECT_EQ(list->Refresh(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenSourceEnumerator::Refresh")));
    EXPECT_EQ(list->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(list->AddObserver(&m_observer), ZEQ_E_ALREADYEXIST);
    EXPECT_EQ(list->RemoveObserver(nullptr), ZEQ_E_POINTER);

    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaEventNotifier, &out), ZEQ_S_OK);
    EXPECT_EQ(out, list);
    list->Release();
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqScreenSourceEnumerator, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqScreenSource, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqScreenSource, nullptr), ZEQ_E_POINTER);
}

TEST_F(ScreenSourceEnumeratorTest, ApplicationsComeAndGoWithTheirWindows)
{
    zeq::IZeqScreenSourceEnumerator* list = Make(zeq::ZeqScreenSourceType_Application);
    const int64_t window = OpenWindow(200);
    ASSERT_TRUE(Told("0:200"));
    EXPECT_EQ(TellSourceEvent(kApplications, 0, 200), ZEQ_S_OK) << "the framework tells it twice";
    Settle(kApplications);
    EXPECT_EQ(m_observer.Calls(), (Names{"0:200", "5:(null)"})) << "added once";
    EXPECT_EQ(ListedNames(list), (Names{"101", "102", "103", "200"}));
    const int64_t second = OpenWindow(200);
    ASSERT_EQ(CloseWindow(window), 0);
    Settle(kApplications);
    EXPECT_EQ(ListedNames(list).size(), 4u) << "the process still has a window";
    m_observer.Clear();
    ASSERT_EQ(CloseWindow(second), 0);
    ASSERT_TRUE(Told("1:200"));
    EXPECT_EQ(ListedNames(list), (Names{"101", "102", "103"}));
}

TEST_F(ScreenSourceEnumeratorTest, UnknownSourcesAndInvalidEventsAreRefused)
{
    Make(zeq::ZeqScreenSourceType_Application);
    struct Row {
        int32_t event;
        uint64_t id;
        bool withSource;
        ZEQRESULT answer;
        const char* line;
        Names told;
    };
    const Row rows[] = {
        {1,
         999,
         true,
         ZEQ_E_FAIL,
         "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,ZeqScreenSourceRemoved fail to find matched source, "
         "sourceid=999",
         {}},
        {3,
         999,
         true,
         ZEQ_E_FAIL,
         "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,ZeqScreenSourceShared fail to find matched source, "
         "sourceid=999",
         {}},
        {4,
         998,
         true,
         ZEQ_E_FAIL,
         "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,ZeqScreenSourceUnshared fail to find matched source, "
         "sourceid=998",
         {}},
        {2, 101, true, ZEQ_E_FAIL, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,invalid event=2,sourceid=101", {}},
        {7, 102, true, ZEQ_E_FAIL, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,invalid event=7,sourceid=102", {}},
        {0,
         0,
         false,
         ZEQ_E_FAIL,
         "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,SourceType=2, lpSource is NULL, SourceType=2",
         {}},
        {5, 0, false, ZEQ_S_OK, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,event=5,SourceId=0", {"4:(null)"}},
        {6, 0, false, ZEQ_S_OK, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,event=6,SourceId=0", {"5:(null)"}},
        {3, 102, true, ZEQ_S_OK, "CZeqDkScreenSourceEnumerator::OnShareSourceEvent,event=3,SourceId=102", {"2:102"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        corekit::testing::TraceCapture capture;
        m_observer.Clear();
        EXPECT_EQ(TellSourceEvent(kApplications, row.event, row.id, row.withSource), row.answer);
        EXPECT_TRUE(capture.Has(Share(row.line)));
        EXPECT_EQ(m_observer.Calls(), row.told);
    }
    EXPECT_EQ(ListedNames(m_pList), (Names{"101", "102", "103"})) << "nothing changed";
}

TEST_F(ScreenSourceEnumeratorTest, ADesktopSourceInACaptureEngineIsSharedUntilTheStop)
{
    zeq::IZeqScreenSourceEnumerator* list = Make(zeq::ZeqScreenSourceType_Desktop);
    zeq::IZeqScreenSource* display = nullptr;
    ASSERT_EQ(list->GetSource(1, &display), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddScreenSource(display), ZEQ_S_OK);
    EXPECT_TRUE(Told("2:2"));
    bool shared = false;
    EXPECT_EQ(display->IsShared(shared), ZEQ_S_OK);
    EXPECT_TRUE(shared);
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(Told("3:2"));
    display->Release();
}

TEST_F(ScreenSourceEnumeratorTest, WithoutAutoUpdateChangesArriveAfterRefresh)
{
    zeq::IZeqScreenSourceEnumerator* list = Make(zeq::ZeqScreenSourceType_Application, false);
    OpenWindow(300);
    Settle(kApplications);
    EXPECT_EQ(m_observer.Calls(), (Names{"5:(null)"})) << "nothing told before the update";
    EXPECT_EQ(list->Refresh(), ZEQ_S_OK);
    EXPECT_TRUE(Told("0:300"));
    EXPECT_EQ(ListedNames(list), (Names{"101", "102", "103", "300"}));
}

TEST_F(ScreenSourceEnumeratorTest, AnObserverMayReadTheListInsideItsCallback)
{
    m_observer.readList = true;
    Make(zeq::ZeqScreenSourceType_Application);
    OpenWindow(400);
    ASSERT_TRUE(Told("0:400"));
    EXPECT_EQ(m_observer.Lists().front(), "4 101 102 103 400");
}

TEST_F(ScreenSourceEnumeratorTest, AnApplicationSourceCapturesOnlyItsWindows)
{
    zeq::IZeqScreenSourceEnumerator* list = Make(zeq::ZeqScreenSourceType_Application);
    zeq::IZeqScreenSource* browser = nullptr;
    ASSERT_EQ(list->GetSource(1, &browser), ZEQ_S_OK);
    ASSERT_EQ(zeqtest::SourceName(browser), "102");
    DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames")(1);
    ASSERT_EQ(m_pEngine->AddScreenSource(browser), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    EXPECT_EQ(capturer->GetShareType(), zeq::ZeqShareTypeApplication);
    EXPECT_TRUE(zeqtest::CapturerWasTold(capturer, "AddShareSource(application:102)"));
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    ASSERT_EQ(DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame")(capturer, 0), 0);
    zeq::_tagScreenShareCaptureStatistics stats{};
    ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.iLastFrameWidth, 900) << "the browser's window alone: (600, 200) to (1500, 900)";
    EXPECT_EQ(stats.iLastFrameHeight, 700);
    browser->Release();
}

TEST_F(ScreenSourceEnumeratorTest, TheEngineMakesEnumeratorsAndWindowEnumerators)
{
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngine(&engine), ZEQ_S_OK);
    zeq::IZeqScreenSourceEnumerator* list = reinterpret_cast<zeq::IZeqScreenSourceEnumerator*>(1);
    EXPECT_EQ(engine->CreateScreenSourceEnumerator(nullptr, zeq::ZeqScreenSourceType_Desktop, true), ZEQ_E_POINTER);
    EXPECT_EQ(engine->CreateScreenSourceEnumerator(&list, zeq::ZeqScreenSourceType_Camera, true), ZEQ_E_NOTIMPL);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(engine->CreateScreenSourceEnumerator(&list, zeq::ZeqScreenSourceType_Desktop, false), ZEQ_S_OK);
    EXPECT_EQ(ListedNames(list), (Names{"1", "2"}));
    EXPECT_EQ(list->GetRefCount(), 1u);
    list->Release();
    zeq::IZeqWindowEnumerator* windows = nullptr;
    EXPECT_EQ(engine->CreateWindowEnumerator(nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(engine->CreateWindowEnumerator(&windows), ZEQ_S_OK);
    ASSERT_NE(windows, nullptr);
    windows->Destroy();
    engine->Release();
}

} // namespace
