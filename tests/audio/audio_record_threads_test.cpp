// The recorder and the tone players with their threads: the stand-in's
// capture device fans out on its own thread while the application adds and
// removes sinks; keys are queued from application threads while thread 0
// ticks and the engine's processing thread runs the in-band path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioRecordImp.h"
#include "ZeqDtmfInband.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"

namespace {

using zeqtest::Eventually;
using zeqtest::ZeqRef;

// The counters are atomic because the device's thread adds to them while the test's thread reads
// them.
class CountingSink : public zeq::IZeqAudioRecordDataSink {
public:
    void OnRecordData(uint8_t*, uint32_t uLength, zeq::_tagAudioRawFormat*) override
    {
        blocks.fetch_add(1);
        bytes.fetch_add(uLength);
    }
    std::atomic<int> blocks{0};
    std::atomic<uint64_t> bytes{0};
};

// The devices run in real time here.
class AudioRecordThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With this pacing blocks arrive by themselves on the device's thread; no test here
        // advances the audio by hand.
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        recorder =
            ZeqRef<zeq::CZeqAudioRecordImp>(static_cast<zeq::CZeqAudioRecordImp*>(zeq::CreateLocalAudioRecord(5)));
        ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
        stand->manager->AddRef();
        recorder->SetAudioDeviceMgrSink(stand->manager.get());
    }
    void TearDown() override
    {
        recorder.reset();
        stand.reset();
    }

    std::unique_ptr<zeqtest::StandInDeviceManager> stand = std::make_unique<zeqtest::StandInDeviceManager>();
    ZeqRef<zeq::IZeqMediaDevice> mic =
        zeqtest::MakeAudioDevice(tavaudioengine::testing::AnnouncedCaptureDevices().front());
    ZeqRef<zeq::CZeqAudioRecordImp> recorder;
};

TEST_F(AudioRecordThreads, SinksComeAndGoDuringTheFanOut)
{
    CountingSink steady;
    ASSERT_EQ(recorder->Open(mic.get(), &steady), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    std::vector<std::unique_ptr<CountingSink>> visitors(3);
    for (auto& v : visitors)
        v = std::make_unique<CountingSink>();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& v : visitors) {
        // The sink's address is copied into the closure, since the loop variable does not last as
        // long as the thread.
        threads.emplace_back([&, sink = v.get()] {
            while (!stop.load()) {
                // Another Open keeps the device the recorder records from.
                (void)recorder->Open(mic.get(), sink);
                (void)recorder->GetVoiceLevel();
                std::this_thread::yield();
            }
        });
    }
    // One sink removed and the device closed and opened again while blocks
    // are being delivered.
    CountingSink cycling;
    // Results are ignored because the visitors' calls fall between these: an Open from another
    // thread can come right after the Close. The last two calls leave the device recording, so the
    // steady sink can go on to reach its count.
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
            (void)recorder->Open(mic.get(), &cycling);
            (void)recorder->StartRecord();
            // Shorter than the 10 ms of a block, so the closes land at varying points between and
            // during deliveries.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            (void)recorder->Close(&cycling);
        }
        (void)recorder->Open(mic.get(), nullptr);
        (void)recorder->StartRecord();
    });
    // 20 blocks are about 200 ms of audio, longer than the 60 ms that the cycling thread sleeps in
    // total.
    ASSERT_TRUE(Eventually([&] { return steady.blocks.load() >= 20; }));
    stop = true;
    for (auto& t : threads)
        t.join();
    for (auto& v : visitors)
        EXPECT_GT(v->blocks.load(), 0);
    EXPECT_EQ(steady.bytes.load(), static_cast<uint64_t>(steady.blocks.load()) * 960);
    // Whatever state the threads ended in, these two calls bring the recorder to a known one,
    // recording, before the stop is tested.
    ASSERT_EQ(recorder->Open(mic.get(), nullptr), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    // The visitors are never removed from the recorder and end with this test, so no block may be
    // delivered from here on.
    ASSERT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    const int stopped = steady.blocks.load();
    ASSERT_EQ(recorder->Close(&steady), ZEQ_S_OK);
    EXPECT_EQ(steady.blocks.load(), stopped) << "nothing after the stop";
}

