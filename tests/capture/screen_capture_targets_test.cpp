#include <gtest/gtest.h>

#include <functional>

#include "ScreenCaptureTestSupport.h"
#include "TraceLines.h"
#include "corekit/testing.h"

namespace {

using zeq::IZeqScreenCaptureEngine;
using zeqtest::CapturerCalls;
using zeqtest::CapturerSetting;
using zeqtest::CapturerWasTold;
using zeqtest::LiveCapturer;
using zeqtest::LiveCapturers;
using zeqtest::ScreenCaptureEngineTest;
using zeqtest::TestScreenSource;

void* Window(uintptr_t handle) { return reinterpret_cast<void*>(handle); }

TEST_F(ScreenCaptureEngineTest, TargetsReachTheCapturerThatExistsAndSomeMakeOne)
{
    struct Row {
        const char* name;
        std::function<ZEQRESULT(IZeqScreenCaptureEngine*)> call;
        int32_t creates;   // share type of the capturer it makes; 0 for none
        ZEQRESULT without; // answer when no capturer exists (or was made)
        const char* told;  // what the capturer received
        // The capturer's answer: the stand-in refuses what its desktop
        // has no model of.
        ZEQRESULT with = ZEQ_S_OK;
    };
    const Row rows[] = {
        {"AddSharedWindow", [](auto* e) { return e->AddSharedWindow(Window(0x1001)); }, 4, 0, "AddSharedWindow(4097)"},
        {"RemoveSharedWindow", [](auto* e) { return e->RemoveSharedWindow(Window(0x1001)); }, 0, ZEQ_E_FAIL,
         "RemoveSharedWindow(4097)"},
        {"AddUnSharedWindow", [](auto* e) { return e->AddUnSharedWindow(Window(0x1002)); }, 0, ZEQ_E_FAIL,
         "AddUnSharedWindow(4098)"},
        {"RemoveUnSharedWindow", [](auto* e) { return e->RemoveUnSharedWindow(Window(0x1002)); }, 0, ZEQ_E_FAIL,
         "RemoveUnSharedWindow(4098)"},
        {"AddTesqaAnnotationWindow", [](auto* e) { return e->AddTesqaAnnotationWindow(Window(0x1003)); }, 0, ZEQ_E_FAIL,
         "AddTesqaAnnotationWindow(4099)", ZEQ_E_NOTIMPL},
        {"RemoveTesqaAnnotationWindow", [](auto* e) { return e->RemoveTesqaAnnotationWindow(Window(0x1003)); }, 0,
         ZEQ_E_FAIL, "RemoveTesqaAnnotationWindow(4099)", ZEQ_E_NOTIMPL},
        {"AddTesqaAnnotationWindowByClassName", [](auto* e) { return e->AddTesqaAnnotationWindowByClassName("Pen"); },
         0, ZEQ_E_FAIL, "AddTesqaAnnotationWindowByClassName(Pen)", ZEQ_E_NOTIMPL},
        {"RemoveTesqaAnnotationWindowByClassName",
         [](auto* e) { return e->RemoveTesqaAnnotationWindowByClassName("Pen"); }, 0, ZEQ_E_FAIL,
         "RemoveTesqaAnnotationWindowByClassName(Pen)", ZEQ_E_NOTIMPL},
        {"AddTesqaAnnotationProcess", [](auto* e) { return e->AddTesqaAnnotationProcess(101); }, 0, ZEQ_E_FAIL,
         "AddTesqaAnnotationProcess(101)", ZEQ_E_NOTIMPL},
        {"RemoveTesqaAnnotationProcess", [](auto* e) { return e->RemoveTesqaAnnotationProcess(101); }, 0, ZEQ_E_FAIL,
         "RemoveTesqaAnnotationProcess(101)", ZEQ_E_NOTIMPL},
        {"AddTransparentWindow", [](auto* e) { return e->AddTransparentWindow(Window(0x1004)); }, 0, ZEQ_E_FAIL,
         "AddTransparentWindow(4100)"},
        {"RemoveTransparentWindow", [](auto* e) { return e->RemoveTransparentWindow(Window(0x1004)); }, 0, ZEQ_E_FAIL,
         "RemoveTransparentWindow(4100)"},
        {"AddTransparentWindowByClassName", [](auto* e) { return e->AddTransparentWindowByClassName("Tip"); }, 0,
         ZEQ_E_FAIL, "AddTransparentWindowByClassName(Tip)", ZEQ_E_NOTIMPL},
        {"RemoveTransparentWindowByClassName", [](auto* e) { return e->RemoveTransparentWindowByClassName("Tip"); }, 0,
         ZEQ_E_FAIL, "RemoveTransparentWindowByClassName(Tip)", ZEQ_E_NOTIMPL},
        {"AddSharedProcess", [](auto* e) { return e->AddSharedProcess(102); }, 3, 0, "AddSharedProcess(102)"},
        {"RemoveSharedProcess", [](auto* e) { return e->RemoveSharedProcess(102); }, 0, ZEQ_E_FAIL,
         "RemoveSharedProcess(102)"},
        {"AddUnSharedProcess", [](auto* e) { return e->AddUnSharedProcess(103); }, 0, ZEQ_E_FAIL,
         "AddUnSharedProcess(103)"},
        {"RemoveUnSharedProcess", [](auto* e) { return e->RemoveUnSharedProcess(103); }, 0, ZEQ_E_FAIL,
         "RemoveUnSharedProcess(103)"},
        {"SelectSharedDisplay(id above 32 bits)", [](auto* e) { return e->SelectSharedDisplay(0x100000002ul); }, 2, 0,
         "SelectSharedDisplay(2)"},
        {"SelectSharedDisplay(name)", [](auto* e) { return e->SelectSharedDisplay("Display 2"); }, 2, 0,
         "SelectSharedDisplay(\"Display 2\")"},
        {"SetShareableContentFilterSeq(application)", [](auto* e) { return e->SetShareableContentFilterSeq(0x53); }, 3,
         0, "SetShareableContentFilterSeq(83)"},
        {"SetShareableContentFilterSeq(no type)", [](auto* e) { return e->SetShareableContentFilterSeq(0x50); }, 0,
         ZEQ_E_FAIL, "SetShareableContentFilterSeq(80)"},
        {"SelectSharedPortion",
         [](auto* e) {
             return e->SelectSharedPortion(zeq::_tagRect{10, 20, 300, 200});
         },
         2, 0, "SelectSharedPortion(10,20,310,220)"},
        {"SetDeskCastBackgroundColor", [](auto* e) { return e->SetDeskCastBackgroundColor(0x123456); }, 0, 0,
         "SetBackgroundColor(1193046)"},
        {"EnableCaptureCheckDup", [](auto* e) { return e->EnableCaptureCheckDup(true); }, 0, 0, "SetOption(1,1)"},
        {"EnableCapturerWindowBaseContent", [](auto* e) { return e->EnableCapturerWindowBaseContent(true); }, 0, 0,
         "SetOption(2,1)", ZEQ_E_NOTIMPL},
        {"EnableCapturerExcludeMenuBar", [](auto* e) { return e->EnableCapturerExcludeMenuBar(true); }, 0, 0,
         "SetOption(4,1)", ZEQ_E_NOTIMPL},
        {"DisableSystemAnimation", [](auto* e) { return e->DisableSystemAnimation(true); }, 0, 0, "SetOption(5,1)",
         ZEQ_E_NOTIMPL},
        {"EnableCatchMagAPIException", [](auto* e) { return e->EnableCatchMagAPIException(false); }, 0, 0,
         "SetOption(6,0)"},
        {"SetMagCapturerMaxExcludeWindowCount", [](auto* e) { return e->SetMagCapturerMaxExcludeWindowCount(7); }, 0, 0,
         "SetOption(7,7)"},
        {"SetShareContentType", [](auto* e) { return e->SetShareContentType(zeq::ZeqContentType_Video); }, 0, 0,
         "SetOption(8,2)"},
        {"SetCaptureThreadCount", [](auto* e) { return e->SetCaptureThreadCount(3); }, 0, 0,
         "SetCaptureThreadCount(3)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
        EXPECT_EQ(row.call(m_pEngine), row.without);
        if (row.creates != 0) {
            ASSERT_EQ(LiveCapturers(), 1);
            EXPECT_EQ(LiveCapturer()->GetShareType(), row.creates);
            EXPECT_TRUE(CapturerWasTold(LiveCapturer(), row.told)) << CapturerCalls(LiveCapturer());
        } else {
            EXPECT_EQ(LiveCapturers(), 0);
        }
        // With a capturer (a desktop one when the call made none).
        if (LiveCapturers() == 0) {
            ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
        }
        EXPECT_EQ(row.call(m_pEngine), row.with);
        EXPECT_TRUE(CapturerWasTold(LiveCapturer(), row.told)) << CapturerCalls(LiveCapturer());
    }
}

TEST_F(ScreenCaptureEngineTest, SharingSessionOperationsAlwaysFail)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    const std::string before = CapturerCalls(LiveCapturer());
    EXPECT_EQ(
        m_pEngine->StartWaylandSharingSession(*reinterpret_cast<const _tagZeqWaylandSharingSessionInfo*>(&before)),
        ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->StopWaylandSharingSession(1), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->SelectWaylandSharingSession(1), ZEQ_E_FAIL);
    EXPECT_EQ(CapturerCalls(LiveCapturer()), before);
}

TEST_F(ScreenCaptureEngineTest, PickerExclusionsAreToldWithOrWithoutCapturer)
{
    EXPECT_EQ(m_pEngine->AddUnSharedWindow(Window(0x1'0000'1002)), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->AddUnSharedProcess(101), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->AddUnSharedProcess(102), ZEQ_E_FAIL);
    uint32_t windows[4] = {}, applications[4] = {};
    ASSERT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedWindows", windows, 4), 1);
    EXPECT_EQ(windows[0], 0x1002u) << "the handle's low 32 bits";
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->RemoveUnSharedProcess(101), ZEQ_S_OK);
    ASSERT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedApplications", applications, 4), 1);
    EXPECT_EQ(applications[0], 102u);
    EXPECT_EQ(m_pEngine->RemoveUnSharedWindow(Window(0x1002)), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedWindows"), 0);
}

TEST_F(ScreenCaptureEngineTest, ADesktopSourceMakesADesktopCapturer)
{
    TestScreenSource display(zeq::ZeqScreenSourceType_Desktop, "1", "Main");
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(m_pEngine->AddScreenSource(&display), ZEQ_S_OK);
    ASSERT_EQ(LiveCapturers(), 1);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    EXPECT_EQ(capturer->GetShareType(), zeq::ZeqShareTypeDesktop);
    EXPECT_TRUE(CapturerWasTold(capturer, "AddShareSource(desktop:1)"));
    EXPECT_TRUE(capturer->IsDisplayShared(1));
    EXPECT_FALSE(capturer->IsDisplayShared(2));
    EXPECT_TRUE(
        capture.Has(zeqtest::ThisLine("[CheckPoint][ScreenShare]CZeqDkScreenCaptureEngine::AddScreenSource , "
                                      "ret=0, pSource=" +
                                          zeqtest::Hex(&display) + ", szSourceName=Main, eZeqScreenSourceType=1",
                                      Impl())));
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqDkScreenCaptureEngine::_CreateScreenCapturer,eZeqShareType=Desktop,[ScreenShare]", Impl())));

    EXPECT_EQ(m_pEngine->RemoveScreenSource(&display), ZEQ_S_OK);
    EXPECT_TRUE(CapturerWasTold(capturer, "RemoveShareSource(desktop:1)"));
    EXPECT_FALSE(capturer->IsDisplayShared(1));
    EXPECT_TRUE(capture.Has(
        zeqtest::ThisLine("CZeqDkScreenCaptureEngine::RemoveScreenSource ret=0,pSource=" + zeqtest::Hex(&display) +
                              "SourceName=MaineZeqScreenSourceType=1,[ScreenShare]",
                          Impl())));
    EXPECT_EQ(display.GetRefCount(), 0u);
}

TEST_F(ScreenCaptureEngineTest, AnApplicationSourceReplacesAWindowCapturerButNotADesktopOne)
{
    TestScreenSource editor(zeq::ZeqScreenSourceType_Application, "101", "Editor");
    ASSERT_EQ(m_pEngine->AddSharedWindow(Window(0x1001)), ZEQ_S_OK);
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(m_pEngine->AddScreenSource(&editor), ZEQ_S_OK);
    ASSERT_EQ(LiveCapturers(), 1);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    EXPECT_EQ(capturer->GetShareType(), zeq::ZeqShareTypeApplication);
    EXPECT_TRUE(CapturerWasTold(capturer, "AddShareSource(application:101)"));
    EXPECT_FALSE(CapturerWasTold(capturer, "AddSharedWindow(4097)")) << "a new capturer";
    EXPECT_TRUE(capturer->IsApplicationShared(101));
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqDkScreenCaptureEngine::AddScreenSource to eZeqShareType=3 from ZeqShareTypeWindow,[ScreenShare]",
        Impl())));

    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    TestScreenSource display(zeq::ZeqScreenSourceType_Desktop, "2");
    ASSERT_EQ(m_pEngine->AddScreenSource(&display), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->AddScreenSource(&editor), ZEQ_E_INVALIDARG);
    ASSERT_EQ(LiveCapturers(), 1);
    EXPECT_EQ(LiveCapturer()->GetShareType(), zeq::ZeqShareTypeDesktop);
    EXPECT_EQ(CapturerSetting(LiveCapturer(), "status"), 1) << "the desktop capturer keeps running";
    EXPECT_EQ(editor.GetRefCount(), 0u);
}

