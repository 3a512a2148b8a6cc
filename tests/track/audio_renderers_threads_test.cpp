// The renderer, processing, clip and pulled-playback faces while the audio
// engine's capture and playback threads run: objects added and removed
// (and tracks released with objects still attached) under the engine's
// calls, pulls while the platform is torn down, and the first clips pushed
// from two threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AudioRendererSupport.h"
#include "StandInSendSupport.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqRemoteAudioTrack.h"
#include "corekit/testing.h"
#include "tavaudioengine/taps_testing.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeqtest::CollectingRenderer;
using zeqtest::PullRenderer;

// Counts its calls; touches nothing else.
class CountingProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    explicit CountingProcessing(int32_t location)
    {
        SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(location));
    }
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat*, uint8_t*, uint32_t, const void*,
                                uint32_t) override
    {
        // The engine's threads make this call while the test thread reads the count, hence the
        // atomic.
        calls.fetch_add(1);
        return ZEQ_S_OK;
    }
    std::atomic<int> calls{0};
};

// Waits (without asserting on time) until `done` holds or a generous limit
// passes.
template <class Done>
bool WaitFor(Done&& done)
{
    // 2000 rounds of 2 ms give at least 4 s before giving up. The condition is asked once more
    // after the loop, so it must have no side effects and must stay true once reached; the
    // callers' growing counters do.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

// Runs tracks against an engine whose capture and playback threads are live. The fixture holds one
// reference to each track it makes and gives it back in TearDown, after playback has stopped.
class AudioRenderersThreads : public zeqtest::StandInSendTest {
protected:
    void SetUp() override
    {
        StandInSendTest::SetUp();
        microphone = MakeMicrophone();
        remote = new zeq::CZeqRemoteAudioTrack(engine, nullptr);
        remote->AddRef();
        // Playback starts once the remote track exists; capture was already started for the
        // microphone's channel in MakeMicrophone.
        ASSERT_EQ(wrapper->StartPlayback(), 0);
    }
    void TearDown() override
    {
        (void)wrapper->StopPlayback();
        // Releases the reference taken in MakeMicrophone. A test that releases a microphone itself
        // must take it off this list first, or it would be released twice.
        for (zeq::CZeqLocalAudioTrack* track : microphones)
            track->Release();
        microphones.clear();
        if (remote)
            remote->Release();
        remote = nullptr;
        StandInSendTest::TearDown();
    }
    // A microphone track whose record channel captures.
    zeq::CZeqLocalAudioTrack* MakeMicrophone()
    {
        // The AddRef is the fixture's own reference, and the entry in the microphones list is what
        // gets it released.
        auto* track = new zeq::CZeqLocalAudioTrack(engine);
        track->AddRef();
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_EQ(track->Init(kCallId), ZEQ_S_OK);
        EXPECT_EQ(wrapper->StartCapture(track->GetChannelId()), 0);
        microphones.push_back(track);
        return track;
    }

    // The same pointer as the first entry of the list below, without a reference of its own.
    zeq::CZeqLocalAudioTrack* microphone = nullptr;
    std::vector<zeq::CZeqLocalAudioTrack*> microphones;
    zeq::CZeqRemoteAudioTrack* remote = nullptr;
};

// Two threads attach and detach objects, one on the microphone and one on the remote track, while
// the engine's threads call those objects. Neither thread touches the other's track, so the
// contention tested is between the application and the engine.
TEST_F(AudioRenderersThreads, ObjectsComeAndGoWhileTheEngineCallsThem)
{
    CollectingRenderer sent(3);
    CollectingRenderer played(5);
    CountingProcessing capture(1);
    CountingProcessing playback(4);
    std::atomic<bool> stop{false};
    std::thread send([&] {
        while (!stop.load()) {
            EXPECT_EQ(microphone->AddExternalRenderer(&sent, nullptr), ZEQ_S_OK);
            EXPECT_EQ(microphone->AddMediaExternalProcessing(&capture), ZEQ_S_OK);
            // The objects stay attached for a few milliseconds to give the engine a chance to call
            // them. A round without a call does no harm, since the counts add up over the rounds.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            EXPECT_EQ(microphone->RemoveMediaExternalProcessing(&capture), ZEQ_S_OK);
            EXPECT_EQ(microphone->RemoveExternalRenderer(&sent), ZEQ_S_OK);
        }
    });
    std::thread play([&] {
        while (!stop.load()) {
            EXPECT_EQ(remote->AddExternalRenderer(&played, nullptr), ZEQ_S_OK);
            EXPECT_EQ(remote->AddMediaExternalProcessing(&playback), ZEQ_S_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            EXPECT_EQ(remote->RemoveMediaExternalProcessing(&playback), ZEQ_S_OK);
            EXPECT_EQ(remote->RemoveExternalRenderer(&played), ZEQ_S_OK);
        }
    });
    // This has to be an EXPECT: an ASSERT would return while both threads are still joinable, and
    // destroying a joinable std::thread ends the process.
    EXPECT_TRUE(WaitFor([&] {
        return sent.Blocks() > 5 && played.Blocks() > 5 && capture.calls.load() > 5 && playback.calls.load() > 5;
    }));
    stop.store(true);
    // The stop flag is read only at the top of each loop, so a joined thread has finished its last
    // round, removals included. From here on both renderers are detached.
    send.join();
    play.join();
    const int sentBlocks = sent.Blocks();
    const int playedBlocks = played.Blocks();
    // The engine keeps running during this pause, so a call made after the removal would show up
    // as a higher count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sent.Blocks(), sentBlocks) << "no call after the removal";
    EXPECT_EQ(played.Blocks(), playedBlocks);
}

// Releases tracks without removing their renderers and processing object first, then destroys
// those objects while the engine goes on. The track's own clean-up has to detach them from the
// engine before Release returns.
TEST_F(AudioRenderersThreads, ATrackReleasedWithObjectsAttachedLeavesNoneBehind)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // On the heap, so the test can end their lives at a chosen moment inside the round.
        auto sent = std::make_unique<CollectingRenderer>(3);
        auto processing = std::make_unique<CountingProcessing>(2);
        zeq::CZeqLocalAudioTrack* track = MakeMicrophone();
        ASSERT_EQ(track->AddExternalRenderer(sent.get(), nullptr), ZEQ_S_OK);
        ASSERT_EQ(track->AddMediaExternalProcessing(processing.get()), ZEQ_S_OK);
        auto played = std::make_unique<CollectingRenderer>(4);
        auto* other = new zeq::CZeqRemoteAudioTrack(engine, nullptr);
        other->AddRef();
        ASSERT_EQ(other->AddExternalRenderer(played.get(), nullptr), ZEQ_S_OK);
        // Waiting for calls on both renderers makes sure the release below hits a busy engine and
        // not one that has yet to use them.
        ASSERT_TRUE(WaitFor([&] { return sent->Blocks() > 2 && played->Blocks() > 2; }));
        // MakeMicrophone appended this track last, so pop_back drops exactly this one and TearDown
        // will not release it a second time.
        microphones.pop_back();
        track->Release();
        other->Release();
        // The objects go at once: the engine must hold nothing of them.
        sent.reset();
        processing.reset();
        played.reset();
        // Gives the engine's threads time to trip over a pointer they might still hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // The counts are for the whole engine. Zero is right because the fixture's own two tracks
    // attached nothing in this test.
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 2), 0u);
    EXPECT_EQ(tt::RegisteredTransports(engine.get(), 7), 0u);
    EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 2), 0u);
}

