#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioSignalChecks.h"
#include "StandInPlaybackSupport.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "fakes/RtpTestSupport.h"
#include "velo/VeloRtcpMetrics.h"
#include "velo/testing.h"
#include "velo/velo.h"

namespace {

// An audio sink that plays what its channel receives through a playback
// channel of the engine, building the engine's records from the media data
// as a receiver of audio does, and answers the extended-report queries
// from the channel's figures.
class PlayingAudioSink : public velo::IMediaDataRecvAudioSink {
public:
    PlayingAudioSink(ITavAudioEngine& engine, int32_t channel) : m_engine(engine), m_iChannel(channel) {}

    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                            velo::VELONetworkStat*) override
    {
        TavAERecvPacket packet{};
        packet.uRtpTimestamp = data->uRTPTimestamp;
        packet.uPayloadLength = data->uPayloadLength;
        packet.pPayload = data->pPayload;
        packet.uPayloadType = data->uCodecType == 1 ? TAVAE_G711_ULAW : 0xFF;
        packet.uSequence = data->uSequence;
        packet.uReceiveTimeMs = data->uReceiveTimeMs;
        packet.uSsrc = data->uSSRC;
        packet.uCsi = data->bHasCSI && data->pCSI ? data->pCSI[0] : 0;
        packet.uRtpPayloadType = data->PayloadType();
        const int32_t result =
            m_engine.PushReceivedPacket(m_iChannel, packet, data->uEngineFlag, TavAERecvNetworkInfo{});
        if (result == kTavAEPacketRefused)
            data->bRefused = 1;
        std::lock_guard<std::mutex> lock(m_mutex);
        results.push_back(result);
        return 0;
    }
    int32_t QueryRTXStartingSeq(uint32_t&, uint16_t&) override { return ++queries, -1; }
    int32_t GetCodecFECFlag(uint32_t&, bool&) override { return ++queries, -1; }
    int32_t GetVoipMetrics(velo::RTCPVoIPMetric& metric) override
    {
        ++queries;
        const TavAEPlayChannelInfo info = m_engine.GetPlayChannelInfo(m_iChannel);
        metric.uSignalLevel = info.uSignalLevel;
        metric.uNoiseLevel = info.uNoiseLevel;
        metric.uRERL = info.uResidualEchoLoss;
        metric.uRFactor = info.uRFactor;
        metric.uMosLq = info.uMosLq;
        metric.uMosCq = info.uMosCq;
        metric.uRxConfig = info.uRxConfig;
        metric.uJbNominal = info.uJbNominalMs;
        metric.uJbMaximum = info.uJbMaximumMs;
        metric.uJbAbsMaximum = info.uJbAbsMaximumMs;
        return 0;
    }
    int32_t GetAudioConcealmentStat(velo::RTCPLossConcealmentMetric& loss,
                                    velo::RTCPConcealedSecondsMetric& seconds) override
    {
        ++queries;
        const TavAEPlayConcealmentStat r = m_engine.GetPlayChannelConcealmentStat(m_iChannel);
        loss.uOnTimePlayoutDuration = r.uOnTimePlayedMs;
        loss.uLossConcealmentDuration = r.uLossConcealedMs;
        loss.uBufferAdjustmentConcealment = r.uBufferConcealedMs;
        loss.uPlayoutInterruptCount = r.uInterruptCount;
        loss.uMeanPlayoutInterruptSize = r.uInterruptCount ? r.uInterruptMs / r.uInterruptCount : 0;
        loss.uHeader = r.uHeader;
        seconds.uUnimpairedSeconds = r.uUnimpairedSeconds;
        seconds.uConcealedSeconds = r.uConcealedSeconds;
        seconds.uSeverelyConcealedSeconds = r.uSeverelyConcealedSeconds;
        seconds.uScsThreshold = r.uScsThreshold;
        seconds.uHeader = r.uHeader;
        return 0;
    }

    std::atomic<int> queries{0};
    std::vector<int32_t> results;

private:
    ITavAudioEngine& m_engine;
    const int32_t m_iChannel;
    std::mutex m_mutex;
};

