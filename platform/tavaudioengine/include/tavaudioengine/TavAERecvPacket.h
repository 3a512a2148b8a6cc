#pragma once
#include <cstddef>
#include <cstdint>

// A slot of the received-packet record that belongs to the engine: room for
// an object the engine may tie to the packet and its shared-ownership block.
// The stand-in never fills it; a caller finds both null after the call.
struct TavAERecvEngineSlot {
    void* pObject;
    void* pControl;
};
static_assert(sizeof(TavAERecvEngineSlot) == 16, "the engine's slot is 16 bytes");

// One received packet as the engine takes it into a playback channel
// (ITavAudioEngine::PushReceivedPacket), 128 bytes. The caller keeps the
// record and the payload; the engine copies what it keeps during the call.
struct TavAERecvPacket {
    uint32_t uFirstWord;    // 0x00 the stack's first word of the media data
    uint32_t uTimestampMs;  // 0x04 media time in milliseconds
    uint32_t uRtpTimestamp; // 0x08 RTP timestamp at the codec's clock
    uint8_t uFlag0C;        // 0x0C carried for the stack
    uint8_t uReserved0D[3];
    uint32_t uPayloadLength; // 0x10 payload bytes
    uint8_t uReserved14[4];
    const uint8_t* pPayload; // 0x18 the encoded frame
    uint8_t uReserved20[4];
    uint8_t uPayloadType; // 0x24 TAVAE_AUDIO_PAYLOAD_TYPE (low byte), 0xFF unknown
    uint8_t uReserved25[3];
    uint64_t uReserved28; // 0x28 0
    uint16_t uSequence;   // 0x30 RTP sequence number
    uint8_t uReserved32[2];
    uint32_t uReceiveTimeMs; // 0x34 arrival time in milliseconds
    uint32_t uSsrc;          // 0x38 the sender's SSRC
    uint8_t uReserved3C[4];
    uint8_t aSenderEngineData[16]; // 0x40 the sender's engine data (TavAERtpEngineData) as the stack carried it
    uint32_t uCsi;                 // 0x50 the first CSI of the packet, 0 none
    uint8_t uFlag54;               // 0x54 carried
    uint8_t uFlag55;               // 0x55 carried
    uint8_t uRtpPayloadType;       // 0x56 bits 0-6 the RTP payload type, bit 7 0
    uint8_t uReserved57[10];       // 0x57 0
    uint8_t uReserved61[3];
    uint8_t uReserved64[4];     // 0x64 0
    TavAERecvEngineSlot engine; // 0x68 the engine's
    uint8_t uReserved78[6];     // 0x78 0
    uint8_t uReserved7E[2];
};
static_assert(sizeof(TavAERecvPacket) == 128, "the received-packet record is 128 bytes");
static_assert(offsetof(TavAERecvPacket, uRtpTimestamp) == 0x08, "RTP timestamp at 0x08");
static_assert(offsetof(TavAERecvPacket, uFlag0C) == 0x0C, "carried flag at 0x0C");
static_assert(offsetof(TavAERecvPacket, uPayloadLength) == 0x10, "payload length at 0x10");
static_assert(offsetof(TavAERecvPacket, pPayload) == 0x18, "payload at 0x18");
static_assert(offsetof(TavAERecvPacket, uPayloadType) == 0x24, "engine payload type at 0x24");
static_assert(offsetof(TavAERecvPacket, uReserved28) == 0x28, "zero word at 0x28");
static_assert(offsetof(TavAERecvPacket, uSequence) == 0x30, "sequence number at 0x30");
static_assert(offsetof(TavAERecvPacket, uReceiveTimeMs) == 0x34, "receive time at 0x34");
static_assert(offsetof(TavAERecvPacket, uSsrc) == 0x38, "SSRC at 0x38");
static_assert(offsetof(TavAERecvPacket, aSenderEngineData) == 0x40, "sender's engine data at 0x40");
static_assert(offsetof(TavAERecvPacket, uCsi) == 0x50, "CSI at 0x50");
static_assert(offsetof(TavAERecvPacket, uFlag54) == 0x54, "carried flag at 0x54");
static_assert(offsetof(TavAERecvPacket, uFlag55) == 0x55, "carried flag at 0x55");
static_assert(offsetof(TavAERecvPacket, uRtpPayloadType) == 0x56, "RTP payload type at 0x56");
static_assert(offsetof(TavAERecvPacket, uReserved57) == 0x57, "zero bytes from 0x57");
static_assert(offsetof(TavAERecvPacket, uReserved64) == 0x64, "zero bytes from 0x64");
static_assert(offsetof(TavAERecvPacket, engine) == 0x68, "the engine's slot at 0x68");
static_assert(offsetof(TavAERecvPacket, uReserved78) == 0x78, "zero bytes from 0x78");

// The network figures handed with a received packet, 20 bytes; all zero
// when the stack measured none. The stand-in keeps none of them.
#pragma pack(push, 4)
struct TavAERecvNetworkInfo {
    uint64_t uValue00;   // 0x00
    uint8_t uReserved08; // 0x08 0
    uint8_t uFlag09;     // 0x09
    uint8_t uReserved0A[2];
    uint64_t uValue0C; // 0x0C
};
#pragma pack(pop)
static_assert(sizeof(TavAERecvNetworkInfo) == 20, "the received-network record is 20 bytes");
static_assert(offsetof(TavAERecvNetworkInfo, uFlag09) == 0x09, "flag at 0x09");
static_assert(offsetof(TavAERecvNetworkInfo, uValue0C) == 0x0C, "second value at 0x0C");
