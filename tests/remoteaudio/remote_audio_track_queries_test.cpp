// What the remote audio track reports and keeps for its playback: the
// statistics record filled from the engine's records, the voice levels, the
// concealment since the previous query with the released channels' totals,
// the play buffer time and angle, the play format, and the playback
// timestamp event for the sync controller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RemoteAudioTrackOptionSupport.h"
#include "zeq/ZeqAudioConcealmentMetrics.h"
#include "zeq/ZeqAudioStatistics.h"

namespace {

using zeqtest::CallsWith;
using zeqtest::RecordingSyncController;
using zeqtest::RemoteAudioTrackOptionTest;

// Checks the remote audio track from both ends: a fake engine playback is loaded with recognisable
// values, the track is queried, and the result is compared with those values and with the journal
// of engine calls. Records are pre-filled with a pattern or a marker value, so a field the track
// leaves alone can be told from one it writes. The fake's answers can be made to fail, which
// separates failures that stop a query from those that are only logged. Several cases depend on
// order: a channel must exist before per-channel calls are expected, and concealment totals appear
// only after a channel has been released.
constexpr int32_t kRefusal = 0x1234;

// Fills a record with the bytes start, start + 1, ...
template <class T>
void Pattern(T& record, uint8_t start)
{
    // Writes through the raw bytes, so T must be plain data without members that own memory.
    // Values wrap after 0xFF: with start 0xA0, byte 96 is 0x00 again. Neighbouring bytes always
    // differ, so a copy that is off by one byte shows up.
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<uint8_t>(start + i);
}

std::vector<uint8_t> BytesOf(const void* p, size_t n)
{
    // Copies the range into a vector, so that two arrays can be compared by value, and a failed
    // expectation prints the bytes instead of two pointers.
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

// Adds two preparations to the option fixture: known contents for the engine's records, and a
// measured bit rate, which comes from the track's own received packets and not from the engine.
class RemoteAudioTrackStatistics : public RemoteAudioTrackOptionTest {
protected:
    // Loads each engine record with a different start byte, so that a field taken from the wrong
    // record gives a visibly wrong value. For example, byte 7 of the channel info is 0x40 + 7 =
    // 0x47, which the copy test expects in uPlayChannelInfoA.
    void FillEngineRecords(int32_t payloadType)
    {
        Pattern(playback->playStatistics, 0x10);
        // Must follow the pattern, which would otherwise overwrite the payload type with filler
        // bytes.
        playback->playStatistics.iPayloadType = payloadType;
        Pattern(playback->channelInfo, 0x40);
        Pattern(playback->concealment, 0x60);
        Pattern(playback->jitter, 0x80);
        // The four delays are all different and not in the order the application's record uses, so
        // a plain copy of the array would fail: 11, 22, 33, 44 here must come out as 33, 22, 11,
        // 44.
        playback->delays[0] = 11; // a: last
        playback->delays[1] = 22; // b: mean
        playback->delays[2] = 33; // c: smallest
        playback->delays[3] = 44; // d: largest
        playback->enhancementFlags[0] = 5;
        playback->enhancementFlags[1] = 6;
        for (uint32_t i = 0; i < 4; ++i)
            playback->enhancementValues[i] = 100 + i;
    }
    // Needs a rate divisible by 1280, because whole packets are sent. For 64000 the loop sends
    // 64000 / 8 / 160 = 50 packets, 20 ms apart, which fill one second. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void SetBitRate(uint32_t bitRate)
    {
        // One tick of the statistics timer over a second of received bytes.
        ASSERT_EQ(track->StartPlaybackEngine(), ZEQ_S_OK);
        // Takes the start event off first, so that the run after the clock has moved handles the
        // timer tick alone.
        ASSERT_EQ(RunStatThread(), 1) << "the start event";
        for (uint32_t i = 0; i < bitRate / 8 / 160; ++i) {
            auto data = Packet(zeq::ZeqCodecType_PCMU, static_cast<uint16_t>(10 + i), 1600 + 160 * i, 1000 + 20 * i);
            ASSERT_EQ(Receive(data), ZEQ_S_OK);
        }
        // The packets do not move the clock themselves; without this step no second would have
        // passed for the rate to be computed over.
        AdvanceClockMs(1000);
        (void)RunStatThread();
        // Confirms the rate on the track itself, so that a wrong uBitRate in a later statistics
        // query points at the copy and not at this preparation.
        ASSERT_EQ(track->BitRate(), bitRate);
    }
};

TEST_F(RemoteAudioTrackStatistics, TheRecordIsCopiedFieldByField)
{
    GiveChannel();
    SetBitRate(64000);
    FillEngineRecords(101);
    zeq::_tagAudioStatistics stats;
    Pattern(stats, 0xA0);
    // Keeps the pattern for the fields that the query must leave alone.
    const zeq::_tagAudioStatistics before = stats;
    // Drops the calls made while preparing, since the end of the test compares the full list of
    // play calls.
    ClearJournal();
    ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);

    const TavAEChannelStatistics& e = playback->playStatistics;
    EXPECT_EQ(stats.uChannelStatFlag, e.bSending);
    EXPECT_EQ(stats.uChannelStatValue1, e.uPacketsSent);
    EXPECT_EQ(stats.uChannelStatValue2, e.uBytesSent);
    EXPECT_EQ(stats.uBitRate, 64000u);
    EXPECT_EQ(stats.eCodecType, 4u) << "Opus";
    EXPECT_EQ(BytesOf(stats.reserved, sizeof stats.reserved), BytesOf(before.reserved, sizeof before.reserved));
    for (const float level :
         {stats.fNoiseLevelMax, stats.fNoiseLevelMin, stats.fNoiseLevelAvg, stats.fAerlMax, stats.fAerlMin,
          stats.fAerlAvg, stats.fSpeechLevelMax, stats.fSpeechLevelMin, stats.fSpeechLevelAvg})
        EXPECT_EQ(level, 0.0f);
    // Compares bytes instead of doubles: the filler pattern is no meaningful number, and a NaN
    // would be unequal even to itself.
    EXPECT_EQ(std::memcmp(&stats.fChannelStatValue3, &before.fChannelStatValue3, sizeof(double)), 0) << "untouched";
    EXPECT_EQ(stats.uChannelStatValue4, before.uChannelStatValue4);
    EXPECT_EQ(stats.uCaptureErrorCount, before.uCaptureErrorCount);
    EXPECT_EQ(stats.uPlayChannelInfoA, 0x47);
    EXPECT_EQ(stats.uPlayChannelInfoB, 0x48);
    EXPECT_EQ(stats.uConcealedSeconds, playback->concealment.uConcealedSeconds);
    EXPECT_EQ(stats.uSeverelyConcealedSeconds, playback->concealment.uSeverelyConcealedSeconds);
    EXPECT_EQ(stats.uFrameDurationMs, playback->jitter.Word(12));
    // Jitter words 1 to 6, then 13 to 25.
    const auto* jitter = reinterpret_cast<const uint8_t*>(playback->jitter.words);
    // Joins the two copied ranges: 24 bytes from the start and 52 bytes from offset 48, 76 in all.
    // The 24 bytes between them are skipped, so one straight copy of the record would not match.
    std::vector<uint8_t> expected(jitter, jitter + 24);
    expected.insert(expected.end(), jitter + 48, jitter + 100);
    EXPECT_EQ(BytesOf(stats.jitter, sizeof stats.jitter), expected);
    EXPECT_EQ(
        std::vector<uint32_t>(stats.uEndToEndDelay, stats.uEndToEndDelay + 4), (std::vector<uint32_t>{33, 22, 11, 44}))
        << "smallest, mean, last, largest";
    EXPECT_EQ(stats.uSpeechEnhancementFlags[0], 5);
    EXPECT_EQ(stats.uSpeechEnhancementFlags[1], 6);
    EXPECT_EQ(std::vector<uint32_t>(stats.uSpeechEnhancementValues, stats.uSpeechEnhancementValues + 4),
              (std::vector<uint32_t>{100, 101, 102, 103}));
    const std::string ch = std::to_string(track->GetChannelId());
    // The comparison covers order and number as well: six queries, each asked once for the current
    // channel. Adding or reordering a query in GetStatistics means changing this list.
    EXPECT_EQ(CallsWith(journal.Calls(), {"play."}),
              (std::vector<std::string>{
                  "play.GetPlayChannelStatistics(" + ch + ")", "play.GetPlayChannelInfo(" + ch + ")",
                  "play.GetPlayChannelConcealmentStat(" + ch + ")", "play.GetPlayChannelJitter(" + ch + ")",
                  "play.GetPlayChannelE2EDelay(" + ch + ")", "play.GetRxSpeechEnhancementsStats(" + ch + ")"}));
}

TEST_F(RemoteAudioTrackStatistics, CodecTypeByEnginePayloadType)
{
    GiveChannel();
    const struct {
        int32_t payloadType;
        uint32_t codec; // 0x77: unchanged
    } cases[] = {{0, 1},   {8, 2},    {9, 5},    {18, 7},   {101, 4},   {102, 3},   {103, 8},
                 {104, 9}, {105, 10}, {106, 11}, {107, 12}, {13, 0x77}, {-1, 0x77}, {96, 0x77}};
    // The marker 0x77 is set again in each round, so an unmapped payload type such as 13 is seen
    // to leave the field alone instead of keeping the codec of the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payloadType);
        playback->playStatistics.iPayloadType = c.payloadType;
        zeq::_tagAudioStatistics stats{};
        stats.eCodecType = 0x77;
        ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
        EXPECT_EQ(stats.eCodecType, c.codec);
    }
}

