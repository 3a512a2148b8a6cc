#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "VideoFrameInputSupport.h"

namespace {

using ExternalTrackOptionThreads = zeqtest::VideoFrameInputTest;

// Sending is switched off and on and options are set and read while frames
// arrive from another thread and a third ends the track: every call answers
// one of its codes and nothing is touched after the channel went.
TEST_F(ExternalTrackOptionThreads, OptionsRaceFramesAndUnInit)
{
    GoLive();
    constexpr uint32_t kW = 64;
    constexpr uint32_t kH = 36;
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::thread pusher([&] {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 1);
        for (int i = 0; (!done.load() || i < 20) && i < 2000; ++i) {
            const ZEQRESULT result = PushRaw(1, kW, kH, picture, static_cast<uint64_t>(i) * 33);
            if (result != ZEQ_S_OK && result != ZEQ_S_FALSE && result != ZEQ_E_FAIL && result != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
        }
    });
    std::thread options([&] {
        for (int i = 0; (!done.load() || i < 20) && i < 2000; ++i) {
            uint8_t sending = i % 2;
            (void)track->SetOption(zeq::ZeqTrackOption_SendingData, &sending, 1);
            uint32_t period = 5 + i % 3;
            const ZEQRESULT set = track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &period, 4);
            if (set != ZEQ_S_OK && set != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
            char text[128];
            const ZEQRESULT read = track->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text);
            if (read != ZEQ_S_OK && read != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
        }
    });
    std::thread ender([&] {
        std::this_thread::yield();
        (void)track->Stop();
        (void)session->RemoveTrack(track);
        (void)track->UnInit();
        done.store(true);
    });
    ender.join();
    pusher.join();
    options.join();
    EXPECT_EQ(unexpected.load(), 0);
    uint32_t period = 10;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &period, 4), ZEQ_E_POINTER);
}

} // namespace
