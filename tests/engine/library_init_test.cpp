#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqLibraryState.h"
#include "corekit/rido.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingHooks.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "tavaudioengine/testing.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using Calls = std::vector<std::string>;

// Recording fakes behind every hook: the video engine, the audio module and
// the screen-capture framework's table. The RTP stack, the utility framework
// and the sample allocator record themselves into the same journal.
class LibraryInitTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        kodoHook = new zeqtest::RecordingKodoHook();
        zeq::setKodoHook(kodoHook);
        zeq::setInjectHook(std::function<int32_t(zeq::IZeqAudioInterfaceHook*&)>([](zeq::IZeqAudioInterfaceHook*& out) {
            out = new zeqtest::RecordingAudioHook();
            return 0;
        }));
        dkTable = zeqtest::MakeRecordingDkTable();
        ZeqSetDkModuleHook(&dkTable);
        journal.Clear();
        capture.Clear();
    }

    int Count(const std::string& text) const { return zeqtest::CountLines(capture, text); }

    zeqtest::RecordingKodoHook* kodoHook = nullptr;
    ZeqDkMockFuncStru dkTable{};
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
};

const Calls kStartOrder = {
    "hook.KodoVyrInit(7)",     "kodo::CreateVideoSampleAllocator2(64,30000,30000)",
    "corekit::RkRidoInit",     "velo::VELOInit",
    "hook.InitAudioModule(0)",
};

const Calls kStopOrder = {
    "velo::VELOUninit",   "corekit::RkRidoCleanup", "kodo::IVyrVideoSampleAllocator destroyed",
    "hook.KodoVyrUninit", "dk.ShareEngineUninit",   "hook.UninitAudioModule config=set",
};

TEST_F(LibraryInitTest, FirstInitBringsUpTheFrameworksInOrder)
{
    ASSERT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), kStartOrder);
    ASSERT_NE(zeq::VideoSampleAllocator().Get(), nullptr);
    ASSERT_TRUE(zeq::gZEQCallConfig);
    EXPECT_EQ(zeq::gZEQCallConfig->GetCallId(), 0u);
    EXPECT_TRUE(capture.Has("ZeqInit end"));
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

TEST_F(LibraryInitTest, BannerNamesVersionBuildAndCompileTime)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    const std::string head =
        "ZeqInit SDK version = [16.8.0.5337], build number = [ZEQ build:5337, ZEQ revision:2bde162],"
        "ZEQ version:16.8.0.5337, build timestamp:";
    const std::string tail = ",[CheckPoint]";
    auto lines = capture.Lines();
    auto banner = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text.rfind(head, 0) == 0; });
    ASSERT_NE(banner, lines.end());
    EXPECT_EQ(banner->level, 2u);
    EXPECT_EQ(banner->module, "ZEQ");
    // "Jul 31 2026 02:29:21": the compile date and time of the library.
    ASSERT_EQ(banner->text.size(), head.size() + 20 + tail.size());
    const std::string stamp = banner->text.substr(head.size(), 20);
    EXPECT_EQ(banner->text.substr(head.size() + 20), tail);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(stamp[0])));
    EXPECT_EQ(stamp[3], ' ');
    EXPECT_EQ(stamp[6], ' ');
    EXPECT_EQ(stamp[11], ' ');
    EXPECT_EQ(stamp[14], ':');
    EXPECT_EQ(stamp[17], ':');
    ZeqUninit();
}

TEST_F(LibraryInitTest, LastUninitReleasesInItsOwnOrder)
{
    ASSERT_EQ(ZeqInit(7), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), kStopOrder);
    EXPECT_EQ(zeq::VideoSampleAllocator().Get(), nullptr);
    EXPECT_FALSE(zeq::gZEQCallConfig);
    EXPECT_EQ(kodo::testing::LiveAllocators(), 0);
    EXPECT_TRUE(capture.Has("CZeqDkModule::Fini"));
}

TEST_F(LibraryInitTest, VideoEngineFailureLeavesTheLibraryUninitialised)
{
    kodoHook->vyrInitResult = 5;
    EXPECT_EQ(ZeqInit(7), ZEQ_E_FAIL);
    EXPECT_EQ(journal.Calls(), Calls{"hook.KodoVyrInit(7)"});
    EXPECT_TRUE(capture.Has("ZeqInit init vyrclient fail"));
    EXPECT_EQ(zeq::VideoSampleAllocator().Get(), nullptr);
    EXPECT_FALSE(zeq::gZEQCallConfig);

    // The count stayed 0 ...
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqUninit done already, g_uGlobalRef=0"));

    // ... and the next ZeqInit runs the whole sequence, banner included.
    kodoHook->vyrInitResult = 0;
    journal.Clear();
    capture.Clear();
    EXPECT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), kStartOrder);
    EXPECT_TRUE(capture.Contains("ZeqInit SDK version = ["));
    ZeqUninit();
}

TEST_F(LibraryInitTest, FurtherInitsOnlyCountAndUninitsOnlyUncount)
{
    ASSERT_EQ(ZeqInit(7), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_TRUE(journal.Calls().empty());
    EXPECT_TRUE(capture.Has("ZeqInit done already, g_uGlobalRef=2"));
    EXPECT_TRUE(capture.Has("ZeqInit done already, g_uGlobalRef=3"));
    EXPECT_EQ(Count("ZeqInit end"), 1);

    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqUninit still using, g_uGlobalRef=2"));
    EXPECT_TRUE(capture.Has("ZeqUninit still using, g_uGlobalRef=1"));
    EXPECT_TRUE(journal.Calls().empty());
    EXPECT_NE(zeq::VideoSampleAllocator().Get(), nullptr);

    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), kStopOrder);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqUninit done already, g_uGlobalRef=0"));
}