TEST_F(AudioRenderersThreads, PullsWhileThePlatformIsTornDown)
{
    PullRenderer puller;
    // At 48000 Hz with two 16 bit channels, 10 ms are 480 frames of 4 bytes, which is the 1920
    // bytes requested below.
    zeq::_tagAudioRawFormat wanted{1, 2, 48000, 16, 0, 0, 0, 0};
    ASSERT_EQ(remote->AddExternalRenderer(&puller, &wanted), ZEQ_S_OK);
    // The pulling thread calls the track through the interface a pull renderer would use, so it
    // can keep asking while the renderer is detached.
    zeq::IZeqExternalRenderAnswerer* answerer = remote;
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::atomic<int> refused{0};
    std::thread pulls([&] {
        std::vector<uint8_t> buffer(1920);
        while (!stop.load()) {
            // The values passed to the request are set anew for each call, so nothing from the
            // previous answer carries over.
            int64_t timestamp = 0;
            auto type = zeq::ZeqMediaFormatAudioRaw;
            zeq::_tagAudioRawFormat told{};
            uint32_t length = 1920;
            const ZEQRESULT result = answerer->OnRequestData(timestamp, type, &told, buffer.data(), length);
            if (result == ZEQ_S_OK) {
                // A pull either fills the whole block or fails with ZEQ_E_FAIL; a short block or
                // another error fails the test.
                EXPECT_EQ(length, 1920u);
                delivered.fetch_add(1);
            } else {
                EXPECT_EQ(result, ZEQ_E_FAIL);
                refused.fetch_add(1);
            }
        }
    });
    // Runs at least 200 rounds, then goes on until both outcomes were seen five times. With 8
    // delivered and 3 refused at round 200, say, it continues. The cap of 100000 turns a missing
    // outcome into a failed check instead of a hang.
    for (int i = 0; i < 200 || ((delivered.load() < 5 || refused.load() < 5) && i < 100000); ++i) {
        // The renderer is attached before the loop and again at the end of each round, so both
        // calls must succeed, as must the removal after the loop.
        EXPECT_EQ(remote->RemoveExternalRenderer(&puller), ZEQ_S_OK);
        EXPECT_EQ(remote->AddExternalRenderer(&puller, &wanted), ZEQ_S_OK);
    }
    stop.store(true);
    pulls.join();
    EXPECT_GT(delivered.load(), 0);
    EXPECT_GT(refused.load(), 0);
    EXPECT_EQ(remote->RemoveExternalRenderer(&puller), ZEQ_S_OK);
}

