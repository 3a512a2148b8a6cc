/*
 * A test feeds the track through Packet and Receive, and the track's playback calls land in the
 * scripted engine, where Played journals each one and Answer picks its result. The status sink and
 * the sync controller catch what the track reports in other directions. SetUp fixes the trace
 * mask, thread mode, entities and clock before it makes the track, because Init already runs under
 * them. TearDown releases the track before the engine. Afterwards the helpers search the journal
 * for calls and the trace capture for lines.
 */
#pragma once
// Fixtures of the remote audio track: an audio engine whose playback
// answers the test scripts, a status sink and a sync controller that record
// what the track asks of them, a view of the track's members that the
// later options set, and "low-pri-stat" run by the test on the mock clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqExternalRef.h"
#include "ZeqRemoteAudioTrack.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingAudioEngine.h"
#include "fakes/RecordingRTPChannel.h"
#include "trackvault/testing.h"
#include "zeq/IZeqMediaSyncController.h"

namespace zeqtest {

using corekit::testing::RecordCall;

// A call's engine whose playback channels are scripted: every playback call
// is journaled as "play.<Op>(<args>)"; answers come from `next` (one per
// call, by name) and then from the fields below.
class ScriptedPlaybackEngine : public RecordingAudioEngine {
public:
    ScriptedPlaybackEngine() : RecordingAudioEngine(48000) {}