TEST_F(RemoteAudioTrackStatistics, WithoutChannelOrStatisticsTheRecordStaysAsItWas)
{
    zeq::_tagAudioStatistics stats;
    Pattern(stats, 0x33);
    const zeq::_tagAudioStatistics before = stats;
    // Having no channel is reported as ZEQ_S_FALSE, not as an error, and the caller's record must
    // stay identical byte for byte.
    EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_FALSE) << "no channel";
    EXPECT_EQ(std::memcmp(&stats, &before, sizeof stats), 0);
    GiveChannel();
    FillEngineRecords(0);
    // With these three answers the query stops after its first engine call. The journal is cleared
    // in each round, so the count of one belongs to that round only.
    for (const int32_t answer : {0x46004124, 0x46004125, 0x46014134}) {
        SCOPED_TRACE(answer);
        ClearJournal();
        playback->AnswerNext("GetPlayChannelStatistics", answer);
        EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_FALSE);
        EXPECT_EQ(std::memcmp(&stats, &before, sizeof stats), 0);
        EXPECT_EQ(CallsWith(journal.Calls(), {"play."}).size(), 1u) << "nothing asked after";
    }
    // Any other refusal goes on with what the record holds: zeros and no
    // payload type.
    playback->AnswerNext("GetPlayChannelStatistics", -1);
    // The engine record was filled with a pattern, so the zero packet count shows that a refused
    // query contributes nothing from it. The smallest delay of 33 shows that the later queries
    // still run.
    EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.uChannelStatValue1, 0u);
    EXPECT_EQ(stats.eCodecType, before.eCodecType);
    EXPECT_EQ(stats.uEndToEndDelay[0], 33u);
}

