/*
 * Drives the screen capture engine through its interface and judges it by returned codes, by trace
 * lines and by what the capturer library's test controls report. A capturer appears when a display
 * or window is selected and goes with Stop or with the engine, so tests of a running capturer
 * select a display first and then fetch it with LiveCapturer. That pointer is borrowed and dangles
 * once the engine destroys the capturer. The last test hooks into capturer calls, so that a second
 * thread polls the engine at a known moment.
 */
#include <gtest/gtest.h>

#include "ScreenCaptureTestSupport.h"
#include "TraceLines.h"
#include "corekit/testing.h"
#include "zeq/IZeqExternalInputter.h"

#include <atomic>
#include <thread>

namespace {

using zeqtest::CapturerSetting;
using zeqtest::CapturerWasTold;
using zeqtest::LiveCapturer;
using zeqtest::LiveCapturers;
using zeqtest::ScreenCaptureEngineTest;

// Thread users are counted by this name, so it has to match the one under which the engine takes
// its callback thread; the checks that expect 1 depend on that.
constexpr const char* kCallbackThread = "zeq_share_capturer_cb";

// Builds an expected line with the tag behind the text. The caller passes Impl(), because the line
// carries the engine's address and a pointer to one of its bases could differ from it.
std::string Share(const std::string& text, const void* engine)
{
    return zeqtest::ThisLine(text + ",[ScreenShare]", engine);
}
// Milestone lines carry their tags in front of the text, unlike the lines from Share, so the two
// helpers can't be swapped.
std::string Milestone(const std::string& text, const void* engine)
{
    return zeqtest::ThisLine("[CheckPoint][ScreenShare]" + text, engine);
}

TEST_F(ScreenCaptureEngineTest, ANewEngineHasItsDefaultsAndNoCapturer)
{
    corekit::testing::TraceCapture capture;
    zeq::ZeqExternalCapturerStatus status = zeq::ZeqExternalCapturerStatus_Capturing;
    EXPECT_EQ(m_pEngine->GetCapturerStatus(status), ZEQ_S_OK);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(m_pEngine->GetCaptureFps(), 5u);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(m_pEngine->GetCaptureMaxFrameSize(width, height), ZEQ_S_OK);
    EXPECT_EQ(width, 2880u);
    EXPECT_EQ(height, 1800u);
    // Without a capturer Start answers "not initialised", while Pause, Resume and the statistics
    // below answer a plain failure. The Enter line is traced even so, which means it comes before
    // the check for a capturer.
    EXPECT_EQ(m_pEngine->Start(), ZEQ_E_NOTINIT);
    EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Start, Enter ", Impl())));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::Start >> m_pIShareCaptureEngine not init", Impl())));
    EXPECT_EQ(m_pEngine->Pause(), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->Resume(), ZEQ_E_FAIL);
    zeq::_tagScreenShareCaptureStatistics stats{};
    EXPECT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_E_FAIL);
    // None of the calls above may create a capturer as a side effect.
    EXPECT_EQ(LiveCapturers(), 0);
    // The engine has several bases, so the cast picks the address of its sink part, which is the
    // pointer the picker holds.
    EXPECT_EQ(zeqtest::DeskcastControl<deskcast::testing::PickerSinkFn>("DeskcastTesting_PickerSink")(),
              static_cast<zeq::IShareCaptureEngineSink*>(Impl()))
        << "the engine is the picker's sink from its construction";
    // Exactly one line for the single status query above; a second one would mean that the query
    // is traced twice.
    EXPECT_EQ(zeqtest::CountLines(capture, Share("CZeqDkScreenCaptureEngine::GetCapturerStatus "
                                                 "eZeqExternalCapturerStatus=6",
                                                 Impl())),
              1);
}