TEST_F(LibraryInitTest, UninitBeforeInitOnlyWarns)
{
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    auto lines = capture.Lines();
    auto it = std::find_if(
        lines.begin(), lines.end(), [](const auto& l) { return l.text == "ZeqUninit done already, g_uGlobalRef=0"; });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->level, 1u);
    EXPECT_TRUE(journal.Calls().empty());
}

TEST_F(LibraryInitTest, SiblingShutdownFailuresAreOnlyWarnings)
{
    velo::testing::FailNextInit(-9);
    EXPECT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqInit init velo fail"));
    EXPECT_TRUE(capture.Has("ZeqInit end"));

    velo::testing::FailNextUninit(-9);
    kodoHook->vyrUninitResult = 3;
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqUninit uninit velo fail"));
    EXPECT_TRUE(capture.Has("ZeqUninit unint vyrclient fail"));
    EXPECT_FALSE(zeq::gZEQCallConfig);
}

TEST_F(LibraryInitTest, MissingAudioHookDoesNotStopInit)
{
    zeq::setInjectHook(
        std::function<int32_t(zeq::IZeqAudioInterfaceHook*&)>([](zeq::IZeqAudioInterfaceHook*&) { return 7; }));
    capture.Clear();
    EXPECT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("InterfaceHookFactory<zeq::IZeqAudioInterfaceHook>::Create Failed!"));
    Calls withoutAudio(kStartOrder.begin(), kStartOrder.end() - 1);
    EXPECT_EQ(journal.Calls(), withoutAudio);
    ZeqUninit();
}

TEST_F(LibraryInitTest, ApplicationVideoHookIsUsedEvenIfItsInitRefuses)
{
    kodoHook->initResult = 4;
    EXPECT_EQ(ZeqInit(9), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls().front(), "hook.KodoVyrInit(9)");
    ZeqUninit();
}

TEST_F(LibraryInitTest, SecondCycleMakesFreshProcessObjects)
{
    ASSERT_EQ(ZeqInit(7), ZEQ_S_OK);
    std::weak_ptr<zeqStore::ZeqConfigHelper> firstHeld = zeq::gZEQCallConfig;
    ZeqUninit();
    EXPECT_TRUE(firstHeld.expired());
    journal.Clear();
    ASSERT_EQ(ZeqInit(7), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), kStartOrder);
    EXPECT_TRUE(zeq::gZEQCallConfig);
    EXPECT_EQ(kodo::testing::LiveAllocators(), 1);
    ZeqUninit();
}

TEST_F(LibraryInitTest, EntryAndExitAreTracedForTheFirst150Calls)
{
    ZeqInit(3);
    ZeqUninit();
    auto lines = capture.Lines();
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& l) { return l.text == text && l.module == "COREKIT" && l.level == 2; });
    };
    EXPECT_TRUE(has("Enter: ZeqInit,line=165, dwReserved=3"));
    EXPECT_TRUE(has("Leave: ZeqInit,line=165"));
    EXPECT_TRUE(has("Enter: ZeqUninit,line=218"));
    EXPECT_TRUE(has("Leave: ZeqUninit,line=218"));

    for (int i = 0; i < 160; ++i)
        ZeqUninit();
    EXPECT_EQ(Count("Enter: ZeqUninit,line=218"), 150);
    EXPECT_EQ(Count("Leave: ZeqUninit,line=218"), 150);
    // The warning itself is not limited.
    EXPECT_EQ(Count("ZeqUninit done already, g_uGlobalRef=0"), 160);
}

// Without any fake: the stand-ins themselves come up and go down.
TEST(LibraryInit, RealFrameworksComeUpAndGoDown)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::InitDepth(), 1);
    EXPECT_EQ(velo::testing::InitDepth(), 1);
    EXPECT_EQ(corekit::testing::RidoInitDepth(), 1);
    EXPECT_EQ(tavaudioengine::testing::ModuleInitDepth(), 1);
    EXPECT_EQ(kodo::testing::LiveAllocators(), 1);

    ASSERT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::InitDepth(), 0);
    EXPECT_EQ(velo::testing::InitDepth(), 0);
    EXPECT_EQ(corekit::testing::RidoInitDepth(), 0);
    EXPECT_EQ(tavaudioengine::testing::ModuleInitDepth(), 0);
    EXPECT_EQ(kodo::testing::LiveAllocators(), 0);
}

TEST(LibraryInit, FailedLockRefusesInitAndUninitDoesNothing)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::TraceCapture capture;
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(ZeqInit(0), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("ZeqInit, lock failed"));
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::InitDepth(), 1);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::InitDepth(), 0);
}

} // namespace

namespace {

// An application that exits without ZeqUninit, with an engine still alive:
// the process-wide objects are released at exit without touching stand-in
// state that is already gone.
TEST(LibraryInitDeathTest, ExitWithoutUninitIsClean)
{
    EXPECT_EXIT(
        {
            ZeqInit(0);
            zeq::IZeqMediaEngine* engine = nullptr;
            ZeqCreateMediaEngineEx(&engine, false, 4, false);
            // Made before the store's first use, so destroyed after it.
            static zeqStore::ZeqConfigHelper probe(4);
            probe.SubscribeFeatureToggle(
                308, [](const zeqStore::ZeqConfigEvent&) {}, nullptr, false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
