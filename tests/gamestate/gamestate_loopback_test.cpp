#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TraceLines.h"
#include "ZeqRemoteGamestateTrack.h"
#include "fakes/GamestateTestSupport.h"
#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"
#include "zeq/ZeqSessionStatistics.h"

namespace {

using zeqtest::RecordingGamestateObserver;

using GamestateLoopback = zeqtest::GamestateLoopbackTest;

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
    EXPECT_EQ(local->SendMediaData(nullptr, 5, 99), static_cast<ZEQRESULT>(velo::VELO_ERR_INVALID_ARG));
    // On the wire: payload type 100, the application's timestamp, and the
    // VID in a one-byte header extension.
    ASSERT_EQ(transport.rtp.size(), payloads.size());
    for (size_t i = 0; i < payloads.size(); ++i) {
        velo::RtpPacketView view{};
        ASSERT_EQ(
            velo::ParseRtpPacket(transport.rtp[i].data(), transport.rtp[i].size(), view), velo::RtpParseError::None);
        EXPECT_EQ(view.uPayloadType, 100) << i;
        EXPECT_EQ(view.uTimestamp, timestamps[i]) << i;
        EXPECT_TRUE(view.bExtension) << i;
        EXPECT_EQ(view.uExtensionProfile, velo::kOneByteExtensionProfile) << i;
    }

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

TEST_F(GamestateLoopback, WithoutAVIDExtensionThePacketCarriesNone)
{
    Connect(true, nullptr, false);
    uint8_t vids[1] = {42};
    zeq::ZeqGamestateVIDList list{1, {}, vids};
    ASSERT_EQ(local->SetOption(zeq::ZeqTrackOption_VID, &list, sizeof list), ZEQ_S_OK);
    uint8_t payload[2] = {1, 2};
    ASSERT_EQ(local->SendMediaData(payload, sizeof payload, 3), ZEQ_S_OK);
    ASSERT_EQ(transport.rtp.size(), 1u);
    EXPECT_EQ(transport.rtp[0].size(), 12u + 2u);
    velo::RtpPacketView view{};
    ASSERT_EQ(velo::ParseRtpPacket(transport.rtp[0].data(), transport.rtp[0].size(), view), velo::RtpParseError::None);
    EXPECT_FALSE(view.bExtension);
    ASSERT_EQ(first.payloads.size(), 1u);
    EXPECT_EQ(first.payloads[0].bytes, std::vector<uint8_t>(payload, payload + 2));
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
