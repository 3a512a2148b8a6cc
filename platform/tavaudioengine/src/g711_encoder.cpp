/*
 * Puts the two G.711 block encoders behind the common encoder interface, with the law fixed when
 * the encoder is made.
 */
#include "send_codec.h"
#include "tavaudioengine/G711Codec.h"

namespace tavaudioengine {
namespace detail {

namespace {
class CG711Encoder : public CAudioEncoder {
public:
    explicit CG711Encoder(bool aLaw) : m_bALaw(aLaw) {}

    int Encode(const int16_t* pcm, size_t samples, uint8_t* out, size_t capacity) override
    {
        // Each sample becomes one byte, so `samples` is both the room needed and the result; too
        // little room encodes nothing.
        if (!pcm || !out || samples > capacity)
            return -1;
        if (m_bALaw)
            G711EncodeALawBlock(pcm, out, samples);
        else
            G711EncodeULawBlock(pcm, out, samples);
        return static_cast<int>(samples);
    }

private:
    const bool m_bALaw;
};
} // namespace

std::unique_ptr<CAudioEncoder> MakeG711Encoder(bool aLaw) { return std::make_unique<CG711Encoder>(aLaw); }

} // namespace detail
} // namespace tavaudioengine
