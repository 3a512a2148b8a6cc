#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The media kind of a session.
enum ZeqSessionType : int32_t {
    ZeqSessionType_Audio = 0,
    ZeqSessionType_Video = 1,
    ZeqSessionType_ScreenShare = 2,
    ZeqSessionType_AudioSlide = 3,
    ZeqSessionType_Application = 4,
    ZeqSessionType_Gamestate = 5,
};

// The media kind of a codec, device, media information or factory request.
enum ZeqMediaType : int32_t {
    ZeqMediaType_Audio = 0,
    ZeqMediaType_Video = 1,
    ZeqMediaType_Gamestate = 4,
};

enum ZeqTrackRole : int32_t {
    ZeqTrackRole_Local = 1,
    ZeqTrackRole_Remote = 2,
    ZeqTrackRole_Preview = 3,
};

// Passed through to the audio engine; the library never branches on it.
typedef int32_t ZeqDirection;

enum ZeqCodecType : int32_t {
    ZeqCodecType_PCMU = 1,
    ZeqCodecType_PCMA = 2,
    ZeqCodecType_iLBC = 3,
    ZeqCodecType_OPUS = 4,
    ZeqCodecType_G722 = 5,
    ZeqCodecType_CN = 6,
    ZeqCodecType_G729 = 7,
    ZeqCodecType_G7221_24 = 8,
    ZeqCodecType_G7221_32 = 9,
    ZeqCodecType_HexelHP = 10,
    ZeqCodecType_HexelULP = 11,
    ZeqCodecType_G7222 = 12,
    ZeqCodecType_H264 = 100,
    ZeqCodecType_Video1 = 101,
    ZeqCodecType_AV1 = 104,
    ZeqCodecType_Gamestate = 256,
};

// The kind of a block of media data.
enum ZeqMediaFormatType : int32_t {
    ZeqMediaFormatAudioRaw = 0,
    ZeqMediaFormatVideoRaw = 3,
    ZeqMediaFormatVideoRawWithStride = 4,
    ZeqMediaFormatVideoEncoded = 6,
    ZeqMediaFormatRTCP = 13,
};

// Pixel layout of a raw picture. 1-4 planar/semi-planar 4:2:0, 5-6 packed
// 16-bit, 7-10 packed 24-bit, 11-18 packed 32-bit; 19 and 22 are encoded
// still images.
enum ZeqVideoRawType : int32_t {
    ZeqI420 = 1,
};

struct _tagAudioRawFormat {
    int32_t eRawType;       // 1: linear PCM
    int32_t iChannels;
    int32_t iSampleRate;
    int32_t iBitsPerSample;
    uint32_t iAudioCsi;     // contributing-source id
    uint16_t uReserved1;    // carried unchanged
    uint8_t uReserved2;     // carried unchanged
    uint8_t uPadding;
};

struct _tagVideoRawFormat {
    int32_t eRawType;       // a ZeqVideoRawType
    int32_t iWidth;
    int32_t iHeight;
    float fFrameRate;
    uint64_t uReserved1;    // carried unchanged
    uint8_t uReserved2[8];  // carried unchanged
};

struct _tagInputMediaDataConfig {
    int32_t loopCount;      // negative is invalid
    int32_t mixType;
    int32_t inputDataMode;  // 0..2
};

static_assert(sizeof(_tagAudioRawFormat) == 24, "audio raw format is 24 bytes");
static_assert(offsetof(_tagAudioRawFormat, iAudioCsi) == 16, "iAudioCsi at 16");
static_assert(offsetof(_tagAudioRawFormat, uReserved1) == 20, "reserved 16-bit at 20");
static_assert(offsetof(_tagAudioRawFormat, uReserved2) == 22, "reserved 8-bit at 22");
static_assert(sizeof(_tagVideoRawFormat) == 32, "video raw format is 32 bytes");
static_assert(offsetof(_tagVideoRawFormat, fFrameRate) == 12, "fFrameRate at 12");
static_assert(offsetof(_tagVideoRawFormat, uReserved1) == 16, "reserved 64-bit at 16");
static_assert(offsetof(_tagVideoRawFormat, uReserved2) == 24, "reserved bytes at 24");
static_assert(sizeof(_tagInputMediaDataConfig) == 12, "input media data config is 12 bytes");

} // namespace zeq
