#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/GamestateTestSupport.h"
#include "fakes/RtpTestSupport.h"
#include "velo/VeloResult.h"
#include "velo/testing.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqMediaCodecEnumerator.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"
#include "zeq/ZeqSessionStatistics.h"

namespace {

using zeqtest::RecordingGamestateObserver;

// Two engines of one process: A sends on a gamestate session whose
// transport hands every RTP packet to B's gamestate session, which gives it
// to its remote gamestate track.
class GamestateLoopback : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        zeq::CZeqRemoteGamestateTrack::ResetTraceCounters();
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engineA, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engineB, false, 102, false), ZEQ_S_OK);
        ASSERT_EQ(engineA->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &sessionA), ZEQ_S_OK);
        ASSERT_EQ(engineB->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &sessionB), ZEQ_S_OK);
    }
    void TearDown() override
    {
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{sessionA, sessionB, local, remote, engineA,
                                                                       engineB})
            if (object)
                object->Release();
        zeq::CZeqRemoteGamestateTrack::ResetTraceCounters();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // The session's payload-type map from its engine's gamestate codec list.
    void MapFromCodecList(zeq::IZeqMediaEngine* engine, zeq::IZeqMediaSession* session)
    {
        zeq::IZeqMediaCodecEnumerator* list = nullptr;
        ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Gamestate, &list), ZEQ_S_OK);
        zeq::IZeqMediaCodec* codec = nullptr;
        ASSERT_EQ(list->GetCodec(0, &codec), ZEQ_S_OK);
        zeq::ZeqCodecType type{};
        unsigned int payload = 0;
        unsigned int clock = 0;
        ASSERT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
        ASSERT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
        ASSERT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), static_cast<uint8_t>(payload), clock};
        EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        codec->Release();
        list->Release();
    }
    // Both tracks made by their engines and bound; the VID extension on
    // both sessions; A's packets go to B.
    void Connect(bool mapOnB)
    {
        MapFromCodecList(engineA, sessionA);
        if (mapOnB)
            MapFromCodecList(engineB, sessionB);
        zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
        ASSERT_EQ(sessionA->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
        ASSERT_EQ(sessionB->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
        ASSERT_EQ(engineA->CreateLocalGamestateTrack(&local), ZEQ_S_OK);
        ASSERT_EQ(engineB->CreateRemoteGamestateTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(local->SetTrackLabel(10), ZEQ_S_OK);
        ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
        ASSERT_EQ(sessionA->AddTrack(local), ZEQ_S_OK);
        ASSERT_EQ(sessionB->AddTrack(remote), ZEQ_S_OK);
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            receiveResults.push_back(sessionB->ReceiveRTPPacket(remote, data, size, false));
        };
        ASSERT_EQ(sessionA->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(remote->AddObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(remote->AddObserver(&second), ZEQ_S_OK);
    }
    uint32_t MaxPayloadSize()
    {
        uint32_t packet = 0;
        EXPECT_EQ(sessionA->GetOption(zeq::ZeqSessionOption_MaxPacketSize, &packet, sizeof packet), ZEQ_S_OK);
        return packet - 12;
    }

    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engineA = nullptr;
    zeq::IZeqMediaEngine* engineB = nullptr;
    zeq::IZeqMediaSession* sessionA = nullptr;
    zeq::IZeqMediaSession* sessionB = nullptr;
    zeq::IZeqGamestateTrack* local = nullptr;
    zeq::IZeqGamestateTrack* remote = nullptr;
    zeqtest::CapturingTransport transport;
    std::vector<ZEQRESULT> receiveResults;
    std::vector<int> order;
    RecordingGamestateObserver first{1, &order};
    RecordingGamestateObserver second{2, &order};
};

TEST_F(GamestateLoopback, BytesSentOnOneEngineArriveIntactOnTheOther)
{
    Connect(true);
    uint8_t vids[2] = {42, 43};
    zeq::ZeqGamestateVIDList list{2, {}, vids};
    ASSERT_EQ(local->SetOption(zeq::ZeqTrackOption_VID, &list, sizeof list), ZEQ_S_OK);
    ASSERT_EQ(local->Start(false), ZEQ_S_OK);

    std::vector<std::vector<uint8_t>> payloads = {{0x5A}};
    std::vector<uint8_t> every(256);
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<uint8_t>(i);
    payloads.push_back(every);
    std::vector<uint8_t> block(1000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    payloads.push_back(block);
    const uint32_t max = MaxPayloadSize();
    ASSERT_GT(max, 1000u);
    payloads.push_back(std::vector<uint8_t>(max, 0xC3));
    const std::vector<uint32_t> timestamps = {7, 0xFFFFFFF0u, 90000, 12345678};

    for (size_t i = 0; i < payloads.size(); ++i)
        ASSERT_EQ(local->SendMediaData(payloads[i].data(), static_cast<uint32_t>(payloads[i].size()), timestamps[i]),
                  ZEQ_S_OK)
            << i;
    std::vector<uint8_t> tooLarge(max + 1, 1);
    EXPECT_EQ(local->SendMediaData(tooLarge.data(), max + 1, 99), static_cast<ZEQRESULT>(velo::VELO_ERR_TOO_LARGE));

    EXPECT_EQ(receiveResults, std::vector<ZEQRESULT>(payloads.size(), ZEQ_S_OK));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
    for (RecordingGamestateObserver* observer : {&first, &second}) {
        ASSERT_EQ(observer->payloads.size(), payloads.size());
        for (size_t i = 0; i < payloads.size(); ++i) {
            const RecordingGamestateObserver::Payload& got = observer->payloads[i];
            EXPECT_EQ(got.bytes, payloads[i]) << i;
            EXPECT_EQ(got.length, payloads[i].size()) << i;
            EXPECT_EQ(got.timestamp, timestamps[i]) << i;
            EXPECT_EQ(got.csi, 0u) << i;
        }
    }
    EXPECT_FALSE(capture.Contains("codecType is wrong"));

    zeq::_tagZeqTrackStatistics statistics[4] = {};
    uint32_t count = 4;
    ASSERT_EQ(sessionB->GetTrackNetStatistics(statistics, count, zeq::eStreamDirection_Receive, false), ZEQ_S_OK);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(statistics[0].uByteStringLength, 1u);
    EXPECT_EQ(statistics[0].aByteString[0], 42) << "the first VID of A's list";
}

TEST_F(GamestateLoopback, WithoutAMapOnTheReceiverThePayloadStillArrives)
{
    Connect(false);
    uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_EQ(local->SendMediaData(payload, sizeof payload, 555), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine("CZeqRemoteGamestateTrack::OnRecvMediaData, codecType is wrong: 0",
                                              static_cast<zeq::CZeqRemoteGamestateTrack*>(remote))));
    ASSERT_EQ(first.payloads.size(), 1u);
    EXPECT_EQ(first.payloads[0].bytes, std::vector<uint8_t>(payload, payload + 4));
    EXPECT_EQ(first.payloads[0].timestamp, 555u);
    EXPECT_EQ(second.payloads.size(), 1u);
}

TEST_F(GamestateLoopback, FactoriesHandOutInitialisedTracks)
{
    zeq::IZeqGamestateTrack* a = nullptr;
    zeq::IZeqGamestateTrack* b = nullptr;
    ASSERT_EQ(engineA->CreateLocalGamestateTrack(&a), ZEQ_S_OK);
    ASSERT_EQ(engineA->CreateRemoteGamestateTrack(&b), ZEQ_S_OK);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    zeq::ZeqTrackState state{};
    EXPECT_EQ(a->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(b->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(static_cast<zeq::CZeqRemoteGamestateTrack*>(b)->GivenCallId(), 101u);
    RecordingGamestateObserver observer;
    EXPECT_EQ(b->AddObserver(&observer), ZEQ_S_OK) << "Init made the group";
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(engineA->CreateLocalGamestateTrack(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(engineA->CreateRemoteGamestateTrack(nullptr), ZEQ_E_POINTER);
}

} // namespace
