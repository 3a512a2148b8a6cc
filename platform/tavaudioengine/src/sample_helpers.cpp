#include <algorithm>
#include <cmath>

#include "tavaudioengine/AudioSampleHelpers.h"

namespace {
constexpr float kShortScale = 32768.0f;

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
    const double ratio = sum / count / (static_cast<double>(reference) * reference);
    if (!(ratio > 0.0))
        return kTavPowerFloorDb;
    return std::max(kTavPowerFloorDb, static_cast<float>(10.0 * std::log10(ratio)));
}
} // namespace

void ShortToFloat(const int16_t* input, float* output, unsigned count)
{
    if (!input || !output)
        return;
    for (unsigned i = 0; i < count; ++i)
        output[i] = static_cast<float>(input[i]) / kShortScale;
}

void FloatToShort(const float* input, int16_t* output, unsigned count)
{
    if (!input || !output)
        return;
    for (unsigned i = 0; i < count; ++i) {
        // A NaN becomes silence rather than an undefined conversion.
        const float scaled = std::isnan(input[i]) ? 0.0f : std::round(input[i] * kShortScale);
        output[i] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}

float GetPowerdB(const float* samples, unsigned count, float reference) { return PowerdB(samples, count, reference); }

float GetPowerdBShort(const int16_t* samples, unsigned count, float reference)
{
    return PowerdB(samples, count, reference);
}