TEST_F(ScreenCaptureEngineTest, ACapturerWithNothingToCaptureDoesNotStart)
{
    TestScreenSource display(zeq::ZeqScreenSourceType_Desktop, "2");
    ASSERT_EQ(m_pEngine->AddScreenSource(&display), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->RemoveScreenSource(&display), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->Start(), ZEQ_S_FALSE) << "the framework's nothing-done, mapped";
    EXPECT_EQ(CapturerSetting(LiveCapturer(), "status"), 2);
}

TEST_F(ScreenCaptureEngineTest, SourcesWithoutAFrameworkSourceAreRefused)
{
    constexpr ZEQRESULT kNoSource = static_cast<ZEQRESULT>(0x46034104);
    TestScreenSource camera(zeq::ZeqScreenSourceType_Camera, "1");
    TestScreenSource notANumber(zeq::ZeqScreenSourceType_Desktop, "display-one");
    TestScreenSource tooLarge(zeq::ZeqScreenSourceType_Desktop, "99999999999999999999999");
    TestScreenSource unknown(zeq::ZeqScreenSourceType_Application, "999");
    for (zeq::IZeqScreenSource* source :
         std::initializer_list<zeq::IZeqScreenSource*>{&camera, &notANumber, &tooLarge, &unknown, nullptr})
        EXPECT_EQ(m_pEngine->AddScreenSource(source), kNoSource);
    EXPECT_EQ(LiveCapturers(), 0);
    EXPECT_EQ(m_pEngine->RemoveScreenSource(&unknown), ZEQ_S_OK) << "nothing to remove without a capturer";
}

