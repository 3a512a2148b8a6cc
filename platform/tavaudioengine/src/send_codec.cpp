/*
 * Turns a codec record into the settings an encoder runs with, and those settings into an encoder.
 * DescribeSendCodec starts from the defaults of DefaultSendCodec and overrides the frame size and,
 * for Opus, the bit rate. MakeEncoder then picks the factory by the payload type kept in those
 * settings.
 */
#include "send_codec.h"

#include "tavaudioengine/TavAEPayloadType.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr uint32_t kOpusMinBitRate = 6000;
constexpr uint32_t kOpusMaxBitRate = 510000;
constexpr uint32_t kOpusDefaultBitRate = 60000;

bool G711FrameOk(int32_t samples) { return samples >= 80 && samples <= 480 && samples % 80 == 0; }
// 1440 samples (30 ms at 48000 Hz) are refused although they are a multiple of 480.
bool OpusFrameOk(int32_t samples) { return samples == 480 || samples == 960 || samples == 1920 || samples == 2880; }
} // namespace

bool DefaultSendCodec(int32_t payloadType, SendCodec& out)
{
    // Filled locally, so a refused payload type leaves the caller's `out` untouched.
    SendCodec codec;
    codec.iPayloadType = payloadType;
    switch (payloadType) {
    case TAVAE_G711_ULAW:
    case TAVAE_G711_ALAW:
        codec.uRtpPayloadType = static_cast<uint8_t>(payloadType);
        codec.uRate = 8000;
        // 160 samples at 8000 Hz last 20 ms, as do the 960 at 48000 Hz below.
        codec.uFrameSamples = 160;
        codec.uBitRate = 64000;
        break;
    case TAVAE_OPUS:
        codec.uRtpPayloadType = 101; // dynamic
        codec.uRate = 48000;
        codec.uFrameSamples = 960;
        codec.uBitRate = kOpusDefaultBitRate;
        codec.uVersion = 1;
        break;
    default:
        return false;
    }
    out = codec;
    return true;
}

bool DescribeSendCodec(const TavAECodecInst& record, SendCodec& out)
{
    SendCodec codec;
    if (!DefaultSendCodec(record.pltype, codec))
        return false;
    if (record.plfreq != static_cast<int32_t>(codec.uRate) || record.channels > 1)
        return false;
    const bool opus = record.pltype == TAVAE_OPUS;
    if (!(opus ? OpusFrameOk(record.pacsize) : G711FrameOk(record.pacsize)))
        return false;
    codec.uFrameSamples = static_cast<uint32_t>(record.pacsize);
    // Without a positive rate the default stays; a rate of -1 cast to unsigned would be limited to
    // 510000. G.711 ignores the record's rate.
    if (opus && record.rate > 0) {
        const auto rate = static_cast<uint32_t>(record.rate);
        codec.uBitRate = rate < kOpusMinBitRate ? kOpusMinBitRate : rate > kOpusMaxBitRate ? kOpusMaxBitRate : rate;
    }
    out = codec;
    return true;
}

std::unique_ptr<CAudioEncoder> MakeEncoder(const SendCodec& codec)
{
    switch (codec.iPayloadType) {
    case TAVAE_G711_ULAW:
        return MakeG711Encoder(false);
    case TAVAE_G711_ALAW:
        return MakeG711Encoder(true);
    case TAVAE_OPUS:
        return MakeOpusEncoder(codec);
    default:
        return nullptr;
    }
}

} // namespace detail
} // namespace tavaudioengine