TEST_F(ScreenCaptureEngineTest, InterfaceQueriesAnswerTheEnginesThreeInterfaces)
{
    // One query: the id asked for, the expected code and the exact address expected back, which is
    // null for a refused id.
    struct Row {
        const _tagUUID* iid;
        ZEQRESULT result;
        void* view;
    };
    auto* engine = Impl();
    // The cast to IZeqUnknown goes by way of IZeqScreenCaptureEngine, since the engine reaches
    // IZeqUnknown through more than one base. This also fixes which of those addresses callers get
    // as the object's identity.
    const Row rows[] = {
        {&zeq::IID_IZeqScreenCaptureEngine, ZEQ_S_OK, static_cast<zeq::IZeqScreenCaptureEngine*>(engine)},
        {&zeq::IID_IZeqExternalCaptureEngine, ZEQ_S_OK, static_cast<zeq::IZeqExternalCaptureEngine*>(engine)},
        {&zeq::IID_IZeqMediaEventNotifier, ZEQ_S_OK, static_cast<zeq::IZeqMediaEventNotifier*>(engine)},
        {&zeq::IID_IZeqUnknown, ZEQ_S_OK,
         static_cast<zeq::IZeqUnknown*>(static_cast<zeq::IZeqScreenCaptureEngine*>(engine))},
        {&zeq::IID_IZeqScreenSource, ZEQ_E_NOINTERFACE, nullptr},
    };
    for (const Row& row : rows) {
        // Starts as a non-null value, so the refused row passes only if the query itself writes
        // null.
        void* out = reinterpret_cast<void*>(1);
        const uint32_t before = m_pEngine->GetRefCount();
        EXPECT_EQ(m_pEngine->QueryInterface(*row.iid, &out), row.result);
        EXPECT_EQ(out, row.view);
        if (row.result == ZEQ_S_OK) {
            EXPECT_EQ(m_pEngine->GetRefCount(), before + 1);
            // Gives back the reference the query took; otherwise the count would grow by one per
            // row and the engine would outlive its last owner.
            m_pEngine->Release();
        }
    }
    // The answer to a null out-pointer depends on the id: the engine's own interfaces report an
    // invalid argument, while an id it doesn't handle reports a bad pointer.
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqScreenCaptureEngine, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqScreenSource, nullptr), ZEQ_E_POINTER);
}

TEST_F(ScreenCaptureEngineTest, TheCallbackThreadIsHeldOnceFromTheFirstCapturerToTheEnd)
{
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 0);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 1);
    // Stop destroys the capturer but keeps the callback thread. The count is still 1 after a
    // second capturer and a picker registration, so neither of them takes it again.
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddSharedWindow(reinterpret_cast<void*>(0x1001)), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->ListenOnMacContentSharingPicker(true), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 1) << "taken only once";
    // Drops the engine's reference so that its destructor runs; the thread and the capturer are
    // given back there.
    ReleaseEngine();
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 0);
    EXPECT_EQ(LiveCapturers(), 0) << "the destructor destroyed the capturer";
}

TEST_F(ScreenCaptureEngineTest, ListeningToThePickerTakesTheCallbackThread)
{
    // A new engine is already the picker's sink, so this first call has something to remove.
    EXPECT_EQ(m_pEngine->ListenOnMacContentSharingPicker(false), ZEQ_S_OK);
    auto sink = zeqtest::DeskcastControl<deskcast::testing::PickerSinkFn>("DeskcastTesting_PickerSink");
    EXPECT_EQ(sink(), nullptr);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 0) << "unregistering takes nothing";
    EXPECT_EQ(m_pEngine->ListenOnMacContentSharingPicker(true), ZEQ_S_OK);
    EXPECT_EQ(sink(), static_cast<zeq::IShareCaptureEngineSink*>(Impl()));
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 1);
    // Registering twice must not add a second thread user, because the destructor has to bring the
    // count back to 0.
    EXPECT_EQ(m_pEngine->ListenOnMacContentSharingPicker(true), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 1);
    ReleaseEngine();
    EXPECT_EQ(sink(), nullptr) << "the destructor unregisters";
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kCallbackThread), 0);
}

TEST_F(ScreenCaptureEngineTest, StatusAndStartFollowTheCapturersStatus)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    // Pairs a capturer status with the engine status it is reported as and with Start's answer.
    // For example, capturer status 4 is reported as 7. The values 0 and 9 are reported as 6, just
    // like "stopped" (2), yet Start still refuses them as already started.
    struct Row {
        int32_t capturerStatus;
        int32_t engineStatus;
        ZEQRESULT start;
    };
    // Every status but "stopped" (2) answers "already started", which the
    // mask test takes for success.
    const Row rows[] = {{1, 2, ZEQ_S_FALSE}, {2, 6, ZEQ_S_OK},    {3, 3, ZEQ_S_FALSE},
                        {4, 7, ZEQ_S_FALSE}, {0, 6, ZEQ_S_FALSE}, {9, 6, ZEQ_S_FALSE}};
    for (const Row& row : rows) {
        corekit::testing::TraceCapture capture;
        // Each row sets the status itself, so rows don't depend on one another, although the row
        // with 2 leaves the capturer at 1.
        zeqtest::SetCapturerStatus(capturer, row.capturerStatus);
        zeq::ZeqExternalCapturerStatus status{};
        EXPECT_EQ(m_pEngine->GetCapturerStatus(status), ZEQ_S_OK);
        EXPECT_EQ(status, row.engineStatus) << row.capturerStatus;
        EXPECT_EQ(m_pEngine->Start(), row.start) << row.capturerStatus;
        if (row.start == ZEQ_S_OK) {
            // The successful Start moved the capturer from 2 to 1, so the call reached it.
            EXPECT_EQ(CapturerSetting(capturer, "status"), 1);
            EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Start, Leave , ret=0", Impl())));
        } else {
            EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::Start >> already started ", Impl())));
            EXPECT_EQ(CapturerSetting(capturer, "status"), row.capturerStatus) << "the capturer was not started";
        }
    }
}

