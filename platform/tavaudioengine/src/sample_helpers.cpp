#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
// limits are whole numbers). Within the limits rounding half away from zero
// is the truncation of the value plus the largest float below one half, with
// the value's sign: the sum is exact or rounds to the nearest, and so never
// crosses a whole number that the exact rounding would not (checked for all
// 2^32 inputs against truncation plus one step where the dropped part is at
// least a half). A NaN becomes silence rather than an undefined conversion.
namespace {
constexpr float kBelowHalf = 0.49999997f;
static_assert(kBelowHalf < 0.5f && kBelowHalf + 0x1p-25f == 0.5f, "the float just below one half");

inline int16_t ShortFromFloat(float input)
{
    float scaled = input * kShortScale;
    scaled = scaled == scaled ? scaled : 0.0f;
    scaled = scaled < -32768.0f ? -32768.0f : scaled;
    scaled = scaled > 32767.0f ? 32767.0f : scaled;
    return static_cast<int16_t>(static_cast<int32_t>(scaled + std::copysign(kBelowHalf, scaled)));
}

#if defined(__SSE2__)
// The same steps eight samples at a time. g++ turns the plain loop into
// vector code that converts every branch of the limits and selects among
// the results, several times the work of these few instructions; the
// limits in this operand order keep the plain comparisons' answers, and the
// values are whole numbers within 16 bits by the time they are packed.
unsigned ShortsFromFloatsSse2(const float* input, int16_t* output, unsigned count)
{
    const __m128 scale = _mm_set1_ps(kShortScale);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 belowHalf = _mm_set1_ps(kBelowHalf);
    const auto rounded = [&](const float* at) {
        __m128 scaled = _mm_mul_ps(_mm_loadu_ps(at), scale);
        scaled = _mm_and_ps(scaled, _mm_cmpeq_ps(scaled, scaled));
        scaled = _mm_min_ps(high, _mm_max_ps(low, scaled));
        const __m128 bias = _mm_or_ps(_mm_and_ps(scaled, sign), belowHalf);
        return _mm_cvttps_epi32(_mm_add_ps(scaled, bias));
    };
    unsigned i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i packed = _mm_packs_epi32(rounded(input + i), rounded(input + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), packed);
    }
    return i;
}

// The sum of the squares of `count` (a multiple of 8) samples. Each pair of
// squares is at most 2^31, which fits 32 bits without a sign: read so, and
// added up in 64 bits, the sum is exact.
uint64_t SumOfSquaresSse2(const int16_t* samples, unsigned count)
{
    __m128i sums = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (unsigned i = 0; i < count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        const __m128i pairs = _mm_madd_epi16(v, v);
        sums = _mm_add_epi64(sums, _mm_unpacklo_epi32(pairs, zero));
        sums = _mm_add_epi64(sums, _mm_unpackhi_epi32(pairs, zero));
    }
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums);
    return lanes[0] + lanes[1];
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same exact sum sixteen samples at a time where the processor has AVX2.
__attribute__((target("avx2"))) uint64_t SumOfSquaresAvx2(const int16_t* samples, unsigned count)
{
    __m256i sums = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    for (unsigned i = 0; i < count; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
        const __m256i pairs = _mm256_madd_epi16(v, v);
        sums = _mm256_add_epi64(sums, _mm256_unpacklo_epi32(pairs, zero));
        sums = _mm256_add_epi64(sums, _mm256_unpackhi_epi32(pairs, zero));
    }
    uint64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sums);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#define TAV_SAMPLES_AVX2 1
#endif
} // namespace

void FloatToShort(const float* input, int16_t* output, unsigned count)
{
    if (!input || !output)
        return;
    unsigned i = 0;
#if defined(__SSE2__)
    i = ShortsFromFloatsSse2(input, output, count);
#endif
    for (; i < count; ++i)
        output[i] = ShortFromFloat(input[i]);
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
    unsigned i = 0;
    uint64_t sum = 0;
#if defined(TAV_SAMPLES_AVX2)
    if (HasAvx2()) {
        i = count / 16 * 16;
        sum = SumOfSquaresAvx2(samples, i);
    }
#endif
#if defined(__SSE2__)
    const unsigned wide = i + (count - i) / 8 * 8;
    sum += SumOfSquaresSse2(samples + i, wide - i);
    i = wide;
#endif
    for (; i < count; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(samples[i]) * samples[i]);
    return PowerFromSum(static_cast<double>(sum), count, reference);
}
