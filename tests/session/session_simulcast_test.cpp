#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionTestSupport.h"

namespace {

using zeq::ZeqSimulcastRequest;

class SessionSimulcast : public zeqtest::RecordingSessionTest {
protected:
    zeq::IZeqSimulcastRequester* Requester() { return session; }
};

ZeqSimulcastRequest RequestOf(uint32_t type)
{
    ZeqSimulcastRequest r{};
    r.ePolicyType = type;
    return r;
}

template <class Block>
Block BlockOf(const zeqtest::RecordingSessionClient::PolicySubscription& s)
{
    Block block{};
    EXPECT_EQ(s.block.size(), sizeof(block));
    std::memcpy(&block, s.block.data(), std::min(s.block.size(), sizeof(block)));
    return block;
}

// Policy information fields with their own numbers, in every layout.
void FillInformation(ZeqSimulcastRequest& r)
{
    for (size_t i = 0; i < sizeof(r.policy.aInfo); ++i)
        r.policy.aInfo[i] = static_cast<uint8_t>(0x40 + i);
}

TEST_F(SessionSimulcast, PolicyTypesMapToTheStacksPoliciesByTable)
{
    Make();
    const uint32_t policies[] = {0, 1, 2, 0, 3, 4, 5, 7, 6, 8, 0, 0};
    for (uint32_t type = 0; type < 12; ++type) {
        client.ClearCalls();
        EXPECT_EQ(Requester()->RegisterPolicyId(
                      3, static_cast<zeq::ZeqSCRRequestPolicyType>(type), 9, zeq::eStreamDirection_Receive),
                  ZEQ_S_OK);
        EXPECT_EQ(
            client.Calls(), std::vector<std::string>{"RegisterPolicyId(3," + std::to_string(policies[type]) + ",9,2)"})
            << type;
    }
    client.results["RegisterPolicyId"] = -1;
    EXPECT_EQ(
        Requester()->RegisterPolicyId(3, zeq::ZeqSCRRequestPolicyType_1, 9, zeq::eStreamDirection_Send), ZEQ_E_FAIL);
}

TEST_F(SessionSimulcast, ASingleSubscriptionUsesThePoliciesOwnOperation)
{
    Make();
    struct Case {
        uint32_t type;
        int32_t policy; // -1: refused without a call
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {3, -1}, {7, -1}, {8, -1}, {9, -1}, {12, -1}};
    for (const Case& c : cases) {
        client.ClearCalls();
        ZeqSimulcastRequest r = RequestOf(c.type);
        FillInformation(r);
        r.policy.info1.uListCount = 2;
        r.policy.info2.uListCount = 2;
        const ZEQRESULT result = Requester()->Subscribe(r);
        if (c.policy < 0) {
            EXPECT_EQ(result, ZEQ_E_FAIL) << c.type;
            EXPECT_TRUE(client.Calls().empty()) << c.type;
            continue;
        }
        EXPECT_EQ(result, ZEQ_S_OK) << c.type;
        ASSERT_EQ(client.Calls(), std::vector<std::string>{"SubscribeByPolicy(" + std::to_string(c.policy) + ")"});
        EXPECT_EQ(client.policySubscriptions.back().policy, static_cast<uint32_t>(c.policy));
    }
    ASSERT_EQ(client.policySubscriptions.size(), 6u);
    const ZeqSimulcastRequest r = [] {
        ZeqSimulcastRequest x = RequestOf(0);
        FillInformation(x);
        x.policy.info1.uListCount = 2;
        x.policy.info2.uListCount = 2;
        return x;
    }();
    const auto b1 = BlockOf<velo::SubsessionPolicy1Info>(client.policySubscriptions[1]);
    EXPECT_EQ(b1.uP0, r.policy.info1.uP0);
    EXPECT_EQ(b1.uP4, r.policy.info1.uP4);
    EXPECT_EQ(b1.uP2, r.policy.info1.uP2);
    EXPECT_EQ(0, std::memcmp(b1.aP3, r.policy.info1.aP3, 8));
    EXPECT_EQ(b1.uP5, r.policy.info1.uP5);
    EXPECT_EQ(b1.uListCount, 2);
    EXPECT_EQ(b1.aList[1], r.policy.info1.aList[1]);
    EXPECT_EQ(b1.aList[2], 0) << "only the counted list bytes";
    const auto b2 = BlockOf<velo::SubsessionPolicy2Info>(client.policySubscriptions[2]);
    EXPECT_EQ(b2.uP7, r.policy.info2.uP7);
    EXPECT_EQ(b2.uP10, r.policy.info2.uP10);
    const auto b4 = BlockOf<velo::SubsessionPolicy4Info>(client.policySubscriptions[4]);
    EXPECT_EQ(b4.uP6, r.policy.info5.uP6);
    EXPECT_EQ(b4.uP5, r.policy.info5.uP5);
    const auto b5 = BlockOf<velo::SubsessionPolicy5Info>(client.policySubscriptions[5]);
    EXPECT_EQ(b5.uP5, r.policy.info4.uP5) << "type 6 carries the type-4 fields";

    client.results["SubscribeByPolicy"] = 5;
    EXPECT_EQ(Requester()->Subscribe(RequestOf(0)), ZEQ_E_FAIL);
}

TEST_F(SessionSimulcast, PolicyListsAboveEightBytesArePassedEmpty)
{
    Make();
    for (uint8_t count : {8, 9}) {
        ZeqSimulcastRequest r = RequestOf(1);
        r.policy.info1.uListCount = count;
        for (uint8_t i = 0; i < 8; ++i)
            r.policy.info1.aList[i] = static_cast<uint8_t>(i + 1);
        ASSERT_EQ(Requester()->Subscribe(r), ZEQ_S_OK);
        const auto block = BlockOf<velo::SubsessionPolicy1Info>(client.policySubscriptions.back());
        EXPECT_EQ(block.uListCount, count == 8 ? 8 : 0);
        EXPECT_EQ(block.aList[7], count == 8 ? 8 : 0);
    }
}

TEST_F(SessionSimulcast, PayloadKindsMoveTheirGroupsWithinTheArrays)
{
    Make();
    ZeqSimulcastRequest r = RequestOf(0);
    r.uPayloadValue = 44;
    r.groupA.uValue = 0xA0;
    r.groupA.uCountA1 = 12;
    r.groupA.uCountA2 = 3;
    for (uint8_t i = 0; i < 10; ++i)
        r.groupA.aA1[i] = r.groupA.aA2[i] = static_cast<uint8_t>(i + 1);
    r.groupA.aBytes[3] = 0x77;
    r.aTail[2] = 0x33;
    r.uLast = 0x99;
    r.groupB.uValue8 = 0xB8;
    r.groupB.uCountB1 = 6;
    r.groupC.uValue12 = 0xC12;
    r.groupC.uCountC1 = 9;
    for (uint16_t i = 0; i < 4; ++i)
        r.groupB.aB1[i] = r.groupC.aC1[i] = static_cast<uint16_t>(100 + i);
    r.groupB.aB2[11] = 0xBB;
    r.groupC.aC2[0] = 0xCC;

    const auto payloadOf = [&](uint32_t kind) {
        r.uPayloadKind = kind;
        EXPECT_EQ(Requester()->Subscribe(r), ZEQ_S_OK);
        return client.policySubscriptions.back().payload;
    };

    velo::SubsessionPayload p = payloadOf(1);
    EXPECT_EQ(p.uKind, 1u);
    EXPECT_EQ(p.uValue, 44u);
    EXPECT_EQ(p.uAValue, 0xA0u);
    EXPECT_EQ(p.uCountA1, 10) << "held to the ten bytes of A1";
    EXPECT_EQ(p.aA1[9], 10);
    EXPECT_EQ(p.uCountA2, 3);
    EXPECT_EQ(p.aA2[2], 3);
    EXPECT_EQ(p.aA2[3], 0) << "only the counted bytes";
    EXPECT_EQ(p.aABytes[3], 0x77);
    EXPECT_EQ(p.aTail[2], 0x33);
    EXPECT_EQ(p.uLast, 0x99);
    EXPECT_EQ(p.groupB.uValue8, 0u) << "kind 1 carries no group B";
    EXPECT_EQ(p.groupB.aB2[0], 1) << "a fresh payload's default";

    p = payloadOf(2);
    EXPECT_EQ(p.uKind, 2u);
    EXPECT_EQ(p.uValue, 0u) << "kind 2 carries no value";
    EXPECT_EQ(p.groupB.uValue8, 0xB8u);
    EXPECT_EQ(p.groupB.uCountB1, 4) << "held to the four values of B1";
    EXPECT_EQ(p.groupB.aB1[3], 103);
    EXPECT_EQ(p.groupB.aB2[0], 0);
    EXPECT_EQ(p.groupB.aB2[11], 0xBB);
    EXPECT_EQ(p.groupC.uValue12, 0u);
    EXPECT_EQ(p.uCountA1, 0);

    p = payloadOf(3);
    EXPECT_EQ(p.groupB.uValue8, 0xB8u);
    EXPECT_EQ(p.groupC.uValue12, 0xC12u);
    EXPECT_EQ(p.groupC.uCountC1, 4);
    EXPECT_EQ(p.groupC.aC1[3], 103);
    EXPECT_EQ(p.groupC.aC2[0], 0xCC);

    for (uint32_t kind : {0u, 4u}) {
        p = payloadOf(kind);
        EXPECT_EQ(p.uKind, kind);
        EXPECT_EQ(p.uValue, 44u);
        EXPECT_EQ(p.uCountA1, 0);
    }

    p = payloadOf(7);
    EXPECT_EQ(p.uKind, 0u) << "an unknown kind leaves the fresh payload";
    EXPECT_EQ(p.uValue, 0u);
    EXPECT_EQ(p.groupB.aB2[0], 1);
    EXPECT_EQ(p.groupC.aC2[0], 1);
}

TEST_F(SessionSimulcast, TheArrayFormFillsEachPoliciesBlock)
{
    Make();
    std::vector<ZeqSimulcastRequest> requests = {RequestOf(7), RequestOf(3), RequestOf(4), RequestOf(11)};
    for (ZeqSimulcastRequest& r : requests)
        FillInformation(r);
    ASSERT_EQ(Requester()->Subscribe(requests.data(), 4), ZEQ_S_OK);
    EXPECT_EQ(client.Count("SubscribeRequests(1,4)"), 1);
    ASSERT_EQ(client.subscribedRequests.size(), 4u);
    const velo::SubsessionChannelRequest& seven = client.subscribedRequests[0];
    EXPECT_EQ(seven.uPolicy, 7u);
    EXPECT_EQ(seven.policy0.uP0, 0) << "type 7 has no information";
    const velo::SubsessionChannelRequest& three = client.subscribedRequests[1];
    EXPECT_EQ(three.uPolicy, 0u);
    EXPECT_EQ(three.policy0.uP0, requests[1].policy.info0.uP0) << "type 3 fills the block of policy 0";
    EXPECT_EQ(three.policy0.uP2, requests[1].policy.info0.uP2);
    const velo::SubsessionChannelRequest& four = client.subscribedRequests[2];
    EXPECT_EQ(four.uPolicy, 3u);
    EXPECT_EQ(four.policy3.uP5, requests[2].policy.info4.uP5);
    EXPECT_EQ(four.policy0.uP0, 0);
    EXPECT_EQ(client.subscribedRequests[3].uPolicy, 0u);
    EXPECT_EQ(client.subscribedRequests[3].policy0.uP1, requests[3].policy.info0.uP1);

    EXPECT_EQ(Requester()->Subscribe(nullptr, 2), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Requester()->Subscribe(nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(client.Count("SubscribeRequests(0,0)"), 1);
    client.results["SubscribeRequests"] = -1;
    EXPECT_EQ(Requester()->Subscribe(requests.data(), 1), ZEQ_E_FAIL);
}

TEST_F(SessionSimulcast, AnnouncementsCarryTheirEntriesAndAtMostSevenSlots)
{
    Make();
    const zeq::ZeqSimulcastAnnounceEntry entries[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    zeq::ZeqSimulcastAnnounce a{};
    a.uValue0 = 0x1234;
    a.uValue2 = 5;
    a.uEntryCount = 3;
    a.pEntries = entries;
    a.uValue16 = 0x5678;
    for (uint8_t i = 0; i < 8; ++i)
        a.slots[i] = {static_cast<uint8_t>(i + 1), static_cast<uint16_t>(100 + i)};
    a.uSlotCount = 7;
    ASSERT_EQ(Requester()->Announce(a, true), ZEQ_S_OK);
    EXPECT_EQ(client.Count("Announce(1)"), 1);
    EXPECT_EQ(client.announced.uValue0, 0x1234);
    EXPECT_EQ(client.announced.uValue2, 5);
    EXPECT_EQ(client.announced.uValue16, 0x5678);
    EXPECT_EQ(client.announced.uEntryCount, 3);
    ASSERT_EQ(client.announcedEntries.size(), 3u);
    EXPECT_EQ(client.announcedEntries[2].uValue4, 12u);
    EXPECT_NE(static_cast<const void*>(client.announced.pEntries), static_cast<const void*>(entries))
        << "the entries travel in an array of the call";
    EXPECT_EQ(client.announced.uSlotCount, 7);
    EXPECT_EQ(client.announced.slots[6].uValue2, 106);
    EXPECT_EQ(client.announced.slots[7].uValue2, 0) << "slots beyond the count are zero";

    a.uSlotCount = 8;
    a.pEntries = nullptr;
    ASSERT_EQ(Requester()->Announce(a, false), ZEQ_S_OK);
    EXPECT_EQ(client.announced.uSlotCount, 0);
    EXPECT_EQ(client.announced.slots[0].uValue2, 0);
    EXPECT_EQ(client.announced.uEntryCount, 0) << "a count without entries is dropped";
    EXPECT_EQ(client.announced.pEntries, nullptr);
}

// ---- from the stack ----

class RecordingSimulcastObserver : public zeq::IZeqSimulcastRequestObserver, public zeq::IZeqSimulcastResponseObserver {
public:
    ZEQRESULT OnAnnounce(const zeq::ZeqSimulcastAnnounce* announce) override
    {
        announces.push_back(*announce);
        entries.assign(announce->pEntries, announce->pEntries + (announce->pEntries ? announce->uEntryCount : 0));
        return ZEQ_S_OK;
    }
    ZEQRESULT OnSubscribe(const ZeqSimulcastRequest* requests, uint8_t count) override
    {
        subscribeCalls.push_back({requests == nullptr, count});
        received.assign(requests, requests + (requests ? count : 0));
        return ZEQ_E_FAIL; // ignored
    }
    std::vector<zeq::ZeqSimulcastAnnounce> announces;
    std::vector<zeq::ZeqSimulcastAnnounceEntry> entries;
    std::vector<std::pair<bool, uint8_t>> subscribeCalls;
    std::vector<ZeqSimulcastRequest> received;
};

TEST_F(SessionSimulcast, SubscriptionsFromTheStackMapBack)
{
    Make();
    RecordingSimulcastObserver observer;
    ASSERT_EQ(Interface()->AddObserver(static_cast<zeq::IZeqSimulcastResponseObserver*>(&observer)), ZEQ_S_OK);
    std::vector<velo::SubsessionChannelRequest> requests(11, velo::MakeSubsessionChannelRequest());
    for (uint32_t i = 0; i < requests.size(); ++i) {
        requests[i].uPolicy = i;
        auto* bytes = reinterpret_cast<uint8_t*>(&requests[i]) + 4;
        for (size_t b = 0; b < 128; ++b)
            bytes[b] = static_cast<uint8_t>(b + 1);
        requests[i].policy1.uListCount = 3;
        requests[i].policy2.uListCount = 9;
    }
    requests[1].payload.uKind = 1;
    requests[1].payload.uCountA1 = 12;
    requests[2].payload.uKind = 2;
    requests[2].payload.groupB.uCountB1 = 9;

    ASSERT_EQ(client.simulcastResponse->OnSubscribe(requests.data(), 11), ZEQ_S_OK);
    ASSERT_EQ(observer.received.size(), 11u);
    const uint32_t types[] = {0, 1, 2, 4, 5, 6, 8, 7, 9, 0, 0};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(observer.received[i].ePolicyType, types[i]) << i;

    const ZeqSimulcastRequest& three = observer.received[3];
    EXPECT_EQ(three.policy.info4.uP0, requests[3].policy3.uP0);
    EXPECT_EQ(three.policy.info4.uP1, requests[3].policy3.uP1);
    EXPECT_EQ(three.policy.info4.uP2, requests[3].policy3.uP2);
    EXPECT_EQ(0, std::memcmp(three.policy.info4.aP3, requests[3].policy3.aP3, 8));
    EXPECT_EQ(three.policy.info4.uP5, requests[3].policy3.uP5);
    EXPECT_EQ(observer.received[0].policy.info0.uP2, requests[0].policy0.uP2);
    EXPECT_EQ(observer.received[9].policy.info0.uP0, requests[9].policy0.uP0) << "an unknown policy reads block 0";
    EXPECT_EQ(observer.received[6].policy.info0.uP0, 0) << "policy 6 has no information";
    EXPECT_EQ(observer.received[1].policy.info1.uListCount, 3);
    EXPECT_EQ(observer.received[1].policy.info1.aList[2], requests[1].policy1.aList[2]);
    EXPECT_EQ(observer.received[2].policy.info2.uListCount, 0) << "a list above eight comes back empty";
    EXPECT_EQ(observer.received[1].groupA.uCountA1, 10);
    EXPECT_EQ(observer.received[2].groupB.uCountB1, 4);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnSubscribe, begin, m_eSessionType = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnSubscribe, end, m_eSessionType = 1")));
}

TEST_F(SessionSimulcast, ASubscriptionOfNoRequestsReachesEveryObserverOnce)
{
    Make();
    RecordingSimulcastObserver first;
    RecordingSimulcastObserver second;
    ASSERT_EQ(Interface()->AddObserver(static_cast<zeq::IZeqSimulcastResponseObserver*>(&first)), ZEQ_S_OK);
    ASSERT_EQ(Interface()->AddObserver(static_cast<zeq::IZeqSimulcastResponseObserver*>(&second)), ZEQ_S_OK);
    EXPECT_EQ(client.simulcastResponse->OnSubscribe(nullptr, 0), ZEQ_S_OK);
    const std::vector<std::pair<bool, uint8_t>> once = {{true, 0}};
    EXPECT_EQ(first.subscribeCalls, once);
    EXPECT_EQ(second.subscribeCalls, once);

    capture.Clear();
    EXPECT_EQ(client.simulcastResponse->OnSubscribe(nullptr, 2), ZEQ_E_INVALIDARG);
    EXPECT_FALSE(capture.Contains(", end, "));
    EXPECT_EQ(first.subscribeCalls.size(), 1u);
}

TEST_F(SessionSimulcast, AnnouncementsFromTheStackReachEachObserver)
{
    Make();
    RecordingSimulcastObserver observer;
    ASSERT_EQ(Interface()->AddObserver(static_cast<zeq::IZeqSimulcastRequestObserver*>(&observer)), ZEQ_S_OK);
    const velo::SubsessionAnnounceEntry entries[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    velo::SubsessionChannelAnnounce a{};
    a.uValue0 = 3;
    a.uEntryCount = 2;
    a.pEntries = entries;
    a.uSlotCount = 8;
    a.slots[0] = {1, 2};
    client.simulcastRequest->OnAnnounce(a);
    ASSERT_EQ(observer.announces.size(), 1u);
    EXPECT_EQ(observer.announces[0].uValue0, 3);
    EXPECT_EQ(observer.announces[0].uSlotCount, 0) << "more than seven slots are not taken over";
    EXPECT_EQ(observer.announces[0].slots[0].uValue2, 0);
    ASSERT_EQ(observer.entries.size(), 2u);
    EXPECT_EQ(observer.entries[1].uValue4, 8u);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnAnnounce, begin, m_eSessionType = 1")));
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnAnnounce, end, m_eSessionType = 1")));

    a.pEntries = nullptr;
    client.simulcastRequest->OnAnnounce(a);
    EXPECT_EQ(observer.announces[1].uEntryCount, 0);
    EXPECT_EQ(observer.announces[1].pEntries, nullptr);
}

TEST_F(SessionSimulcast, WithoutTheirGroupsTheCallbacksReportIt)
{
    MakeBare();
    bare->DropGroup<zeq::IZeqSimulcastResponseObserver>();
    bare->DropGroup<zeq::IZeqSimulcastRequestObserver>();
    EXPECT_EQ(client.simulcastResponse->OnSubscribe(nullptr, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnSubscribe, end, m_eSessionType = 1")));
    client.simulcastRequest->OnAnnounce(velo::SubsessionChannelAnnounce{});
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::OnAnnounce, end, m_eSessionType = 1")));

    bare->DropObserverManager();
    capture.Clear();
    EXPECT_EQ(client.simulcastResponse->OnSubscribe(nullptr, 0), ZEQ_E_POINTER);
    client.simulcastRequest->OnAnnounce(velo::SubsessionChannelAnnounce{});
    EXPECT_FALSE(capture.Contains(", end, "));
}

TEST_F(SessionSimulcast, RequesterOperationsPassTheirResults)
{
    Make();
    EXPECT_EQ(Requester()->SetMaxSubsessionChannels(4, zeq::eStreamDirection_Receive), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaSession::SetMaxSubsessionChannels, uCount = 4, eDir = 2")));
    EXPECT_EQ(Requester()->Unsubscribe(6), ZEQ_S_OK);
    EXPECT_EQ(Requester()->UnsubscribeAll(), ZEQ_S_OK);
    EXPECT_EQ(Requester()->SendRequest(), ZEQ_S_OK);
    EXPECT_EQ(client.Calls(), (std::vector<std::string>{"SetMaxSubsessionChannels(4,2)", "Unsubscribe(6)",
                                                        "UnsubscribeAll()", "SendRequest()"}));
    for (const char* name : {"SetMaxSubsessionChannels", "Unsubscribe", "UnsubscribeAll", "SendRequest"})
        client.results[name] = 1;
    EXPECT_EQ(Requester()->SetMaxSubsessionChannels(4, zeq::eStreamDirection_Receive), ZEQ_E_FAIL);
    EXPECT_EQ(Requester()->Unsubscribe(6), ZEQ_E_FAIL);
    EXPECT_EQ(Requester()->UnsubscribeAll(), ZEQ_E_FAIL);
    EXPECT_EQ(Requester()->SendRequest(), ZEQ_E_FAIL);
}

TEST_F(SessionSimulcast, WithoutAClientEveryRequesterOperationSaysSo)
{
    MakeWithoutClient();
    zeq::IZeqSimulcastRequester* r = session;
    const ZeqSimulcastRequest request = RequestOf(0);
    EXPECT_EQ(r->RegisterPolicyId(1, zeq::ZeqSCRRequestPolicyType_0, 1, zeq::eStreamDirection_Send), ZEQ_E_POINTER);
    EXPECT_EQ(r->SetMaxSubsessionChannels(1, zeq::eStreamDirection_Send), ZEQ_E_POINTER);
    EXPECT_EQ(r->Subscribe(request), ZEQ_E_POINTER);
    EXPECT_EQ(r->Unsubscribe(1), ZEQ_E_POINTER);
    EXPECT_EQ(r->UnsubscribeAll(), ZEQ_E_POINTER);
    EXPECT_EQ(r->SendRequest(), ZEQ_E_POINTER);
    EXPECT_EQ(r->Subscribe(&request, 1), ZEQ_E_POINTER);
    EXPECT_EQ(r->Announce(zeq::ZeqSimulcastAnnounce{}, false), ZEQ_E_POINTER);
    for (const char* operation : {"RegisterPolicyId", "SetMaxSubsessionChannels", "Subscribe", "Unsubscribe",
                                  "UnsubscribeAll", "SendRequest", "Announce"})
        EXPECT_TRUE(capture.Has(Line(std::string("CZeqMediaSession::") + operation + ", cannot find RTP session")))
            << operation;
}

} // namespace
