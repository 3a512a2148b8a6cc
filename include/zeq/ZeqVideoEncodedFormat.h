#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The format block of one encoded video frame (ZeqMediaFormatVideoEncoded)
// that an external renderer receives with the frame's bytes. Bytes not
// named are 0. The flag bytes are the video engine's frame flags, passed on
// without meaning here.
struct _tagVideoEncodedFormat {
    int32_t eCodecType; // ZeqCodecType_H264
    uint8_t aReserved4[4];
    uint64_t uTimestamp;    // the frame's 32-bit timestamp
    uint64_t uTimestamp90k; // the timestamp times 90, wrapped to 32 bits as the RTP clock is
    uint8_t uFlagBit2;      // bit 2 (value 4) of the frame flags, 0 or 1
    uint8_t aReserved25[11];
    uint32_t uWidth;
    uint32_t uHeight;
    uint8_t uEncoded;  // always 1
    uint8_t uFlagBit4; // bit 4 (value 16) of the frame flags, 0 or 1
    uint8_t aReserved46[13];
    uint8_t uFrameTag; // the frame record's tag byte, unchanged
    uint8_t aReserved60[4];
};
static_assert(sizeof(_tagVideoEncodedFormat) == 64, "encoded frame formats are 64 bytes");
static_assert(offsetof(_tagVideoEncodedFormat, uTimestamp) == 8, "timestamp at 8");
static_assert(offsetof(_tagVideoEncodedFormat, uTimestamp90k) == 16, "90 kHz timestamp at 16");
static_assert(offsetof(_tagVideoEncodedFormat, uFlagBit2) == 24, "flag bit 2 at 24");
static_assert(offsetof(_tagVideoEncodedFormat, uWidth) == 36, "width at 36");
static_assert(offsetof(_tagVideoEncodedFormat, uHeight) == 40, "height at 40");
static_assert(offsetof(_tagVideoEncodedFormat, uEncoded) == 44, "encoded mark at 44");
static_assert(offsetof(_tagVideoEncodedFormat, uFlagBit4) == 45, "flag bit 4 at 45");
static_assert(offsetof(_tagVideoEncodedFormat, uFrameTag) == 59, "frame tag at 59");

} // namespace zeq
