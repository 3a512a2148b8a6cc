#include "audio_decoder.h"

#include <opus.h>

#include <algorithm>
#include <cstring>

#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr uint32_t kNarrowClock = 8000;
constexpr uint32_t kOpusClock = 48000;
constexpr size_t kOpusConcealStep = 120; // Opus conceals in steps of 2.5 ms
// The encoder's look-ahead, which a stream's decoder skips at its start
// (the pre-skip of an Opus stream made by libopus at 48 kHz): every frame
// it decodes holds audio captured 6.5 ms before the frame's timestamp.
constexpr uint32_t kOpusPreSkip = 312;

void Silence(int16_t* out, size_t samples) { std::fill(out, out + samples, int16_t{0}); }

// The SILK layer of an Opus frame codes a voice-activity bit per SILK frame
// and then the redundancy flag as the first bits of its range-coded data.
bool OpusHasInBandFEC(const uint8_t* payload, size_t length)
{
    const uint8_t config = payload[0] >> 3;
    if (config >= 16) // CELT only
        return false;
    // SILK only: 10 and 20 ms frames hold one SILK frame, 40 ms two and
    // 60 ms three; hybrid frames hold one.
    const unsigned size = config & 3u;
    const unsigned silkFrames = config < 12 && size >= 2 ? size : 1u;
    const unsigned char* frames[48];
    opus_int16 sizes[48];
    const int count = opus_packet_parse(payload, static_cast<opus_int32>(length), nullptr, frames, sizes, nullptr);
    if (count <= 0 || sizes[0] == 0)
        return false;
    return ((frames[0][0] >> (7 - silkFrames)) & 1) != 0;
}

class CG711Decoder : public CAudioDecoder {
public:
    explicit CG711Decoder(bool aLaw) : m_bALaw(aLaw) {}

    int Decode(const uint8_t* payload, size_t length, int16_t* out, size_t capacity) override
    {
        if (!payload || !out || length > capacity)
            return -1;
        if (m_bALaw)
            G711DecodeALawBlock(payload, out, length);
        else
            G711DecodeULawBlock(payload, out, length);
        return static_cast<int>(length);
    }
    bool Conceal(int16_t* out, size_t samples) override
    {
        Silence(out, samples);
        return false;
    }

private:
    const bool m_bALaw;
};

class CSilenceDecoder : public CAudioDecoder {
public:
    int Decode(const uint8_t*, size_t, int16_t*, size_t) override { return 0; }
    bool Conceal(int16_t* out, size_t samples) override
    {
        Silence(out, samples);
        return false;
    }
};

class COpusDecoder : public CAudioDecoder {
public:
    explicit COpusDecoder(OpusDecoder* decoder) : m_pDecoder(decoder) {}
    ~COpusDecoder() override { opus_decoder_destroy(m_pDecoder); }
    COpusDecoder(const COpusDecoder&) = delete;
    COpusDecoder& operator=(const COpusDecoder&) = delete;

    int Decode(const uint8_t* payload, size_t length, int16_t* out, size_t capacity) override
    {
        if (!payload || !out || length == 0)
            return -1;
        const int n = opus_decode(m_pDecoder, payload, static_cast<opus_int32>(length), out,
                                  static_cast<int>(std::min(capacity, kMaxDecodedFrame)), 0);
        return n < 0 ? -1 : n;
    }
    // Opus conceals whole steps of 2.5 ms; the rest of the request is
    // silence.
    bool Conceal(int16_t* out, size_t samples) override
    {
        const size_t steps = std::min(samples, kMaxDecodedFrame) / kOpusConcealStep * kOpusConcealStep;
        int n = 0;
        if (steps > 0)
            n = opus_decode(m_pDecoder, nullptr, 0, out, static_cast<int>(steps), 0);
        const size_t done = n > 0 ? static_cast<size_t>(n) : 0;
        Silence(out + done, samples - done);
        return done > 0;
    }
    uint32_t LookaheadTicks() const override { return kOpusPreSkip; }

private:
    OpusDecoder* m_pDecoder;
};
} // namespace

bool InspectPayload(int32_t payloadType, const uint8_t* payload, size_t length, PayloadFacts& out)
{
    out = PayloadFacts{};
    switch (payloadType) {
    case TAVAE_G711_ULAW:
    case TAVAE_G711_ALAW:
        if (!payload || length == 0 || length > kMaxDecodedFrame)
            return false;
        out.uClock = kNarrowClock;
        out.uFrameTicks = static_cast<uint32_t>(length);
        out.bVoice = true;
        return true;
    case TAVAE_OPUS: {
        if (!payload || length == 0)
            return false;
        const int samples = opus_packet_get_nb_samples(payload, static_cast<opus_int32>(length), kOpusClock);
        if (samples <= 0 || static_cast<size_t>(samples) > kMaxDecodedFrame)
            return false;
        out.uClock = kOpusClock;
        out.uFrameTicks = static_cast<uint32_t>(samples);
        out.bVoice = true;
        out.bInBandFEC = OpusHasInBandFEC(payload, length);
        return true;
    }
    case TAVAE_CN:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<CAudioDecoder> MakeDecoder(int32_t payloadType)
{
    switch (payloadType) {
    case TAVAE_G711_ULAW:
        return std::make_unique<CG711Decoder>(false);
    case TAVAE_G711_ALAW:
        return std::make_unique<CG711Decoder>(true);
    case TAVAE_CN:
        return std::make_unique<CSilenceDecoder>();
    case TAVAE_OPUS: {
        int error = OPUS_OK;
        OpusDecoder* decoder = opus_decoder_create(static_cast<opus_int32>(kOpusClock), 1, &error);
        if (!decoder || error != OPUS_OK)
            return nullptr;
        return std::make_unique<COpusDecoder>(decoder);
    }
    default:
        return nullptr;
    }
}

} // namespace detail
} // namespace tavaudioengine
