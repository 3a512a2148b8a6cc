#pragma once
#include <cstdint>

// Sample conversion and power measurement of the audio engine. Counts are
// samples; null pointers or a count of 0 do nothing.

// 16-bit samples to floats in -1.0 .. 1.0 (divided by 32768).
void ShortToFloat(const int16_t* input, float* output, unsigned count);
// Floats to 16-bit samples: × 32768, rounded to the nearest, limited to
// -32768 .. 32767.
void FloatToShort(const float* input, int16_t* output, unsigned count);

// The power of a block in dB relative to a full-scale value `reference`:
// 10 × log10(mean square / reference²), never below -127.0 (also for
// silence, an empty block or a reference that is not positive).
float GetPowerdB(const float* samples, unsigned count, float reference);
float GetPowerdBShort(const int16_t* samples, unsigned count, float reference);

// The floor GetPowerdB and GetPowerdBShort answer for silence.
constexpr float kTavPowerFloorDb = -127.0f;
