#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeqRemoteAudioTrack.h"
#include "corekit/testing.h"
#include "fakes/EngineAudioFixture.h"
#include "zeq/IZeqRemoteAudioTrack.h"

namespace {

using zeqtest::Hex;

// The engine's pool of remote audio tracks over the recording audio engine,
// with "low-pri-stat" run by the test.
class MediaEngineRemoteAudioTrack : public zeqtest::EngineAudioTest {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";

    void SetUp() override
    {
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        EngineAudioTest::SetUp();
        MakeEnvironment();
    }
    void TearDown() override
    {
        for (auto* track : held)
            track->Release();
        held.clear();
        EngineAudioTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
    }
    zeq::IZeqRemoteAudioTrack* Create(ZEQRESULT expected = ZEQ_S_OK)
    {
        zeq::IZeqRemoteAudioTrack* track = nullptr;
        EXPECT_EQ(engine->CreateRemoteAudioTrack(&track), expected);
        return track;
    }
    void HoldTen()
    {
        for (int i = 0; i < 10; ++i) {
            zeq::IZeqRemoteAudioTrack* track = Create();
            ASSERT_NE(track, nullptr);
            held.push_back(track);
        }
    }
    int CountTrackLines(const std::string& text, const void* track) const
    {
        return zeqtest::CountLines(capture, text + " [this=" +
                                                Hex(static_cast<const zeq::CZeqRemoteAudioTrack*>(
                                                    static_cast<const zeq::IZeqRemoteAudioTrack*>(track))) +
                                                "]");
    }

    std::vector<zeq::IZeqRemoteAudioTrack*> held;
};

TEST_F(MediaEngineRemoteAudioTrack, TenTracksThenOnlyOneTheApplicationGaveBack)
{
    HoldTen();
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i]->GetRefCount(), 2u) << "the engine's and the caller's";
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(held[i], held[j]);
    }
    EXPECT_EQ(Create(ZEQ_E_FAIL), nullptr) << "every track is still held";

    zeq::IZeqRemoteAudioTrack* third = held[3];
    third->Release();
    held.erase(held.begin() + 3);
    journal.Clear();
    zeq::IZeqRemoteAudioTrack* reused = Create();
    EXPECT_EQ(reused, third) << "slot 3 comes back";
    held.push_back(reused);
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::Init(), end [cid=7]", reused), 1)
        << "Init on every hand-out answers at once for a track that is still inited";
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::SpecialInit4RemoteAudioTrack()", reused), 2)
        << "and the special initialisation";
}

TEST_F(MediaEngineRemoteAudioTrack, ANewTrackIsInitialisedForTheCallWithTheEnginesSink)
{
    zeq::IZeqRemoteAudioTrack* track = Create();
    ASSERT_NE(track, nullptr);
    held.push_back(track);
    zeq::ZeqTrackState state = zeq::ZeqTrackState_Init;
    EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    const auto* sink = static_cast<const zeq::IZeqAudioTrackStatusSink*>(engine);
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::SetAudioTrackStatusSink, pSink = " + Hex(sink), track), 1);
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::Init, Call ID = 7", track), 1);
    EXPECT_EQ(engine->CreateRemoteAudioTrack(nullptr), ZEQ_E_POINTER);
}

TEST_F(MediaEngineRemoteAudioTrack, AfterTheEnginesUninitTheFirstSlotIsFreshAgain)
{
    HoldTen();
    auto* first = held[0];
    engine->Uninit();
    EXPECT_EQ(first->GetRefCount(), 1u) << "the engine let go";
    journal.Clear();
    EXPECT_EQ(first->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(Calls().empty()) << "it asks the engine for nothing more";
    zeq::IZeqRemoteAudioTrack* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    held.push_back(fresh);
    for (size_t i = 0; i + 1 < held.size(); ++i)
        EXPECT_NE(fresh, held[i]);
    EXPECT_EQ(fresh->GetRefCount(), 2u);
}

TEST_F(MediaEngineRemoteAudioTrack, ThePlaybackStartsWithTheFirstTrackAndStopsWithTheLast)
{
    zeq::IZeqRemoteAudioTrack* first = Create();
    zeq::IZeqRemoteAudioTrack* second = Create();
    held = {first, second};
    ASSERT_EQ(first->Start(true), ZEQ_S_OK);
    ASSERT_EQ(second->Start(true), ZEQ_S_OK);
    EXPECT_GE(CountCalls("wrapper.StartPlayback()"), 1);
    ASSERT_EQ(first->Pending(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("wrapper.StopPlayback()"), 0) << "the second track still plays";
    ASSERT_EQ(second->Stop(), ZEQ_S_OK);
    EXPECT_GE(CountCalls("wrapper.StopPlayback()"), 1);
}

} // namespace