TEST_F(ScreenCaptureEngineTest, PauseResumeAndStopDriveTheCapturer)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    corekit::testing::TraceCapture capture;
    // Resume comes before Start on purpose: the capturer has nothing to resume. The trace keeps
    // its raw code -305, while the caller gets ZEQ_S_FALSE.
    EXPECT_EQ(m_pEngine->Resume(), ZEQ_S_FALSE) << "the framework's nothing-done, mapped";
    EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Resume , ret=-305", Impl())));
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->Pause(), ZEQ_S_OK);
    EXPECT_EQ(CapturerSetting(capturer, "status"), 3);
    EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Pause , ret=0", Impl())));
    EXPECT_EQ(m_pEngine->Resume(), ZEQ_S_OK);
    EXPECT_EQ(CapturerSetting(capturer, "status"), 1);
    // The capturer pointer dangles after this call, so the checks below ask the engine or the
    // global count instead.
    EXPECT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    EXPECT_EQ(LiveCapturers(), 0) << "Stop destroys the capturer";
    EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Stop, Enter ", Impl())));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::_DestroyScreenCapturer, Enter", Impl())));
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::_DestroyScreenCapturer, Leave", Impl())));
    EXPECT_TRUE(capture.Has(Milestone("CZeqDkScreenCaptureEngine::Stop, Leave , ret=0", Impl())));
    zeq::ZeqExternalCapturerStatus status{};
    // With the capturer gone, the status is 6 again, the same as for a new engine.
    EXPECT_EQ(m_pEngine->GetCapturerStatus(status), ZEQ_S_OK);
    EXPECT_EQ(status, 6);
}

TEST_F(ScreenCaptureEngineTest, StopWithoutCapturerStillClearsThePickersExclusions)
{
    // Both calls fail for want of a capturer but still reach the picker's exclusion lists, which
    // is why Stop has to clear them even when there is nothing to stop.
    EXPECT_EQ(m_pEngine->AddUnSharedWindow(reinterpret_cast<void*>(0x1002)), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->AddUnSharedProcess(103), ZEQ_E_FAIL);
    uint32_t window = 0, application = 0;
    // The return value is the number of entries, and the buffer has room for one. The window
    // pointer 0x1002 arrives as the window number 0x1002.
    EXPECT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedWindows", &window, 1), 1);
    EXPECT_EQ(window, 0x1002u);
    EXPECT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedApplications", &application, 1), 1);
    EXPECT_EQ(application, 103u);
    EXPECT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedWindows"), 0);
    EXPECT_EQ(zeqtest::PickerExcluded("DeskcastTesting_PickerExcludedApplications"), 0);
}

TEST_F(ScreenCaptureEngineTest, RateAndSizeAreStoredAndZeroIsRefused)
{
    EXPECT_EQ(m_pEngine->SetCaptureFps(0), ZEQ_E_FAIL);
    // One zero side refuses the whole pair: after (0, 1080) and (1920, 0) the size is still 2880
    // by 1800, with neither valid side taken over.
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(0, 1080), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(1920, 0), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->GetCaptureFps(), 5u);
    uint32_t width = 0, height = 0;
    m_pEngine->GetCaptureMaxFrameSize(width, height);
    EXPECT_EQ(width, 2880u);
    EXPECT_EQ(height, 1800u);

    EXPECT_EQ(m_pEngine->SetCaptureFps(15), ZEQ_S_OK) << "stored before any capturer";
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(1920, 1080), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(2ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    // The new capturer starts with the values stored before it existed, so its creation has to
    // apply them.
    EXPECT_EQ(CapturerSetting(capturer, "fps"), 15);
    EXPECT_EQ(CapturerSetting(capturer, "maxWidth"), 1920);
    EXPECT_EQ(CapturerSetting(capturer, "maxHeight"), 1080);

    // With a live capturer a change is both stored and passed on at once, without a restart.
    EXPECT_EQ(m_pEngine->SetCaptureFps(30), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->SetCaptureMaxFrameSize(1280, 720), ZEQ_S_OK);
    EXPECT_EQ(CapturerSetting(capturer, "fps"), 30);
    EXPECT_EQ(CapturerSetting(capturer, "maxWidth"), 1280);
    EXPECT_EQ(m_pEngine->GetCaptureFps(), 30u);
}

