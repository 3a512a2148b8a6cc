#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "RtpPacketBuilder.h"
#include "StandInSessions.h"
#include "SessionTestSupport.h"
#include "ZeqMediaSession.h"
#include "ZeqRTPPacketQuerier.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "velo/VeloHeaderExtensions.h"
#include "velo/testing.h"
#include "velo/velo.h"

namespace {

using zeqtest::BuildRtpPacket;

const char* const kVidUri = velo::kBuiltinExtensionUris[velo::RTPHeaderExtType_VID];

class PacketQuerier : public zeqtest::StandInFixture {
protected:
    void Make() { session = StandInFixture::Make(zeq::ZeqSessionType_Video); }
    zeq::IZeqRTPPacketQuerier* Querier(zeq::eStreamDirection direction)
    {
        zeq::IZeqRTPPacketQuerier* querier = nullptr;
        EXPECT_EQ(session->GetRTPPacketQuerier(direction, &querier), ZEQ_S_OK);
        return querier;
    }
    static ZEQRESULT Bind(zeq::IZeqRTPPacketQuerier* querier, const std::vector<uint8_t>& packet)
    {
        return querier->Bind(packet.data(), static_cast<uint16_t>(packet.size()));
    }

    zeq::CZeqMediaSession* session = nullptr;
};

TEST_F(PacketQuerier, AnswersTheIdentifiersOfARealPacket)
{
    Make();
    zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
    ASSERT_EQ(session->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
    uint8_t id = 0;
    ASSERT_EQ(session->QueryRTPExtensionID(kVidUri, zeq::eStreamDirection_Receive, id), ZEQ_S_OK);
    EXPECT_EQ(id, 3) << "a built-in extension's own id";

    zeq::IZeqRTPPacketQuerier* querier = Querier(zeq::eStreamDirection_Receive);
    ASSERT_NE(querier, nullptr);
    EXPECT_EQ(querier->GetSSRC(), 0u) << "nothing bound yet";
    const auto packet = BuildRtpPacket(0xABCD, {0x11, 0x22}, {{1, {0x7F}}, {3, {5, 6, 7}}}, {1, 2, 3});
    ASSERT_EQ(Bind(querier, packet), ZEQ_S_OK);

    EXPECT_EQ(querier->GetSSRC(), 0xABCDu);
    ASSERT_EQ(querier->GetVIDCount(), 3);
    uint8_t v = 0;
    EXPECT_EQ(querier->GetVIDAt(1, v), ZEQ_S_OK);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(querier->GetVIDAt(3, v), ZEQ_E_FAIL);
    uint8_t vids[8] = {};
    uint16_t room = 2;
    EXPECT_EQ(querier->GetMultiVID(vids, room), ZEQ_E_FAIL) << "too little room";
    EXPECT_EQ(room, 3) << "the room needed";
    room = 8;
    EXPECT_EQ(querier->GetMultiVID(vids, room), ZEQ_S_OK);
    EXPECT_EQ(std::vector<uint8_t>(vids, vids + room), (std::vector<uint8_t>{5, 6, 7}));

    ASSERT_EQ(querier->GetCSICount(), 2);
    uint32_t csi = 0;
    EXPECT_EQ(querier->GetCSIAt(1, csi), ZEQ_S_OK);
    EXPECT_EQ(csi, 0x22u);
    uint32_t csis[4] = {};
    uint16_t csiRoom = 4;
    EXPECT_EQ(querier->GetMultiCSI(csis, csiRoom), ZEQ_S_OK);
    EXPECT_EQ(csiRoom, 2);
    EXPECT_EQ(csis[0], 0x11u);
}

TEST_F(PacketQuerier, EachDirectionReadsTheIdTheSessionGaveIt)
{
    Make();
    zeq::ZeqRTPExtensionEx receiveOnly{kVidUri, 9, 2};
    ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_RTPExtensionEx, &receiveOnly, sizeof(receiveOnly)), ZEQ_S_OK);
    const auto packet = BuildRtpPacket(7, {0x99}, {{3, {1}}, {9, {4, 5}}}, {0}, true);

