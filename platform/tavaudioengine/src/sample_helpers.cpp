#include <algorithm>
#include <cmath>

#include "tavaudioengine/AudioSampleHelpers.h"

namespace {
constexpr float kShortScale = 32768.0f;

float PowerFromSum(double sum, unsigned count, float reference)
{
    if (!(reference > 0.0f))
        return kTavPowerFloorDb;
    const double ratio = sum / count / (static_cast<double>(reference) * reference);
    if (!(ratio > 0.0))
        return kTavPowerFloorDb;
    return std::max(kTavPowerFloorDb, static_cast<float>(10.0 * std::log10(ratio)));
}

template <class Sample>
float PowerdB(const Sample* samples, unsigned count, float reference)
{
    if (!samples || count == 0 || !(reference > 0.0f))
        return kTavPowerFloorDb;
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        const double v = static_cast<double>(samples[i]);
        sum += v * v;
    }
    return PowerFromSum(sum, count, reference);
}
} // namespace

void ShortToFloat(const int16_t* input, float* output, unsigned count)
{
    if (!input || !output)
        return;
    for (unsigned i = 0; i < count; ++i)
        output[i] = static_cast<float>(input[i]) / kShortScale;
}

// Limiting before rounding gives what rounding before limiting gives (the
// limits are whole numbers), and within the limits rounding half away from
// zero is the truncation plus one step where the dropped part is at least a
// half: all of it plain arithmetic that the compiler turns into vector code.
void FloatToShort(const float* input, int16_t* output, unsigned count)
{
    if (!input || !output)
        return;
    for (unsigned i = 0; i < count; ++i) {
        float scaled = input[i] * kShortScale;
        // A NaN becomes silence rather than an undefined conversion.
        scaled = scaled == scaled ? scaled : 0.0f;
        scaled = scaled < -32768.0f ? -32768.0f : scaled;
        scaled = scaled > 32767.0f ? 32767.0f : scaled;
        const int32_t whole = static_cast<int32_t>(scaled);
        const float rest = scaled - static_cast<float>(whole);
        output[i] = static_cast<int16_t>(whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0));
    }
}

float GetPowerdB(const float* samples, unsigned count, float reference) { return PowerdB(samples, count, reference); }

// Squares of 16-bit samples are whole numbers, and so is their sum as long
// as it stays below 2^53 (about 8 million full-scale samples): summed as
// integers, which vectorises, they give the figure the sum in double gives.
float GetPowerdBShort(const int16_t* samples, unsigned count, float reference)
{
    constexpr unsigned kExactCount = 1u << 22;
    if (!samples || count == 0 || count > kExactCount)
        return PowerdB(samples, count, reference);
    int64_t sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum += static_cast<int32_t>(samples[i]) * samples[i];
    return PowerFromSum(static_cast<double>(sum), count, reference);
}
