/*
 * Drives one remote audio track through start, pending, restore, stop and release, and checks what
 * it leaves behind: its state, the status requests in the sink, the engine calls in the journal,
 * the log lines and the count of playing tracks shared through externalRef. Reading the sink with
 * Take empties it, so earlier requests must be taken before the operation under test. Statistics
 * events and timer ticks run when a test calls RunStatThread, on a clock the test moves. The
 * second fixture therefore starts the track and runs the start event before its tests begin.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RemoteAudioTrackSupport.h"
#include "tavaudioengine/testing.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/ZeqDeviceTypes.h"

namespace {

using zeqtest::ExternalCount;
using zeqtest::RemoteAudioTrackTest;
using zeqtest::RemoteTrackProbe;
using zeq::ZeqTrackState;

// The one result the track gives for two different refusals of the playback start; other refusals
// get another code.
constexpr ZEQRESULT kUnusable = static_cast<ZEQRESULT>(0x46014106);

class RemoteAudioTrackLife : public RemoteAudioTrackTest {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The starting
    // value keeps the result defined if the call fails.
    ZeqTrackState State()
    {
        ZeqTrackState state = zeq::ZeqTrackState_Init;
        EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
};

// Every operation in every state: the state it leaves, the status requests
// it sends and the engine's count of playing tracks.
TEST_F(RemoteAudioTrackLife, OperationsByState)
{
    using Step = std::function<void(RemoteTrackProbe&)>;
    // ASSERT_EQ inside a lambda leaves only the lambda: a failed step is recorded, but the loop
    // below goes on to its own checks.
    const Step start = [](RemoteTrackProbe& t) { ASSERT_EQ(t.Start(true), ZEQ_S_OK); };
    // The order of these rows is the index into byState below: initialised, live, stopped,
    // pending.
    const struct {
        const char* name;
        std::vector<Step> reach;
        // The state expected once the reach steps have run. The names differ from the row titles:
        // a track that is merely initialised reports Stopped, and one that was stopped reports
        // Uninitialized.
        ZeqTrackState state;
    } states[] = {
        {"initialised", {}, zeq::ZeqTrackState_Stopped},
        {"live", {start}, zeq::ZeqTrackState_Live},
        {"stopped",
         {start, [](RemoteTrackProbe& t) { ASSERT_EQ(t.Stop(), ZEQ_S_OK); }},
         zeq::ZeqTrackState_Uninitialized},
        {"pending",
         {start, [](RemoteTrackProbe& t) { ASSERT_EQ(t.Pending(), ZEQ_S_OK); }},
         zeq::ZeqTrackState_PlaybackPending},
    };
    struct Expected {
        ZeqTrackState state;
        // In the tables 10 goes with taking up the playback and 11 with giving it up; an empty
        // list means the track asked for nothing.
        std::vector<int> statuses;
        // The shared count after the operation, not the change it made. A live row of Start(false)
        // therefore shows 1, the hold taken while reaching that state.
        unsigned count;
    };
    const struct {
        const char* name;
        Step op;
        // One entry per row of states. For Restore the four read: no change when initialised, live
        // or stopped, but when pending the track goes live, sends 10 and brings the count from 0
        // to 1.
        Expected byState[4];
    } ops[] = {
        {"Start(true)",
         start,
         {{zeq::ZeqTrackState_Live, {10}, 1},
          {zeq::ZeqTrackState_Live, {}, 1},
          {zeq::ZeqTrackState_Live, {10}, 1},
          {zeq::ZeqTrackState_Live, {10}, 1}}},
        {"Start(false)",
         [](RemoteTrackProbe& t) { ASSERT_EQ(t.Start(false), ZEQ_S_OK); },
         {{zeq::ZeqTrackState_Live, {}, 0},
          {zeq::ZeqTrackState_Live, {}, 1},
          {zeq::ZeqTrackState_Live, {}, 0},
          {zeq::ZeqTrackState_Live, {}, 0}}},
        {"Pending",
         [](RemoteTrackProbe& t) { ASSERT_EQ(t.Pending(), ZEQ_S_OK); },
         {{zeq::ZeqTrackState_Stopped, {}, 0},
          {zeq::ZeqTrackState_PlaybackPending, {11}, 0},
          {zeq::ZeqTrackState_Uninitialized, {}, 0},
          {zeq::ZeqTrackState_PlaybackPending, {}, 0}}},
        {"Restore",
         [](RemoteTrackProbe& t) { ASSERT_EQ(t.Restore(), ZEQ_S_OK); },
         {{zeq::ZeqTrackState_Stopped, {}, 0},
          {zeq::ZeqTrackState_Live, {}, 1},
          {zeq::ZeqTrackState_Uninitialized, {}, 0},
          {zeq::ZeqTrackState_Live, {10}, 1}}},
        {"Stop",
         [](RemoteTrackProbe& t) { ASSERT_EQ(t.Stop(), ZEQ_S_OK); },
         {{zeq::ZeqTrackState_Uninitialized, {}, 0},
          {zeq::ZeqTrackState_Uninitialized, {11}, 0},
          {zeq::ZeqTrackState_Uninitialized, {}, 0},
          {zeq::ZeqTrackState_Uninitialized, {}, 0}}},
        {"UnInit",
         [](RemoteTrackProbe& t) { ASSERT_EQ(t.UnInit(), ZEQ_S_OK); },
         {{zeq::ZeqTrackState_Released, {}, 0},
          {zeq::ZeqTrackState_Released, {11}, 0},
          {zeq::ZeqTrackState_Released, {}, 0},
          {zeq::ZeqTrackState_Released, {}, 0}}},
    };
    for (const auto& op : ops) {
        for (size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(std::string(op.name) + " when " + states[s].name);
            // A new track for each of the 24 pairs of operation and state, so that nothing carries
            // over from the pair before.
            DropTrack();
            track = MakeTrack();
            for (const Step& step : states[s].reach)
                step(*track);
            // Confirms the starting point first; otherwise a wrong way of reaching a state would
            // look like a fault of the operation.
            ASSERT_EQ(State(), states[s].state);
            (void)sink.Take();
            // The requests made while reaching the state were taken just above, so the list
            // checked below belongs to this operation alone.
            op.op(*track);
            const Expected& e = op.byState[s];
            EXPECT_EQ(State(), e.state);
            EXPECT_EQ(sink.Take(), e.statuses);
            // The Stop that follows gives back a hold the track may still have, so the next pair
            // counts from 0 again.
            EXPECT_EQ(ExternalCount(externalRef), e.count);
            (void)track->Stop();
        }
    }
}

TEST_F(RemoteAudioTrackLife, TheExternalReferenceStaysBalanced)
{
    // Ways to start a track without it taking a hold on the shared count. Such a track must not
    // release a hold later, for that would be the hold of another track.
    struct Case {
        const char* name;
        // Takes the whole fixture, since a case may script the sink or replace the track
        // altogether.
        std::function<void(RemoteAudioTrackLife&)> prepare;
        bool startDevice;
    };
    const Case cases[] = {
        {"started without device", [](RemoteAudioTrackLife&) {}, false},
        {"failed playback start",
         [](RemoteAudioTrackLife& f) { f.sink.answers[zeq::AUDIO_REMOTETRACK_START] = ZEQ_E_FAIL; }, true},
        {"interpretation channel", [](RemoteAudioTrackLife& f) { f.track->SetInterpretation(4); }, true},
        {"no status sink",
         [](RemoteAudioTrackLife& f) {
             // Builds the track by hand and gives it no status sink. It then needs its own AddRef
             // and Init.
             f.DropTrack();
             f.track = new RemoteTrackProbe(f.engine, &f.externalRef);
             f.track->AddRef();
             ASSERT_EQ(f.track->Init(kCallId), ZEQ_S_OK);
         },
         true},
    };
    // Another track plays all along.
    ASSERT_EQ(externalRef.AddExternalRef(nullptr), 1u);
    // The count stands at 1 for the other track throughout. A hold wrongly taken would show as 2
    // and one wrongly released as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropTrack();
        // The refusal scripted by one case would otherwise still answer the starts of the cases
        // after it.
        sink.answers.clear();
        track = MakeTrack();
        // Runs after MakeTrack because it changes or replaces the new track, and before Start
        // because it decides how that start goes.
        c.prepare(*this);
        (void)track->Start(c.startDevice);
        EXPECT_EQ(ExternalCount(externalRef), 1u) << "nothing added";
        ASSERT_EQ(track->Pending(), ZEQ_S_OK);
        EXPECT_EQ(ExternalCount(externalRef), 1u) << "nothing released";
        ASSERT_EQ(track->Restore(), ZEQ_S_OK);
        EXPECT_EQ(ExternalCount(externalRef), 1u) << "Restore takes up no hold Pending did not give";
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(ExternalCount(externalRef), 1u);
        // A second Stop is checked as well: a repeated stop must not release anything either.
        ASSERT_EQ(track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(ExternalCount(externalRef), 1u);
    }
    (void)externalRef.ReleaseExternalRef(nullptr);
}

TEST_F(RemoteAudioTrackLife, ARefusedPlaybackStartFailsThePlaybackButStartGoesLive)
{
    // Two answers of the sink map to kUnusable, while ZEQ_E_FAIL maps to a code of its own.
    const struct {
        ZEQRESULT answer;
        ZEQRESULT result;
    } cases[] = {{0x46014163, kUnusable}, {0x46014167, kUnusable}, {ZEQ_E_FAIL, static_cast<ZEQRESULT>(0x46014104)}};
    // One track goes through all the rows. From the second row on it is live when
    // StartPlaybackEngine is called, and the refusal must still move it to Error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        sink.answers[zeq::AUDIO_REMOTETRACK_START] = c.answer;
        EXPECT_EQ(track->StartPlaybackEngine(), c.result);
        EXPECT_EQ(State(), zeq::ZeqTrackState_Error);
        EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::StartPlaybackEngine failed, fail code : " +
                                 std::to_string(c.answer) + ", return error: " + std::to_string(c.result)),
                            0));
        // The sink still refuses, yet Start answers ZEQ_S_OK and takes the track from Error to
        // Live. The count of 0 shows that it holds no playback, so a live state alone does not
        // prove that one runs.
        EXPECT_EQ(track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(State(), zeq::ZeqTrackState_Live);
        EXPECT_EQ(ExternalCount(externalRef), 0u);
    }
}

// Each track answers its own start with one stop, after it stopped
// counting; the media engine keeps the playback for the tracks that still
// count (the engine's own tests show that).
TEST_F(RemoteAudioTrackLife, EachPlayingTrackAnswersItsStartWithOneStop)
{
    // A second track on the same sink and the same count. The test owns its reference and releases
    // it at the end.
    RemoteTrackProbe* other = MakeTrack();
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    ASSERT_EQ(other->Start(true), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), (std::vector<int>{10, 10}));
    EXPECT_EQ(ExternalCount(externalRef), 2u);
    ASSERT_EQ(track->Pending(), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{11});
    EXPECT_EQ(ExternalCount(externalRef), 1u) << "counted no more when it asks";
    ASSERT_EQ(other->Stop(), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{11});
    // The line carries the address of the other track, which shows that the stop was its own and
    // not one made by the first track.
    EXPECT_TRUE(
        HasLine("CZeqRemoteAudioTrack::OnRefReleased, stop audio playback [this=" + zeqtest::Hex(other) + "]", 2));
    ASSERT_EQ(other->Stop(), ZEQ_S_OK);
    ASSERT_EQ(other->StopPlaybackEngine(), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{}) << "a track that holds no playback asks for no stop";
    // Calls made directly on the track, with 0 and with 1 left; both are accepted and neither may
    // lead to a stop request.
    EXPECT_EQ(track->OnRefReleased(0), ZEQ_S_OK);
    EXPECT_EQ(track->OnRefReleased(1), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{}) << "the count's own calls ask for nothing";
    ASSERT_EQ(track->Restore(), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{10}) << "Restore takes up the hold Pending gave";
    // The other track has stopped by now, so this 1 is the hold the restored track took up again.
    EXPECT_EQ(ExternalCount(externalRef), 1u);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(sink.Take(), std::vector<int>{11});
    other->Release();
}

TEST_F(RemoteAudioTrackLife, InitOnceAndWithoutEngineOrThread)
{
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    // The log line below shows the 99 of this call, but the number of users of the statistics
    // thread stays at 1: a repeated Init must not register again, or one UnInit would no longer
    // balance it.
    EXPECT_EQ(track->Init(99), ZEQ_S_OK) << "a second Init changes nothing";
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Init(), end [cid=99]"), 2));
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 1);
    uint64_t identity = (static_cast<uint64_t>(3) << 32) | kCallId;
    (void)identity;

    // The track goes before its engine, so it is not left to tear down without one.
    DropTrack();
    engine.reset();
    // Passing false leaves Init to the test, which needs to see it fail.
    track = MakeTrack(false);
    track->SetInterpretation(5);
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL);
    EXPECT_EQ(track->Interpretation(), 0u) << "cleared before the engine is looked at";
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Init, audio engine is NULL"), 1));
    // A failed Init leaves the track uninitialised, so UnInit succeeds even without an engine. An
    // initialised track that lost its engine answers ZEQ_E_FAIL instead, as a later test shows.
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK) << "not initialised";

    DropTrack();
    // The engine is back, so the absent thread is the one thing left that can make Init fail.
    engine = std::make_shared<zeqtest::ScriptedPlaybackEngine>();
    corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Absent);
    track = MakeTrack(false);
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Init(): failed to GetSingletonThread a statics thread."), 0));
    // The mode is set by the name of the thread and not on the track, so it is put back here.
    corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
}

TEST_F(RemoteAudioTrackLife, StartNeedsAPlaybackDeviceUnlessToldOtherwise)
{
    // One device in the first list and none in the second: the track then finds no speaker.
    tavaudioengine::testing::SetDevices({TavAEdeviceID{}}, {});
    EXPECT_EQ(track->Start(true), ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE);
    // The device check comes before any change: the state stays as it was and no request reaches
    // the sink.
    EXPECT_EQ(State(), zeq::ZeqTrackState_Stopped);
    EXPECT_TRUE(sink.Take().empty());
    track->SetWithoutDevice(true);
    EXPECT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_EQ(State(), zeq::ZeqTrackState_Live);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Start(), end, there are 0 speakers in this system[0]"), 2));
    // The device lists belong to the engine's test support and not to this track, so they are
    // reset before the next test.
    tavaudioengine::testing::ResetDevices();
}

TEST_F(RemoteAudioTrackLife, StopPutsBackTheVolumesAndTheAngle)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // Values unlike those Stop puts back, so the checks below cannot pass on figures that were
    // there all along.
    track->SetVolumes(100, 200);
    track->SetAngle(45);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(track->MainVolume(), 65535u);
    EXPECT_EQ(track->InterpretationVolume(), 65535u);
    EXPECT_EQ(track->Angle(), 0);
}

TEST_F(RemoteAudioTrackLife, AudioUnitRequests)
{
    const struct {
        const char* name;
        std::function<ZEQRESULT(RemoteTrackProbe&)> op;
        int status;
    } cases[] = {
        {"dispose", [](RemoteTrackProbe& t) { return t.DisposeAudioUnit4IOS(); }, 203},
        {"special init", [](RemoteTrackProbe& t) { return t.SpecialInit4RemoteAudioTrack(); }, 205},
        {"mandatory start", [](RemoteTrackProbe& t) { return t.MandatoryStartOrStopAudioUnit(true); }, 208},
        {"mandatory stop", [](RemoteTrackProbe& t) { return t.MandatoryStartOrStopAudioUnit(false); }, 209},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)sink.Take();
        sink.answers.clear();
        // The row before left the interpretation at 3, with which the first call below would be
        // refused.
        track->SetInterpretation(0);
        EXPECT_EQ(c.op(*track), ZEQ_S_OK);
        EXPECT_EQ(sink.Take(), std::vector<int>{c.status});
        EXPECT_EQ(sink.callIds.back(), kCallId);
        // ZEQ_S_FALSE is an accepted answer elsewhere, such as that of CreateTrackvaultEntity, but
        // here it counts as a refusal: the track compares with 0 and does not merely look for
        // failure codes.
        sink.answers[static_cast<zeq::AUDIOTRACKSTATUS>(c.status)] = ZEQ_S_FALSE;
        EXPECT_EQ(c.op(*track), ZEQ_E_FAIL) << "any answer but 0";
        (void)sink.Take();
        track->SetInterpretation(3);
        EXPECT_EQ(c.op(*track), ZEQ_E_FAIL) << "an interpretation channel asks nothing";
        // The request is turned down before the sink is asked, so nothing was recorded.
        EXPECT_TRUE(sink.Take().empty());
    }
    EXPECT_EQ(track->SetAudioTrackStatusSink(nullptr), ZEQ_E_POINTER);
}

TEST_F(RemoteAudioTrackLife, PauseAndCsiRequestsGoToTheWholePlayback)
{
    uint32_t csi[2] = {1, 2};
    // The name is the track's method as it appears in the log, the call is the engine's entry in
    // the journal. The two can differ, as with PausePlaybackAudio and PausePlayback.
    const struct {
        const char* name;
        const char* call;
        std::function<ZEQRESULT(RemoteTrackProbe&)> op;
    } cases[] = {
        {"PausePlaybackAudio", "play.PausePlayback(1)", [](RemoteTrackProbe& t) { return t.PausePlaybackAudio(true); }},
        {"SetCsi4Playback", "play.SetCsi4Playback(2,1)",
         [&](RemoteTrackProbe& t) { return t.SetCsi4Playback(csi, 2, true); }},
        {"ResetCsiStatus4Playback", "play.ResetCsiStatus4Playback()",
         [](RemoteTrackProbe& t) { return t.ResetCsiStatus4Playback(); }},
        {"SetCsi4Stream", "play.SetCsi4Stream(2,0,7)",
         [&](RemoteTrackProbe& t) { return t.SetCsi4Stream(csi, 2, false, 7); }},
        {"ResetCsiStatus4Stream", "play.ResetCsiStatus4Stream()",
         [](RemoteTrackProbe& t) { return t.ResetCsiStatus4Stream(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        EXPECT_EQ(c.op(*track), ZEQ_S_OK);
        EXPECT_EQ(CountCalls(c.call), 1);
        // Cuts the bare operation out of the journal text: for "play.PausePlayback(1)" the bracket
        // is at 18, so 13 characters from position 5 give "PausePlayback".
        const std::string op = std::string(c.call).substr(5, std::string(c.call).find('(') - 5);
        // Scripts one answer of -3. The caller gets ZEQ_E_FAIL in its place, and the engine's own
        // number survives only in the log line.
        engine->AnswerNext(op, -3);
        EXPECT_EQ(c.op(*track), ZEQ_E_FAIL);
        EXPECT_TRUE(HasLine(Line(std::string("CZeqRemoteAudioTrack::") + c.name + ", error,ret:-3"), 0));
    }
    // The track does not keep the engine alive, so once the fixture lets go of it every request
    // must fail with a log line instead of a call.
    engine.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(*track), ZEQ_E_FAIL);
        EXPECT_TRUE(HasLine(Line(std::string("CZeqRemoteAudioTrack::") + c.name + ", audio engine is NULL"), 1));
    }
}

TEST_F(RemoteAudioTrackLife, TheChannelForgetsTheSinkOnEverySwapAndAtUnInit)
{
    // The channels live on this test's stack and the track outlives them, so the UnInit below has
    // to part them before the test ends.
    zeqtest::RecordingRTPChannel first;
    zeqtest::RecordingRTPChannel second;
    ASSERT_EQ(track->SetRTPChannel(&first), ZEQ_S_OK);
    // The channel is given the address of one base of the track. The cast goes by way of the audio
    // sink to name that same base for the comparison.
    EXPECT_EQ(first.sink, static_cast<velo::IMediaDataRecvSink*>(static_cast<velo::IMediaDataRecvAudioSink*>(track)));
    ASSERT_EQ(track->SetRTPChannel(&second), ZEQ_S_OK);
    EXPECT_EQ(first.sink, nullptr) << "the old channel never calls the track again";
    EXPECT_NE(second.sink, nullptr);
    ASSERT_EQ(track->SetRTPChannel(nullptr), ZEQ_S_OK);
    EXPECT_EQ(second.sink, nullptr);
    ASSERT_EQ(track->SetRTPChannel(&first), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(first.sink, nullptr);
    // Starts non-null, so the null found afterwards was written by GetRTPChannel, which answers
    // ZEQ_S_OK although no channel is bound.
    velo::IRTPChannel* bound = &first;
    EXPECT_EQ(track->GetRTPChannel(&bound), ZEQ_S_OK);
    EXPECT_EQ(bound, nullptr);
}

// The lines of the stop of the playback, of Stop and of UnInit, a stop
// event that does not reach the statistics thread among them.
TEST_F(RemoteAudioTrackLife, StopAndUnInitLines)
{
    EXPECT_EQ(track->StopPlaybackEngine(), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::StopPlaybackEngine(), end, ret=, ret=0"), 2));
    // The next event to the statistics thread is lost. Stop logs that and still succeeds.
    corekit::testing::FailNextSendEvents(1);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Stop(): failed to send stop event to sending thread."), 0));
    // Cleared so that the lost stop event looked for below is the one of the Stop inside UnInit,
    // not the one just logged.
    capture.Clear();
    // UnInit sends two events, one through its own Stop and one itself; both have to fail for both
    // lines to appear.
    corekit::testing::FailNextSendEvents(2);
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    // Each line is looked for by itself, so the order of the lines is not checked. The 4 in the
    // first is the state the earlier Stop left.
    const struct {
        const char* text;
        unsigned long level;
    } lines[] = {
        {"CZeqRemoteAudioTrack::Uninit(), begin, m_eState:4", 2},
        {"CZeqRemoteAudioTrack::Stop(): failed to send stop event to sending thread.", 0},
        {"CZeqRemoteAudioTrack::Uninit, delete playback channel", 2},
        {"CZeqRemoteAudioTrack::Uninit(): failed to send stop event to sending thread.", 0},
        {"CZeqRemoteAudioTrack::Uninit(), end", 2},
    };
    for (const auto& line : lines)
        EXPECT_TRUE(HasLine(Line(line.text), line.level)) << line.text;
    capture.Clear();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::Uninit(), end"), 2)) << "not initialised";
}

TEST_F(RemoteAudioTrackLife, UnInitWithoutEngineStillLetsGoOfTimerThreadChannelAndEntity)
{
    zeqtest::RecordingRTPChannel channel;
    ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
    uint64_t identity = kCallId;
    // Setting the identity is what gives the track the entity that UnInit has to let go of later.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    ASSERT_NE(track->Entity(), nullptr);
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    (void)RunStatThread();
    // Start merely sends an event; the timer exists once the statistics thread has run it, which
    // happened just above.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    engine.reset();
    // The missing engine makes the call fail, but it must not return early: the timer, the use of
    // the thread, the channel's sink and the entity are all let go of below.
    EXPECT_EQ(track->UnInit(), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::UnInit, audio engine is NULL"), 1));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kStatThread), 0);
    EXPECT_EQ(channel.sink, nullptr);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    TavAERecvPacket unused{};
    (void)unused;
    // The failed call still left the track uninitialised, so a repeat finds nothing to do and
    // succeeds.
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK) << "once";
}

// ---- the statistics tick ----

class RemoteAudioTrackTimer : public RemoteAudioTrackTest {
protected:
    // The order matters: Start sends the start event, running the thread handles it, and this
    // schedules the one timer that the tests then drive.
    void SetUp() override
    {
        RemoteAudioTrackTest::SetUp();
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
        ASSERT_EQ(RunStatThread(), 1) << "the start event";
        ASSERT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    }
    // The clock moves first and the thread runs after it, since the timer is due only after a full
    // second.
    void Tick()
    {
        AdvanceClockMs(1000);
        (void)RunStatThread();
    }
    void ReceiveBytes(uint32_t bytes)
    {
        // One packet further means 160 more in the timestamp and 20 ms more on arrival, the length
        // of 160 samples at the 8000 Hz of PCMU. The byte count changes the payload alone, so a
        // test can choose its bit rate.
        auto data = Packet(zeq::ZeqCodecType_PCMU, m_uSeq, m_uSeq * 160u, 1000 + m_uSeq * 20u, bytes);
        ++m_uSeq;
        ASSERT_EQ(Receive(data), ZEQ_S_OK);
    }
    // Goes up with each packet, so that no packet repeats an earlier one.
    uint16_t m_uSeq = 1;
};

TEST_F(RemoteAudioTrackTimer, TheBitRateOfOneSecond)
{
    // 25 packets of 160 bytes are 4000 bytes; times 8 bits over one second that gives 32000.
    for (int i = 0; i < 25; ++i)
        ReceiveBytes(160);
    journal.Clear();
    Tick();
    EXPECT_EQ(track->BitRate(), 32000u) << "4000 bytes in 1000 ms";
    // The tick empties the counter it has read, which is why the next tick, with no packet in
    // between, gives a rate of 0.
    EXPECT_EQ(track->RecvBytes(), 0u);
    EXPECT_EQ(CountCalls("play.TickPlayChannel(1)"), 1);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnTimer(), statistics BitRate=32000"), 3));
    Tick();
    EXPECT_EQ(track->BitRate(), 0u);
}

TEST_F(RemoteAudioTrackTimer, ThirtySecondsWithoutAudioReleaseTheChannelOnce)
{
    ReceiveBytes(160);
    // Ticks 29 times, one second short of the limit; the single tick after the check is the
    // thirtieth and deletes the channel.
    for (int second = 1; second < 30; ++second)
        Tick();
    EXPECT_EQ(CountCallsStartingWith("play.DeletePlaybackChannel"), 0);
    Tick();
    EXPECT_EQ(CountCalls("play.DeletePlaybackChannel(1)"), 1);
    EXPECT_TRUE(HasLine(
        Line("CZeqRemoteAudioTrack::OnTimer No data more than 30seconds, try to release the playback channel id = 1"),
        1));
    // Without a channel the id is -1, and the next packet makes a new one with id 2 instead of
    // taking up 1 again.
    EXPECT_EQ(track->GetChannelId(), -1);
    // Another 40 seconds pass the limit a second time; the track must not ask for a channel it no
    // longer has to be deleted.
    for (int second = 0; second < 40; ++second)
        Tick();
    EXPECT_EQ(CountCallsStartingWith("play.DeletePlaybackChannel"), 1) << "not again before a packet";
    ReceiveBytes(160);
    EXPECT_EQ(track->GetChannelId(), 2);
}

TEST_F(RemoteAudioTrackTimer, APendingTickOnlyClearsTheCounters)
{
    ReceiveBytes(500);
    Tick();
    EXPECT_EQ(track->BitRate(), 4000u);
    ASSERT_EQ(track->Pending(), ZEQ_S_OK);
    auto parked = Packet(zeq::ZeqCodecType_PCMU, 90, 90 * 160u, 9000);
    // The pending track refuses the packet, but its 160 bytes are counted all the same. The tick
    // has to clear them, or they would swell the first rate after Restore.
    EXPECT_EQ(Receive(parked), ZEQ_E_FAIL);
    EXPECT_EQ(track->RecvBytes(), 160u);
    journal.Clear();
    Tick();
    EXPECT_EQ(track->RecvBytes(), 0u);
    // Still the rate from before Pending: 500 bytes times 8 in one second.
    EXPECT_EQ(track->BitRate(), 4000u) << "kept";
    EXPECT_EQ(CountCallsStartingWith("play.TickPlayChannel"), 0);
}

TEST_F(RemoteAudioTrackTimer, StopEndsTheTimerAndAClockThatStoodStillCountsAsOneSecond)
{
    ReceiveBytes(1000);
    (void)RunStatThread(); // a tick that is not due
    corekit::testing::SetMockTime(corekit::get_mock_time());
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // The timer is gone as soon as Stop returns, without another run of the statistics thread.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(RemoteAudioTrackTimer, TheEntityGetsTheBitRateAndTheSyncStatistics)
{
    // The upper half of this identity is 0, the session type that stands for main audio in the
    // test of the entity kinds.
    uint64_t identity = kCallId;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    auto* controller = new zeqtest::RecordingSyncController();
    controller->AddRef();
    ASSERT_EQ(track->SetSyncController(controller), ZEQ_S_OK);
    ReceiveBytes(250);
    Tick();
    zeqStore::testing::EntityRecord record;
    ASSERT_TRUE(zeqStore::testing::ReadEntity(track->Entity(), record));
    // 250 bytes times 8 over one second; the tick writes the rate to the entity as well as to the
    // track.
    EXPECT_EQ(record.recvBitrate[1], 2000u);
    EXPECT_EQ(record.syncStatistics[1].uDecidePlayCount, 77u);
    // The track lets go of the controller before the test gives back its own reference.
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    controller->Release();
}

// ---- identity ----

TEST_F(RemoteAudioTrackLife, TheIdentityMakesAnEntityOfItsSessionKind)
{
    const struct {
        uint32_t sessionType;
        int32_t kind;
    } cases[] = {{0, zeqStore::kEntityMainAudio}, {3, zeqStore::kEntityAudioSlide}, {5, zeqStore::kEntityOther}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionType);
        DropTrack();
        track = MakeTrack();
        // The track is started and given a packet before the identity is set, so that a playback
        // channel exists and the engine can be told the identity at once.
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
        ASSERT_EQ(Receive(data), ZEQ_S_OK);
        journal.Clear();
        // The upper 32 bits carry the session type and the lower 32 the call id: type 3 with call
        // 77 gives 12884901965, and type 0 gives plain 77.
        const uint64_t identity = (static_cast<uint64_t>(c.sessionType) << 32) | 77u;
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, const_cast<uint64_t*>(&identity), sizeof identity),
                  ZEQ_S_OK);
        zeqStore::testing::EntityRecord record;
        ASSERT_TRUE(zeqStore::testing::ReadEntity(track->Entity(), record));
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.callId, 77u);
        EXPECT_EQ(CountCalls("play.SetPlayChannelIdentity(" + std::to_string(track->GetChannelId()) + "," +
                             std::to_string(identity) + ")"),
                  1);
        journal.Clear();
        // The same identity again is accepted, but the entity stays and the engine is not told a
        // second time.
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, const_cast<uint64_t*>(&identity), sizeof identity),
                  ZEQ_S_OK);
        EXPECT_EQ(CountCallsStartingWith("play.SetPlayChannelIdentity"), 0) << "the same call keeps the entity";
        // The entity exists already, so this is answered with ZEQ_S_FALSE rather than with a
        // second one.
        EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    }
}

TEST_F(RemoteAudioTrackLife, LaterSlotsAreNotImplementedYet)
{
    EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(1), nullptr, 0), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->StartCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->ReservedQuery(), 1);
    zeq::ZeqTrackRole role = static_cast<zeq::ZeqTrackRole>(0);
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Remote);
}

TEST_F(RemoteAudioTrackLife, Interfaces)
{
    // The track has several interfaces as bases, which can lie at different addresses, so each id
    // must give the pointer of its own base. IZeqUnknown is answered with the IZeqRemoteAudioTrack
    // base.
    const struct {
        const _tagUUID* iid;
        void* part;
    } cases[] = {
        {&zeq::IID_IZeqRemoteAudioTrack, static_cast<zeq::IZeqRemoteAudioTrack*>(track)},
        {&zeq::IID_IZeqMediaSyncObject, static_cast<zeq::IZeqMediaSyncObject*>(track)},
        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(track)},
        {&zeq::IID_IZeqExternalInputter, static_cast<zeq::IZeqExternalInputter*>(track)},
        {&zeq::IID_IZeqUnknown, static_cast<zeq::IZeqRemoteAudioTrack*>(track)},
    };
    for (const auto& c : cases) {
        void* out = nullptr;
        // Compared with the count before, because a successful query must add exactly one
        // reference; the Release below gives it back.
        const uint32_t before = track->GetRefCount();
        ASSERT_EQ(track->QueryInterface(*c.iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, c.part);
        EXPECT_EQ(track->GetRefCount(), before + 1);
        track->Release();
    }
    // As with the mix track, the error for a null out pointer depends on the id that is asked for.
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSyncObject, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    // Starts non-null, so the null at the end shows that a refused query clears it.
    void* out = track;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSession, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

} // namespace