    zeq::IZeqRTPPacketQuerier* receive = Querier(zeq::eStreamDirection_Receive);
    zeq::IZeqRTPPacketQuerier* send = Querier(zeq::eStreamDirection_Send);
    ASSERT_EQ(Bind(receive, packet), ZEQ_S_OK);
    ASSERT_EQ(Bind(send, packet), ZEQ_S_OK);
    uint8_t v = 0;
    ASSERT_EQ(receive->GetVIDCount(), 2) << "the two-byte form, element 9";
    EXPECT_EQ(receive->GetVIDAt(0, v), ZEQ_S_OK);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(send->GetVIDCount(), 0) << "no VID extension for sending";
    EXPECT_EQ(send->GetCSICount(), 1);
    EXPECT_EQ(send->GetSSRC(), 7u);
}

TEST_F(PacketQuerier, ARefusedPacketLeavesNothingBound)
{
    Make();
    zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
    ASSERT_EQ(session->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
    zeq::IZeqRTPPacketQuerier* querier = Querier(zeq::eStreamDirection_Receive);
    const auto good = BuildRtpPacket(5, {1}, {{3, {8}}}, {});
    ASSERT_EQ(Bind(querier, good), ZEQ_S_OK);

    auto badVersion = good;
    badVersion[0] = static_cast<uint8_t>((badVersion[0] & 0x3F) | 0x40);
    auto overrun = good;
    overrun[12 + 4 + 4] = 0x3F; // an element of 4 bytes in a block of 3 bytes after it
    for (const auto* bad : {&badVersion, &overrun}) {
        ASSERT_EQ(Bind(querier, good), ZEQ_S_OK);
        EXPECT_EQ(Bind(querier, *bad), ZEQ_E_FAIL);
        EXPECT_EQ(querier->GetSSRC(), 0u);
        EXPECT_EQ(querier->GetVIDCount(), 0);
        EXPECT_EQ(querier->GetCSICount(), 0);
    }
    EXPECT_EQ(querier->Bind(nullptr, 0), ZEQ_E_FAIL);
    EXPECT_EQ(querier->Bind(good.data(), 11), ZEQ_E_FAIL);

    // An extension of another profile is sound RTP without VIDs.
    auto otherProfile = good;
    otherProfile[12 + 4] = 0x12;
    ASSERT_EQ(Bind(querier, otherProfile), ZEQ_S_OK);
    EXPECT_EQ(querier->GetVIDCount(), 0);
    EXPECT_EQ(querier->GetCSICount(), 1);
}

// ---- forwarding ----

// A stack querier that answers what the test sets and counts the calls.
class ScriptedStackQuerier : public velo::IRTPPacketQuerier {
public:
    int32_t Bind(const uint8_t* packet, uint16_t length) override
    {
        lastPacket = packet;
        lastLength = length;
        return Answer("Bind");
    }
    uint16_t GetVIDCount() override { return static_cast<uint16_t>(Answer("GetVIDCount")); }
    int32_t GetVIDAt(uint16_t index, uint8_t& vid) override
    {
        lastIndex = index;
        vid = 0x5A;
        return Answer("GetVIDAt");
    }
    int32_t GetMultiVID(uint8_t*, uint16_t& count) override
    {
        count = 3;
        return Answer("GetMultiVID");
    }
    uint16_t GetCSICount() override { return static_cast<uint16_t>(Answer("GetCSICount")); }
    int32_t GetCSIAt(uint16_t index, uint32_t& csi) override
    {
        lastIndex = index;
        csi = 0xC5;
        return Answer("GetCSIAt");
    }
    int32_t GetMultiCSI(uint32_t*, uint16_t& count) override
    {
        count = 4;
        return Answer("GetMultiCSI");
    }
    uint32_t GetSSRC() override { return static_cast<uint32_t>(Answer("GetSSRC")); }

    int32_t Answer(const std::string& name)
    {
        ++calls[name];
        return answers[name];
    }
    std::map<std::string, int32_t> answers;
    std::map<std::string, int> calls;
    const uint8_t* lastPacket = nullptr;
    uint16_t lastLength = 0;
    uint16_t lastIndex = 0;
};

class PacketQuerierForwarding : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(4); }
    zeqtest::RecordingSessionClient client;
    ScriptedStackQuerier stack;
    corekit::testing::TraceCapture capture;
};

