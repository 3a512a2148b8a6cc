#pragma once
#include <cstddef>
#include <cstdint>

namespace velo {

// The stack's media-data record: what a sender hands to
// IRTPChannel::SendMediaData and what a receive sink gets for every packet.
// The same layout serves both ways; fields a side does not use stay 0.
struct VELOMediaData {
    static constexpr uint32_t kAudioMediaKind = 1;
    uint32_t uMediaType;    // 0x00 media kind: 1 audio, 2 video, 4 gamestate
    uint32_t uTimestampMs;  // 0x04 media time in milliseconds
    uint32_t uRTPTimestamp; // 0x08 RTP timestamp of the packet
    uint8_t bNtpTimeKnown;  // 0x0C the sender's NTP time is known
    uint8_t uReserved0D[3];
    uint32_t uCodecType; // 0x10 zeq codec type of the payload
    uint8_t uFlag14;     // 0x14 audio sent: the packet starts a talk spurt (RTP marker)
    uint8_t uReserved15[3];
    uint32_t uPayloadLength; // 0x18 payload bytes
    uint8_t uReserved1C[4];
    uint8_t* pPayload; // 0x20 the payload, valid during the call
    void* pHeldObject; // 0x28 a reference-counted object the record holds (none in the stack)
    uint32_t uSSRC;    // 0x30 received: the sender's SSRC
    uint8_t bHasCSI;   // 0x34 a CSI list is present
    uint8_t uReserved35[3];
    uint32_t* pCSI;    // 0x38 the CSI list (host order), valid during the call
    uint8_t uVIDCount; // 0x40
    uint8_t uReserved41[7];
    uint8_t* pVIDs;       // 0x48
    uint32_t uReserved50; // 0x50
    uint8_t uReserved54[4];
    uint8_t aCarriedFromSender[16]; // 0x58 received: the bytes the sender's record had at 0x7C
    uint16_t uSequence;             // 0x68 RTP sequence number (written back on send)
    uint8_t uReserved6A[2];
    uint32_t uReceiveTimeMs;    // 0x6C received: arrival time in milliseconds
    uint8_t bRefused;           // 0x70 set by the receiver: the engine refused the packet
    uint8_t uFlag71;            // 0x71
    uint8_t uFlag72;            // 0x72
    uint8_t uFlag73;            // 0x73
    uint8_t uMarkerPayloadType; // 0x74 bit 7 marker, bits 0-6 RTP payload type
    uint8_t uEngineFlag;        // 0x75 handed to the engine with the packet (1 on receipt)
    uint8_t uFlag76;            // 0x76
    uint8_t uReserved77;
    int32_t iAudioCsi;              // 0x78
    uint8_t aCarriedToReceiver[16]; // 0x7C sent: carried in a header element when not all 0
    uint8_t uReserved8C[4];

    bool Marker() const { return (uMarkerPayloadType & 0x80) != 0; }
    // What the packet's marker bit says: the record's own bit, and for audio
    // the start of a talk spurt (RFC 3551 §4.1).
    bool SendMarker() const { return Marker() || (uMediaType == kAudioMediaKind && uFlag14 != 0); }
    uint8_t PayloadType() const { return uMarkerPayloadType & 0x7F; }
};
static_assert(sizeof(VELOMediaData) == 144, "the media-data record is 144 bytes");
static_assert(offsetof(VELOMediaData, uCodecType) == 0x10, "codec type at 0x10");
static_assert(offsetof(VELOMediaData, uPayloadLength) == 0x18, "payload length at 0x18");
static_assert(offsetof(VELOMediaData, pPayload) == 0x20, "payload at 0x20");
static_assert(offsetof(VELOMediaData, uSSRC) == 0x30, "SSRC at 0x30");
static_assert(offsetof(VELOMediaData, pCSI) == 0x38, "CSI list at 0x38");
static_assert(offsetof(VELOMediaData, uVIDCount) == 0x40, "VID count at 0x40");
static_assert(offsetof(VELOMediaData, pVIDs) == 0x48, "VIDs at 0x48");
static_assert(offsetof(VELOMediaData, aCarriedFromSender) == 0x58, "carried bytes at 0x58");
static_assert(offsetof(VELOMediaData, uSequence) == 0x68, "sequence number at 0x68");
static_assert(offsetof(VELOMediaData, uReceiveTimeMs) == 0x6C, "receive time at 0x6C");
static_assert(offsetof(VELOMediaData, uMarkerPayloadType) == 0x74, "payload type at 0x74");
static_assert(offsetof(VELOMediaData, iAudioCsi) == 0x78, "audio CSI at 0x78");
static_assert(offsetof(VELOMediaData, aCarriedToReceiver) == 0x7C, "carried bytes at 0x7C");

// How complete a received packet was. The stand-in reassembles nothing, so
// every packet arrives whole.
struct VELOMediaDataIntegrityInfo {
    uint8_t bComplete;
    uint8_t uReserved[3];
    uint32_t uLostPackets;
};
static_assert(sizeof(VELOMediaDataIntegrityInfo) == 8, "integrity record is 8 bytes");

// Network figures at the time of a received packet; zero where the stack
// measures nothing.
#pragma pack(push, 4)
struct VELONetworkStat {
    uint64_t uValue00;
    uint8_t uFlag08;
    uint8_t uReserved09[3];
    uint64_t uValue0C;
};
#pragma pack(pop)
static_assert(sizeof(VELONetworkStat) == 20, "network record is 20 bytes");
static_assert(offsetof(VELONetworkStat, uValue0C) == 0x0C, "second value at 0x0C");

// Where a channel delivers the media of every received packet. Called on
// the thread that handed the packet to the channel; a sink removed with
// SetMediaDataRecvSink(null) is never called after that call returns.
class IMediaDataRecvSink {
public:
    virtual int32_t OnRecvMediaData(VELOMediaData* data, VELOMediaDataIntegrityInfo* integrity,
                                    VELONetworkStat* network) = 0;
    virtual ~IMediaDataRecvSink() = default;
    virtual int32_t QueryRTXStartingSeq(uint32_t& ssrc, uint16_t& sequence) = 0;
    virtual int32_t GetCodecFECFlag(uint32_t& ssrc, bool& fec) = 0;
};

// The sink of a gamestate track: the records of its channel carry the
// application's payloads unchanged (media kind 4, codec type 256).
class IMediaDataRecvGamestateSink : public IMediaDataRecvSink {};

} // namespace velo