TEST_F(ScreenCaptureEngineTest, DefaultCaptureModesAreCorrectedForTheSystem)
{
    // The stored value is what the capturer holds after the call, not what the call asked for.
    struct Row {
        int32_t mode;
        bool macOS131;
        int64_t stored;
        // The stand-in grabs the system's default way only: it refuses 4
        // and keeps the mode it had.
        ZEQRESULT result = ZEQ_S_OK;
    };
    // Modes 0 and 1 become 10 on macOS 13.0 and 9 on 13.1. The rows share one capturer, so their
    // order matters: the two refused rows expect 9 because the rows before them left it there.
    const Row rows[] = {{0, false, 10},
                        {1, false, 10},
                        {0, true, 9},
                        {1, true, 9},
                        {4, false, 9, ZEQ_E_NOTIMPL},
                        {4, true, 9, ZEQ_E_NOTIMPL}};
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    for (const Row& row : rows) {
        // Both branches set a version, since the one from the previous row would otherwise still
        // apply.
        if (row.macOS131)
            corekit::testing::SetMacOSVersion(13, 1);
        else
            corekit::testing::SetMacOSVersion(13, 0);
        corekit::testing::TraceCapture capture;
        EXPECT_EQ(m_pEngine->SetCaptureMode(static_cast<zeq::ZeqScreenCaptureMode>(row.mode)), row.result);
        EXPECT_EQ(CapturerSetting(capturer, "mode"), row.stored) << row.mode << " " << row.macOS131;
        EXPECT_TRUE(capture.Has(Share(
            "CZeqDkScreenCaptureEngine::SetCaptureMode,eZeqScreenCaptureMode=" + std::to_string(row.mode), Impl())));
    }
    // The version override has to go before the direct call below, which is meant to see the real
    // system.
    corekit::testing::ClearMacOSVersion();
    EXPECT_EQ(zeq::CZeqDkScreenCaptureEngine::CorrectDefaultCaptureMode(zeq::ZeqScreenCaptureMode_Default), 10)
        << "this system is not macOS";
}

// An inputter whose references are only counted.
class CountingInputter : public zeq::IZeqExternalInputter {
public:
    uint32_t AddRef() override { return ++refs; }
    // Doesn't delete at zero, so the inputters can live on the test's stack. One release too many
    // would wrap the count to 4294967295 and fail the checks.
    uint32_t Release() override { return --refs; }
    uint32_t GetRefCount() override { return refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void**) override { return ZEQ_E_NOINTERFACE; }
    ZEQRESULT InputMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        return ZEQ_E_NOTIMPL;
    }
    ZEQRESULT InputMediaDataEx(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                               const zeq::_tagInputMediaDataConfig*) override
    {
        return ZEQ_E_NOTIMPL;
    }
    uint32_t refs = 0;
};

TEST_F(ScreenCaptureEngineTest, OnlyAVideoInputterIsKept)
{
    CountingInputter first, second;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(m_pEngine->SetExternalInputter(zeq::ZeqMediaType_Video, &first), ZEQ_S_OK);
    EXPECT_EQ(first.refs, 1u);
    // The refusal must neither take a reference to the new inputter nor drop the one already kept.
    EXPECT_EQ(m_pEngine->SetExternalInputter(zeq::ZeqMediaType_Audio, &second), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Share("CZeqDkScreenCaptureEngine::SetExternalInputter wrong media type: 0", Impl())));
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(first.refs, 1u) << "the previous inputter is kept";
    EXPECT_EQ(m_pEngine->SetExternalInputter(zeq::ZeqMediaType_Video, &second), ZEQ_S_OK);
    EXPECT_EQ(first.refs, 0u);
    EXPECT_EQ(second.refs, 1u);
    // The engine holds a reference to an inputter on this stack, so it has to go before the test
    // returns. The pointer is cleared so that it isn't used again.
    m_pEngine->Release();
    m_pEngine = nullptr;
    EXPECT_EQ(second.refs, 0u) << "released with the engine";
}

