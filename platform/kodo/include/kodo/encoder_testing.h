#pragma once
#include <cstdint>
#include <vector>

// Test controls of the kodo stand-in's source-channel encoder. Not for
// production callers.
namespace kodo {
namespace testing {

// Process-wide counts of what the source channels did with pictures.
struct EncoderCounts {
    uint64_t delivered = 0;    // pictures handed to DeliverImage
    uint64_t counted = 0;      // taken in count-only mode, not encoded
    uint64_t encoded = 0;      // frames the encoder produced and the RTP channel was given
    uint64_t dropped = 0;      // failures: not sending, no RTP channel, unknown raw type, no encoder for the codec
    uint64_t keyFrames = 0;    // IDR frames among the encoded ones
    uint64_t sendFailures = 0; // frames the RTP channel refused
    // Pictures left out because they came sooner than their layer's frame
    // interval after the last one encoded for it (by their timestamps);
    // not failures, so not among `dropped`.
    uint64_t rateDropped = 0;
};
EncoderCounts SourceEncoderCounts();
void ResetSourceEncoderCounts();

// With `on`, source channels count the pictures they are given and encode
// nothing (no frame reaches the RTP channel).
void SetSourceEncoderCountOnly(bool on);

// While `on`, encoders keep a copy of the last access unit they produced
// for LastEncodedAccessUnit (off by default: no copy per frame); either way
// the one kept is cleared.
void KeepLastEncodedAccessUnit(bool on);

// The last access unit an encoder produced (Annex B), its size and key flag,
// while KeepLastEncodedAccessUnit is on.
struct EncodedAccessUnit {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    bool key = false;
    uint32_t rtpTimestamp = 0;
    // The encoder ran in its screen-content mode (else camera video).
    bool screenContentCoding = false;
};
EncodedAccessUnit LastEncodedAccessUnit();

} // namespace testing
} // namespace kodo
