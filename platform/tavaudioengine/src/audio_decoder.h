#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavaudioengine {
namespace detail {

// What a received payload is, before it is buffered.
struct PayloadFacts {
    uint32_t uClock = 0;      // RTP clock of the codec
    uint32_t uFrameTicks = 0; // samples of the frame at that clock, 0 when the payload does not say
    bool bVoice = false;      // decoded audio, not comfort noise
    bool bInBandFEC = false;  // the frame carries redundancy for the one before it
};

// True for a payload the stand-in decodes: G.711 u-law and A-law (8000 Hz,
// one byte per sample), Opus (48000 Hz, a well-formed packet of at most
// 120 ms) and comfort noise (played as silence, its frame length unknown).
bool InspectPayload(int32_t payloadType, const uint8_t* payload, size_t length, PayloadFacts& out);

// Decodes the frames of one codec at its RTP clock, mono.
class CAudioDecoder {
public:
    virtual ~CAudioDecoder() = default;
    // One frame into `out` (room for `capacity` samples); the samples
    // written, or -1.
    virtual int Decode(const uint8_t* payload, size_t length, int16_t* out, size_t capacity) = 0;
    // `samples` of audio in place of a missing frame; true when the codec
    // concealed it itself, false when `out` holds silence.
    virtual bool Conceal(int16_t* out, size_t samples) = 0;
    // Samples at the codec clock by which a decoded frame lags the audio
    // the sender captured for it: the codec's look-ahead, 0 for a codec
    // without one.
    virtual uint32_t LookaheadTicks() const { return 0; }
};

// The largest frame a decoder writes: 120 ms at 48000 Hz.
constexpr size_t kMaxDecodedFrame = 5760;

// Null for a payload type the stand-in cannot decode or a decoder that
// cannot be made. Comfort noise has a decoder of silence.
std::unique_ptr<CAudioDecoder> MakeDecoder(int32_t payloadType);

} // namespace detail
} // namespace tavaudioengine