// Statuses can arrive on another thread while the test polls, so the callback and Count take the
// same lock.
class RecordingStatus : public zeq::IZeqAudioTrackStatusSink {
public:
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t, long) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
        return ZEQ_S_OK;
    }
    size_t Count(zeq::AUDIOTRACKSTATUS status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(statuses.begin(), statuses.end(), status));
    }
    std::mutex mutex;
    std::vector<zeq::AUDIOTRACKSTATUS> statuses;
};

TEST(DtmfInbandThreads, KeysQueuedWhileThread0TicksAndTheInbandPathRuns)
{
    // Made first so that it outlives the stand-in engine, whose devices may
    // still play from it until the engine is gone.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    RecordingStatus status;
    ZeqRef<zeq::IZeqMediaDevice> speaker =
        zeqtest::MakeAudioDevice(tavaudioengine::testing::AnnouncedPlaybackDevices().front());
    ZeqRef<zeq::CZeqDtmfInband> local(
        static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(9, zeq::EnumRingToneType_Local)));
    ZeqRef<zeq::CZeqDtmfInband> inband(
        static_cast<zeq::CZeqDtmfInband*>(zeq::CreateLocalAudioPlay(9, zeq::EnumRingToneType_InBand)));
    ASSERT_EQ(local->Init(), ZEQ_S_OK);
    ASSERT_EQ(inband->Init(), ZEQ_S_OK);
    // The status sink, the manager and the engines are all in place before Open and before the
    // first key is queued.
    local->SetAudioTrackStatusSink(&status);
    stand.manager->AddRef();
    local->SetAudioDeviceMgrSink(stand.manager.get());
    local->SetAudioDataMgrSink(&engines);
    ASSERT_EQ(local->Open(speaker.get()), ZEQ_S_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> processed{0};
    std::thread processing([&] {
        // 160 samples at 16 kHz mono are 10 ms, the 320 bytes passed with each call.
        zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
        std::vector<int16_t> block(160);
        while (!stop.load()) {
            (void)inband->OnMediaProcessing(static_cast<zeq::ZeqMediaFormatType>(0), &format,
                                            reinterpret_cast<uint8_t*>(block.data()), 320, nullptr, 0);
            processed.fetch_add(1);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> app;
    // The local keys are t * 2 + k: the first thread queues 0 and 1, the second 2 and 3. In-band,
    // both threads queue keys 0 and 1 five times each, 20 in all, while the processing thread
    // runs.
    for (int t = 0; t < 2; ++t) {
        app.emplace_back([&, t] {
            for (int k = 0; k < 2; ++k) {
                (void)local->StartDTMF(static_cast<zeq::ZeqDTMFEvent>(t * 2 + k), 0, 50);
                for (int i = 0; i < 5; ++i)
                    (void)inband->StartDTMF(static_cast<zeq::ZeqDTMFEvent>(k), 0, 20);
            }
        });
    }
    // Joined before the wait, so all four local keys are queued by then; the test expects a single
    // start for them together.
    for (auto& t : app)
        t.join();
    ASSERT_TRUE(Eventually([&] { return status.Count(zeq::AUDIO_DTMF_START) == 1; }));
    // The local player is destroyed while its timer may tick.
    local.reset();
    stop = true;
    // The processing thread uses the in-band player, the format and the block, so it has to end
    // before the test leaves scope.
    processing.join();
    EXPECT_GT(processed.load(), 0);
    // The player may be gone before its keys have played out, so no stop at all is as valid as
    // one.
    EXPECT_LE(status.Count(zeq::AUDIO_DTMF_STOP), 1u);
}

} // namespace