// The polling lock seen from a second thread while the engine's own call
// into the capturer holds the capturer lock.
struct PollingProbe {
    zeq::IZeqScreenCaptureEngine* engine = nullptr;
    // Counted by the polling thread and read by the thread inside the capturer call, hence atomic.
    std::atomic<int> rounds{0};
    std::atomic<bool> done{false};
    // Plain fields written by the other thread; they may be read or reset once Finish has joined
    // it.
    ZEQRESULT fps = 0, size = 0, stats = 0;
    std::thread other;

    // Runs inside the capturer call: starts the other thread and returns
    // once it has given up or is waiting for the lock.
    void Probe()
    {
        other = std::thread([this] {
            fps = engine->SetCaptureFps(24);
            size = engine->SetCaptureMaxFrameSize(1600, 900);
            zeq::_tagScreenShareCaptureStatistics record{};
            stats = engine->GetShareCapturerStatistics(record);
            done = true;
        });
        // One polling round is enough to return. Waiting for done alone would hang when the engine
        // holds the capturer lock, because the other thread can't finish before this call returns
        // and frees it.
        while (!done.load() && rounds.load() == 0)
            std::this_thread::yield();
    }
    void Finish()
    {
        // No thread exists if the hook was never called, and joining then would throw.
        if (other.joinable())
            other.join();
    }
};
// The hook and the sleep function are plain function pointers that capture nothing, so they find
// the probe through this global.
PollingProbe* g_probe = nullptr;

// Takes the place of the engine's polling sleep. It checks that a round is 10 ms and yields
// instead of sleeping, which keeps the test fast.
void CountRound(uint32_t milliseconds)
{
    EXPECT_EQ(milliseconds, 10u);
    ++g_probe->rounds;
    std::this_thread::yield();
}

TEST_F(ScreenCaptureEngineTest, PollingGivesUpDuringATeardownAndWaitsOtherwise)
{
    PollingProbe probe;
    probe.engine = m_pEngine;
    // Has to be set before the sleep function and the hooks are installed, since both dereference
    // it.
    g_probe = &probe;
    zeq::CZeqDkScreenCaptureEngine::SetPollingSleep(&CountRound);
    auto setHook = zeqtest::DeskcastControl<deskcast::testing::SetCallHookFn>("DeskcastTesting_SetCallHook");
    ASSERT_NE(setHook, nullptr);

    // Inside the capturer's Stop the engine has let the capturer go and the
    // capturer lock is free: the other thread waits no round, stores its
    // settings for the next capturer and finds no statistics.
    setHook(
        1, [](void*) { g_probe->Probe(); }, nullptr);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    // Cleared before the next part, whose capturer is also stopped at some point; the hook would
    // then start the probe's thread again.
    setHook(1, nullptr, nullptr);
    probe.Finish();
    EXPECT_EQ(probe.fps, ZEQ_S_OK);
    EXPECT_EQ(probe.size, ZEQ_S_OK);
    EXPECT_EQ(probe.stats, ZEQ_E_FAIL);
    EXPECT_EQ(probe.rounds.load(), 0);
    EXPECT_EQ(m_pEngine->GetCaptureFps(), 24u) << "the value stays stored for the next capturer";

    // Inside the capturer's Start the capturer is valid: the other thread
    // waits in rounds until the lock is free, then reaches the capturer.
    probe.rounds = 0;
    // Done after Finish, when no other thread touches the probe. A leftover done flag would let
    // Probe return before the new thread has reached the lock.
    probe.fps = probe.size = probe.stats = 0;
    probe.done = false;
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    setHook(
        0, [](void*) { g_probe->Probe(); }, nullptr);
    EXPECT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    setHook(0, nullptr, nullptr);
    probe.Finish();
    // At least one round shows that the other thread met the held lock and waited instead of
    // giving up, as the three successes below confirm.
    EXPECT_GE(probe.rounds.load(), 1);
    EXPECT_EQ(probe.fps, ZEQ_S_OK);
    EXPECT_EQ(probe.size, ZEQ_S_OK);
    EXPECT_EQ(probe.stats, ZEQ_S_OK);
    EXPECT_EQ(CapturerSetting(capturer, "fps"), 24);
    EXPECT_EQ(CapturerSetting(capturer, "maxWidth"), 1600);
}

} // namespace
