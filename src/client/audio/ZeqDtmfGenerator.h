#pragma once
#include <cstdint>

namespace zeq {

// The state of the two fixed-point oscillators of a DTMF key: y[n-2] and
// y[n-1] of the low and the high tone.
struct DtmfOscillators {
    int16_t sLow2 = 0;
    int16_t sLow1 = 0;
    int16_t sHigh2 = 0;
    int16_t sHigh1 = 0;
};

inline constexpr int16_t kDtmfMaxVolume = 36;
inline constexpr int kDtmfMaxKey = 15;

// The samples of a key at `rate` and `durationMs` (0: a tenth of a second),
// as the generator counts them; 0 for a rate it does not know.
[[nodiscard]] uint32_t DtmfFix_sampleCount(uint32_t rate, uint16_t durationMs);

// Steps both oscillators `samples` times and writes the attenuated sum; the
// low tone sits 3 dB under the high one. `volume` is clamped into 0..36.
void DtmfFix_generateSignal(int16_t lowCoef, int16_t highCoef, int16_t* out, uint16_t samples, int16_t volume,
                            DtmfOscillators& state);

// Fills `out` with DtmfFix_sampleCount(rate, durationMs) samples of `key`;
// with `reset` each oscillator that the key selects restarts. -1, nothing
// written, for an unknown rate; 0 otherwise. A key above 15 selects no
// frequency and is written as silence.
[[nodiscard]] int DtmfFix_generate(int16_t* out, int key, int16_t volume, uint32_t rate, uint16_t durationMs,
                                   bool reset, DtmfOscillators& state);

} // namespace zeq