// Races the first two clips of a fresh track against each other. Whichever thread comes first, the
// engine must see a single registration, and releasing the track must undo it.
TEST_F(AudioRenderersThreads, TwoThreadsPushingTheFirstClipsRegisterTheMixerOnce)
{
    corekit::testing::CallJournal journal;
    // 1600 samples of silence, 100 ms at 16000 Hz; the content does not matter, only the
    // registration does.
    std::vector<uint8_t> pcm(3200, 0);
    zeq::_tagAudioRawFormat format{1, 1, 16000, 16, 0, 0, 0, 0};
    const zeq::_tagInputMediaDataConfig send{1, 0, 2};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Cleared before the track is made, so the count below covers this round alone.
        journal.Clear();
        zeq::CZeqLocalAudioTrack* track = MakeMicrophone();
        std::atomic<int> ready{0};
        auto push = [&] {
            ready.fetch_add(1);
            // Spins without sleeping until both threads have arrived, which keeps the two pushes
            // as close together as possible.
            while (ready.load() < 2) {
            }
            EXPECT_EQ(
                track->InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format, pcm.data(), 3200, &send), ZEQ_S_OK);
        };
        std::thread first(push);
        std::thread second(push);
        first.join();
        second.join();
        const auto calls = journal.Calls();
        // The journal shows how often the engine was asked, the check after it what is registered
        // now; a second request that the engine ignored would show only here.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITavAudioEngine::AddAudioDataExternalProcessing(2)"), 1);
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 2), 1u);
        microphones.pop_back();
        track->Release();
        EXPECT_EQ(tt::RegisteredProcessing(engine.get(), 2), 0u);
    }
}

} // namespace
