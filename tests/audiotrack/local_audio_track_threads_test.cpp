// The microphone track while the engine's capture thread sends and the
// statistics thread ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "Eventually.h"
#include "LocalAudioTrackSupport.h"
#include "fakes/RecordingAudioEngine.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
using namespace std::chrono_literals;

// A real capture thread and a real "low-pri-stat" whose timer follows the
// test clock, which a thread of the test moves on.
class LocalAudioTrackThreads : public zeqtest::StandInSendTest {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";

    void SetUp() override
    {
        zeqStore::testing::ResetEntities();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        StandInSendTest::SetUp();
        corekit::testing::SetMockTime(1'000'000'000ULL);
    }
    void TearDown() override
    {
        StopTicking();
        StandInSendTest::TearDown();
        zeqStore::testing::ResetEntities();
        corekit::testing::ClearMockTime();
    }
    // Every millisecond a second passes on the test clock.
    void StartTicking()
    {
        m_ticker = std::thread([this] {
            while (!m_bStop.load()) {
                corekit::testing::SetMockTime(corekit::get_mock_time() + 1'000'000ULL);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void StopTicking()
    {
        m_bStop.store(true);
        if (m_ticker.joinable())
            m_ticker.join();
    }
    static void SetCodec(zeq::CZeqLocalAudioTrack& track, zeq::ZeqCodecType type)
    {
        auto* codec = new zeqtest::TypedCodec(type);
        codec->AddRef();
        EXPECT_EQ(track.SetCodec(codec), ZEQ_S_OK);
        codec->Release();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_ticker;
};

TEST_F(LocalAudioTrackThreads, StartStopSwapsAndUnInitWhileCaptureSendsAndTheTimerTicks)
{
    zeqtest::CaptureStatusSink sink;
    sink.wrapper = wrapper.get();
    zeqtest::RecordingRTPChannel first;
    zeqtest::RecordingRTPChannel second;
    auto* track = new zeq::CZeqLocalAudioTrack(engine);
    track->AddRef();
    ASSERT_EQ(track->Init(4711), ZEQ_S_OK);
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    SetCodec(*track, zeq::ZeqCodecType_PCMU);
    uint64_t identity = 12;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    StartTicking();
    uint8_t upLink[24] = {};
    const uint32_t allotted = 40000;
    std::memcpy(upLink + 16, &allotted, sizeof allotted);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(track->SetRTPChannel(round % 2 ? &first : &second), ZEQ_S_OK);
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        std::this_thread::sleep_for(15ms);
        ASSERT_EQ(track->SetRTPChannel(round % 2 ? &second : &first), ZEQ_S_OK);
        zeq::_tagAudioStatistics stats{};
        EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
        (void)track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, upLink, sizeof upLink);
        uint32_t level = 0;
        EXPECT_EQ(track->GetVoiceLevel(level), ZEQ_S_OK);
        std::this_thread::sleep_for(5ms);
        if (round % 5 == 4) {
            ASSERT_EQ(track->StopCaptureEngine(), ZEQ_S_OK);
        }
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    }
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // On a loaded machine the short rounds above may end before the capture
    // thread has made a whole frame; the last start waits for one.
    EXPECT_TRUE(zeqtest::Eventually([&] { return first.SentCount() + second.SentCount() > 0; }));
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK) << "while capture and timer run";
    StopTicking();
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    EXPECT_EQ(first.Refs(), 0u);
    EXPECT_EQ(second.Refs(), 0u);
    track->Release();
}

// An engine whose capture count the tick asks for holds the tick until the
// test has started to destroy the track.
class SlowStatusEngine : public zeqtest::RecordingAudioEngine {
public:
    SlowStatusEngine() : RecordingAudioEngine(48000) { recordChannels = true; }
    int32_t GetAudioStatus(void* value, uint32_t size, int32_t) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ticking = true;
        }
        changed.notify_all();
        std::this_thread::sleep_for(20ms);
        if (value && size == sizeof(uint32_t))
            std::memcpy(value, &frames, sizeof frames);
        frames += 100;
        return 0;
    }
    void WaitForTick()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return ticking; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool ticking = false;
    uint32_t frames = 100;
};

TEST_F(LocalAudioTrackThreads, NoTickOutlivesTheTrack)
{
    auto slow = std::make_shared<SlowStatusEngine>();
    zeqtest::CaptureStatusSink sink;
    auto* track = new zeq::CZeqLocalAudioTrack(std::static_pointer_cast<ITavAudioEngine>(slow));
    track->AddRef();
    ASSERT_EQ(track->Init(4711), ZEQ_S_OK);
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    corekit::testing::WaitSingletonThreadIdle(kStatThread);
    ASSERT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    StartTicking();
    slow->WaitForTick();
    track->Release(); // destroyed while the tick runs
    StopTicking();
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
}

TEST_F(LocalAudioTrackThreads, OptionsWhileTheTimerEndsTimedDumps)
{
    zeqtest::CaptureStatusSink sink;
    sink.wrapper = wrapper.get();
    auto* track = new zeq::CZeqLocalAudioTrack(engine);
    track->AddRef();
    ASSERT_EQ(track->Init(4711), ZEQ_S_OK);
    ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    SetCodec(*track, zeq::ZeqCodecType_OPUS);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    // The stand-in writes no dumps and refuses to start one: here every dump
    // call answers 0, as an engine that writes them would.
    tavaudioengine::testing::FailNextEngineCall("EnableDumpFile", 0, 10000);
    StartTicking();
    for (int round = 0; round < 200; ++round) {
        int32_t keyDumpMs = 1000 + round % 3 * 1000;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_KeyDumpTime, &keyDumpMs, 4), ZEQ_S_OK);
        uint8_t on = round % 2;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, &on, 1), ZEQ_S_OK);
        uint8_t forever = round % 7 == 0;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_DE_EnableMultiTrack_Dumpfile, &forever, 1), ZEQ_S_OK);
        uint8_t music = round % 4 == 1;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableMusicMode, &music, 1), ZEQ_S_OK);
        uint32_t bandwidth[3] = {};
        EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, bandwidth, sizeof bandwidth), ZEQ_S_OK);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    StopTicking();
    tavaudioengine::testing::ClearEngineCallFailures();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    track->Release();
}

} // namespace
