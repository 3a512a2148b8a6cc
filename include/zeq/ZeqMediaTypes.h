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
    ZeqMediaFormatAudioWav = 1, // PCM read from a WAV file, with a _tagAudioRawFormat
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
    int32_t eRawType; // 1: linear PCM
    int32_t iChannels;
    int32_t iSampleRate;
    int32_t iBitsPerSample;
    uint32_t iAudioCsi;  // contributing-source id
    uint16_t uReserved1; // carried unchanged
    uint8_t uReserved2;  // carried unchanged
    uint8_t uPadding;
};

struct _tagVideoRawFormat {
    int32_t eRawType; // a ZeqVideoRawType
    int32_t iWidth;
    int32_t iHeight;
    float fFrameRate;
    uint64_t uReserved1;   // carried unchanged
    uint8_t uReserved2[8]; // carried unchanged
};

// A raw picture with its plane layout: the format block of video sample
// packages. Offsets of planes are from the start of the data block.
struct _tagVideoRawFormatWithStride {
    _tagVideoRawFormat stVideoRawFormat;
    int32_t iPlaneFirst; // 0 in packages
    int32_t iStride;     // row stride of packed layouts
    uint8_t bPlaneFlag;  // planar layout: offsets and strides are set
    uint8_t uReserved1[3];
    uint32_t uPlaneCount; // at most 4
    int32_t iPlaneOffset[4];
    int32_t iPlaneStride[4];
    uint32_t uAspect[2]; // both 1 when the picture reports none
    uint8_t bAspectFlag;
    uint8_t uReserved2[3];
    uint8_t aSampleEntries[4][16]; // carried unchanged from the picture
    uint32_t uMaskWidth;
    uint32_t uMaskHeight;
    uint32_t uMaskStride;
    uint32_t uMaskBitsPerPixel; // 8
    uint8_t uReserved3[4];
};

// One region of a picture in which a person was found, in pixels.
struct _tagVideoROI {
    int32_t iX;
    int32_t iY;
    int32_t iWidth;
    int32_t iHeight;
};

// Where and how one stream's pictures appear in a renderer's window; the
// fields are the video engine renderer's and travel unchanged.
struct _tagRenderPicInfo {
    uint32_t uStreamId;
    int32_t iZOrder;
    float fLeft;
    float fTop;
    float fRight;
    float fBottom;
    uint32_t uFlags;
    uint32_t uReserved;
};

struct _tagRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct _tagInputMediaDataConfig {
    int32_t loopCount; // negative is invalid
    int32_t mixType;
    int32_t inputDataMode; // 0..2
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
static_assert(sizeof(_tagVideoRawFormatWithStride) == 176, "video raw format with stride is 176 bytes");
static_assert(offsetof(_tagVideoRawFormatWithStride, iPlaneFirst) == 32, "plane layout at 32");
static_assert(offsetof(_tagVideoRawFormatWithStride, iStride) == 36, "row stride at 36");
static_assert(offsetof(_tagVideoRawFormatWithStride, bPlaneFlag) == 40, "plane flag at 40");
static_assert(offsetof(_tagVideoRawFormatWithStride, uPlaneCount) == 44, "plane count at 44");
static_assert(offsetof(_tagVideoRawFormatWithStride, iPlaneOffset) == 48, "plane offsets at 48");
static_assert(offsetof(_tagVideoRawFormatWithStride, iPlaneStride) == 64, "plane strides at 64");
static_assert(offsetof(_tagVideoRawFormatWithStride, uAspect) == 80, "value pair at 80");
static_assert(offsetof(_tagVideoRawFormatWithStride, bAspectFlag) == 88, "pair flag at 88");
static_assert(offsetof(_tagVideoRawFormatWithStride, aSampleEntries) == 92, "entries at 92");
static_assert(offsetof(_tagVideoRawFormatWithStride, uMaskWidth) == 156, "mask width at 156");
static_assert(offsetof(_tagVideoRawFormatWithStride, uMaskHeight) == 160, "mask height at 160");
static_assert(offsetof(_tagVideoRawFormatWithStride, uMaskStride) == 164, "mask stride at 164");
static_assert(offsetof(_tagVideoRawFormatWithStride, uMaskBitsPerPixel) == 168, "mask bits at 168");
static_assert(sizeof(_tagVideoROI) == 16, "people-focus regions are 16 bytes");
static_assert(sizeof(_tagRenderPicInfo) == 32, "render picture records are 32 bytes");
static_assert(sizeof(_tagRect) == 16, "rectangles are 16 bytes");

} // namespace zeq
