/*
 * Runs video deliveries and track calls on two threads at once and checks what must hold once they
 * have joined. The deliverer test parks a delivery inside a renderer while another thread shuts
 * the deliverer down. The track tests change observers, windows and options while a second thread
 * requests device contexts or makes renderers. Atomics signal between the threads, and both track
 * tests end by dropping their only reference and expecting no renderer to be left alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZeqExternalVideoDeliverer.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/TestTracks.h"
#include "kodo/IVyrVideoRenderer.h"
#include "kodo/testing.h"
#include "zeq/IZeqVideoRenderObserver.h"

namespace {

// Holds the engine's thread inside the renderer until the test lets go.
class BlockingRenderer : public zeqtest::FakeExternalRenderer {
public:
    BlockingRenderer() : FakeExternalRenderer(10) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        // Setting entered tells the test that the delivery is now inside the renderer, where it
        // stays until release is set. The log entry is written before returning, so it precedes
        // whatever waits for this call to finish.
        entered = true;
        while (!release)
            std::this_thread::yield();
        Log("render end");
        return ZEQ_S_OK;
    }
    void Log(const std::string& entry)
    {
        // Two threads append to the log, so it is locked here; the test reads it without the lock
        // only after joining both.
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(entry);
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::vector<std::string> log;
};

TEST(VideoDelivererThreads, UninitWaitsForADeliveryInProgress)
{
    BlockingRenderer renderer;
    kodo::IVyrVideoDeliverer* deliverer = nullptr;
    ASSERT_EQ(zeq::CreateExternalVideoDeliverer(&renderer, nullptr, &deliverer), ZEQ_S_OK);
    auto* transport = dynamic_cast<kodo::IVyrVideoTransport*>(deliverer);
    ASSERT_NE(transport, nullptr);

    std::thread engine([&] {
        kodo::video_frame_struct_ frame{};
        EXPECT_EQ(transport->SendData(frame, nullptr, 0, 0), ZEQ_S_OK);
    });
    // Uninit may start only once the delivery is inside the renderer. If it ran first, SendData
    // would answer ZEQ_E_POINTER, as in the last check, and not ZEQ_S_OK.
    while (!renderer.entered)
        std::this_thread::yield();
    std::thread application([&] {
        static_cast<zeq::CZeqExternalVideoDeliverer*>(deliverer)->Uninit();
        renderer.Log("uninit done");
    });
    // This has to come before the joins, because the engine thread spins until it sees the flag.
    renderer.release = true;
    engine.join();
    application.join();
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"render end", "uninit done"}));
    kodo::video_frame_struct_ frame{};
    EXPECT_EQ(transport->SendData(frame, nullptr, 0, 0), ZEQ_E_POINTER);
    EXPECT_EQ(deliverer->Release(), 0u);
}

class CountingObserver : public zeq::IZeqVideoRenderObserver {
public:
    ZEQRESULT OnRequestDC(zeq::IZeqMediaTrack*, uint32_t) override
    {
        calls.fetch_add(1);
        return ZEQ_S_OK;
    }
    std::atomic<int> calls{0};
};

// The window-less renderer's thread asks for device contexts while the
// application registers observers, adds windows and sends render events.
TEST(VideoTrackThreads, DeviceContextRequestsWhileTheApplicationChangesTheTrack)
{
    auto* track = new zeqtest::TestVideoTrack();
    track->AddRef();
    bool on = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    std::vector<kodo::testing::RendererReport> reports = kodo::testing::LiveRenderers();
    ASSERT_EQ(reports.size(), 1u);
    // The address names the renderer for the engine thread. The loop below never switches the
    // option off, so the renderer has to stay alive for the whole run.
    const void* windowLess = reports[0].renderer;

    // steady is registered before the thread starts and stays registered, so it must see all 500
    // requests. coming is registered for only part of each round and may see any number from 0 to
    // 500.
    CountingObserver steady, coming;
    ASSERT_EQ(track->AddObserver(&steady), ZEQ_S_OK);
    constexpr int kRounds = 500;
    std::thread engine([&] {
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(kodo::testing::RequestDCFrom(windowLess), ZEQ_S_OK);
    });
    for (int i = 0; i < kRounds; ++i) {
        // The handles are the plain numbers 0x100 to 0x103, so one comes back every fourth round,
        // after its removal.
        void* window = reinterpret_cast<void*>(uintptr_t{0x100} + static_cast<uintptr_t>(i % 4));
        (void)track->AddObserver(&coming);
        (void)track->AddRenderWindow(window);
        (void)track->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0);
        int32_t mode = i % 5;
        (void)track->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4);
        (void)track->RemoveObserver(&coming);
        (void)track->RemoveRenderWindow(window);
    }
    engine.join();
    EXPECT_EQ(steady.calls.load(), kRounds);
    EXPECT_LE(coming.calls.load(), kRounds);
    EXPECT_EQ(track->Release(), 0u);
    EXPECT_TRUE(kodo::testing::LiveRenderers().empty());
}

// The application changes the scaling mode while another of its threads
// adds windows and switches the window-less renderer: every renderer that
// lives afterwards shows the last mode set.
TEST(VideoTrackThreads, ScalingModeChangesWhileRenderersAreMade)
{
    auto* track = new zeqtest::TestVideoTrack();
    track->AddRef();
    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::thread renderers([&] {
        for (int i = 0; !done.load(); ++i) {
            void* window = reinterpret_cast<void*>(uintptr_t{0x200} + static_cast<uintptr_t>(i % 4));
            // Even rounds switch the window-less renderer on and odd ones off. Windows are removed
            // only in every third round, so a handle can be added while it is still present: 0x201
            // is added for i = 1, kept, and added again for i = 5.
            bool on = i % 2 == 0;
            (void)track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1);
            (void)track->AddRenderWindow(window);
            if (i % 3 == 0)
                (void)track->RemoveRenderWindow(window);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        int32_t mode = i % 5;
        (void)track->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4);
        int32_t read = -1;
        ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_RenderScalingMode, &read, 4), ZEQ_S_OK);
        EXPECT_TRUE(read >= 0 && read < 5) << read;
    }
    done = true;
    renderers.join();
    // The loop ends on mode 299 % 5 = 4, so setting 3 after the join makes the surviving renderers
    // show a value that the loop did not leave behind.
    int32_t mode = 3;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4), ZEQ_S_OK);
    for (const kodo::testing::RendererReport& report : kodo::testing::LiveRenderers())
        EXPECT_EQ(report.aspectMode, 3) << report.renderer;
    EXPECT_EQ(track->Release(), 0u);
    EXPECT_TRUE(kodo::testing::LiveRenderers().empty());
}

} // namespace