    // Calls Answer directly because the journal entry contains the id, which has to be known
    // first. A queued answer replaces the id and moves the counter: after a queued 7 the next
    // channel is 8. A queued -1 is returned as a failure and leaves the counter alone, so no
    // number is lost.
    int32_t CreatePlaybackChannel() override
    {
        const int32_t id = Answer("CreatePlaybackChannel", m_iNextChannel);
        RecordCall("play.CreatePlaybackChannel() = " + std::to_string(id));
        if (id >= 0)
            m_iNextChannel = id + 1;
        return id;
    }
    int32_t DeletePlaybackChannel(int32_t channel) override
    {
        // Notes a deletion that comes while a push is still running on another thread, on
        // whichever channel. The flag stays set once raised, so a test can check it after its
        // threads have ended.
        if (pushesInside.load() != 0)
            deletedUnderPush.store(true);
        return Played("DeletePlaybackChannel", Args(channel), 0);
    }
    int32_t SetPlayChannelBufferTime(int32_t channel, int32_t minMs, int32_t maxMs) override
    {
        return Played("SetPlayChannelBufferTime", Args(channel, minMs, maxMs), 0);
    }
    int32_t SetPlayChannelVolume(uint32_t volume, int32_t type, int32_t channel) override
    {
        return Played("SetPlayChannelVolume", Args(volume, type, channel), 0);
    }
    int32_t SetPlayChannelIdentity(int32_t channel, uint64_t identity) override
    {
        return Played("SetPlayChannelIdentity", Args(channel, identity), 0);
    }
    int32_t PushReceivedPacket(int32_t channel, TavAERecvPacket& packet, uint8_t flag,
                               const TavAERecvNetworkInfo& network) override
    {
        // Raised before anything else and lowered once the answer is known, so
        // DeletePlaybackChannel sees the push for its whole length.
        pushesInside.fetch_add(1);
        {
            // The inner block ends the lock before Played, because Answer takes the same
            // non-recursive mutex and would otherwise deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            lastPacket = packet;
            lastNetwork = network;
        }
        // Only channel, sequence, payload type and flag reach the journal; for everything else a
        // test looks at lastPacket and lastNetwork.
        const int32_t answer =
            Played("PushReceivedPacket", Args(channel, packet.uSequence, packet.uPayloadType, flag), 0);
        pushesInside.fetch_sub(1);
        return answer;
    }
    // On a failing answer the caller's timestamp stays as it was.
    int32_t GetPlayoutTimestamp(int32_t channel, uint32_t& timestamp) override
    {
        const int32_t answer = Played("GetPlayoutTimestamp", Args(channel), 0);
        if (answer == 0)
            timestamp = playoutTimestamp;
        return answer;
    }
    // With nothing set the call succeeds and yields sequence -1 and ssrc 0; a test that wants a
    // real starting point sets rtxSequence and rtxSsrc.
    int32_t GetRTXStartingSeq(int32_t channel, uint32_t rtt, int32_t& sequence, uint32_t& ssrc) override
    {
        const int32_t answer = Played("GetRTXStartingSeq", Args(channel, rtt), 0);
        if (answer == 0) {
            sequence = rtxSequence;
            ssrc = rtxSsrc;
        }
        return answer;
    }
    int32_t SetAvSyncAction(int32_t channel, int8_t action, int8_t direction, int32_t value) override
    {
        return Played("SetAvSyncAction", Args(channel, action, direction, value), 0);
    }
    int32_t GetPlayChannelStatistics(int32_t channel, TavAEChannelStatistics& stats) override
    {
        const int32_t answer = Played("GetPlayChannelStatistics", Args(channel), 0);
        if (answer == 0)
            stats = playStatistics;
        return answer;
    }
    // There is no result code to return, so an answer queued under this name is used up without
    // effect; a test steers the call through channelInfo.
    TavAEPlayChannelInfo GetPlayChannelInfo(int32_t channel) override
    {
        (void)Played("GetPlayChannelInfo", Args(channel), 0);
        return channelInfo;
    }
    TavAEPlayConcealmentStat GetPlayChannelConcealmentStat(int32_t channel) override
    {
        (void)Played("GetPlayChannelConcealmentStat", Args(channel), 0);
        return concealment;
    }
    int32_t GetConcealmentMetrics(int32_t channel, TavAEConcealmentMetrics& metrics) override
    {
        const int32_t answer = Played("GetConcealmentMetrics", Args(channel, metrics.concealRuns.size()), 0);
        if (answer == 0) {
            // The caller's own vector is set aside while the whole record is overwritten, then put
            // back. A caller that passes 8 runs still has its 8, and the runs in
            // concealmentMetrics never reach it.
            std::vector<uint32_t> runs = std::move(metrics.concealRuns);
            metrics = concealmentMetrics;
            metrics.concealRuns = std::move(runs);
        }
        return answer;
    }
    int32_t TickPlayChannel(int32_t channel) override { return Played("TickPlayChannel", Args(channel), 0); }
    int32_t PausePlayback(bool pause) override { return Played("PausePlayback", Args(pause), 0); }
    // The array is not read, so the journal shows only how many entries were passed and the flag.
    int32_t SetCsi4Playback(uint32_t*, uint32_t count, bool enable) override
    {
        return Played("SetCsi4Playback", Args(count, enable), 0);
    }
    int32_t ResetCsiStatus4Playback() override { return Played("ResetCsiStatus4Playback", "", 0); }
    int32_t SetCsi4Stream(uint32_t*, uint32_t count, bool enable, uint32_t ssrc) override
    {
        return Played("SetCsi4Stream", Args(count, enable, ssrc), 0);
    }
    int32_t ResetCsiStatus4Stream() override { return Played("ResetCsiStatus4Stream", "", 0); }
    int32_t InitCallConfig(uint32_t callId, int32_t sessionType, int32_t direction) override
    {
        return Played("InitCallConfig", Args(callId, sessionType, direction), 0);
    }

    // The next answers of an operation, one per call.
    void AnswerNext(const std::string& op, int32_t answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Added at the end, so several calls for one operation are used in the order they were
        // made. AnswerNext("PushReceivedPacket", -1) fails the next push alone.
        m_next[op].push_back(answer);
    }