TEST_F(ScreenCaptureEngineTest, AZeroThreadCountIsRefusedAndTheCountKept)
{
    EXPECT_EQ(m_pEngine->SetCaptureThreadCount(3), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->SetCaptureThreadCount(0), ZEQ_E_INVALIDARG);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(CapturerSetting(LiveCapturer(), "threads"), 3);
}

TEST_F(ScreenCaptureEngineTest, SettingsAreReplayedIntoANewCapturerAndTargetsAreNot)
{
    ASSERT_EQ(m_pEngine->SetShareContentType(zeq::ZeqContentType_Video), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureMode(static_cast<zeq::ZeqScreenCaptureMode>(4)), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetDeskCastBackgroundColor(0x102030), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureFps(15), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureMaxFrameSize(1920, 1080), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureThreadCount(2), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->EnableCaptureCheckDup(true), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->EnableCapturerWindowBaseContent(true), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->EnableCapturerExcludeMenuBar(true), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->DisableSystemAnimation(true), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->EnableCatchMagAPIException(false), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetMagCapturerMaxExcludeWindowCount(9), ZEQ_S_OK);

    TestScreenSource first(zeq::ZeqScreenSourceType_Desktop, "1");
    ASSERT_EQ(m_pEngine->AddScreenSource(&first), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(2ul), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddUnSharedWindow(Window(0x1002)), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddSharedProcess(103), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);

    TestScreenSource second(zeq::ZeqScreenSourceType_Desktop, "2");
    ASSERT_EQ(m_pEngine->AddScreenSource(&second), ZEQ_S_OK);
    ASSERT_EQ(LiveCapturers(), 1);
    EXPECT_EQ(CapturerCalls(LiveCapturer()), "SetSink(sink)\n"
                                             "InitConfig(4294967295,0,1)\n"
                                             "SetOption(8,2)\n"
                                             "AddShareSource(desktop:2)\n"
                                             "SetCaptureMode(4)\n"
                                             "SetBackgroundColor(1056816)\n"
                                             "SetCaptureFps(15)\n"
                                             "SetCaptureMaxFrameSize(1920,1080)\n"
                                             "SetCaptureThreadCount(2)\n"
                                             "SetOption(1,1)\n"
                                             "SetOption(2,1)\n"
                                             "SetOption(4,1)\n"
                                             "SetOption(5,1)\n"
                                             "SetOption(6,0)\n"
                                             "SetOption(7,9)\n");
    EXPECT_FALSE(LiveCapturer()->IsDisplayShared(1));
    EXPECT_FALSE(LiveCapturer()->IsApplicationShared(103));
}

TEST_F(ScreenCaptureEngineTest, ANewCapturerGetsTheDefaults)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(CapturerCalls(LiveCapturer()), "SetSink(sink)\n"
                                             "InitConfig(4294967295,0,1)\n"
                                             "SetOption(8,1)\n"
                                             "SetCaptureMode(0)\n"
                                             "SetBackgroundColor(40606)\n"
                                             "SetCaptureFps(5)\n"
                                             "SetCaptureMaxFrameSize(2880,1800)\n"
                                             "SetCaptureThreadCount(0)\n"
                                             "SetOption(1,0)\n"
                                             "SetOption(2,0)\n"
                                             "SetOption(4,0)\n"
                                             "SetOption(5,0)\n"
                                             "SetOption(6,1)\n"
                                             "SetOption(7,0)\n"
                                             "SelectSharedDisplay(1)\n");
}

} // namespace