TEST_F(PacketQuerierForwarding, StatusAnswersMapToZeroOrFailure)
{
    client.queriers[2] = &stack;
    {
        zeq::CZeqRTPPacketQuerier querier(zeq::eStreamDirection_Receive, &client);
        EXPECT_EQ(client.Refs(), 1u);
        const uint8_t packet[3] = {1, 2, 3};
        uint8_t vid = 0;
        uint32_t csi = 0;
        uint16_t count = 9;
        EXPECT_EQ(querier.Bind(packet, 3), ZEQ_S_OK);
        EXPECT_EQ(stack.lastPacket, packet);
        EXPECT_EQ(stack.lastLength, 3);
        EXPECT_EQ(querier.GetVIDAt(300, vid), ZEQ_S_OK);
        EXPECT_EQ(stack.lastIndex, 300);
        EXPECT_EQ(vid, 0x5A);
        EXPECT_EQ(querier.GetCSIAt(2, csi), ZEQ_S_OK);
        EXPECT_EQ(csi, 0xC5u);
        EXPECT_EQ(querier.GetMultiVID(nullptr, count), ZEQ_S_OK);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(querier.GetMultiCSI(nullptr, count), ZEQ_S_OK);
        EXPECT_EQ(count, 4);

        for (const char* name : {"Bind", "GetVIDAt", "GetMultiVID", "GetCSIAt", "GetMultiCSI"})
            stack.answers[name] = -7;
        stack.answers["GetVIDCount"] = 12;
        stack.answers["GetCSICount"] = 13;
        stack.answers["GetSSRC"] = 0x1234;
        EXPECT_EQ(querier.Bind(packet, 3), ZEQ_E_FAIL);
        EXPECT_EQ(querier.GetVIDAt(0, vid), ZEQ_E_FAIL);
        EXPECT_EQ(querier.GetMultiVID(nullptr, count), ZEQ_E_FAIL);
        EXPECT_EQ(querier.GetCSIAt(0, csi), ZEQ_E_FAIL);
        EXPECT_EQ(querier.GetMultiCSI(nullptr, count), ZEQ_E_FAIL);
        EXPECT_EQ(querier.GetVIDCount(), 12);
        EXPECT_EQ(querier.GetCSICount(), 13);
        EXPECT_EQ(querier.GetSSRC(), 0x1234u);
        EXPECT_EQ(client.Count("GetPacketQuerier(2)"), 13) << "asked for on every operation";
    }
    EXPECT_EQ(client.Refs(), 0u) << "the client's reference goes with the querier";
}

TEST_F(PacketQuerierForwarding, WithoutAStackQuerierNothingCanBeAsked)
{
    zeq::CZeqRTPPacketQuerier noQuerier(zeq::eStreamDirection_Send, &client);
    zeq::CZeqRTPPacketQuerier noClient(zeq::eStreamDirection_Send, nullptr);
    EXPECT_TRUE(capture.Has(
        zeqtest::ThisLine("CZeqRTPPacketQuerier::CZeqRTPPacketQuerier, RTP Session is NULL!!!", &noClient)));
    for (zeq::CZeqRTPPacketQuerier* querier : {&noQuerier, &noClient}) {
        uint8_t vid = 0;
        uint32_t csi = 0;
        uint16_t count = 1;
        EXPECT_EQ(querier->Bind(nullptr, 0), ZEQ_E_POINTER);
        EXPECT_EQ(querier->GetVIDAt(0, vid), ZEQ_E_POINTER);
        EXPECT_EQ(querier->GetMultiVID(&vid, count), ZEQ_E_POINTER);
        EXPECT_EQ(querier->GetCSIAt(0, csi), ZEQ_E_POINTER);
        EXPECT_EQ(querier->GetMultiCSI(&csi, count), ZEQ_E_POINTER);
        EXPECT_EQ(querier->GetVIDCount(), 0);
        EXPECT_EQ(querier->GetCSICount(), 0);
        EXPECT_EQ(querier->GetSSRC(), 0u);
    }
}

TEST_F(PacketQuerierForwarding, AnInvalidDirectionIsKeptAndForwarded)
{
    client.queriers[3] = &stack;
    stack.answers["GetSSRC"] = 77;
    zeq::CZeqRTPPacketQuerier querier(static_cast<zeq::eStreamDirection>(3), &client);
    EXPECT_TRUE(
        capture.Has(zeqtest::ThisLine("CZeqRTPPacketQuerier::CZeqRTPPacketQuerier, stream direction is invalid, "
                                      "m_eStreamDirection = 3",
                                      &querier)));
    EXPECT_EQ(querier.GetSSRC(), 77u);
    EXPECT_EQ(client.Count("GetPacketQuerier(3)"), 1);
}

} // namespace
