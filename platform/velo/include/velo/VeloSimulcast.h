/*
 * Describes how a session client asks for simulcast subsessions and makes announcements, as plain
 * records plus the abstract interface that takes them. A caller fills a policy block and a payload
 * and passes both to SubscribeByPolicy, where the block's type picks the overload, or packs
 * several subscriptions into an array of channel requests, where uPolicy carries the number
 * instead. Fresh payloads and requests come from the two Make functions, since not all defaults
 * are zero. The static assertions pin byte offsets, so moving or resizing a pinned field stops the
 * build.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// Simulcast signalling of a session client: subscriptions by policy and
// announcements, with the records the stack exchanges.
namespace velo {

// Information blocks, one per policy.
struct SubsessionPolicy0Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
};
// uP5 needs four-byte alignment, so three padding bytes follow uP4 and it lands at 16, which gives
// 36 + 16 = 52 inside a channel request. The fields end at byte 29 and the size rounds up to 32.
struct SubsessionPolicy1Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint8_t uP4;
    uint32_t uP5;
    uint8_t uListCount; // at most 8
    uint8_t aList[8];
};
// uP5 sits at 12 here, directly after aP3, not at 16 as in the policy-1 block, so the two layouts
// are not interchangeable although both are 32 bytes.
struct SubsessionPolicy2Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint32_t uP5;
    uint8_t uP6;
    uint8_t uP7;
    uint8_t uListCount; // at most 8
    uint8_t aList[8];
    uint8_t uP8;
    uint8_t uP9;
    uint8_t uP10;
};
struct SubsessionPolicy3Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint32_t uP5;
};
struct SubsessionPolicy4Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint8_t uP6;
    uint32_t uP5;
};
struct SubsessionPolicy5Info {
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint32_t uP5;
};

// Alignment leaves one byte after uCountB1 so that aB1 starts at the even offset 14; aPad then
// fills 22 and 23, and aB2 runs from 24 to the end at 36.
struct SubsessionPayloadGroupB {
    uint32_t uValue0;
    uint32_t uValue4;
    uint32_t uValue8;
    uint8_t uCountB1; // at most 4
    uint16_t aB1[4];
    uint8_t aPad[2];
    uint8_t aB2[12];
};
struct SubsessionPayloadGroupC {
    uint32_t uValue0;
    uint8_t uValue4;
    uint8_t uValue5;
    uint8_t aBytes6[4];
    uint16_t uValue10;
    uint32_t uValue12;
    uint8_t aBytes16[8];
    uint8_t uCountC1; // at most 4
    uint16_t aC1[4];
    uint8_t aPad[2];
    uint8_t aC2[12];
};

// What a subscription asks for. A fresh payload (MakeSubsessionPayload) is
// zero but for the first bytes of B2 and C2, which are 1.
struct SubsessionPayload {
    uint32_t uKind; // 0 to 4
    uint32_t uValue;
    SubsessionPayloadGroupB groupB; // 8
    // Group B ends at 8 + 36 = 44 and group C needs only four-byte alignment, so without this word
    // group C would move from 48 to 44.
    uint32_t uReserved44;
    SubsessionPayloadGroupC groupC; // 48
    uint32_t uAValue;               // 96: group A
    uint8_t uCountA1;               // at most 10
    uint8_t aA1[10];
    uint8_t aABytes[4];
    uint8_t uCountA2; // at most 10
    uint8_t aA2[10];
    uint8_t aTail[3]; // 126
    uint8_t uLast;    // 129
};
static_assert(offsetof(SubsessionPayload, groupB) == 8, "group B at 8");
static_assert(offsetof(SubsessionPayload, groupC) == 48, "group C at 48");
static_assert(offsetof(SubsessionPayload, uCountA2) == 115, "A2 at 115");
static_assert(offsetof(SubsessionPayload, aTail) == 126 && offsetof(SubsessionPayload, uLast) == 129, "tail at 126");

// One request of an array subscription: the policy, every policy's block at
// its own place, and the payload.
struct SubsessionChannelRequest {
    uint32_t uPolicy;              // 0 to 8
    SubsessionPolicy2Info policy2; // 4
    SubsessionPolicy1Info policy1; // 36
    SubsessionPolicy0Info policy0; // 68
    SubsessionPolicy3Info policy3; // 80
    SubsessionPolicy4Info policy4; // 96
    SubsessionPolicy5Info policy5; // 116
    uint32_t uReserved132;
    SubsessionPayload payload; // 136
    // The payload's last field is at 129 and its size rounds up to 132, so it ends at 136 + 132 =
    // 268 and this word completes the 272-byte array stride.
    uint32_t uReserved268;
};
static_assert(sizeof(SubsessionChannelRequest) == 272, "a channel request is 272 bytes");
static_assert(offsetof(SubsessionChannelRequest, policy1) == 36, "policy-1 block at 36");
static_assert(offsetof(SubsessionChannelRequest, policy1) + offsetof(SubsessionPolicy1Info, uP5) == 52,
              "policy-1 P5 at 52");
static_assert(offsetof(SubsessionChannelRequest, policy0) == 68, "policy-0 block at 68");
static_assert(offsetof(SubsessionChannelRequest, policy3) == 80, "policy-3 block at 80");
static_assert(offsetof(SubsessionChannelRequest, policy4) == 96, "policy-4 block at 96");
static_assert(offsetof(SubsessionChannelRequest, policy4) + offsetof(SubsessionPolicy4Info, uP5) == 112,
              "policy-4 P5 at 112");
static_assert(offsetof(SubsessionChannelRequest, policy5) == 116, "policy-5 block at 116");
static_assert(offsetof(SubsessionChannelRequest, payload) == 136, "payload at 136");

inline SubsessionPayload MakeSubsessionPayload()
{
    // The empty braces zero the fields; without them the counts and reserved words would be
    // indeterminate.
    SubsessionPayload payload{};
    payload.groupB.aB2[0] = 1;
    payload.groupC.aC2[0] = 1;
    return payload;
}

inline SubsessionChannelRequest MakeSubsessionChannelRequest()
{
    SubsessionChannelRequest request{};
    // Zeroing the request alone would leave B2 and C2 starting with 0, so the payload is replaced.
    // uPolicy stays 0, and the caller sets it for any other policy.
    request.payload = MakeSubsessionPayload();
    return request;
}

struct SubsessionAnnounceEntry {
    uint8_t uValue0;
    uint8_t uValue1;
    uint8_t uValue2;
    uint32_t uValue4;
};
struct SubsessionAnnounceSlot {
    uint8_t uValue0;
    uint16_t uValue2;
};
struct SubsessionChannelAnnounce {
    uint16_t uValue0;
    uint8_t uValue2;
    uint8_t uEntryCount;
    // Points to entries held outside the record. The offset of 20 asserted for slots relies on
    // eight-byte pointers: with four-byte ones slots would fall at 12 and the build would stop.
    const SubsessionAnnounceEntry* pEntries;
    uint16_t uValue16;
    uint8_t uSlotCount; // at most 8
    SubsessionAnnounceSlot slots[8];
};
static_assert(sizeof(SubsessionAnnounceEntry) == 8, "an announced entry is 8 bytes");
static_assert(offsetof(SubsessionChannelAnnounce, slots) == 20, "slots at 20");

// The requester side of a session client's simulcast signalling. Policies
// are the stack's numbers 0 to 8; directions 1 (send) and 2 (receive).
// 0 on success.
class IRTPSimulcast {
public:
    virtual int32_t RegisterPolicyId(uint8_t policyId, uint32_t policy, uint16_t value, uint32_t direction) = 0;
    virtual int32_t SetMaxSubsessionChannels(uint8_t count, uint32_t direction) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy0Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy1Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy2Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy3Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy4Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t SubscribeByPolicy(const SubsessionPolicy5Info& info, const SubsessionPayload& payload) = 0;
    virtual int32_t Unsubscribe(uint8_t id) = 0;
    virtual int32_t UnsubscribeAll() = 0;
    virtual int32_t SendRequest() = 0;
    virtual int32_t SubscribeRequests(const SubsessionChannelRequest* requests, uint8_t count) = 0;
    // The record and its entries are the caller's; the stack copies them.
    virtual int32_t Announce(const SubsessionChannelAnnounce* announce, bool flag) = 0;

protected:
    virtual ~IRTPSimulcast() = default;
};

} // namespace velo