    uint32_t playoutTimestamp = 0;
    int32_t rtxSequence = -1;
    uint32_t rtxSsrc = 0;
    TavAEChannelStatistics playStatistics{};
    TavAEPlayChannelInfo channelInfo{};
    TavAEPlayConcealmentStat concealment{};
    TavAEConcealmentMetrics concealmentMetrics;
    // Written under the private m_mutex, so a test should read this and lastNetwork once the
    // pushes have returned.
    TavAERecvPacket lastPacket{};
    TavAERecvNetworkInfo lastNetwork{};
    // Atomic because a deletion reads it without the mutex while pushes on other threads change
    // it.
    std::atomic<int> pushesInside{0};
    std::atomic<bool> deletedUnderPush{false};

private:
    // Queued answers come first, in order; with none queued or all used up, the fallback is
    // returned.
    int32_t Answer(const std::string& op, int32_t fallback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_next.find(op);
        if (it == m_next.end() || it->second.empty())
            return fallback;
        const int32_t answer = it->second.front();
        it->second.pop_front();
        return answer;
    }
    // The entry is recorded before the answer is taken and outside m_mutex, so a call that is told
    // to fail is still in the journal.
    int32_t Played(const std::string& op, const std::string& args, int32_t fallback)
    {
        RecordCall("play." + op + "(" + args + ")");
        return Answer(op, fallback);
    }

    // Guards m_next, lastPacket and lastNetwork. The channel counter and the fields that tests set
    // are not covered.
    std::mutex m_mutex;
    std::map<std::string, std::deque<int32_t>> m_next;
    // Starting at 1 lets a test take a channel id of 1 or more as proof that a channel was made.
    int32_t m_iNextChannel = 1;
};

// The media engine's side of the status requests.
class PlaybackStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    // A result set in `answers` stays in force for that status every time, unlike the engine's
    // queued answers, which are used once. A status without an entry gets ZEQ_S_OK.
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t callId, long) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
        callIds.push_back(callId);
        const auto answer = answers.find(status);
        return answer != answers.end() ? answer->second : ZEQ_S_OK;
    }
    // Hands over the statuses since the last Take and empties that list. callIds is not cleared,
    // so its positions match those of `statuses` only until the first Take.
    std::vector<int> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> taken(statuses.begin(), statuses.end());
        statuses.clear();
        return taken;
    }

    // Take and AudioTrackStatusChanged lock this themselves, so a test that holds it to look at
    // the lists must not call them.
    std::mutex mutex;
    std::vector<zeq::AUDIOTRACKSTATUS> statuses;
    std::vector<uint32_t> callIds;
    std::map<zeq::AUDIOTRACKSTATUS, ZEQRESULT> answers;
};

