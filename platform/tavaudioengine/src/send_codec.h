#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tavaudioengine/TavAECodecInst.h"

namespace tavaudioengine {
namespace detail {

// A codec the stand-in encodes, as a channel runs it.
struct SendCodec {
    int32_t iPayloadType = -1; // TAVAE_AUDIO_PAYLOAD_TYPE
    uint8_t uRtpPayloadType = 0;
    uint32_t uRate = 0;         // encoder rate, also the RTP clock
    uint32_t uFrameSamples = 0; // samples per frame
    uint32_t uBitRate = 0;      // bits per second
    uint8_t uVersion = 0;

    uint32_t FrameDurationUs() const { return static_cast<uint32_t>(uint64_t{uFrameSamples} * 1000000 / uRate); }
};

// The send codec a record describes: true for G.711 u-law and A-law at
// 8000 Hz and Opus at 48000 Hz with frames of 10 to 60 ms that the codec
// allows.
bool DescribeSendCodec(const TavAECodecInst& record, SendCodec& out);
// What the stand-in's encoder of a payload type runs with by default:
// false for a codec it cannot encode.
bool DefaultSendCodec(int32_t payloadType, SendCodec& out);

// Encodes frames of one codec.
class CAudioEncoder {
public:
    virtual ~CAudioEncoder() = default;
    // One frame of the codec's size; the bytes written, or -1.
    virtual int Encode(const int16_t* pcm, size_t samples, uint8_t* out, size_t capacity) = 0;
    // 0, or -1 when the codec has no bit rate to change or refuses it.
    virtual int SetBitRate(uint32_t /*bitsPerSecond*/) { return -1; }
    // Encoder behaviour a channel was told; -1 where the codec has none.
    virtual int SetVBR(bool /*enable*/) { return -1; }
    // A codec without in-band FEC refuses it on and is always off.
    virtual int SetInbandFEC(bool enable) { return enable ? -1 : 0; }
    // The packet loss, in percent, that in-band FEC is to cover.
    virtual int SetExpectedLoss(uint32_t percent) { return percent ? -1 : 0; }
    // The encoder's own FEC switch and expected loss; false where the codec
    // has none.
    virtual bool ReadFEC(int& /*enabled*/, int& /*lossPercent*/) { return false; }
    // The audio bandwidth that a signal sampled at `sampleRate` carries.
    virtual int SetBandwidthForRate(uint32_t /*sampleRate*/) { return -1; }
    // Whether the signal is music rather than speech; a codec that codes
    // both alike has nothing to change.
    virtual int SetMusicSignal(bool /*music*/) { return 0; }
};

// Null when the encoder cannot be made.
std::unique_ptr<CAudioEncoder> MakeEncoder(const SendCodec& codec);
std::unique_ptr<CAudioEncoder> MakeG711Encoder(bool aLaw);
std::unique_ptr<CAudioEncoder> MakeOpusEncoder(const SendCodec& codec);

} // namespace detail
} // namespace tavaudioengine
