/*
 * Drives a single remote audio track with hand-made packets and checks it from outside: by return
 * codes, by the log, and by a journal in which the recording engine and sync controller write
 * their calls as text. A playback channel comes into being with a received packet, not with Start,
 * so tests that need a channel start the track and receive one packet first. The sync step needs
 * more: a controller and the sync source role, which MakeSyncSource gives the track. Engine
 * behaviour is scripted before the packet goes in, through AnswerNext for one coming call or
 * through the engine's public fields. Resetting the engine pointer shows what the track does once
 * its engine is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RemoteAudioTrackSupport.h"
#include "trackvault/TrackvaultEntity.h"
#include "velo/VeloRtcpMetrics.h"

namespace {

using zeqtest::ExternalCount;
using zeqtest::RecordingSyncController;
using zeqtest::RemoteAudioTrackTest;
using zeq::ZeqCodecType;

constexpr ZEQRESULT kUnusable = static_cast<ZEQRESULT>(0x46014106);
constexpr ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46014104);

// ---- receiving ----

class RemoteAudioTrackReceive : public RemoteAudioTrackTest {
protected:
    // Gives the current track a new controller and makes it the sync source. It may be called
    // again after the track was replaced, as the packet table does for each row.
    void MakeSyncSource()
    {
        if (controller)
            controller->Release();
        controller = new RecordingSyncController();
        // A new controller counts no references. This one belongs to the fixture and keeps the
        // object readable whatever the track does with its own.
        controller->AddRef();
        ASSERT_EQ(track->SetSyncController(controller), ZEQ_S_OK);
        ASSERT_EQ(track->SetSyncSource(true), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The track goes first, so that it has let go of the controller before the fixture gives
        // up its own reference.
        DropTrack();
        if (controller)
            controller->Release();
        RemoteAudioTrackTest::TearDown();
    }
    // Null until MakeSyncSource runs; afterwards the fixture owns one reference to it.
    RecordingSyncController* controller = nullptr;
};

// Each row sends one packet to a fresh track and checks every visible effect of it together, so
// that a change in one branch cannot quietly alter another.
TEST_F(RemoteAudioTrackReceive, PacketsByStateAndCodec)
{
    struct Case {
        const char* name;
        bool live;
        bool discard;
        bool primeOpus; // an Opus packet first, which sets the clock rate
        uint32_t codec;
        // What the engine answers to the push; 0 leaves the engine unscripted.
        int32_t pushAnswer;
        ZEQRESULT result;
        // Counting does not depend on success: a track that is not live still counts the 160 bytes
        // although it fails, while a discarding one counts nothing.
        uint32_t counted; // payload bytes counted
        int creates;
        // The engine's number for the codec, not the codec value itself: codec 1 is pushed as 0,
        // codec 8 as 103, and the unknown codec 99 as 0xFF.
        int pushedPayloadType; // -1: no push
        int playoutQueries;    // the sync step's
        // The track writes this flag back into the caller's packet when the engine turns the push
        // down; the call itself still returns ZEQ_S_OK.
        uint8_t refused;
        // Comfort noise leaves the clock rate alone: after the Opus packet it stays at 48000.
        uint32_t clockRate;
    };
    // The comfort noise row expects no channel creation because its Opus packet has already made
    // the channel before the journal is cleared.
    const Case cases[] = {
        {"not live", false, false, false, 1, 0, ZEQ_E_FAIL, 160, 0, -1, 0, 0, 8000},
        {"live", true, false, false, 1, 0, ZEQ_S_OK, 160, 1, 0, 1, 0, 8000},
        {"discarding", true, true, false, 1, 0, ZEQ_S_FALSE, 0, 0, -1, 0, 0, 8000},
        {"unknown codec", true, false, false, 99, 0, ZEQ_S_OK, 160, 1, 0xFF, 0, 0, 8000},
        {"comfort noise", true, false, true, 6, 0, ZEQ_S_OK, 160, 0, 13, 0, 0, 48000},
        {"refused", true, false, false, 8, -100, ZEQ_S_OK, 160, 1, 103, 1, 1, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Channel, clock rate and byte count live in the track, so a row must not inherit the
        // track of the row before.
        DropTrack();
        track = MakeTrack();
        MakeSyncSource();
        if (c.live) {
            ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        }
        if (c.primeOpus) {
            auto opus = Packet(zeq::ZeqCodecType_OPUS, 1, 960, 1000);
            ASSERT_EQ(Receive(opus), ZEQ_S_OK);
        }
        track->SetDiscard(c.discard);
        // The Opus packet has already been counted in its row, so only the difference belongs to
        // the packet under test.
        const uint32_t before = track->RecvBytes();
        journal.Clear();
        if (c.pushAnswer != 0)
            engine->AnswerNext("PushReceivedPacket", c.pushAnswer);
        // Fits on behind the Opus packet: 1920 - 960 samples are 20 ms at 48 kHz, the same as the
        // 1020 - 1000 ms between the arrivals.
        auto data = Packet(static_cast<ZeqCodecType>(c.codec), 2, 1920, 1020);
        EXPECT_EQ(Receive(data), c.result);
        EXPECT_EQ(track->RecvBytes() - before, c.counted);
        EXPECT_EQ(CountCallsStartingWith("play.CreatePlaybackChannel"), c.creates);
        const auto pushes = CallsStartingWith("play.PushReceivedPacket");
        if (c.pushedPayloadType < 0) {
            EXPECT_TRUE(pushes.empty());
        } else {
            // Fatal on purpose, since the next check reads the first element.
            ASSERT_EQ(pushes.size(), 1u);
            // The journal text holds channel, sequence number, engine payload type and the
            // packet's engine flag, in that order.
            EXPECT_EQ(pushes[0], "play.PushReceivedPacket(" + std::to_string(track->GetChannelId()) + ",2," +
                                     std::to_string(c.pushedPayloadType) + ",0)");
        }
        EXPECT_EQ(CountCallsStartingWith("play.GetPlayoutTimestamp"), c.playoutQueries);
        EXPECT_EQ(data.bRefused, c.refused);
        EXPECT_EQ(track->ClockRate(), c.clockRate);
    }
}

// Every input field gets a value of its own, so that two fields swapped on the way to the engine
// show up as a mismatch.
TEST_F(RemoteAudioTrackReceive, TheRecordsCarryWhatTheStackGave)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 0x4242, 0x01020304, 5000, 33);
    // Only the first entry reaches the engine's record, which has room for a single CSI value.
    uint32_t csi[2] = {0xC51, 0xC52};
    data.bHasCSI = 1;
    data.pCSI = csi;
    data.uFlag14 = 0x14;
    data.uFlag71 = 0x71;
    data.uFlag73 = 0x73;
    // Makes 0xD5; the engine must see 0x55, with the top bit masked off.
    data.uMarkerPayloadType = 0x80 | 0x55;
    data.uEngineFlag = 0x75;
    for (uint8_t i = 0; i < 16; ++i)
        data.aCarriedFromSender[i] = static_cast<uint8_t>(0xA0 + i);
    velo::VELONetworkStat network{};
    network.uValue00 = 0x1111222233334444ULL;
    network.uFlag08 = 0x08;
    network.uValue0C = 0x5555666677778888ULL;
    // Called directly rather than through Receive, because the network figures have to be passed
    // along with the packet.
    ASSERT_EQ(track->OnRecvMediaData(&data, nullptr, &network), ZEQ_S_OK);

    // A reference, not a copy: it shows the packet pushed last, so these checks must come before
    // the second Receive.
    const TavAERecvPacket& packet = engine->lastPacket;
    EXPECT_EQ(packet.uFirstWord, 1u);
    EXPECT_EQ(packet.uTimestampMs, data.uTimestampMs);
    EXPECT_EQ(packet.uRtpTimestamp, 0x01020304u);
    EXPECT_EQ(packet.uFlag0C, 0x14);
    EXPECT_EQ(packet.uPayloadLength, 33u);
    EXPECT_EQ(packet.pPayload, payload);
    // Derived from the codec, PCMU here, and independent of the 0x55 that the packet carried as
    // its RTP payload type.
    EXPECT_EQ(packet.uPayloadType, 0);
    EXPECT_EQ(packet.uSequence, 0x4242);
    EXPECT_EQ(packet.uReceiveTimeMs, 5000u);
    EXPECT_EQ(packet.uSsrc, 0x1234u);
    EXPECT_EQ(std::memcmp(packet.aSenderEngineData, data.aCarriedFromSender, 16), 0);
    EXPECT_EQ(packet.uCsi, 0xC51u);
    EXPECT_EQ(packet.uFlag54, 0x71);
    EXPECT_EQ(packet.uFlag55, 0x73);
    EXPECT_EQ(packet.uRtpPayloadType, 0x55) << "the marker bit stays behind";
    EXPECT_EQ(packet.engine.pObject, nullptr);
    // In decimal, sequence 0x4242 is 16962 and flag 0x75 is 117.
    EXPECT_EQ(CountCalls("play.PushReceivedPacket(1,16962,0,117)"), 1) << "byte 0x75 is the flag";
    // Packed records: the values are read out before they are compared.
    const uint64_t first = engine->lastNetwork.uValue00;
    const uint64_t second = engine->lastNetwork.uValue0C;
    // The flag changes its place on the way: it is given in uFlag08 and arrives in uFlag09.
    const uint8_t flag = engine->lastNetwork.uFlag09;
    EXPECT_EQ(first, 0x1111222233334444ULL);
    EXPECT_EQ(flag, 0x08);
    EXPECT_EQ(second, 0x5555666677778888ULL);

    // No list, or a list without entries, gives CSI 0.
    data.pCSI = nullptr;
    // bHasCSI is still 1, so the null pointer alone must be enough to give 0 and must not be
    // followed.
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    EXPECT_EQ(engine->lastPacket.uCsi, 0u);
}

TEST_F(RemoteAudioTrackReceive, TheChannelIsMadeOnceConfiguredAndMadeAgainAfterARelease)
{
    // No channel exists yet, so the track has to remember the buffer times and volumes and apply
    // them when it makes one.
    track->SetBufferTimes(20, 200);
    track->SetVolumes(1000, 2000);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    journal.Clear();
    // Three packets 160 samples apart, which is 20 ms at 8 kHz and matches the arrival times.
    for (uint16_t seq = 1; seq <= 3; ++seq) {
        auto data = Packet(zeq::ZeqCodecType_PCMU, seq, seq * 160u, 1000 + seq * 20u);
        ASSERT_EQ(Receive(data), ZEQ_S_OK);
    }
    // The creation has to lead, since the calls after it need the channel number it returned.
    const std::vector<std::string> made = {
        "play.CreatePlaybackChannel() = 1", "play.SetPlayChannelBufferTime(1,20,200)",
        "play.SetPlayChannelVolume(1000,1,1)", "play.SetPlayChannelIdentity(1,4711)"};
    const auto calls = CallsStartingWith("play.");
    // Guards the range of four calls taken from the front of the list below.
    ASSERT_GE(calls.size(), made.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), made) << "made and configured in order";
    EXPECT_EQ(CountCallsStartingWith("play.CreatePlaybackChannel"), 1);
    EXPECT_EQ(CountCallsStartingWith("play.PushReceivedPacket(1,"), 3);
    EXPECT_EQ(track->GetChannelId(), 1);

    // Parked and back: the channel goes, and the next packet makes one.
    ASSERT_EQ(track->Pending(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("play.DeletePlaybackChannel(1)"), 1);
    EXPECT_EQ(track->GetChannelId(), -1);
    ASSERT_EQ(track->Restore(), ZEQ_S_OK);
    // Set while there is no channel, so it can only take effect when the next one is configured:
    // the second volume, 2000, is then used in place of 1000.
    track->SetInterpretation(9);
    journal.Clear();
    auto data = Packet(zeq::ZeqCodecType_PCMU, 4, 640, 1100);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    // The engine hands out a new number, so nothing may hold on to channel 1 across Pending and
    // Restore.
    EXPECT_EQ(CountCalls("play.CreatePlaybackChannel() = 2"), 1);
    EXPECT_EQ(CountCalls("play.SetPlayChannelVolume(2000,1,2)"), 1) << "an interpretation channel's volume";
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::QueryPlaybackChannel, channel ID = 2, track label = 0"), 2));
}

TEST_F(RemoteAudioTrackReceive, ARefusedChannelDropsThePacketAndTheNextOneTriesAgain)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // Only the next creation is refused; the one after it gets the engine's normal answer.
    engine->AnswerNext("CreatePlaybackChannel", -1);
    auto first = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    EXPECT_EQ(Receive(first), ZEQ_E_FAIL);
    EXPECT_EQ(CountCallsStartingWith("play.PushReceivedPacket"), 0);
    // A refused channel must not be configured either, as there is no valid number to pass.
    EXPECT_EQ(CountCallsStartingWith("play.SetPlayChannel"), 0);
    auto second = Packet(zeq::ZeqCodecType_PCMU, 2, 320, 1020);
    EXPECT_EQ(Receive(second), ZEQ_S_OK);
    EXPECT_EQ(track->GetChannelId(), 1);
    // Sequence 2 is the only push: the dropped packet is not kept and sent later.
    EXPECT_EQ(CountCalls("play.PushReceivedPacket(1,2,0,0)"), 1);
}

TEST_F(RemoteAudioTrackReceive, WithoutEngineNothingIsCounted)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // The track does not keep the engine alive, so it finds none from here on.
    engine.reset();
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    EXPECT_EQ(Receive(data), ZEQ_E_FAIL);
    // Differs from a track that is not live, which also fails but does count: the engine is looked
    // for before the bytes are added.
    EXPECT_EQ(track->RecvBytes(), 0u);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnRecvMediaData, audio engine is NULL"), 3));
}

// ---- the sync step ----

TEST_F(RemoteAudioTrackReceive, TheSyncStepFeedsTheControllerAndHandsItsDirectiveToTheEngine)
{
    MakeSyncSource();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // The controller waiting for video is what lets its directive through to the engine; the last
    // part of this test turns it off.
    controller->waitVideo = true;
    // State, action and difference are passed on unchanged behind the channel number, giving
    // SetAvSyncAction(1,1,2,-30).
    controller->directiveState = 1;
    controller->directiveAction = 2;
    controller->directiveDiff = -30;
    engine->rtxSequence = 17;
    engine->rtxSsrc = 0x1234;
    // 60 ms of Opus between the packet and what plays.
    engine->playoutTimestamp = 96000 - 48 * 60;
    auto data = Packet(zeq::ZeqCodecType_OPUS, 5, 96000, 1000);
    // The packet's media time. Less the delay, 2000 - 60 = 1940 is what is being heard now, and
    // that is what the controller is given.
    data.uTimestampMs = 2000;
    data.bNtpTimeKnown = 1;
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("sync.SetSyncSourceStatus(1)"), 1);
    EXPECT_EQ(CountCalls("sync.SetNtpTimeRecoveredStatus(1,0)"), 1);
    EXPECT_EQ(CountCalls("play.GetRTXStartingSeq(1,0)"), 1);
    EXPECT_EQ(CountCalls("sync.SetCommonTimestamp(1940)"), 1) << "the media time less the 60 ms delay";
    EXPECT_EQ(CountCalls("play.SetAvSyncAction(1,1,2,-30)"), 1);
    EXPECT_TRUE(HasLine(Line("m_ulRTT_ms:0 m_MinRTPSeq:17, m_ulSSRC:4660"), 4));
    uint32_t ssrc = 0;
    uint16_t sequence = 0;
    // Answers from what the sync step stored for the packet above.
    EXPECT_EQ(track->QueryRTXStartingSeq(ssrc, sequence), ZEQ_S_OK);
    EXPECT_EQ(ssrc, 0x1234u);
    EXPECT_EQ(sequence, 17);

    // Without the sender's NTP time the engine is told to do nothing.
    journal.Clear();
    // bNtpTimeKnown is not set on this packet, so its media time cannot be compared with video and
    // the controller is not asked for a directive.
    auto next = Packet(zeq::ZeqCodecType_OPUS, 6, 96960, 1020);
    ASSERT_EQ(Receive(next), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("sync.SetNtpTimeRecoveredStatus(0,0)"), 1);
    EXPECT_EQ(CountCallsStartingWith("sync.SetCommonTimestamp"), 0);
    EXPECT_EQ(CountCallsStartingWith("sync.GetAvSyncDirective"), 0);
    // The neutral action is sent explicitly, after the first packet had the engine act on -30.
    EXPECT_EQ(CountCalls("play.SetAvSyncAction(1,0,0,0)"), 1);

    // Neither without waiting for video.
    controller->waitVideo = false;
    journal.Clear();
    auto last = Packet(zeq::ZeqCodecType_OPUS, 7, 97920, 1040);
    last.bNtpTimeKnown = 1;
    ASSERT_EQ(Receive(last), ZEQ_S_OK);
    // The common timestamp is still reported; only the engine is left alone, without even a
    // neutral action.
    EXPECT_EQ(CountCallsStartingWith("sync.SetCommonTimestamp"), 1);
    EXPECT_EQ(CountCallsStartingWith("play.SetAvSyncAction"), 0);
}

TEST_F(RemoteAudioTrackReceive, ARefusedDirectiveIsFollowedByTheNeutralAction)
{
    MakeSyncSource();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    controller->waitVideo = true;
    controller->directiveAction = 1;
    controller->directiveDiff = 80;
    // Refuses the first action only, so the neutral one that follows is accepted.
    engine->AnswerNext("SetAvSyncAction", -5);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    data.bNtpTimeKnown = 1;
    // A failed sync action does not fail the packet.
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    const auto actions = CallsStartingWith("play.SetAvSyncAction");
    // Compares the whole list, so both the order and the absence of a third attempt are checked.
    EXPECT_EQ(actions, (std::vector<std::string>{"play.SetAvSyncAction(1,0,1,80)", "play.SetAvSyncAction(1,0,0,0)"}));
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnRecvMediaData, SetAvSyncAction failed, rv=-5"), 1));
}

TEST_F(RemoteAudioTrackReceive, AudioAfterAStallIsAWarning)
{
    MakeSyncSource();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // One packet of a running stream. The differences are taken against the step before, so the
    // steps depend on their order: the second has (480 - 160) / 8 = 40 ms of media against 1201 -
    // 1000 = 201 ms of arrival.
    struct Step {
        uint32_t rtp;
        uint32_t receiveMs;
        // The log level expected for the same line of text: 1 for the warning after a 201 ms gap,
        // 3 for the gaps of 200 and 199 ms and for the first packet, which has nothing to compare
        // with.
        unsigned long level;
        // The delay is the distance to playout, which stays at 0, so it grows with the timestamp:
        // 808 / 8 = 101 ms.
        const char* diffs;
    };
    // G.711 at 8 samples per ms; playout stays at 0.
    const Step steps[] = {
        {160, 1000, 3, "TSdiff:0 ms, recdiff:0 ms, playTSdiff:0ms, delay:20ms."},
        {480, 1201, 1, "TSdiff:40 ms, recdiff:201 ms, playTSdiff:0ms, delay:60ms."},
        {808, 1401, 3, "TSdiff:41 ms, recdiff:200 ms, playTSdiff:0ms, delay:101ms."},
        {968, 1600, 3, "TSdiff:20 ms, recdiff:199 ms, playTSdiff:0ms, delay:121ms."},
    };
    uint16_t seq = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.diffs);
        auto data = Packet(zeq::ZeqCodecType_PCMU, seq, s.rtp, s.receiveMs);
        ASSERT_EQ(Receive(data), ZEQ_S_OK);
        EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::OnRecvMediaData, ssr:4660, seq:" + std::to_string(seq) +
                                 ", ts:" + std::to_string(s.rtp) + ", " + s.diffs),
                            s.level));
        ++seq;
    }
}

// Takes away one condition at a time: first there is no controller, then there is one but the
// track is not the source.
TEST_F(RemoteAudioTrackReceive, OnlyTheSyncSourceWithAControllerAsksThePlayout)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    EXPECT_EQ(Receive(data), ZEQ_S_OK) << "no controller";
    MakeSyncSource();
    ASSERT_EQ(track->SetSyncSource(false), ZEQ_S_OK);
    auto next = Packet(zeq::ZeqCodecType_PCMU, 2, 320, 1020);
    EXPECT_EQ(Receive(next), ZEQ_S_OK) << "not the source";
    EXPECT_EQ(CountCalls("sync.SetSyncSourceStatus(0)"), 1);
    EXPECT_EQ(CountCallsStartingWith("play.GetPlayoutTimestamp"), 0);
    uint32_t ssrc = 0;
    uint16_t sequence = 0;
    // The sequence number and SSRC are learned in the sync step, which neither packet reached; the
    // FEC query below fails for the same lack.
    EXPECT_EQ(track->QueryRTXStartingSeq(ssrc, sequence), ZEQ_E_FAIL) << "never asked the engine";
    bool fec = true;
    EXPECT_EQ(track->GetCodecFECFlag(ssrc, fec), ZEQ_E_FAIL);
}

TEST_F(RemoteAudioTrackReceive, TheControllerIsHeldOnceAndLetGoWithNull)
{
    auto* held = new RecordingSyncController();
    held->AddRef();
    ASSERT_EQ(track->SetSyncController(held), ZEQ_S_OK);
    // One reference is the test's, one the track's.
    EXPECT_EQ(held->GetRefCount(), 2u);
    ASSERT_EQ(track->SetSyncController(held), ZEQ_S_OK);
    EXPECT_EQ(held->GetRefCount(), 2u) << "the same controller changes nothing";
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
    EXPECT_EQ(held->GetRefCount(), 1u);
    // Starts at -1 so that the 0 is known to have been written: without a controller the query
    // succeeds with priority 0.
    int32_t priority = -1;
    EXPECT_EQ(track->GetSyncPriority(priority), ZEQ_S_OK);
    EXPECT_EQ(priority, 0);
    held->Release();
}

// ---- the stack's queries ----

TEST_F(RemoteAudioTrackReceive, TheFecFlagComesFromThePlayChannel)
{
    // Needed although no synchronising is tested: the SSRC that the FEC query reports comes from
    // the sync step.
    MakeSyncSource();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    engine->rtxSequence = 3;
    engine->rtxSsrc = 0x1234;
    engine->playStatistics.bInBandFEC = 1;
    auto data = Packet(zeq::ZeqCodecType_OPUS, 1, 960, 1000);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    uint32_t ssrc = 0;
    bool fec = false;
    EXPECT_EQ(track->GetCodecFECFlag(ssrc, fec), ZEQ_S_OK);
    EXPECT_EQ(ssrc, 0x1234u);
    EXPECT_TRUE(fec);
    // Makes a single statistics query fail. The track must then write false over the earlier true
    // instead of leaving the old answer standing.
    engine->AnswerNext("GetPlayChannelStatistics", 0x46004124);
    EXPECT_EQ(track->GetCodecFECFlag(ssrc, fec), ZEQ_S_OK);
    EXPECT_FALSE(fec) << "no statistics yet";
    engine.reset();
    // Set to true again so that the false below can only come from the track.
    fec = true;
    EXPECT_EQ(track->GetCodecFECFlag(ssrc, fec), ZEQ_S_OK) << "without engine too";
    EXPECT_FALSE(fec);
}

TEST_F(RemoteAudioTrackReceive, VoipMetricsCopyTheFiguresAfterTheDelays)
{
    velo::RTCPVoIPMetric metric{};
    // A fill pattern that no copied byte uses, so every byte the track writes, or wrongly writes,
    // can be told apart.
    std::memset(&metric, 0xEE, sizeof metric);
    const velo::RTCPVoIPMetric untouched = metric;
    EXPECT_EQ(track->GetVoipMetrics(metric), ZEQ_S_FALSE) << "no channel";
    EXPECT_EQ(std::memcmp(&metric, &untouched, sizeof metric), 0);

    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    TavAEPlayChannelInfo& info = engine->channelInfo;
    // The values run from 0x10 to 0x1F, so each byte found in the result names the engine byte it
    // came from.
    uint8_t bytes[16];
    for (uint8_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0x10 + i);
    std::memcpy(&info, bytes, sizeof bytes);
    ASSERT_EQ(track->GetVoipMetrics(metric), ZEQ_S_OK);
    const auto* out = reinterpret_cast<const uint8_t*>(&metric);
    // Record offset by value byte; the rest stays as the stack set it.
    const std::pair<size_t, size_t> copied[] = {{0x0C, 2},  {0x0D, 3},  {0x0E, 4},  {0x10, 5},  {0x12, 7},
                                                {0x13, 8},  {0x14, 9},  {0x16, 10}, {0x17, 11}, {0x18, 12},
                                                {0x19, 13}, {0x1A, 14}, {0x1B, 15}};
    // Walks the whole record, gaps included: offset 0x10 must hold byte 5, which is 0x15, while
    // offset 0x11 is not in the table and must still be 0xEE.
    for (size_t offset = 0; offset < sizeof metric; ++offset) {
        SCOPED_TRACE(offset);
        uint8_t expected = 0xEE;
        for (const auto& c : copied)
            if (c.first == offset)
                expected = bytes[c.second];
        EXPECT_EQ(out[offset], expected);
    }
    engine.reset();
    // A missing engine is a failure, unlike the missing channel above, which gives ZEQ_S_FALSE.
    EXPECT_EQ(track->GetVoipMetrics(metric), ZEQ_E_FAIL);
}

TEST_F(RemoteAudioTrackReceive, ConcealmentStatisticsMapTheEngineRecord)
{
    velo::RTCPLossConcealmentMetric loss{};
    velo::RTCPConcealedSecondsMetric seconds{};
    // Fills both records so that fields the track must leave alone can be recognised afterwards.
    std::memset(&loss, 0xEE, sizeof loss);
    std::memset(&seconds, 0xEE, sizeof seconds);
    EXPECT_EQ(track->GetAudioConcealmentStat(loss, seconds), ZEQ_S_FALSE) << "no channel";
    EXPECT_EQ(loss.uOnTimePlayoutDuration, 0xEEEEEEEEu);

    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    ASSERT_EQ(Receive(data), ZEQ_S_OK);
    TavAEPlayConcealmentStat& r = engine->concealment;
    // The engine gives total interrupt time and a count; the track reports the mean, 900 / 4 =
    // 225.
    r.uInterruptMs = 900;
    r.uLossConcealedMs = 11;
    r.uBufferConcealedMs = 12;
    r.uInterruptCount = 4;
    r.uOnTimePlayedMs = 5000;
    r.uUnimpairedSeconds = 40;
    r.uConcealedSeconds = 3;
    r.uSeverelyConcealedSeconds = 1;
    r.uScsThreshold = 50;
    r.uHeader = 0xE0;
    ASSERT_EQ(track->GetAudioConcealmentStat(loss, seconds), ZEQ_S_OK);
    EXPECT_EQ(loss.uOnTimePlayoutDuration, 5000u);
    EXPECT_EQ(loss.uLossConcealmentDuration, 11u);
    EXPECT_EQ(loss.uBufferAdjustmentConcealment, 12u);
    EXPECT_EQ(loss.uPlayoutInterruptCount, 4);
    EXPECT_EQ(loss.uReserved0E, 0xEEEE) << "left as the stack set it";
    EXPECT_EQ(loss.uMeanPlayoutInterruptSize, 225u);
    EXPECT_EQ(loss.uHeader, 0xE0);
    EXPECT_EQ(seconds.uUnimpairedSeconds, 40u);
    EXPECT_EQ(seconds.uConcealedSeconds, 3u);
    EXPECT_EQ(seconds.uSeverelyConcealedSeconds, 1);
    EXPECT_EQ(seconds.uReserved0A, 0xEE);
    EXPECT_EQ(seconds.uScsThreshold, 50);
    EXPECT_EQ(seconds.uHeader, 0xE0);

    // The total is still 900, so this checks that a count of zero gives a mean of 0 and is never
    // divided by.
    r.uInterruptCount = 0;
    ASSERT_EQ(track->GetAudioConcealmentStat(loss, seconds), ZEQ_S_OK);
    EXPECT_EQ(loss.uMeanPlayoutInterruptSize, 0u) << "no interrupts";

    engine.reset();
    EXPECT_EQ(track->GetAudioConcealmentStat(loss, seconds), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::GetAudioConcealmentStat, m_pEngine expired!"), 1));
}

// ---- observers ----

class TimestampObserver : public zeq::IZeqRemoteAudioTrackObserver {
public:
    // Keeps label and timestamp as a pair, in order of arrival, so a test sees both the content
    // and the number of calls.
    void OnPlaybackTimestamp(uint32_t label, uint32_t timestamp) override { seen.push_back({label, timestamp}); }
    std::vector<std::pair<uint32_t, uint32_t>> seen;
};

TEST_F(RemoteAudioTrackReceive, PlaybackTimestampsReachTheObserversWithTheLabel)
{
    TimestampObserver first;
    TimestampObserver second;
    ASSERT_EQ(track->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&second), ZEQ_S_OK);
    // The second registration is turned down and leaves the first in place, so the notification
    // below arrives once, not twice.
    EXPECT_EQ(track->AddObserver(&first), ZEQ_E_ALREADYEXIST);
    // Set after the observers were added, and they still receive 31.
    ASSERT_EQ(track->SetTrackLabel(31), ZEQ_S_OK);
    EXPECT_EQ(track->NotifyPlaybackTimestamp(8000), ZEQ_S_OK);
    EXPECT_EQ(first.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{31, 8000}}));
    EXPECT_EQ(second.seen, first.seen);
    ASSERT_EQ(track->RemoveObserver(&second), ZEQ_S_OK);
    EXPECT_EQ(track->NotifyPlaybackTimestamp(8160), ZEQ_S_OK);
    // The remaining observer goes on receiving while the removed one stays at its single entry.
    EXPECT_EQ(first.seen.size(), 2u);
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::NotifyPlaybackTimestamp, end, result = 0"), 3));
}

TEST_F(RemoteAudioTrackReceive, WithoutObserverGroupNobodyIsTold)
{
    DropTrack();
    // Leaves out Init, and with it the observer group, so both adding and notifying must fail
    // instead of reaching for a group that is not there.
    track = MakeTrack(false);
    TimestampObserver observer;
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_E_NOTFOUND) << "Init adds the group";
    EXPECT_EQ(track->NotifyPlaybackTimestamp(1), ZEQ_E_FAIL);
    EXPECT_TRUE(observer.seen.empty());
}

} // namespace