TEST_F(RemoteAudioTrackStatistics, LaterQueriesOnlyTraceTheirFailures)
{
    GiveChannel();
    FillEngineRecords(8);
    // Makes the last three queries fail while the fake still holds filled records. GetStatistics
    // must succeed all the same, log one line per failure, and pass on the delays.
    for (const char* op : {"GetPlayChannelJitter", "GetPlayChannelE2EDelay", "GetRxSpeechEnhancementsStats"})
        playback->answers.Queue(op, {kRefusal});
    zeq::_tagAudioStatistics stats{};
    ASSERT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
    for (const char* line : {"CZeqRemoteAudioTrack::GetStatistics(), GetPlayChannelJitter error",
                             "CZeqRemoteAudioTrack::GetStatistics(), GetPlayChannelE2EDelay error",
                             "CZeqRemoteAudioTrack::GetStatistics(), GetRxSpeechEnhancementsStats error"})
        EXPECT_TRUE(HasLine(Line(line), 3)) << line;
    EXPECT_EQ(stats.uEndToEndDelay[0], 33u) << "what the engine wrote is used";
}

TEST_F(RemoteAudioTrackStatistics, EngineGone)
{
    GiveChannel();
    // Letting go of the fixture's references is enough for the track to find no engine, so the
    // track must not keep the engine alive itself.
    playback.reset();
    engine.reset();
    zeq::_tagAudioStatistics stats{};
    uint32_t level = 9;
    int32_t db = 9;
    EXPECT_EQ(track->GetStatistics(stats), ZEQ_E_FAIL);
    EXPECT_EQ(track->GetVoiceLevel(level), ZEQ_E_FAIL);
    // The two level getters differ on failure: GetVoiceLevel leaves the caller's 9 in place, while
    // GetVoiceDBLevel writes -127 before it returns the error.
    EXPECT_EQ(level, 9u);
    EXPECT_EQ(track->GetVoiceDBLevel(db), ZEQ_E_FAIL);
    EXPECT_EQ(db, -127);
    for (const char* line : {"CZeqRemoteAudioTrack::GetStatistics, audio engine is NULL",
                             "CZeqRemoteAudioTrack::GetVoiceLevel, audio engine is NULL",
                             "CZeqRemoteAudioTrack::GetVoiceDBLevel, audio engine is NULL"})
        EXPECT_TRUE(HasLine(Line(line), 1)) << line;
}

