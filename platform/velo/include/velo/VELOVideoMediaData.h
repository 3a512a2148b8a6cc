#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "velo/VELOMediaData.h"

namespace velo {

// The video view of the media-data record: what a sender hands to
// IRTPChannel::SendMediaData for one encoded frame (media kind 2). The first
// 40 bytes are those of VELOMediaData; the picture's description follows
// where the audio view keeps its receive fields, so the stack writes nothing
// back into a video record.
struct VELOVideoMediaData {
    uint32_t uMediaType;    // 0x00 2
    uint32_t uTimestampMs;  // 0x04 media time in milliseconds
    uint32_t uRTPTimestamp; // 0x08 90 kHz timestamp of every packet of the frame
    uint8_t uReserved0C[4];
    uint32_t uCodecType; // 0x10 zeq codec type (100 H.264)
    uint8_t bKeyFrame;   // 0x14
    uint8_t uReserved15[3];
    uint32_t uPayloadLength; // 0x18 bytes of the frame
    uint8_t uReserved1C[4];
    uint8_t* pPayload; // 0x20 the frame (Annex B for H.264), valid during the call
    // 0x28 which of the sender's streams the frame belongs to (the layers of
    // a simulcast each go out as a stream of their own SSRC); 0 is the
    // channel's own stream.
    uint8_t uStreamIndex;
    uint8_t uReserved29[63];
    uint32_t uWidth;  // 0x68
    uint32_t uHeight; // 0x6C
    uint8_t uFlag70;  // 0x70 carried unchanged
    uint8_t uReserved71[3];
    uint32_t uPackedSize; // 0x74 larger side in bits 16-31, smaller in bits 0-15
    uint32_t uValue78;    // 0x78 carried unchanged
    uint8_t uReserved7C;
    uint8_t uFlag7D; // 0x7D carried unchanged
    uint8_t uFlag7E; // 0x7E carried unchanged
    uint8_t uReserved7F[6];
    uint8_t uValue85[4]; // 0x85 carried unchanged (unaligned, host order)
    uint8_t uFlag89;     // 0x89 carried unchanged
    uint8_t uReserved8A[6];

    uint32_t Value85() const
    {
        uint32_t value = 0;
        std::memcpy(&value, uValue85, sizeof value);
        return value;
    }
    void SetValue85(uint32_t value) { std::memcpy(uValue85, &value, sizeof value); }

    // The larger side above the smaller one, whichever way the picture
    // stands.
    static uint32_t PackSize(uint32_t width, uint32_t height)
    {
        const uint32_t larger = width > height ? width : height;
        const uint32_t smaller = width > height ? height : width;
        return (larger << 16) | smaller;
    }
};
static_assert(sizeof(VELOVideoMediaData) == sizeof(VELOMediaData), "both views have the record's size");
static_assert(sizeof(VELOVideoMediaData) == 144, "the video record is 144 bytes");
static_assert(offsetof(VELOVideoMediaData, uTimestampMs) == 4, "timestamp at 4");
static_assert(offsetof(VELOVideoMediaData, uRTPTimestamp) == 8, "RTP timestamp at 8");
static_assert(offsetof(VELOVideoMediaData, uCodecType) == 16, "codec type at 16");
static_assert(offsetof(VELOVideoMediaData, bKeyFrame) == 20, "key flag at 20");
static_assert(offsetof(VELOVideoMediaData, uPayloadLength) == 24, "length at 24");
static_assert(offsetof(VELOVideoMediaData, pPayload) == 32, "data at 32");
static_assert(offsetof(VELOVideoMediaData, uStreamIndex) == 40, "stream index at 40");
static_assert(offsetof(VELOVideoMediaData, uWidth) == 104, "width at 104");
static_assert(offsetof(VELOVideoMediaData, uHeight) == 108, "height at 108");
static_assert(offsetof(VELOVideoMediaData, uFlag70) == 112, "flag at 112");
static_assert(offsetof(VELOVideoMediaData, uPackedSize) == 116, "packed size at 116");
static_assert(offsetof(VELOVideoMediaData, uValue78) == 120, "value at 120");
static_assert(offsetof(VELOVideoMediaData, uFlag7D) == 125, "flag at 125");
static_assert(offsetof(VELOVideoMediaData, uFlag7E) == 126, "flag at 126");
static_assert(offsetof(VELOVideoMediaData, uValue85) == 133, "value at 133");
static_assert(offsetof(VELOVideoMediaData, uFlag89) == 137, "flag at 137");

constexpr uint32_t kVeloVideoMediaKind = 2;
constexpr uint32_t kVeloCodecTypeH264 = 100;
// The streams one video channel can send.
constexpr uint32_t kVeloVideoStreams = 8;
constexpr uint8_t kVeloDefaultH264PayloadType = 97;
// The camera track's default codec ("H264-SVC") is packetised as H.264.
constexpr uint32_t kVeloCodecTypeH264SVC = 101;
constexpr uint8_t kVeloDefaultH264SVCPayloadType = 98;

} // namespace velo
