/*
 * Checks the engine's pool of ten remote audio tracks and the one playback that those tracks share
 * with the tone player. A slot serves again once the caller has released its track, and the next
 * user must find no observer, label, buffer time or running playback from the last one. The
 * playback tests compare the starts and stops that reached the audio engine, first with holders
 * taking turns and then with two threads at once. Tracks kept in the fixture's list are released
 * in TearDown, before the base class takes the engine down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ZeqRemoteAudioTrack.h"
#include "corekit/testing.h"
#include "fakes/EngineAudioFixture.h"
#include "trackvault/testing.h"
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
        // Each entry stands for one reference owned by the test. A test that releases a track from
        // the list must also erase it, or it would be released twice here.
        for (auto* track : held)
            track->Release();
        held.clear();
        EngineAudioTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
    }
    // The playback's starts the audio engine got, less its stops.
    auto Playing() { return CountCalls("wrapper.StartPlayback()") - CountCalls("wrapper.StopPlayback()"); }
    // With an expected failure the pointer stays null, so one call can check both the result code
    // and that no track was handed out.
    zeq::IZeqRemoteAudioTrack* Create(ZEQRESULT expected = ZEQ_S_OK)
    {
        zeq::IZeqRemoteAudioTrack* track = nullptr;
        EXPECT_EQ(engine->CreateRemoteAudioTrack(&track), expected);
        return track;
    }
    // Fills the pool, so the next creation fails until a track is given back. A failed assertion
    // in here ends this helper but not the test that called it.
    void HoldTen()
    {
        for (int i = 0; i < 10; ++i) {
            zeq::IZeqRemoteAudioTrack* track = Create();
            ASSERT_NE(track, nullptr);
            held.push_back(track);
        }
    }
    // The pointer must have been an IZeqRemoteAudioTrack pointer before it became void, because it
    // is cast back to exactly that type. The further cast to the concrete class gives the address
    // that the trace prints.
    int CountTrackLines(const std::string& text, const void* track) const
    {
        return zeqtest::CountLines(capture, text + " [this=" +
                                                Hex(static_cast<const zeq::CZeqRemoteAudioTrack*>(
                                                    static_cast<const zeq::IZeqRemoteAudioTrack*>(track))) +
                                                "]");
    }

    // Each pair of holders of the call's playback started one after the
    // other and stopped in the same order.
    void PlayTwoHolders();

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

    // This is the fourth track, at index 3. Releasing it leaves the engine's reference alone on
    // it, which is what makes its slot available; the other nine stay held.
    zeq::IZeqRemoteAudioTrack* third = held[3];
    third->Release();
    held.erase(held.begin() + 3);
    journal.Clear();
    zeq::IZeqRemoteAudioTrack* reused = Create();
    ASSERT_NE(reused, nullptr) << "slot 3 serves again";
    for (auto* track : held)
        EXPECT_NE(reused, track);
    held.push_back(reused);
    EXPECT_EQ(reused->GetRefCount(), 2u);
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::Init, Call ID = 7", reused), 1);
    EXPECT_EQ(CountTrackLines("CZeqRemoteAudioTrack::SpecialInit4RemoteAudioTrack()", reused), 1);
    // Nine tracks plus the reused one fill the pool again.
    EXPECT_EQ(Create(ZEQ_E_FAIL), nullptr) << "still ten at most";
}

// Counts the callbacks and ignores their values. The observer is a local of its test and is gone
// before TearDown releases the tracks, so a track that still knew it then would hold a dangling
// pointer.
class CountingRemoteObserver : public zeq::IZeqRemoteAudioTrackObserver {
public:
    void OnPlaybackTimestamp(uint32_t, uint32_t) override { ++calls; }
    int calls = 0;
};

// What a track's last user left on it stays with that user: the slot's next
// user gets a track as a new one is.
TEST_F(MediaEngineRemoteAudioTrack, AReusedSlotStartsClean)
{
    HoldTen();
    zeq::IZeqRemoteAudioTrack* last = held[3];
    // Each setting made below differs from what a new track reports, so a leftover would show:
    // label 9 against 0, buffer times 40 and 200 against -1 and -1, and live against stopped.
    CountingRemoteObserver observer;
    ASSERT_EQ(last->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(last->SetTrackLabel(9), ZEQ_S_OK);
    ASSERT_EQ(last->SetPlayBufferTime(40, 200), ZEQ_S_OK);
    ASSERT_EQ(last->Start(true), ZEQ_S_OK);
    last->Release(); // the application is done with it, and with its observer
    held.erase(held.begin() + 3);
    zeq::IZeqRemoteAudioTrack* next = Create();
    ASSERT_NE(next, nullptr);
    held.push_back(next);

    // The variables read into also start at values other than the expected ones, so a getter that
    // wrote nothing would fail the check.
    zeq::ZeqTrackState state = zeq::ZeqTrackState_Live;
    EXPECT_EQ(next->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped) << "not live";
    uint32_t label = 1;
    EXPECT_EQ(next->GetTrackLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 0u);
    int32_t nMin = 0;
    int32_t nMax = 0;
    EXPECT_EQ(next->GetPlayBufferTime(nMin, nMax), ZEQ_S_OK);
    EXPECT_EQ(nMin, -1);
    EXPECT_EQ(nMax, -1);
    (void)static_cast<zeq::CZeqRemoteAudioTrack*>(next)->NotifyPlaybackTimestamp(5);
    EXPECT_EQ(observer.calls, 0) << "the last user's observer is not called";
    // The last user started playback and released the track without stopping it. The difference is
    // 0 only if its start was matched by a stop when the slot was reused.
    EXPECT_EQ(CountCalls("wrapper.StartPlayback()") - CountCalls("wrapper.StopPlayback()"), 0)
        << "the last user's playing track stopped counting with it";
}

TEST_F(MediaEngineRemoteAudioTrack, ANewTrackIsInitialisedForTheCallWithTheEnginesSink)
{
    zeq::IZeqRemoteAudioTrack* track = Create();
    ASSERT_NE(track, nullptr);
    held.push_back(track);
    zeq::ZeqTrackState state = zeq::ZeqTrackState_Init;
    EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    // Starting from Init, the state reads Stopped right after creation, so the engine has already
    // initialised the track and the caller need not.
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
    // Stop still succeeds on a track that the engine has let go of, so a late caller gets no
    // error, but the journal stays empty.
    EXPECT_EQ(first->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(Calls().empty()) << "it asks the engine for nothing more";
    zeq::IZeqRemoteAudioTrack* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    held.push_back(fresh);
    // The last entry is the fresh track itself and is left out: with eleven entries, indexes 0 to
    // 9 are compared. The old ten are still held, so none of their addresses can have been reused.
    for (size_t i = 0; i + 1 < held.size(); ++i)
        EXPECT_NE(fresh, held[i]);
    EXPECT_EQ(fresh->GetRefCount(), 2u);
}

// One holder of the call's playback as the test drives it.
struct PlaybackHolder {
    const char* name;
    // Both callbacks get the engine and a track, so that tracks and the tone player fit the same
    // table; each uses the one it needs. An assertion that fails inside ends the callback and not
    // the test.
    std::function<void(zeq::CZeqMediaEngine&, zeq::IZeqRemoteAudioTrack*)> start;
    std::function<void(zeq::CZeqMediaEngine&, zeq::IZeqRemoteAudioTrack*)> stop;
};

const PlaybackHolder kTrackStartStop{"remote track Start/Stop",
                                     [](auto&, auto* t) { ASSERT_EQ(t->Start(true), ZEQ_S_OK); },
                                     [](auto&, auto* t) { ASSERT_EQ(t->Stop(), ZEQ_S_OK); }};
const PlaybackHolder kTrackPlaybackEngine{"remote track StartPlaybackEngine/StopPlaybackEngine",
                                          [](auto&, auto* t) { ASSERT_EQ(t->StartPlaybackEngine(), ZEQ_S_OK); },
                                          [](auto&, auto* t) { ASSERT_EQ(t->StopPlaybackEngine(), ZEQ_S_OK); }};
// Starts like the first holder but gives the playback up through Pending, which must count as a
// stop.
const PlaybackHolder kTrackPending{"remote track Start/Pending",
                                   [](auto&, auto* t) { ASSERT_EQ(t->Start(true), ZEQ_S_OK); },
                                   [](auto&, auto* t) { ASSERT_EQ(t->Pending(), ZEQ_S_OK); }};
// Gives the playback up through UnInit with no Stop before it. The track is still released
// afterwards like the others.
const PlaybackHolder kTrackUnInit{"remote track Start/UnInit",
                                  [](auto&, auto* t) { ASSERT_EQ(t->Start(true), ZEQ_S_OK); },
                                  [](auto&, auto* t) { ASSERT_EQ(t->UnInit(), ZEQ_S_OK); }};
// The tone player is stood in for by the status reports it would send to the engine; the track
// passed in is ignored.
const PlaybackHolder kTones{
    "tone player",
    [](zeq::CZeqMediaEngine& e, auto*) { ASSERT_EQ(e.AudioTrackStatusChanged(zeq::AUDIO_DTMF_START, 7, 0), ZEQ_S_OK); },
    [](zeq::CZeqMediaEngine& e, auto*) { ASSERT_EQ(e.AudioTrackStatusChanged(zeq::AUDIO_DTMF_STOP, 7, 0), ZEQ_S_OK); }};

// The call's one playback is started by its first holder and stopped by its
// last, whichever holder stops first and however it stops; whether the
// audio engine counts the starts and stops itself (toggle 308, the default)
// or the media engine does.
TEST_F(MediaEngineRemoteAudioTrack, SharedPlaybackRunsUntilItsLastHolderStops)
{
    for (const bool audioEngineCounts : {true, false}) {
        SCOPED_TRACE(audioEngineCounts ? "the audio engine counts" : "the media engine counts");
        // Set before PlayTwoHolders makes its tracks, so both the starts and the stops of a run
        // are counted in the same way.
        zeqStore::testing::SetFeatureToggle(308, corekit::ConfigData(audioEngineCounts));
        PlayTwoHolders();
    }
}

void MediaEngineRemoteAudioTrack::PlayTwoHolders()
{
    const struct {
        const PlaybackHolder& first;
        const PlaybackHolder& second;
    } cases[] = {
        {kTrackStartStop, kTrackStartStop},
        {kTrackPlaybackEngine, kTrackPlaybackEngine},
        {kTrackPending, kTrackPending},
        {kTrackUnInit, kTrackStartStop},
        {kTrackStartStop, kTrackPlaybackEngine},
        {kTrackPlaybackEngine, kTrackStartStop},
        {kTrackStartStop, kTones},
        {kTones, kTrackStartStop},
    };
    // Both tracks go back at the end of each case. Eight cases take 16 tracks, more than the
    // pool's ten, so keeping them would make a later case fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.second.name);
        zeq::IZeqRemoteAudioTrack* a = Create();
        zeq::IZeqRemoteAudioTrack* b = Create();
        ASSERT_TRUE(a && b);
        // Playing() takes its counts from the journal, so clearing it makes each case begin at 0.
        journal.Clear();
        c.first.start(*engine, a);
        EXPECT_GT(Playing(), 0);
        c.second.start(*engine, b);
        c.first.stop(*engine, a);
        // Compared with 0 because the raw counts depend on who counts. If each start is passed on,
        // two starts less one stop leave 1; if the media engine counts, one start and no stop
        // leave 1 too.
        EXPECT_GT(Playing(), 0) << "the second holder still plays";
        c.second.stop(*engine, b);
        EXPECT_EQ(Playing(), 0) << "stopped with the last holder";
        a->Release();
        b->Release();
    }
}

// Two holders starting and stopping at once, with the media engine
// counting: whatever the order, each start the audio engine got is paired
// with one stop once both are stopped, and the playback runs while either
// still plays.
class MediaEngineRemoteAudioTrackThreads : public MediaEngineRemoteAudioTrack {};

TEST_F(MediaEngineRemoteAudioTrackThreads, HoldersStartingAndStoppingAtOnceLeaveThePlaybackAsTheLastWants)
{
    // With the media engine counting, the audio engine should see one start for the first holder
    // and one stop for the last, so Playing() can be checked for exactly 0 or 1.
    zeqStore::testing::SetFeatureToggle(308, corekit::ConfigData(false));
    zeq::IZeqRemoteAudioTrack* a = Create();
    zeq::IZeqRemoteAudioTrack* b = Create();
    ASSERT_TRUE(a && b);
    journal.Clear();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> holders;
        // Each thread keeps to its own track, so what they contend for is the engine's shared
        // count. A round makes 2 times 50 start and stop pairs, and 20 rounds make 2000.
        for (zeq::IZeqRemoteAudioTrack* track : {a, b})
            holders.emplace_back([track] {
                for (int i = 0; i < 50; ++i) {
                    (void)track->Start(true);
                    (void)track->Stop();
                }
            });
        // Both threads must be done before the counts are compared, and a thread object destroyed
        // without being joined would end the program.
        for (auto& holder : holders)
            holder.join();
        ASSERT_EQ(Playing(), 0) << "round " << round;
        // A balanced journal does not prove that the engine's own count is back at zero. If it
        // were left too high, this start would not be passed on and Playing() would stay 0.
        ASSERT_EQ(b->Start(true), ZEQ_S_OK);
        ASSERT_EQ(Playing(), 1) << "round " << round;
        ASSERT_EQ(b->Stop(), ZEQ_S_OK);
    }
    a->Release();
    b->Release();
}

} // namespace