TEST_F(RemoteAudioTrackStatistics, VoiceLevels)
{
    GiveChannel();
    uint32_t level = 9;
    ASSERT_EQ(track->GetVoiceLevel(level), ZEQ_S_OK);
    EXPECT_EQ(level, 0u) << "the engine is not asked";
    // The two levels differ so that the result tells which one was read. -20.7 becomes -20;
    // rounding down would give -21, and the channel's own level would give -50.
    playback->mixedLevel = -20.7f;
    playback->channelLevel = -50.0f;
    int32_t db = 0;
    ClearJournal();
    ASSERT_EQ(track->GetVoiceDBLevel(db), ZEQ_S_OK);
    EXPECT_EQ(db, -20) << "the whole playback's level, truncated toward zero";
    EXPECT_EQ(CallsWith(journal.Calls(), {"play."}), std::vector<std::string>{"play.GetPlaybackVoiceDBLevel(-1)"});
    playback->AnswerNext("unused", 0);
    playback->answers.Queue("GetPlaybackVoiceDBLevel", {kRefusal});
    // A refusal by an existing engine still returns ZEQ_S_OK and shows only as -127, unlike a
    // missing engine, which returns ZEQ_E_FAIL. Callers cannot rely on the return code alone.
    ASSERT_EQ(track->GetVoiceDBLevel(db), ZEQ_S_OK);
    EXPECT_EQ(db, -127);
    zeq::_tagAudioRawFormat format;
    Pattern(format, 0x11);
    const zeq::_tagAudioRawFormat formatBefore = format;
    // GetPlayFormat reports success without writing anything, so the caller's record keeps its
    // pattern.
    EXPECT_EQ(track->GetPlayFormat(format), ZEQ_S_OK);
    EXPECT_EQ(std::memcmp(&format, &formatBefore, sizeof format), 0);
}

// ---- concealment since the previous query ----

using RemoteAudioTrackConcealment = RemoteAudioTrackOptionTest;

// Each call uses up the totals of released channels, so calling it twice in a test is not neutral.
zeq::_tagAudioConcealmentMetrics Query(zeq::CZeqRemoteAudioTrack& track)
{
    zeq::_tagAudioConcealmentMetrics metrics{};
    // Starts with three entries of 99, so the tests can tell a list that was replaced from one
    // that was left alone or appended to.
    metrics.concealRuns.assign(3, 99);
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(
        track.GetOption(zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow, &metrics, sizeof metrics),
        ZEQ_S_OK);
    return metrics;
}

