#pragma once
#include <cstddef>
#include <cstdint>

// Simulcast requests and announcements as the application exchanges them
// with a media session. The session only moves the fields; what P0 to P10,
// the payload groups and the announcement fields mean is agreed between the
// application and the RTP stack.
namespace zeq {

enum ZeqSCRRequestPolicyType : int32_t {
    ZeqSCRRequestPolicyType_0 = 0,
    ZeqSCRRequestPolicyType_1 = 1,
    ZeqSCRRequestPolicyType_2 = 2,
    ZeqSCRRequestPolicyType_3 = 3, // has no policy of its own in the RTP stack
    ZeqSCRRequestPolicyType_4 = 4,
    ZeqSCRRequestPolicyType_5 = 5,
    ZeqSCRRequestPolicyType_6 = 6,
    ZeqSCRRequestPolicyType_7 = 7,
    ZeqSCRRequestPolicyType_8 = 8,
    ZeqSCRRequestPolicyType_9 = 9,
};

// Policy information of a request, laid out by policy type; each starts at
// byte 4 of ZeqSimulcastRequest.
struct ZeqSCRPolicyInfo0 { // type 0
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
};
struct ZeqSCRPolicyInfo1 { // type 1
    uint8_t uP0;
    uint8_t uP1;
    uint8_t uP4;
    uint16_t uP2;
    uint8_t aPad[2];
    uint8_t aP3[8];
    uint32_t uP5;
    uint8_t uUnused;
    uint8_t uListCount; // at most 8
    uint8_t aList[8];
};
struct ZeqSCRPolicyInfo2 { // type 2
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
struct ZeqSCRPolicyInfo4 { // types 4 and 6
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint32_t uP5;
};
struct ZeqSCRPolicyInfo5 { // type 5
    uint8_t uP0;
    uint8_t uP1;
    uint16_t uP2;
    uint8_t aP3[8];
    uint8_t uP6;
    uint32_t uP5;
};

// Payload groups of a request (kind 1: A; kinds 2 and 3: B; kind 3: C).
struct ZeqSCRPayloadGroupA {
    uint32_t uValue;
    uint8_t uCountA1; // at most 10
    uint8_t aA1[10];
    uint8_t aBytes[4];
    uint8_t uCountA2; // at most 10
    uint8_t aA2[10];
};
struct ZeqSCRPayloadGroupB {
    uint32_t uValue0;
    uint32_t uValue4;
    uint32_t uValue8;
    uint8_t uCountB1; // at most 4
    uint16_t aB1[4];
    uint8_t aPad[2];
    uint8_t aB2[12];
};
struct ZeqSCRPayloadGroupC {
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

struct ZeqSimulcastRequest {
    uint32_t ePolicyType; // ZeqSCRRequestPolicyType
    union {
        ZeqSCRPolicyInfo0 info0;
        ZeqSCRPolicyInfo1 info1;
        ZeqSCRPolicyInfo2 info2;
        ZeqSCRPolicyInfo4 info4; // also type 6
        ZeqSCRPolicyInfo5 info5;
        uint8_t aInfo[32];
    } policy;
    uint32_t uPayloadKind;  // 0 to 4
    uint32_t uPayloadValue; // kinds 0, 1, 4
    ZeqSCRPayloadGroupA groupA;
    ZeqSCRPayloadGroupB groupB;
    ZeqSCRPayloadGroupC groupC;
    uint8_t aTail[3]; // kind 1
    uint8_t uLast;    // kind 1
    uint8_t aUnused[4];
};
static_assert(sizeof(ZeqSCRPolicyInfo1) == 32 && offsetof(ZeqSCRPolicyInfo1, aP3) == 8 &&
                  offsetof(ZeqSCRPolicyInfo1, uListCount) == 21,
              "type-1 information: P3 at request byte 12, list count at 25");
static_assert(offsetof(ZeqSCRPolicyInfo2, uListCount) == 18 && offsetof(ZeqSCRPolicyInfo2, uP10) == 29,
              "type-2 information: list count at request byte 22, P10 at 33");
static_assert(offsetof(ZeqSCRPolicyInfo5, uP5) == 16, "type-5 information: P5 at request byte 20");
static_assert(sizeof(ZeqSimulcastRequest) == 168, "a simulcast request is 168 bytes");
static_assert(offsetof(ZeqSimulcastRequest, uPayloadKind) == 36, "payload kind at 36");
static_assert(offsetof(ZeqSimulcastRequest, groupA) == 44, "group A at 44");
static_assert(offsetof(ZeqSimulcastRequest, groupA) + offsetof(ZeqSCRPayloadGroupA, uCountA2) == 63, "A2 at 63");
static_assert(offsetof(ZeqSimulcastRequest, groupB) == 76, "group B at 76");
static_assert(offsetof(ZeqSimulcastRequest, groupB) + offsetof(ZeqSCRPayloadGroupB, aB1) == 90, "B1 at 90");
static_assert(offsetof(ZeqSimulcastRequest, groupB) + offsetof(ZeqSCRPayloadGroupB, aB2) == 100, "B2 at 100");
static_assert(offsetof(ZeqSimulcastRequest, groupC) == 112, "group C at 112");
static_assert(offsetof(ZeqSimulcastRequest, groupC) + offsetof(ZeqSCRPayloadGroupC, aC1) == 138, "C1 at 138");
static_assert(offsetof(ZeqSimulcastRequest, groupC) + offsetof(ZeqSCRPayloadGroupC, aC2) == 148, "C2 at 148");
static_assert(offsetof(ZeqSimulcastRequest, aTail) == 160 && offsetof(ZeqSimulcastRequest, uLast) == 163,
              "kind-1 tail at 160");

struct ZeqSimulcastAnnounceEntry {
    uint8_t uValue0;
    uint8_t uValue1;
    uint8_t uValue2;
    uint32_t uValue4;
};
static_assert(sizeof(ZeqSimulcastAnnounceEntry) == 8, "an announced entry is 8 bytes");

struct ZeqSimulcastAnnounceSlot {
    uint8_t uValue0;
    uint16_t uValue2;
};
static_assert(sizeof(ZeqSimulcastAnnounceSlot) == 4, "an announcement slot is 4 bytes");

struct ZeqSimulcastAnnounce {
    uint16_t uValue0;
    uint8_t uValue2;
    uint8_t uEntryCount;
    const ZeqSimulcastAnnounceEntry* pEntries; // uEntryCount entries
    uint16_t uValue16;
    uint8_t uSlotCount; // at most 7 are taken over
    ZeqSimulcastAnnounceSlot slots[8];
};
static_assert(offsetof(ZeqSimulcastAnnounce, pEntries) == 8, "entries at 8");
static_assert(offsetof(ZeqSimulcastAnnounce, uValue16) == 16, "value at 16");
static_assert(offsetof(ZeqSimulcastAnnounce, uSlotCount) == 18, "slot count at 18");
static_assert(offsetof(ZeqSimulcastAnnounce, slots) == 20, "slots at 20");

} // namespace zeq