// Two audio sessions of the RTP stack stand-in, the first one's transport
// feeding the second, over an engine whose playback runs.
class StandInVeloAudioSink : public zeqtest::StandInPlaybackTest {
protected:
    void SetUp() override
    {
        zeqtest::StandInPlaybackTest::SetUp();
        MakeEngine(8000);
        ASSERT_EQ(velo::VELOInit(), 0);
        sender = MakeSession();
        receiver = MakeSession();
        out = Bind(sender, 1, 10);
        in = Bind(receiver, 2, 20);
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(in.get(), data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
    }
    void TearDown() override
    {
        for (zeq::CZeqMediaSession* s : {sender, receiver})
            if (s)
                s->Release();
        in.reset();
        out.reset();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(velo::VELOUninit(), 0);
        zeqtest::StandInPlaybackTest::TearDown();
    }
    zeq::CZeqMediaSession* MakeSession()
    {
        auto* s = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 3);
        s->AddRef();
        EXPECT_EQ(s->Init(), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{1, 0, 8000};
        EXPECT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)), ZEQ_S_OK);
        return s;
    }
    std::unique_ptr<zeqtest::FakeMediaTrack> Bind(zeq::CZeqMediaSession* s, int role, uint32_t label)
    {
        auto track = std::make_unique<zeqtest::FakeMediaTrack>(zeq::ZeqTrackType_Audio, role);
        track->AddRef();
        (void)track->SetTrackLabel(label);
        EXPECT_EQ(s->AddTrack(track.get()), ZEQ_S_OK);
        return track;
    }
    void Send(const zeqtest::TestPacket& p)
    {
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        media.uCodecType = 1;
        media.uRTPTimestamp = p.timestamp;
        media.pPayload = const_cast<uint8_t*>(p.payload.data());
        media.uPayloadLength = static_cast<uint32_t>(p.payload.size());
        ASSERT_EQ(zeqtest::HeldChannel(*out)->SendMediaData(&media), 0);
    }

    zeq::CZeqMediaSession* sender = nullptr;
    zeq::CZeqMediaSession* receiver = nullptr;
    std::unique_ptr<zeqtest::FakeMediaTrack> out;
    std::unique_ptr<zeqtest::FakeMediaTrack> in;
    zeqtest::CapturingTransport transport;
};

TEST_F(StandInVeloAudioSink, ReceivedRtpPlaysThroughAPlaybackChannel)
{
    const int32_t ch = MakeChannel();
    PlayingAudioSink sink(*engine, ch);
    velo::IMediaDataRecvSink* base = &sink;
    ASSERT_EQ(zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(base), 0);
    const std::vector<zeqtest::TestPacket> packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 25, 600.0);
    for (const zeqtest::TestPacket& p : packets)
        Send(p);
    ASSERT_EQ(sink.results, std::vector<int32_t>(25, 0));
    const std::vector<int16_t> played = Play(500);
    std::vector<int16_t> expected;
    for (const zeqtest::TestPacket& p : packets) {
        const std::vector<int16_t> pcm = zeqtest::DecodeG711(p.payload, false);
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    }
    EXPECT_EQ(played, expected);
    EXPECT_NEAR(zeqtest::StrongestFrequency(played, 8000, 500, 700), 600.0, 2.0);

    // A packet the stack hands again is refused, and the sink marks it.
    std::vector<uint8_t> again = transport.rtp.front();
    ASSERT_EQ(receiver->ReceiveRTPPacket(in.get(), again.data(), static_cast<uint32_t>(again.size()), false), ZEQ_S_OK);
    EXPECT_EQ(sink.results.back(), kTavAEPacketRefused);
    EXPECT_EQ(sink.queries.load(), 0) << "the stand-in sends no reports, so it never asks";
    ASSERT_EQ(zeqtest::HeldChannel(*in)->SetMediaDataRecvSink(nullptr), 0);
}

TEST_F(StandInVeloAudioSink, TheReportRecordsTakeTheChannelsFigures)
{
    const int32_t ch = MakeChannel();
    PlayingAudioSink sink(*engine, ch);
    std::vector<zeqtest::TestPacket> packets = zeqtest::TonePackets(TAVAE_G711_ULAW, 0, 10);
    packets.erase(packets.begin() + 4);
    PushAll(ch, packets);
    Play(200);
    ASSERT_EQ(engine->TickPlayChannel(ch), 0);

    velo::RTCPVoIPMetric voip{};
    voip.uLossRate = 9; // the stack's own figures stay
    ASSERT_EQ(sink.GetVoipMetrics(voip), 0);
    EXPECT_EQ(voip.uLossRate, 9);
    EXPECT_EQ(voip.uSignalLevel, kTavAEMetricUnavailable);
    EXPECT_EQ(voip.uMosCq, kTavAEMetricUnavailable);
    EXPECT_EQ(voip.uJbNominal, 40);
    EXPECT_EQ(voip.uJbAbsMaximum, 2000);
    EXPECT_EQ(voip.uJbMaximum, 200) << "200 ms of frames buffered at once, the gap included";

    velo::RTCPLossConcealmentMetric loss{};
    velo::RTCPConcealedSecondsMetric seconds{};
    ASSERT_EQ(sink.GetAudioConcealmentStat(loss, seconds), 0);
    EXPECT_EQ(loss.uLossConcealmentDuration, 20u);
    EXPECT_EQ(loss.uPlayoutInterruptCount, 1);
    EXPECT_EQ(loss.uMeanPlayoutInterruptSize, 20u);
    EXPECT_EQ(loss.uOnTimePlayoutDuration, 180u);
    EXPECT_EQ(seconds.uConcealedSeconds, 1u);
    EXPECT_EQ(seconds.uUnimpairedSeconds, 0u);
    EXPECT_EQ(seconds.uScsThreshold, 50);
    EXPECT_EQ(seconds.uHeader, loss.uHeader);
}

} // namespace