// Gives each counter its own number: word n of the list below holds base + n, the loss bursts base
// + 20 to base + 23, and the two frame counts base + 30 and base + 31. The order of the list
// defines n, so changing it changes what the expected vectors in the tests mean.
TavAEConcealmentMetrics Numbered(uint32_t base)
{
    TavAEConcealmentMetrics m;
    uint32_t* words[] = {
        &m.uConcealedMs,      &m.uMaxConcealedMs,    &m.uActiveSpeechMs,    &m.uInterruptCount,
        &m.uMaxBufferDelayMs, &m.uUnimpairedSeconds, &m.uConcealedSeconds,  &m.uSeverelyConcealedSeconds,
        &m.uOnTimePlayedMs,   &m.uLossConcealedMs,   &m.uBufferConcealedMs, &m.uPacketsReceived,
        &m.uPacketsLost,      &m.uPacketsPlayed,     &m.uPacketsLate,       &m.uPacketsDuplicate,
        &m.uPacketsRefused};
    for (uint32_t i = 0; i < 17; ++i)
        *words[i] = base + i + 1;
    for (uint16_t i = 0; i < 4; ++i)
        m.aLossBursts[i] = static_cast<uint16_t>(base + 20 + i);
    m.uCodecConcealedFrames = static_cast<uint16_t>(base + 30);
    m.uSilenceConcealedFrames = static_cast<uint16_t>(base + 31);
    return m;
}

// Reads the first 17 words of the record as they lie in memory. This holds only while the 32-bit
// counters stand together at its start, ahead of the concealRuns vector; a member inserted among
// them shifts all the expectations.
std::vector<uint32_t> Words(const zeq::_tagAudioConcealmentMetrics& m)
{
    std::vector<uint32_t> words(17);
    std::memcpy(words.data(), &m, 17 * sizeof(uint32_t));
    return words;
}

