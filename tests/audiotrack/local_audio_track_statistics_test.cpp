/*
 * Drives a local audio track with a hand-moved clock and hand-run statistics thread, then checks
 * the bit rate, capture-error count, allocated bandwidth and timer state that result. The fixture
 * moves captured audio and clock time separately, so a test can make the device deliver too few or
 * too many frames in a second. Results are read back through the track's statistics, the store
 * entity, the engine's recorded state and the traced lines. Injected failures and store settings
 * live outside the track, so they are armed just before the call they should hit and cleared
 * between cases or tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace {

namespace tt = tavaudioengine::testing;

class LocalAudioTrackStatistics : public zeqtest::LocalAudioTrackTest {
protected:
    // A failure that a test armed but did not use up would otherwise strike the next test, or the
    // engine calls made while the base class tears down.
    void TearDown() override
    {
        tt::ClearEngineCallFailures();
        LocalAudioTrackTest::TearDown();
    }
    // Started with a codec and the statistics timer scheduled.
    void Running(zeq::ZeqCodecType type = zeq::ZeqCodecType_PCMU)
    {
        // Starting only hands the timer request to the statistics thread, which runs here on
        // demand. Without this run the timer count below would still be 0. A failed ASSERT in a
        // helper leaves the helper, not the calling test.
        StartWith(type);
        (void)RunStatThread();
        ASSERT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    }
    // One second passes on the clock and in the capture device (`frames`
    // 10 ms blocks captured), and the timer ticks.
    void Second(uint32_t frames = 100)
    {
        // Device time and clock time are moved apart on purpose: Second(89) delivers 890 ms of
        // audio while the clock gains the full 1000 ms. The tick comes last, so that it sees both.
        tt::AdvanceAudio(frames * 10);
        AdvanceClockMs(1000);
        (void)RunStatThread();
    }
    // Setting the identity is what creates the entities. The track's own is first in the list; a
    // transport, if there is one, adds its entity after it.
    zeqStore::ITrackvaultEntity* WithEntity()
    {
        uint64_t identity = 88;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
        return zeqStore::testing::LiveEntities().front();
    }
    // Reading is not neutral: a successful read also starts a new period for the speech levels, so
    // an extra call in a test changes what the next one reports.
    zeq::_tagAudioStatistics Statistics()
    {
        zeq::_tagAudioStatistics stats{};
        EXPECT_EQ(track->GetStatistics(stats), ZEQ_S_OK);
        return stats;
    }
    // Sends whole packets, so the total is rounded up: 8000 bytes go out as ten packets of 800,
    // while 1000 would go out as two, 1600 bytes.
    void SendBytes(uint32_t total, uint32_t perPacket = 800)
    {
        for (uint32_t sent = 0; sent < total; sent += perPacket)
            ASSERT_EQ(SendEncoded(perPacket), 0);
    }
    // The allotted bandwidth occupies bytes 16 to 19 of the record, so 20 is the smallest size
    // that covers it. The buffer stays 24 bytes long whatever `size` claims, which lets a test
    // announce a short record.
    ZEQRESULT UpLink(uint32_t allotted, uint32_t size = 24)
    {
        uint8_t record[24] = {};
        std::memcpy(record + 16, &allotted, sizeof allotted);
        return track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, record, size);
    }
    // Asks the engine rather than the track, so the value is the one left after clamping.
    uint32_t Allocated()
    {
        tt::EngineSendState state;
        EXPECT_TRUE(tt::GetEngineSendState(engine.get(), state));
        return state.uAllocatedBandwidth;
    }
    ZEQRESULT CaptureError(int32_t frames)
    {
        return track->SendEvent(zeq::ZeqTrackEvent_AudioCaptureDataError, &frames, sizeof frames);
    }
};

TEST_F(LocalAudioTrackStatistics, BitRateOfTicksOneSecondApart)
{
    Running();
    zeqStore::ITrackvaultEntity* entity = WithEntity();
    SendBytes(8000);
    AdvanceClockMs(1000);
    // 8000 bytes in 1000 ms are 8000 * 8 = 64000 bits per second.
    EXPECT_EQ(RunStatThread(), 1) << "one tick";
    EXPECT_EQ(Statistics().uBitRate, 64000u);
    EXPECT_EQ(Entity(entity).bitrate, 64000u);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::OnTimer(), statistics BitRate=64000"), 3));
    // The counter starts again at every tick.
    AdvanceClockMs(1000);
    EXPECT_EQ(RunStatThread(), 1);
    EXPECT_EQ(Statistics().uBitRate, 0u);
    // The empty second was reported too: the entity is updated with 0 instead of keeping the old
    // rate.
    EXPECT_EQ(Entity(entity).bitrateUpdates, 2);
}

TEST_F(LocalAudioTrackStatistics, AnUnchangedClockCountsOneSecond)
{
    Running();
    SendBytes(8000);
    // Called directly, with no time passed since the previous tick. An elapsed time of 0 cannot be
    // divided by, so it counts as one second and 8000 bytes give 64000. The next tick uses the
    // real 500 ms: 4000 * 8 * 1000 / 500 is 64000 again.
    track->OnTimer(nullptr);
    EXPECT_EQ(Statistics().uBitRate, 64000u);
    SendBytes(4000);
    AdvanceClockMs(500);
    track->OnTimer(nullptr);
    EXPECT_EQ(Statistics().uBitRate, 64000u) << "4000 bytes in 500 ms";
}

TEST_F(LocalAudioTrackStatistics, WithoutTransportTheBitRateStays)
{
    DropTrack();
    // Must be armed before Init, which creates the channel. The track then has no transport to
    // read a byte count from, so a tick leaves the rate alone and does not touch the entity.
    tt::FailNextEngineCall("CreateRecordChannel", -1);
    track = MakeTrack(false);
    EXPECT_EQ(track->Init(kCallId), ZEQ_E_FAIL);
    zeqStore::ITrackvaultEntity* entity = WithEntity();
    track->OnTimer(nullptr);
    EXPECT_EQ(Statistics().uBitRate, 0u);
    EXPECT_EQ(Entity(entity).bitrateUpdates, 0);
}

TEST_F(LocalAudioTrackStatistics, CaptureFramesOfATickAreChecked)
{
    Running();
    zeqStore::ITrackvaultEntity* entity = WithEntity();
    const std::string unstable = Line("CZeqLocalAudioTrack::SendEvent(ZeqTrackEvent_AudioCaptureDataError), Audio "
                                      "Capture data is not stable, m_iTimePer1s is 89");
    // The check works on the difference between the capture counts of two ticks, so the first tick
    // only supplies the value to subtract from.
    Second(89);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 0u) << "the first tick has nothing to compare with";
    Second(100);
    Second(89);
    EXPECT_TRUE(HasLine(unstable, 1));
    EXPECT_EQ(Statistics().uCaptureErrorCount, 1u);
    EXPECT_EQ(Entity(entity).captureErrorCount, 1u);
    // Both limits belong to the accepted range: 90 and 110 pass, while 89 before and 111 after
    // each add one error.
    Second(90);
    Second(110);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 1u) << "90 to 110 frames are expected";
    Second(111);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 2u);
}

TEST_F(LocalAudioTrackStatistics, AFailedCaptureCountSkipsTheCheck)
{
    Running();
    Second(100);
    // This tick gets no count, and the earlier one is dropped as well. Were it kept, the following
    // tick would see 200 frames, more than 110, and report an error that never happened.
    tt::FailNextEngineCall("GetAudioStatus", -1);
    Second(100);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::OnTimer, GetAudioStatus fail, ret =-1"), 0));
    // One second of PCMU is 50 packets of 160 bytes, 8000 bytes, hence 64000.
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::OnTimer(), statistics BitRate=64000"), 3)) << "the tick went on";
    EXPECT_FALSE(capture.Contains("Audio Capture data is not stable"));
    // The next count starts a new comparison: two seconds of frames since
    // the last count read are no error either.
    Second(100);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 0u);
    Second(89);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 1u) << "the check goes on";
}

TEST_F(LocalAudioTrackStatistics, EveryRunningTickReportsTheBitRateMetric)
{
    Running();
    // Anything pushed up to here is discarded, so the sizes below count only this test's own
    // ticks.
    tt::ClearPushedMetrics(engine.get());
    SendBytes(4000);
    AdvanceClockMs(1000);
    (void)RunStatThread();
    const auto pushed = tt::PushedMetrics(engine.get());
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].metricId, 14);
    ASSERT_EQ(pushed[0].record.size(), 16u);
    uint32_t id = 0;
    uint32_t bitRate = 0;
    // The record is a plain byte buffer, so the fields are copied out instead of read through a
    // cast pointer, which could be misaligned. The id is at offset 0 and the rate at offset 8;
    // 4000 bytes in one second make 32000.
    std::memcpy(&id, pushed[0].record.data(), 4);
    std::memcpy(&bitRate, pushed[0].record.data() + 8, 4);
    EXPECT_EQ(id, 102u);
    EXPECT_EQ(bitRate, 32000u);
    // A stopped track whose timer runs reports nothing.
    ASSERT_EQ(track->StopCaptureEngine(), ZEQ_S_OK);
    AdvanceClockMs(1000);
    (void)RunStatThread();
    EXPECT_EQ(tt::PushedMetrics(engine.get()).size(), 1u);
}

// One row of the clamping table. `config` edits a zeroed structure that is given to the engine
// before the track exists; `arrange` runs on the new track before its codec is set.
struct UpLinkCase {
    const char* name;
    zeq::ZeqCodecType codec;
    std::function<void(AdaptiveAudioBWConfig&)> config; // null: the engine has none
    std::function<void(LocalAudioTrackStatistics&)> arrange;
    uint32_t allotted;
    uint32_t allocated;
    std::string line; // the clamping line, or empty
};

// The text has to match the trace exactly, including the colon without a space before the limit.
std::string Below(uint32_t allotted, uint32_t limit)
{
    return "CZeqLocalAudioTrack::SendEvent Allocated audio bandwidth: " + std::to_string(allotted) +
           " is less than the minimum bandwidth defined:" + std::to_string(limit);
}
std::string Above(uint32_t allotted, uint32_t limit)
{
    return "CZeqLocalAudioTrack::SendEvent Allocated audio bandwidth: " + std::to_string(allotted) +
           " is greater than the maximum bandwidth defined:" + std::to_string(limit);
}

TEST_F(LocalAudioTrackStatistics, UpLinkBandwidthIsClamped)
{
    // 26000 and 60000 are the ordinary limits, 85000 the DRED bandwidth. For Opus with DRED both
    // limits become 85000, so 40000 is raised to it and 100000 is lowered to it.
    const auto dred = [](AdaptiveAudioBWConfig& c) { c = {true, true, 0, 26000, 60000, 85000, 1, 4, 4}; };
    const auto none = [](LocalAudioTrackStatistics&) {};
    // The track's configuration bound, then a value changed.
    const auto configured = [](std::function<void()> change) {
        return [change](LocalAudioTrackStatistics& t) {
            ASSERT_EQ(t.track->InitZeqConfig(kCallId, zeq::ZeqSessionType_Audio, static_cast<zeq::ZeqDirection>(1)),
                      ZEQ_S_OK);
            change();
        };
    };
    // The lower limit gives way to the codec: with minBW 70000 and PCMU at 64000 the limit is
    // 64000, so 50000 is raised to 64000 and not to 70000. Rows where DRED does not pin the
    // bandwidth fall back to the ordinary maximum of 60000.
    const std::vector<UpLinkCase> cases = {
        {"below minBW", zeq::ZeqCodecType_PCMU, nullptr, none, 10000, 26000, Below(10000, 26000)},
        {"above maxBW", zeq::ZeqCodecType_PCMU, nullptr, none, 70000, 60000, Above(70000, 60000)},
        {"within", zeq::ZeqCodecType_PCMU, nullptr, none, 40000, 40000, ""},
        {"codec bandwidth below minBW", zeq::ZeqCodecType_PCMU,
         [](AdaptiveAudioBWConfig& c) { c = {true, false, 0, 70000, 90000, 85000, 1, 4, 4}; }, none, 50000, 64000,
         Below(50000, 64000)},
        {"Opus with DRED is pinned", zeq::ZeqCodecType_OPUS, dred, none, 40000, 85000, Below(40000, 85000)},
        {"Opus with DRED, from above", zeq::ZeqCodecType_OPUS, dred, none, 100000, 85000, Above(100000, 85000)},
        {"DRED on another codec", zeq::ZeqCodecType_PCMU, dred, none, 100000, 60000, Above(100000, 60000)},
        {"DRED bandwidth that adapts", zeq::ZeqCodecType_OPUS, dred,
         configured([] { zeqStore::testing::SetFeatureToggle(255, corekit::ConfigData(true)); }), 100000, 60000,
         Above(100000, 60000)},
        // An engine whose encoder has the mode (the stand-in's has not).
        {"DRED encoder performance", zeq::ZeqCodecType_OPUS, dred, configured([] {
             // The injected result is 0, so this "failure" makes the engine accept the call. It
             // must be armed before the value changes, because the change triggers the call.
             tavaudioengine::testing::FailNextEngineCall("SetDREDEncPerf", 0);
             zeqStore::testing::SetConfigValue(kCallId, 0, "DREDEncPerf", corekit::ConfigData(true));
         }),
         100000, 60000, Above(100000, 60000)},
        {"DRED encoder performance the engine refuses", zeq::ZeqCodecType_OPUS, dred,
         configured([] { zeqStore::testing::SetConfigValue(kCallId, 0, "DREDEncPerf", corekit::ConfigData(true)); }),
         100000, 85000, Above(100000, 85000)},
    };
    for (const UpLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropTrack();
        // Toggles and values set by one row would otherwise still hold in the next. The track goes
        // first, since its subscriptions are in this store.
        zeqStore::testing::ResetStore();
        // A new engine for each row drops the previous row's bandwidth configuration, which a row
        // with a null `config` relies on.
        MakeEngine(48000);
        if (c.config) {
            AdaptiveAudioBWConfig config{};
            c.config(config);
            ASSERT_EQ(engine->SetAdaptiveAudioBandwidthConfig(config), 0);
        }
        track = MakeTrack();
        c.arrange(*this);
        ASSERT_EQ(SetCodec(c.codec), ZEQ_S_OK);
        // Leaves only the lines of the event itself, which the "no clamping line" check depends
        // on.
        capture.Clear();
        EXPECT_EQ(UpLink(c.allotted), ZEQ_S_OK);
        EXPECT_EQ(Allocated(), c.allocated);
        if (!c.line.empty()) {
            EXPECT_TRUE(HasLine(Line(c.line), 1)) << c.line;
        } else {
            EXPECT_FALSE(capture.Contains("Allocated audio bandwidth"));
        }
    }
}

TEST_F(LocalAudioTrackStatistics, UpLinkRefusals)
{
    journal.Clear();
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, nullptr, 0), ZEQ_S_OK) << "null data is ignored";
    EXPECT_EQ(UpLink(40000, 19), ZEQ_E_INVALIDARG) << "the record is read up to byte 20";
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetAllocatedBandwidth"), 0);
    // The first flag turns adaptive bandwidth off. Null data now gets ZEQ_E_NOTIMPL where it was
    // ignored before, which fixes the order of the two checks.
    AdaptiveAudioBWConfig off{false, false, 0, 26000, 60000, 85000, 1, 4, 4};
    ASSERT_EQ(engine->SetAdaptiveAudioBandwidthConfig(off), 0);
    EXPECT_EQ(UpLink(40000), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_UpLinkStat, nullptr, 0), ZEQ_E_NOTIMPL)
        << "adaptive bandwidth off comes first";
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::SetAllocatedBandwidth"), 0);
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, nullptr, 0), ZEQ_E_NOTIMPL);

    DropTrack();
    // An empty weak pointer behaves like an engine that has already gone.
    track = new zeq::CZeqLocalAudioTrack(std::weak_ptr<ITavAudioEngine>());
    track->AddRef();
    EXPECT_EQ(UpLink(40000), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::SendEvent  m_pEngine expired!"), 1));
    zeq::_tagAudioStatistics stats{};
    // A marker value: a failing read must leave the caller's structure as it was.
    stats.uBitRate = 5;
    EXPECT_EQ(track->GetStatistics(stats), ZEQ_E_FAIL);
    EXPECT_EQ(stats.uBitRate, 5u) << "untouched";
}

TEST_F(LocalAudioTrackStatistics, CaptureErrorsWithinNineSecondsOfTheStartWaitForAPacket)
{
    StartWith(zeq::ZeqCodecType_PCMU);
    zeqStore::ITrackvaultEntity* entity = WithEntity();
    // The waiting time ends at exactly 9000 ms: at 8999 the event is accepted but not counted, one
    // millisecond later it is.
    AdvanceClockMs(8999);
    EXPECT_EQ(CaptureError(50), ZEQ_S_OK);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 0u) << "the device may still be settling";
    AdvanceClockMs(1);
    EXPECT_EQ(CaptureError(50), ZEQ_S_OK);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 1u);
    EXPECT_EQ(Entity(entity).captureErrorCount, 1u);

    // Once a packet came, at once.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // A restart begins the waiting time anew and forgets earlier packets, so the count stays at 1
    // until the next packet is sent.
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(CaptureError(50), ZEQ_S_OK);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 1u);
    ASSERT_EQ(SendEncoded(160), 0);
    EXPECT_EQ(CaptureError(50), ZEQ_S_OK);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 2u);

    // After Stop the clock itself is the time since the start.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    // With the start time cleared by Stop, the elapsed time is the clock's own reading, which is
    // past 9000 ms by now, so no packet is needed.
    EXPECT_EQ(CaptureError(50), ZEQ_S_OK);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 3u);

    int32_t frames = 50;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioCaptureDataError, nullptr, 4), ZEQ_E_INVALIDARG);
    // The frame count is a four-byte integer; a size of 3 is refused before anything is counted.
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_AudioCaptureDataError, &frames, 3), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Statistics().uCaptureErrorCount, 3u);
}

TEST_F(LocalAudioTrackStatistics, StatisticsOfARunningAndOfAStoppedTrack)
{
    Running();
    tt::AdvanceAudio(200);
    zeq::_tagAudioStatistics running = Statistics();
    EXPECT_EQ(running.eCodecType, 1u) << "PCMU";
    EXPECT_EQ(running.uChannelStatFlag, 1);
    EXPECT_EQ(running.uChannelStatValue1, 10u) << "ten 20 ms packets";
    // PCMU takes 8000 bytes a second, so a 20 ms packet holds 160 bytes and ten of them 1600.
    EXPECT_EQ(running.uChannelStatValue2, 1600u);
    EXPECT_EQ(running.uFrameDurationMs, 20u);
    EXPECT_GT(running.fSpeechLevelMax, -100.0f) << "the tone was captured";
    EXPECT_FLOAT_EQ(running.fAerlMax, -1.0f) << "the stand-in cancels no echo";
    EXPECT_FLOAT_EQ(running.fAerlMin, 1000.0f);
    EXPECT_FLOAT_EQ(running.fAerlAvg, 0.0f);

    // The read above ended its level period, so fresh audio is needed for the stopped track to
    // have a level to report.
    tt::AdvanceAudio(200);
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    zeq::_tagAudioStatistics stopped{};
    stopped.uPlayChannelInfoA = 9;
    ASSERT_EQ(track->GetStatistics(stopped), ZEQ_S_OK);
    EXPECT_EQ(stopped.eCodecType, 0u);
    EXPECT_EQ(stopped.uChannelStatFlag, 0);
    EXPECT_EQ(stopped.uChannelStatValue1, 0u);
    EXPECT_EQ(stopped.uChannelStatValue2, 0u);
    EXPECT_EQ(stopped.fChannelStatValue3, 0.0);
    EXPECT_EQ(stopped.uChannelStatValue4, 0u);
    EXPECT_GT(stopped.fSpeechLevelMax, -100.0f) << "the levels still come from the transport";
    EXPECT_EQ(stopped.uPlayChannelInfoA, 9) << "a field of the remote track stays";
    // The read started a new period.
    const zeq::_tagAudioStatistics again = Statistics();
    // Nothing was captured since the last read, so the levels are back at their floor of -100.
    EXPECT_FLOAT_EQ(again.fSpeechLevelMax, -100.0f);
    EXPECT_FLOAT_EQ(again.fSpeechLevelAvg, -100.0f);
}

TEST_F(LocalAudioTrackStatistics, ConfigurationReachesTheEngine)
{
    capture.Clear();
    ASSERT_EQ(track->InitZeqConfig(kCallId, zeq::ZeqSessionType_Audio, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::InitZeqConfig, callId=4711, sessionType=0, dir=1"), 2));
    EXPECT_EQ(CountCalls("ITavAudioEngine::InitCallConfig(4711,0,1)"), 1);
    // These four subscriptions carry the later changes: each value set below reaches the engine or
    // the trace without another call on the track.
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 4);

    zeqStore::testing::SetConfigValue(kCallId, 0, "QuenAEC", corekit::ConfigData(true));
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetQuenAEC(1)"), 1);
    tt::EngineSendState state;
    ASSERT_TRUE(tt::GetEngineSendState(engine.get(), state));
    EXPECT_TRUE(state.bQuenAEC);
    const std::string channelId = std::to_string(track->GetChannelId());
    zeqStore::testing::SetConfigValue(kCallId, 0, "DREDEncPerf", corekit::ConfigData(true));
    // Counts the call made, not its success, so it holds although this engine does not offer the
    // mode.
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetDREDEncPerf(" + channelId + ",1)"), 1);
    zeqStore::testing::SetFeatureToggle(255, corekit::ConfigData(true));
    EXPECT_TRUE(HasLine(CidLine("CZeqLocalAudioTrack::EnableAdpOpusDredBW(), EnableAdpOpusDredBW = 1"), 2));

    // The subscriptions end with the track.
    DropTrack();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
}

TEST_F(LocalAudioTrackStatistics, AConfigurationWithoutCallSubscribesToNothing)
{
    // The call id is checked first, so a refusal leaves neither an engine call nor a subscription
    // behind.
    EXPECT_EQ(track->InitZeqConfig(zeqStore::kNoCallId, zeq::ZeqSessionType_Audio, static_cast<zeq::ZeqDirection>(1)),
              ZEQ_E_FAIL);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::InitCallConfig"), 0);
}

TEST_F(LocalAudioTrackStatistics, TimerFailuresAreTracedAndReturned)
{
    corekit::testing::FailNextSchedules(1);
    EXPECT_NE(track->StartTimer(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqLocalAudioTrack::StartTimer(), Failed to schedule timer, ret="));
    // A failed schedule does not mark the timer as started, so stopping has nothing to do and
    // succeeds.
    EXPECT_EQ(track->StopTimer(), ZEQ_S_OK) << "nothing to cancel";
    EXPECT_EQ(track->StartTimer(), ZEQ_S_OK);
    EXPECT_EQ(track->StartTimer(), ZEQ_S_OK) << "a second start schedules nothing";
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    // A failed cancel keeps that mark. If it were cleared, the timer would run on and no later
    // StopTimer could reach it.
    corekit::testing::FailNextCancels(1);
    EXPECT_NE(track->StopTimer(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqLocalAudioTrack::StopTimer(), Failed to cancel timer, ret="));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    EXPECT_EQ(track->StopTimer(), ZEQ_S_OK) << "the flag stayed, so it is tried again";
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(LocalAudioTrackStatistics, AFailedStopEventIsTracedAndStopStillSucceeds)
{
    Running();
    // Armed after Running(), whose own start event would otherwise use up the failure.
    corekit::testing::FailNextSendEvents(1);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqLocalAudioTrack::Stop, Failed to send stop event to sending thread, ret="));
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1) << "the timer runs on";
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0) << "UnInit's stop event ends it";
}

} // namespace
