// The engine asks the sharing track for time differences on its own thread
// while a sync box takes the track in and out and the application starts
// and stops it.
#include <atomic>
#include <chrono>
#include <thread>

#include "LocalAudioSharingTrackSupport.h"
#include "Eventually.h"
#include "ZeqMediaSyncBox.h"

namespace zeqtest {
namespace {

constexpr ZEQRESULT kSyncNotReady = static_cast<ZEQRESULT>(0x46004128);

class LocalAudioSharingTrackThreads : public LocalAudioSharingTrackTest {};

TEST_F(LocalAudioSharingTrackThreads, TimeDifferenceWhileBoxAndApplicationChangeTheTrack)
{
    MakeTrack();
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    auto* box = new zeq::CZeqMediaSyncBox();
    box->AddRef();
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> asked{0};
    std::thread engineThread([&] {
        uint32_t timestamp = 0;
        while (!done.load()) {
            int32_t diff = 0;
            const int32_t answer = tavaudioengine::testing::AskSharingTimeDiff(engine.get(), timestamp += 10, diff);
            if (answer != ZEQ_E_POINTER && answer != kSyncNotReady && answer != ZEQ_S_OK)
                unexpected.fetch_add(1);
            asked.fetch_add(1);
        }
    });
    std::thread boxThread([&] {
        for (int round = 0; round < 200; ++round) {
            if (box->AddTrack(track) != ZEQ_S_OK || box->RemoveTrack(track) != ZEQ_S_OK)
                unexpected.fetch_add(1);
        }
    });
    for (int round = 0; round < 100; ++round) {
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    }
    boxThread.join();
    while (asked.load() < 100)
        std::this_thread::yield();
    done.store(true);
    engineThread.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(sink.Count(zeq::AUDIO_SHARINGTRACK_START), 100);
    EXPECT_EQ(sink.Count(zeq::AUDIO_SHARINGTRACK_STOP), 100);
    box->Release();
    // Released with the engine still asking would be the engine's fault:
    // the destructor takes the track out first.
    std::atomic<bool> stop{false};
    std::thread lateAsker([&] {
        while (!stop.load()) {
            int32_t diff = 0;
            (void)tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1, diff);
        }
    });
    DropTrack();
    stop.store(true);
    lateAsker.join();
    int32_t diff = 0;
    EXPECT_EQ(tavaudioengine::testing::AskSharingTimeDiff(engine.get(), 1, diff), -1);
}

// The same with the engine's own capture: real-time pacing, and the engine
// asks for every packet of the shared audio on its capture thread.
TEST_F(LocalAudioSharingTrackThreads, CaptureThreadAsksWhileBoxAndApplicationChangeTheTrack)
{
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    MakeTrack();
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(track->SetCodec(nullptr), ZEQ_S_OK);
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    auto* box = new zeq::CZeqMediaSyncBox();
    box->AddRef();
    std::atomic<int> unexpected{0};
    std::thread boxThread([&] {
        for (int round = 0; round < 100; ++round) {
            if (box->AddTrack(track) != ZEQ_S_OK)
                unexpected.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (box->RemoveTrack(track) != ZEQ_S_OK)
                unexpected.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    }
    boxThread.join();
    EXPECT_EQ(unexpected.load(), 0);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_TRUE(Eventually([&] { return tavaudioengine::testing::SharingTimeDiffsOf(engine.get()).uAsked > 5; }));
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    for (const auto& answer : tavaudioengine::testing::SharingTimeDiffsOf(engine.get()).answers)
        EXPECT_TRUE(answer.first == ZEQ_E_POINTER || answer.first == kSyncNotReady) << answer.first;
    box->Release();
    DropTrack();
}

} // namespace
} // namespace zeqtest
