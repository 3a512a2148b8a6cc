/*
 * Puts two threads on one engine, first polling against select, start and stop, then two threads
 * adding and removing sources. Which code a call returns depends on timing, so the tests accept a
 * set of codes and count the rest. What must hold at the end is exact: no live capturer and no
 * source reference left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ScreenCaptureTestSupport.h"

namespace {

using zeqtest::TestScreenSource;

class ScreenCaptureEngineThreads : public zeqtest::ScreenCaptureEngineTest {};

// A polling call may reach the engine or give up during a teardown; another code counts as
// unexpected.
bool FailedOrOk(ZEQRESULT r) { return r == ZEQ_S_OK || r == ZEQ_E_FAIL; }

TEST_F(ScreenCaptureEngineThreads, PollingCallsGiveUpOrGetThroughWhileAnotherThreadStops)
{
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::thread poller([&] {
        uint32_t fps = 1;
        while (!stop.load()) {
            // Yields rates from 1 to 60: 59 gives 60, and 60 gives 1. Zero has to stay out because
            // the engine refuses it with the same code as giving up.
            if (!FailedOrOk(m_pEngine->SetCaptureFps(fps++ % 60 + 1)))
                ++unexpected;
            if (!FailedOrOk(m_pEngine->SetCaptureMaxFrameSize(1280, 720)))
                ++unexpected;
            zeq::_tagScreenShareCaptureStatistics stats{};
            if (!FailedOrOk(m_pEngine->GetShareCapturerStatistics(stats)))
                ++unexpected;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Alternates between displays 1 and 2.
        EXPECT_EQ(m_pEngine->SelectSharedDisplay(1ul + (i & 1)), ZEQ_S_OK);
        static_cast<void>(m_pEngine->Start());
        EXPECT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    }
    // Has to come before the join, as the poller loops until it sees the flag.
    stop = true;
    poller.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(zeqtest::LiveCapturers(), 0);
}

TEST_F(ScreenCaptureEngineThreads, TwoSourceLookupsOnOneEngineAtOnce)
{
    TestScreenSource display(zeq::ZeqScreenSourceType_Desktop, "1");
    TestScreenSource editor(zeq::ZeqScreenSourceType_Application, "101");
    std::atomic<int> unexpected{0};
    // The threads get the two sources in opposite order, so in the same round one adds the display
    // while the other adds the application.
    auto run = [&](zeq::IZeqScreenSource* first, zeq::IZeqScreenSource* second) {
        for (int i = 0; i < 150; ++i) {
            zeq::IZeqScreenSource* source = i & 1 ? second : first;
            const ZEQRESULT added = m_pEngine->AddScreenSource(source);
            // A capturer of the other kind may be there: that is refused.
            if (added != ZEQ_S_OK && added != ZEQ_E_INVALIDARG && added != ZEQ_S_FALSE)
                ++unexpected;
            const ZEQRESULT removed = m_pEngine->RemoveScreenSource(source);
            if (removed != ZEQ_S_OK && removed != ZEQ_S_FALSE)
                ++unexpected;
            if (i % 25 == 0)
                static_cast<void>(m_pEngine->Stop());
        }
    };
    std::thread a(run, &display, &editor);
    std::thread b(run, &editor, &display);
    a.join();
    b.join();
    EXPECT_EQ(unexpected.load(), 0);
    // Refused additions count too: the engine may not keep a reference to a source it turned down.
    EXPECT_EQ(display.GetRefCount(), 0u);
    EXPECT_EQ(editor.GetRefCount(), 0u);
}

} // namespace
