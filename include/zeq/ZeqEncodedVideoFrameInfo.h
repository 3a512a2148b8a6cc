#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The format block of an already encoded video frame (ZeqMediaFormatVideoEncoded)
// pushed into an external-input video track. The fields without a name here
// belong to the RTP stack and travel unchanged.
struct ZeqEncodedVideoFrameInfo {
    uint32_t eCodecType; // a ZeqCodecType, for example 100 (H.264)
    uint8_t uReserved04[4];
    uint64_t uTimestamp;    // milliseconds; the low 32 bits are used
    uint64_t uRTPTimestamp; // 90 kHz; the low 32 bits are used
    uint8_t bKeyFrame;
    uint8_t uReserved25[11];
    uint32_t uWidth;
    uint32_t uHeight;
    uint8_t uFlag44;
    uint8_t uReserved45[3];
    uint32_t uValue48;
    uint8_t uFlag52;
    uint8_t uFlag53;
    uint8_t uValue54[4]; // unaligned, host order
    uint8_t uFlag58;
    uint8_t uReserved59[5];

    uint32_t Value54() const
    {
        uint32_t value = 0;
        std::memcpy(&value, uValue54, sizeof value);
        return value;
    }
    void SetValue54(uint32_t value) { std::memcpy(uValue54, &value, sizeof value); }
};
static_assert(sizeof(ZeqEncodedVideoFrameInfo) == 64, "encoded frame records are 64 bytes");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uTimestamp) == 8, "timestamp at 8");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uRTPTimestamp) == 16, "RTP timestamp at 16");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, bKeyFrame) == 24, "frame flag at 24");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uWidth) == 36, "width at 36");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uHeight) == 40, "height at 40");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uFlag44) == 44, "flag at 44");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uValue48) == 48, "value at 48");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uFlag52) == 52, "flag at 52");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uFlag53) == 53, "flag at 53");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uValue54) == 54, "value at 54");
static_assert(offsetof(ZeqEncodedVideoFrameInfo, uFlag58) == 58, "flag at 58");
