#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VideoFrameInputSupport.h"

namespace {

using VideoFrameInputThreads = zeqtest::VideoFrameInputTest;

// Frames pushed from two threads while a third stops the track, takes it
// out of the session and ends it: every frame is either sent or refused by
// the checks, and nothing is touched after it went.
TEST_F(VideoFrameInputThreads, PushesRaceStopUnbindAndUnInit)
{
    GoLive();
    constexpr uint32_t kW = 64;
    constexpr uint32_t kH = 36;
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::atomic<int> unexpected{0};
    auto pusher = [&](int kind) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 3);
        std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65, 1, 2, 3, 4};
        for (int i = 0; !done.load() || i < 20; ++i) {
            ZEQRESULT result = 0;
            if (kind == 3) {
                result = PushRaw(1, kW, kH, picture, static_cast<uint64_t>(i));
            } else {
                ZeqEncodedVideoFrameInfo info{};
                info.eCodecType = 100;
                info.uRTPTimestamp = static_cast<uint64_t>(i) * 3000;
                result = inputter->InputMediaData(
                    0, zeq::ZeqMediaFormatVideoEncoded, &info, unit.data(), static_cast<uint32_t>(unit.size()));
            }
            if (result == ZEQ_S_OK)
                accepted.fetch_add(1);
            else if (result != ZEQ_E_FAIL && result != ZEQ_E_POINTER)
                unexpected.fetch_add(1);
            if (i > 2000)
                break;
        }
    };
    std::thread first(pusher, 3);
    std::thread second(pusher, 6);
    std::thread ender([&] {
        std::this_thread::yield();
        (void)track->Stop();
        (void)session->RemoveTrack(track);
        (void)track->UnInit();
        done.store(true);
    });
    ender.join();
    first.join();
    second.join();
    EXPECT_EQ(unexpected.load(), 0);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 4);
    EXPECT_NE(PushRaw(1, kW, kH, picture), ZEQ_S_OK);
}

} // namespace
