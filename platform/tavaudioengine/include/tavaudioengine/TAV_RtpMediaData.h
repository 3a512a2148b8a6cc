#pragma once
#include <cstddef>
#include <cstdint>

// The engine's own data of an encoded packet (16 bytes, little-endian):
// the capture time of the packet's first sample in microseconds of the
// utility framework's clock, the number of the frame since its channel
// started capturing, and the frame's duration in milliseconds.
struct TavAERtpEngineData {
    uint8_t bytes[16];

    uint64_t CaptureTimeUs() const { return Get(0, 8); }
    uint32_t FrameNumber() const { return static_cast<uint32_t>(Get(8, 4)); }
    uint32_t FrameDurationMs() const { return static_cast<uint32_t>(Get(12, 4)); }
    void SetCaptureTimeUs(uint64_t value) { Put(0, 8, value); }
    void SetFrameNumber(uint32_t value) { Put(8, 4, value); }
    void SetFrameDurationMs(uint32_t value) { Put(12, 4, value); }

private:
    uint64_t Get(size_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        return value;
    }
    void Put(size_t at, size_t width, uint64_t value)
    {
        for (size_t i = 0; i < width; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
};
static_assert(sizeof(TavAERtpEngineData) == 16, "the engine's packet data is 16 bytes");

// The engine's description of one encoded packet, handed to the channel's
// transport (ITavAeTransport::SendPacket) and valid during that call only.
struct TAV_RtpMediaData {
    int32_t iChannelId;      // 0   the channel that encoded the packet
    uint32_t uPacketTimeMs;  // 4   capture time of the first sample, clock ms
    uint32_t uRtpTimestamp;  // 8   samples at the codec's RTP clock
    uint8_t bTalkSpurtStart; // 12  1 on the first packet after capture started
    uint8_t uReserved13[3];
    uint32_t uPayloadLength; // 16  payload bytes
    uint8_t uReserved20[4];
    const uint8_t* pPayload; // 24  the encoded frame
    uint32_t uFrameSamples;  // 32  samples of the frame at the RTP clock
    uint8_t ePayloadType;    // 36  TAVAE_AUDIO_PAYLOAD_TYPE of the codec
    uint8_t uReserved37[3];
    uint32_t uEncodeRate; // 40  sample rate the encoder ran at
    uint8_t uReserved44[12];
    uint32_t uSsrc; // 56  the channel's synchronisation source
    uint8_t uReserved60[25];
    uint8_t bVoiceActive;    // 85  1 when the frame holds more than silence
    uint8_t uRtpPayloadType; // 86  the RTP payload type the engine proposes
    uint8_t uReserved87;
    TavAERtpEngineData engine; // 88  capture time in microseconds and more
    uint8_t uReserved104[21];
    uint8_t uAudioLevel; // 125 level of the frame, 0 to 127 dB below full scale
    uint8_t uReserved126[2];
};
static_assert(sizeof(TAV_RtpMediaData) == 128, "the packet description is 128 bytes");
static_assert(offsetof(TAV_RtpMediaData, uPacketTimeMs) == 4, "packet time at 4");
static_assert(offsetof(TAV_RtpMediaData, uRtpTimestamp) == 8, "RTP timestamp at 8");
static_assert(offsetof(TAV_RtpMediaData, bTalkSpurtStart) == 12, "flag at 12");
static_assert(offsetof(TAV_RtpMediaData, uPayloadLength) == 16, "payload length at 16");
static_assert(offsetof(TAV_RtpMediaData, pPayload) == 24, "payload at 24");
static_assert(offsetof(TAV_RtpMediaData, ePayloadType) == 36, "engine payload type at 36");
static_assert(offsetof(TAV_RtpMediaData, uSsrc) == 56, "SSRC at 56");
static_assert(offsetof(TAV_RtpMediaData, bVoiceActive) == 85, "voice activity at 85");
static_assert(offsetof(TAV_RtpMediaData, uRtpPayloadType) == 86, "RTP payload type at 86");
static_assert(offsetof(TAV_RtpMediaData, engine) == 88, "engine data at 88 to 103");
static_assert(offsetof(TAV_RtpMediaData, uAudioLevel) == 125, "audio level at 125");
