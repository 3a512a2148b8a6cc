/*
 * Wraps a mono libopus encoder behind the CAudioEncoder interface. MakeOpusEncoder creates the
 * encoder at the codec's rate, hands it to the wrapper and sets the bit rate before anyone can use
 * it. The setters pass their value to libopus as control requests, and libopus errors come back as
 * -1, or as false from ReadFEC.
 */
#include <opus.h>

#include "send_codec.h"

namespace tavaudioengine {
namespace detail {

namespace {
class COpusEncoder : public CAudioEncoder {
public:
    explicit COpusEncoder(OpusEncoder* encoder) : m_pEncoder(encoder) {}
    // The wrapper owns the encoder and frees it once here, which is why copying is deleted.
    ~COpusEncoder() override { opus_encoder_destroy(m_pEncoder); }
    COpusEncoder(const COpusEncoder&) = delete;
    COpusEncoder& operator=(const COpusEncoder&) = delete;

    int Encode(const int16_t* pcm, size_t samples, uint8_t* out, size_t capacity) override
    {
        if (!pcm || !out || capacity == 0)
            return -1;
        // With one channel, the count per channel that libopus expects equals the total number of
        // samples.
        const int written =
            opus_encode(m_pEncoder, pcm, static_cast<int>(samples), out, static_cast<opus_int32>(capacity));
        return written < 0 ? -1 : written;
    }

    int SetBitRate(uint32_t bitsPerSecond) override
    {
        return opus_encoder_ctl(m_pEncoder, OPUS_SET_BITRATE(static_cast<opus_int32>(bitsPerSecond))) == OPUS_OK ? 0
                                                                                                                 : -1;
    }

    int SetVBR(bool enable) override { return Ctl(OPUS_SET_VBR(enable ? 1 : 0)); }
    int SetInbandFEC(bool enable) override { return Ctl(OPUS_SET_INBAND_FEC(enable ? 1 : 0)); }
    int SetExpectedLoss(uint32_t percent) override
    {
        return Ctl(OPUS_SET_PACKET_LOSS_PERC(static_cast<opus_int32>(percent)));
    }
    bool ReadFEC(int& enabled, int& lossPercent) override
    {
        opus_int32 fec = 0;
        opus_int32 loss = 0;
        // Both values are read into locals first, so a failure of either request leaves the
        // caller's variables unchanged.
        if (Ctl(OPUS_GET_INBAND_FEC(&fec)) != 0 || Ctl(OPUS_GET_PACKET_LOSS_PERC(&loss)) != 0)
            return false;
        enabled = fec;
        lossPercent = loss;
        return true;
    }
    int SetBandwidthForRate(uint32_t sampleRate) override
    {
        // Picks the narrowest Opus bandwidth that still covers the given sample rate: 16000 gives
        // wideband, 16001 gives superwideband, and anything above 24000 keeps fullband. It is set
        // as a maximum, so the encoder may still choose less.
        opus_int32 bandwidth = OPUS_BANDWIDTH_FULLBAND;
        if (sampleRate <= 8000)
            bandwidth = OPUS_BANDWIDTH_NARROWBAND;
        else if (sampleRate <= 12000)
            bandwidth = OPUS_BANDWIDTH_MEDIUMBAND;
        else if (sampleRate <= 16000)
            bandwidth = OPUS_BANDWIDTH_WIDEBAND;
        else if (sampleRate <= 24000)
            bandwidth = OPUS_BANDWIDTH_SUPERWIDEBAND;
        return Ctl(OPUS_SET_MAX_BANDWIDTH(bandwidth));
    }

    // Told it carries music, the encoder codes it as music; otherwise it
    // decides by what it hears.
    int SetMusicSignal(bool music) override { return Ctl(OPUS_SET_SIGNAL(music ? OPUS_SIGNAL_MUSIC : OPUS_AUTO)); }

private:
    // The OPUS_SET and OPUS_GET macros expand to a request number and its argument, which arrive
    // here as separate parameters.
    template <class... Args>
    int Ctl(int request, Args... args)
    {
        return opus_encoder_ctl(m_pEncoder, request, args...) == OPUS_OK ? 0 : -1;
    }

    OpusEncoder* m_pEncoder;
};
} // namespace

std::unique_ptr<CAudioEncoder> MakeOpusEncoder(const SendCodec& codec)
{
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(static_cast<opus_int32>(codec.uRate), 1, OPUS_APPLICATION_VOIP, &error);
    if (!encoder || error != OPUS_OK)
        return nullptr;
    // From here the wrapper owns the encoder, so the early return below also destroys it.
    auto made = std::make_unique<COpusEncoder>(encoder);
    if (made->SetBitRate(codec.uBitRate) != 0)
        return nullptr;
    return made;
}

} // namespace detail
} // namespace tavaudioengine
