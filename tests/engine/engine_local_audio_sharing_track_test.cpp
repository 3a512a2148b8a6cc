/*
 * Checks the life of the engine's one audio sharing track. The first creation makes and
 * initialises it, later ones return the same object with another reference, and releasing the
 * audio environment drops the engine's own reference. A creation that fails must leave neither a
 * cached track nor a changed out pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZeqLocalAudioSharingTrack.h"
#include "corekit/testing.h"
#include "fakes/EngineAudioFixture.h"

namespace {

using zeqtest::Hex;

// The engine's sharing track over the recording audio engine, with
// "low-pri-stat" run by the test.
class MediaEngineLocalAudioSharingTrack : public zeqtest::EngineAudioTest {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";

    void SetUp() override
    {
        // Set before a track exists, since a live track counts as a user of this thread.
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        EngineAudioTest::SetUp();
        MakeEnvironment();
    }
    void TearDown() override
    {
        EngineAudioTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
    }
    // The caller owns the reference it gets and must release it. A failed creation is recorded but
    // does not stop the test, and null comes back, so callers check the pointer first.
    zeq::IZeqLocalAudioTrack* Create()
    {
        zeq::IZeqLocalAudioTrack* track = nullptr;
        EXPECT_EQ(engine->CreateLocalAudioSharingTrack(&track), ZEQ_S_OK);
        return track;
    }
    int CountLines(const std::string& text) const { return zeqtest::CountLines(capture, text); }
};

TEST_F(MediaEngineLocalAudioSharingTrack, OneTrackInitedOnceWithSinkOnEveryCall)
{
    zeq::IZeqLocalAudioTrack* first = Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 2u) << "the engine's and the caller's";
    zeq::IZeqLocalAudioTrack* second = Create();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 3u);
    EXPECT_EQ(hook.state.channelManager->sharingChannelsMade, 1) << "Init ran once";
    EXPECT_EQ(first->GetChannelId(), 7);
    // The trace prints the address of the sink interface and that of the concrete track. With
    // several base classes these can differ from the pointers held here, so both are converted
    // before they are turned to text.
    const auto* sink = static_cast<const zeq::IZeqAudioTrackStatusSink*>(engine);
    const auto* object = static_cast<zeq::CZeqLocalAudioSharingTrack*>(first);
    EXPECT_EQ(CountLines("CZeqLocalAudioSharingTrack::SetAudioTrackStatusSink, pSink = " + Hex(sink) +
                         " [this=" + Hex(object) + "]"),
              2);
    second->Release();
    first->Release();
}

TEST_F(MediaEngineLocalAudioSharingTrack, AFailedInitCachesNothing)
{
    EXPECT_EQ(engine->CreateLocalAudioSharingTrack(nullptr), ZEQ_E_POINTER);
    // A channel of -1 makes the track's Init fail after the channel was asked for.
    hook.state.channelManager->sharingChannel = -1;
    zeq::IZeqLocalAudioTrack* track = reinterpret_cast<zeq::IZeqLocalAudioTrack*>(0x1);
    EXPECT_EQ(engine->CreateLocalAudioSharingTrack(&track), ZEQ_E_FAIL);
    EXPECT_EQ(track, reinterpret_cast<zeq::IZeqLocalAudioTrack*>(0x1)) << "left as it was";
    hook.state.channelManager->sharingChannel = 7;
    zeq::IZeqLocalAudioTrack* made = Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRefCount(), 2u);
    // The failed attempt asked for a channel as well: 1 for it and 1 for the retry give 2.
    EXPECT_EQ(hook.state.channelManager->sharingChannelsMade, 2) << "a new track";
    made->Release();
}

TEST_F(MediaEngineLocalAudioSharingTrack, ReleasingTheAudioEnvironmentLetsGoOfTheTrack)
{
    zeq::IZeqLocalAudioTrack* held = Create();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    EXPECT_EQ(engine->UninitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_EQ(held->GetRefCount(), 1u) << "only the application's reference is left";
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    EXPECT_EQ(held->Start(true), ZEQ_E_FAIL) << "no sink any more";
    MakeEnvironment();
    zeq::IZeqLocalAudioTrack* fresh = Create();
    // The old track is still referenced, so its memory cannot have been reused and a different
    // address proves a different object.
    EXPECT_NE(fresh, held) << "the new environment makes its own";
    fresh->Release();
    EXPECT_EQ(held->Release(), 0u);
}

} // namespace