TEST_F(RemoteAudioTrackConcealment, TheCurrentChannelsFiguresInTheApplicationsOrder)
{
    GiveChannel();
    playback->concealmentMetrics = Numbered(0); // word n holds n
    const zeq::_tagAudioConcealmentMetrics m = Query(*track);
    // Each number names the engine word that lands in that place. The third place holds 14, the
    // packets played, and the engine's words 3 to 10 move to the end.
    EXPECT_EQ(Words(m), (std::vector<uint32_t>{1, 2, 14, 13, 11, 12, 15, 16, 17, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m.concealRuns, std::vector<uint32_t>(11, 0)) << "the engine's eleven entries";
    EXPECT_EQ(m.uLossBursts[0], 20);
    EXPECT_EQ(m.uLossBursts[3], 23);
    EXPECT_EQ(m.uCodecConcealedFrames, 30);
    EXPECT_EQ(m.uSilenceConcealedFrames, 31);
    // The second query: the current channel's figures only.
    const zeq::_tagAudioConcealmentMetrics again = Query(*track);
    // The fake returns the same record again. Doubled figures here would mean that a live
    // channel's values were being added to the released totals.
    EXPECT_EQ(Words(again), Words(m));
}

TEST_F(RemoteAudioTrackConcealment, ReleasedChannelsAreReportedOnceAndTheLanesWrap)
{
    GiveChannel();
    TavAEConcealmentMetrics released = Numbered(100);
    // Puts the 16-bit counts at the edge of their range, so that a later addition must overflow.
    released.aLossBursts[0] = 0xFFFF;
    released.uCodecConcealedFrames = 0xFFFE;
    playback->concealmentMetrics = released;
    ASSERT_EQ(track->Pending(), ZEQ_S_OK) << "releases the channel";
    ASSERT_EQ(track->GetChannelId(), -1);
    ClearJournal();
    const zeq::_tagAudioConcealmentMetrics totals = Query(*track);
    EXPECT_EQ(CountCallsStartingWith("play.GetConcealmentMetrics"), 0) << "no channel to ask";
    // Concealed time (a sum), its maximum, active speech, interrupts (a sum)
    // and the largest delay; the other counts are the channels'.
    EXPECT_EQ(Words(totals), (std::vector<uint32_t>{101, 102, 0, 0, 0, 0, 0, 0, 0, 103, 104, 105, 0, 0, 0, 0, 0}));
    EXPECT_EQ(totals.concealRuns, std::vector<uint32_t>(11, 0));
    EXPECT_EQ(totals.uLossBursts[0], 0xFFFF);
    EXPECT_EQ(totals.uCodecConcealedFrames, 0xFFFE);
    const zeq::_tagAudioConcealmentMetrics next = Query(*track);
    // The query before this one handed out the released totals and cleared them; with no channel
    // either, nothing is left to report.
    EXPECT_EQ(Words(next), std::vector<uint32_t>(17, 0)) << "reported once";
    EXPECT_EQ(next.uLossBursts[0], 0);

    // Released totals and a new channel's figures add up, the 16-bit lanes
    // wrapping.
    ASSERT_EQ(track->Restore(), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 50, 8000, 5000);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    ASSERT_GE(track->GetChannelId(), 0);
    // Releases the second channel while the fake still holds the figures based on 100, so that
    // these become the new released totals.
    ASSERT_EQ(track->Pending(), ZEQ_S_OK);
    ASSERT_EQ(track->Restore(), ZEQ_S_OK);
    data = Packet(zeq::ZeqCodecType_PCMU, 51, 8160, 5020);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    TavAEConcealmentMetrics current = Numbered(0);
    current.aLossBursts[0] = 3;
    current.uCodecConcealedFrames = 5;
    // Set only after the release above; earlier, the small figures would have gone into the
    // released totals as well.
    playback->concealmentMetrics = current;
    const zeq::_tagAudioConcealmentMetrics sum = Query(*track);
    // The sum is 101 + 1 = 102, while the maximum is the larger of 102 and 2, not their sum.
    EXPECT_EQ(sum.uConcealedTime, 101u + 1u);
    EXPECT_EQ(sum.uMaxConcealedTime, 102u);
    // 0xFFFF + 3 is 65538, which leaves 2 in 16 bits; the codec count 0xFFFE + 5 leaves 3.
    EXPECT_EQ(sum.uLossBursts[0], static_cast<uint16_t>(0xFFFF + 3));
    EXPECT_EQ(sum.uCodecConcealedFrames, static_cast<uint16_t>(0xFFFE + 5));
}

// ---- buffer time, angle ----

using RemoteAudioTrackPlaySettings = RemoteAudioTrackOptionTest;

TEST_F(RemoteAudioTrackPlaySettings, BufferTimeIsKeptForTheNextChannel)
{
    int32_t minMs = 0, maxMs = 0;
    ASSERT_EQ(track->GetPlayBufferTime(minMs, maxMs), ZEQ_S_OK);
    // -1 in both values means that no buffer time has been set yet.
    EXPECT_EQ(minMs, -1);
    EXPECT_EQ(maxMs, -1);
    ASSERT_EQ(track->SetPlayBufferTime(60, 300), ZEQ_S_OK);
    // Without a channel there is nothing to pass to the engine, so the values are only stored.
    EXPECT_EQ(CountCallsStartingWith("play.SetPlayChannelBufferTime"), 0);
    EXPECT_TRUE(
        HasLine(Line("CZeqRemoteAudioTrack::SetPlayBufferTime(), nMin=60, nMax=300, m_iPlaybackChannelID=-1"), 2));
    GiveChannel();
    const std::string ch = std::to_string(track->GetChannelId());
    EXPECT_EQ(CountCalls("play.SetPlayChannelBufferTime(" + ch + ",60,300)"), 1) << "the new channel takes them";
    ASSERT_EQ(track->SetPlayBufferTime(-5, 9999), ZEQ_S_OK) << "no range check";
    EXPECT_EQ(CountCalls("play.SetPlayChannelBufferTime(" + ch + ",-5,9999)"), 1);
    playback->AnswerNext("SetPlayChannelBufferTime", kRefusal);
    EXPECT_EQ(track->SetPlayBufferTime(10, 20), ZEQ_E_FAIL);
    // The trace prints the engine's answer in decimal: 0x1234 is 4660.
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::SetPlayBufferTime(), error,ret:4660"), 0));
    ASSERT_EQ(track->GetPlayBufferTime(minMs, maxMs), ZEQ_S_OK);
    // The refused pair replaces the earlier one, so a failed call still changes what is read back
    // and not only the return code.
    EXPECT_EQ(minMs, 10);
    EXPECT_EQ(maxMs, 20);
}

TEST_F(RemoteAudioTrackPlaySettings, BufferTimeWithoutEngine)
{
    playback.reset();
    engine.reset();
    // Succeeds because the engine is not needed until a channel exists, unlike SetPlayAngle, which
    // fails without an engine.
    EXPECT_EQ(track->SetPlayBufferTime(30, 90), ZEQ_S_OK) << "no channel: kept only";
    int32_t minMs = 0, maxMs = 0;
    ASSERT_EQ(track->GetPlayBufferTime(minMs, maxMs), ZEQ_S_OK);
    EXPECT_EQ(minMs, 30);
    EXPECT_EQ(maxMs, 90);
}

TEST_F(RemoteAudioTrackPlaySettings, TheAngleIsKeptAlsoWhenTheEngineRefusesIt)
{
    ASSERT_EQ(track->SetPlayAngle(45, 7), ZEQ_S_OK) << "without a channel too";
    // The angle goes to the engine without a channel number, so it is sent at once instead of
    // waiting for a channel.
    EXPECT_EQ(CountCalls("play.SetPlaybackAngle(45,7)"), 1);
    playback->answers.Queue("SetPlaybackAngle", {kRefusal});
    EXPECT_EQ(track->SetPlayAngle(-90, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::SetPlayAngle, error,ret:4660"), 0));
    int32_t angle = 0;
    ASSERT_EQ(track->GetPlayAngle(angle), ZEQ_S_OK);
    EXPECT_EQ(angle, -90);
    playback.reset();
    engine.reset();
    EXPECT_EQ(track->SetPlayAngle(10, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::SetPlayAngle, audio engine is NULL"), 1));
    ASSERT_EQ(track->GetPlayAngle(angle), ZEQ_S_OK);
    // The angle is stored even when there is no engine to take it, so ZEQ_E_FAIL does not mean
    // that the old value is still in force.
    EXPECT_EQ(angle, 10);
}

// ---- the playback timestamp event ----

class RemoteAudioTrackEvents : public RemoteAudioTrackOptionTest {
protected:
    // The track goes first, because it may still have the controller set. The test's own reference
    // keeps the controller alive until then, and is given back only when a test created one.
    void TearDown() override
    {
        DropTrack();
        if (controller)
            controller->Release();
        RemoteAudioTrackOptionTest::TearDown();
    }
    RecordingSyncController* controller = nullptr;
};

TEST_F(RemoteAudioTrackEvents, PlaybackTimestamp)
{
    uint32_t timestamp = 48000;
    const std::string head = "CZeqRemoteAudioTrack::SendEvent(ZeqTrackEvent_AudioPlaybackTimestamp)";
    // The size must be that of the 32-bit timestamp. The bad size comes with a valid pointer and
    // the null pointer with the right size, so each check is tested alone.
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, &timestamp, 8), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line(head + ", Invalid argument, uSize = 8"), 0));
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line(head + ", Invalid argument, pValue = NULL"), 0));
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, &timestamp, 4), ZEQ_S_OK) << "no controller";
    controller = new RecordingSyncController();
    // Takes a reference for the test itself, which TearDown releases, so the controller can still
    // be inspected whatever the track does with its own.
    controller->AddRef();
    ASSERT_EQ(track->SetSyncController(controller), ZEQ_S_OK);
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, &timestamp, 4), ZEQ_S_OK)
        << "not the sync source";
    EXPECT_EQ(CountCallsStartingWith("sync.SetCommonTimestamp"), 0);
    ASSERT_EQ(track->SetSyncSource(true), ZEQ_S_OK);
    // The controller's failure is not passed on: SendEvent still returns ZEQ_S_OK, and only the
    // recorded call shows that the timestamp was delivered.
    controller->commonTimestampAnswer = ZEQ_E_FAIL;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, &timestamp, 4), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("sync.SetCommonTimestamp(48000)"), 1);
    // Other events are refused even with a valid value and size, and with the controller and sync
    // source already in place.
    for (const int event : {0, 13, 14, 16}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(event), &timestamp, 4), ZEQ_E_NOTIMPL);
    }
}

} // namespace
