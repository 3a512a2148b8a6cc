/*
 * Checks the life of the engine's one microphone track: it is initialised once, shared by later
 * creations, and let go when the audio environment is released. Creation needs the statistics
 * thread, and a failure must leave nothing cached. The tests read the calls recorded by the fake
 * audio engine together with the trace lines, because some steps are traced on each creation but
 * reach the audio engine once.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZeqLocalAudioTrack.h"
#include "corekit/testing.h"
#include "fakes/EngineAudioFixture.h"

namespace {

using zeqtest::Hex;

// The engine's microphone track over the recording audio engine, with
// "low-pri-stat" run by the test.
class MediaEngineLocalAudioTrack : public zeqtest::EngineAudioTest {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";

    void SetUp() override
    {
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        EngineAudioTest::SetUp();
        MakeEnvironment();
        // The flag belongs to the audio engine of the current environment, so it is set after
        // MakeEnvironment and again by a test that makes another environment.
        AudioEngine().recordChannels = true;
    }
    void TearDown() override
    {
        EngineAudioTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
    }
    zeq::IZeqLocalAudioTrack* Create()
    {
        zeq::IZeqLocalAudioTrack* track = nullptr;
        EXPECT_EQ(engine->CreateLocalAudioTrack(&track), ZEQ_S_OK);
        return track;
    }
    // Builds the full trace line of one object. The pointer must already be converted to the
    // concrete track type, as the address is printed as given.
    std::string TrackLine(const std::string& text, const void* track) const
    {
        return text + " [this=" + Hex(track) + "]";
    }
    int CountLines(const std::string& text) const { return zeqtest::CountLines(capture, text); }
};

TEST_F(MediaEngineLocalAudioTrack, OneTrackInitedOnceWithSinkAndSpecialInitOnEveryCall)
{
    zeq::IZeqLocalAudioTrack* first = Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 2u) << "the engine's and the caller's";
    zeq::IZeqLocalAudioTrack* second = Create();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 3u);
    EXPECT_EQ(CountCalls("engine.CreateRecordChannel(0)"), 1) << "Init ran once";
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    const auto* sink = static_cast<const zeq::IZeqAudioTrackStatusSink*>(engine);
    const auto* object = static_cast<zeq::CZeqLocalAudioTrack*>(first);
    EXPECT_EQ(CountLines(TrackLine("CZeqLocalAudioTrack::SetAudioTrackStatusSink, pSink = " + Hex(sink), object)), 2);
    // The track is asked on both creations, so the begin line appears twice, while the capture
    // step behind it is passed on to the wrapper a single time.
    EXPECT_EQ(CountLines(TrackLine("CZeqLocalAudioTrack::SpecialInit4LocalAudioTrack(), begin [cid=0]", object)), 2);
    EXPECT_EQ(CountCalls("wrapper.SpecialInitCapture()"), 1) << "the engine runs the step once";
    second->Release();
    first->Release();
}

TEST_F(MediaEngineLocalAudioTrack, WithoutStatisticsThreadNothingIsCached)
{
    // Replaces the Manual mode from SetUp before the first creation, so Init gets its record
    // channel but then finds no thread.
    corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Absent);
    zeq::IZeqLocalAudioTrack* track = reinterpret_cast<zeq::IZeqLocalAudioTrack*>(0x1);
    EXPECT_EQ(engine->CreateLocalAudioTrack(&track), ZEQ_E_FAIL);
    EXPECT_EQ(track, reinterpret_cast<zeq::IZeqLocalAudioTrack*>(0x1)) << "left as it was";
    corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
    zeq::IZeqLocalAudioTrack* made = Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRefCount(), 2u);
    // One record channel for the attempt that failed and one for the track that was made give 2.
    // Had the failed track been cached, the second request would have returned it without a new
    // channel.
    EXPECT_EQ(CountCalls("engine.CreateRecordChannel(0)"), 2) << "a new track";
    made->Release();
}

TEST_F(MediaEngineLocalAudioTrack, ANullOutPointerMakesNothing)
{
    EXPECT_EQ(engine->CreateLocalAudioTrack(nullptr), ZEQ_E_POINTER);
    // The pointer is checked before a track is made, so not even a record channel is asked for.
    EXPECT_EQ(CountCalls("engine.CreateRecordChannel(0)"), 0);
}

TEST_F(MediaEngineLocalAudioTrack, Kind21HandsTheRecordChannelToTheEngine)
{
    // The track has to exist first, since its record channel is what the engine passes on.
    zeq::IZeqLocalAudioTrack* track = Create();
    ASSERT_NE(track, nullptr);
    const int32_t channelId = track->GetChannelId();
    EXPECT_GE(channelId, 0);
    uint8_t value = 1;
    EXPECT_EQ(engine->SetAudioEngineInfo(&value, 1, static_cast<zeq::ZeqMediaInfo_AudioEngine>(21)), ZEQ_S_OK);
    // The caller gave no channel: the engine adds its track's channel as the first argument. With
    // channel 0 the recorded call reads (0,1,0).
    EXPECT_TRUE(Called("engine.SetAudioEngineInfo21(" + std::to_string(channelId) + ",1,0)"));
    track->Release();
}

TEST_F(MediaEngineLocalAudioTrack, ReleasingTheAudioEnvironmentLetsGoOfTheTrack)
{
    zeq::IZeqLocalAudioTrack* held = Create();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(engine->UninitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_EQ(held->GetRefCount(), 1u) << "only the application's reference is left";
    EXPECT_EQ(held->GetChannelId(), -1) << "uninitialised with the environment";
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    // The track is still a valid object for its holder, but with its environment gone it refuses
    // to start.
    EXPECT_EQ(held->Start(true), ZEQ_E_FAIL);

    MakeEnvironment();
    AudioEngine().recordChannels = true;
    zeq::IZeqLocalAudioTrack* fresh = Create();
    // The comparison means something because the old track is still held: its address cannot have
    // been given to the new one.
    EXPECT_NE(fresh, held) << "the new environment makes its own";
    fresh->Release();
    EXPECT_EQ(held->Release(), 0u);
}

} // namespace