// A sync controller that records what the track tells it and answers as
// the test sets.
class RecordingSyncController : public zeq::IZeqMediaSyncController, public zeq::CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryUnknown(static_cast<zeq::IZeqMediaSyncController*>(this), iid, ppInterface);
    }
    // The result comes from commonTimestampAnswer so that a test can make this call fail; the
    // other recorded calls answer ZEQ_S_OK.
    ZEQRESULT SetCommonTimestamp(uint32_t timestamp) override
    {
        RecordCall("sync.SetCommonTimestamp(" + std::to_string(timestamp) + ")");
        return commonTimestampAnswer;
    }
    ZEQRESULT ResetCommonTimestamp() override { return ZEQ_S_OK; }
    // Reports success without setting the play mode, and leaves no journal entry; DecideTimeDiff
    // does the same with its difference.
    ZEQRESULT DecidePlay(uint32_t, zeq::ZeqSyncPlayMode&) override { return ZEQ_S_OK; }
    ZEQRESULT DecideTimeDiff(uint32_t, int32_t&) override { return ZEQ_S_OK; }
    ZEQRESULT GetStatistics(zeq::_tagSyncStatistics& stats) override
    {
        RecordCall("sync.GetStatistics");
        // A marker that shows whether these statistics reached the test through the track. The
        // other fields keep what the caller had in them.
        stats.uDecidePlayCount = 77;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetRenderJitterTime(uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT ResetTempStatistics() override { return ZEQ_S_OK; }
    ZEQRESULT SetSyncSourceStatus(bool source) override
    {
        RecordCall(std::string("sync.SetSyncSourceStatus(") + (source ? "1" : "0") + ")");
        return ZEQ_S_OK;
    }
    ZEQRESULT SetNtpTimeRecoveredStatus(bool recovered, bool video) override
    {
        RecordCall("sync.SetNtpTimeRecoveredStatus(" + Args(recovered, video) + ")");
        return ZEQ_S_OK;
    }
    ZEQRESULT UpdateAvSyncVideoShrunk(bool) override { return ZEQ_S_OK; }
    ZEQRESULT SetAvsyncImprovementFlag(bool) override { return ZEQ_S_OK; }
    ZEQRESULT SetAudioWaitVideoSyncFlag(bool) override { return ZEQ_S_OK; }
    // Read from waitVideo without a journal entry, so the track may ask as often as it likes
    // without changing expected call lists.
    bool IsAudioWaitVideoSyncEnabled() const override { return waitVideo; }
    ZEQRESULT GetAvSyncDirective(int8_t& state, int8_t& action, int32_t& diff) override
    {
        RecordCall("sync.GetAvSyncDirective");
        state = directiveState;
        action = directiveAction;
        diff = directiveDiff;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetReceivingBufferFrameCount(uint32_t) override { return ZEQ_S_OK; }

    bool waitVideo = false;
    int8_t directiveState = 0;
    int8_t directiveAction = 0;
    int32_t directiveDiff = 0;
    ZEQRESULT commonTimestampAnswer = ZEQ_S_OK;
};

// The members that later options set, for the tests.
class RemoteTrackProbe : public zeq::CZeqRemoteAudioTrack {
public:
    using CZeqRemoteAudioTrack::CZeqRemoteAudioTrack;

    uint32_t RecvBytes() const { return m_uRecvBytes.load(); }
    uint32_t BitRate() const { return m_uBitRate.load(); }
    uint32_t ClockRate() const { return m_uClockRate; }
    uint32_t MainVolume() const { return m_uMainChannelVolume; }
    uint32_t InterpretationVolume() const { return m_uSIChannelVolume; }
    int32_t Angle() const { return m_nPlayAngle; }
    uint32_t Interpretation() const { return m_uQVFID4SI; }
    // A borrowed pointer: no reference is added, so the caller must not release it.
    zeqStore::ITrackvaultEntity* Entity() const { return m_pTrackvaultEntity; }
    // This and the setters below write the member directly. No option handling runs and no
    // playback call is made, so a value shows only when the track next reads it.
    void SetDiscard(bool discard) { m_bDiscardRecvData.store(discard); }
    void SetInterpretation(uint32_t id) { m_uQVFID4SI = id; }
    void SetBufferTimes(int32_t minMs, int32_t maxMs)
    {
        // Both limits go into one atomic value through the track's own packing, so a reader cannot
        // see the minimum of one setting with the maximum of another.
        m_uPlayBufferTimes.store(PackBufferTimes(minMs, maxMs));
    }
    void SetVolumes(uint32_t main, uint32_t interpretation)
    {
        m_uMainChannelVolume = main;
        m_uSIChannelVolume = interpretation;
    }
    void SetAngle(int32_t angle) { m_nPlayAngle = angle; }
    void SetWithoutDevice(bool without) { m_track_audio_no_device = without; }
};

// The count of an external reference.
inline unsigned ExternalCount(zeq::CZeqExternalRef& ref)
{
    // The count is learned by raising it and undoing that: with 2 references the raise returns 3,
    // and 3 - 1 gives 2. The result is exact only while no other thread changes the count.
    const unsigned raised = ref.AddExternalRef(nullptr);
    (void)ref.ReleaseExternalRef(nullptr);
    return raised - 1;
}

// A remote audio track of call 4711 over the scripted engine, with the
// status sink and an external reference of its own, "low-pri-stat" in
// manual mode and the mock clock set.
class RemoteAudioTrackTest : public ProcessDefaultsTest {
public:
    // Setting the thread mode and running the queue both go by this name, so they address the same
    // thread.
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr uint32_t kCallId = 4711;
    static constexpr unsigned long long kStartMs = 1'000'000ULL;

    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        // Must come before the track is made: from here on, work for this thread waits until the
        // test calls RunStatThread instead of running at a time of its own.
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        zeqStore::testing::ResetEntities();
        // The mock clock counts microseconds, so 1,000,000 ms is set as 1,000,000,000.
        corekit::testing::SetMockTime(kStartMs * 1000ULL);
        track = MakeTrack();
    }
    // The track is released while the engine and its entity still exist, then the fixture's share
    // of the engine is dropped, and the entities are cleared last.
    void TearDown() override
    {
        DropTrack();
        engine.reset();
        zeqStore::testing::ResetEntities();
    }

    // The caller owns one reference and must release it, as DropTrack does for `track`. With
    // `init` false the track has its sink but no call yet, for tests of what happens before Init.
    RemoteTrackProbe* MakeTrack(bool init = true)
    {
        auto* made = new RemoteTrackProbe(engine, &externalRef);
        made->AddRef();
        // Attached before Init, so that a status raised during Init would reach the sink. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(made->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        if (init) {
            EXPECT_EQ(made->Init(kCallId), ZEQ_S_OK);
        }
        return made;
    }
    // Clears the pointer after releasing it, so a test may drop the track early and TearDown finds
    // nothing left to release.
    void DropTrack()
    {
        if (track)
            track->Release();
        track = nullptr;
    }
    // A received packet of the stack.
    velo::VELOMediaData Packet(zeq::ZeqCodecType codec, uint16_t sequence, uint32_t rtpTimestamp, uint32_t receiveMs,
                               uint32_t bytes = 160)
    {
        velo::VELOMediaData data{};
        data.uMediaType = 1;
        // Eight timestamp units make one millisecond here: an RTP timestamp of 160 gives 20 ms.
        data.uTimestampMs = rtpTimestamp / 8;
        data.uRTPTimestamp = rtpTimestamp;
        data.uCodecType = static_cast<uint32_t>(codec);
        data.uPayloadLength = bytes;
        // Packets share the fixture's 1500-byte buffer instead of having a copy, so `bytes` must
        // not exceed 1500, and changing the buffer changes the packets already made.
        data.pPayload = payload;
        data.uSSRC = 0x1234;
        data.uSequence = sequence;
        data.uReceiveTimeMs = receiveMs;
        return data;
    }
    int32_t Receive(velo::VELOMediaData& data) { return track->OnRecvMediaData(&data, nullptr, nullptr); }
    static void AdvanceClockMs(unsigned long long ms)
    {
        // Moves on from the current mock time: 20 ms after the start it is 1,000,020,000. Work
        // queued for the stat thread still needs RunStatThread.
        corekit::testing::SetMockTime(corekit::get_mock_time() + ms * 1000ULL);
    }
    static int RunStatThread() { return corekit::testing::RunSingletonThreadQueue(kStatThread); }
    // Compares the entire entry, arguments included; use CountCallsStartingWith when the arguments
    // do not matter.
    int CountCalls(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    // A prefix can cover several operations: "play.SetCsi4" counts SetCsi4Playback and
    // SetCsi4Stream. Ending it with "(" keeps it to one.
    int CountCallsStartingWith(const std::string& prefix) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& c : journal.Calls())
            if (c.rfind(prefix, 0) == 0)
                found.push_back(c);
        return found;
    }
    // Uses the current `track`, so build the text before DropTrack, which sets the pointer to
    // null.
    std::string Line(const std::string& text) const { return text + " [this=" + Hex(track) + "]"; }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        // Text and level must both be equal; part of a line is not enough.
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == text && l.level == level; });
    }

    // MakeTrack reads this when it is called, so a derived fixture that wants another engine
    // replaces it before the base SetUp.
    std::shared_ptr<ScriptedPlaybackEngine> engine = std::make_shared<ScriptedPlaybackEngine>();
    zeq::CZeqExternalRef externalRef;
    PlaybackStatusSink sink;
    // The journal and the capture exist before SetUp runs, so what the track does during Init is
    // already in them.
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    uint8_t payload[1500] = {};
    // Holds one counted reference, given back by DropTrack; a test that releases it by hand must
    // also set it to null.
    RemoteTrackProbe* track = nullptr;
};

} // namespace zeqtest
