#include "tavaudioengine/AudioMixerImpl.h"

#include <algorithm>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAV_MIXER_AVX 1
#endif

namespace {

float Limit(float sum) { return std::clamp(sum, -1.0f, 1.0f); }

#if defined(__SSE2__)
// The sum limited four samples at a time: in this operand order the vector
// maximum and minimum give what the comparisons of std::clamp give (a NaN
// sum stays NaN, -0.0 stays -0.0), which g++ would otherwise turn into
// masks and selections.
inline __m128 LimitFour(__m128 sum) { return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(-1.0f), sum)); }

inline __m128 Load(const float* input, unsigned s) { return input ? _mm_loadu_ps(input + s) : _mm_setzero_ps(); }

// The samples of up to four inputs (a missing one is null) from `s` on,
// summed in input order starting from 0, as the plain loops below do; the
// samples the vectors do not cover are left to them. Returns where it
// stopped.
unsigned MixFewSse2(const float* a, const float* b, const float* c, const float* d, float* output, unsigned s,
                    unsigned n)
{
    for (; s + 4 <= n; s += 4) {
        __m128 sum = _mm_add_ps(_mm_setzero_ps(), Load(a, s));
        if (b)
            sum = _mm_add_ps(sum, Load(b, s));
        if (c)
            sum = _mm_add_ps(sum, Load(c, s));
        if (d)
            sum = _mm_add_ps(sum, Load(d, s));
        _mm_storeu_ps(output + s, LimitFour(sum));
    }
    return s;
}
#endif

#if defined(TAV_MIXER_AVX)
// Four inputs eight samples at a time where the processor has AVX: the same
// additions in the same order and the same limits, so the same bits as the
// narrower loops. Returns the samples done.
__attribute__((target("avx"))) unsigned MixFourAvx(const float* a, const float* b, const float* c, const float* d,
                                                   float* output, unsigned n)
{
    const __m256 low = _mm256_set1_ps(-1.0f);
    const __m256 high = _mm256_set1_ps(1.0f);
    unsigned s = 0;
    for (; s + 8 <= n; s += 8) {
        __m256 sum = _mm256_add_ps(_mm256_setzero_ps(), _mm256_loadu_ps(a + s));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(b + s));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(c + s));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(d + s));
        _mm256_storeu_ps(output + s, _mm256_min_ps(high, _mm256_max_ps(low, sum)));
    }
    return s;
}

bool HasAvx()
{
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

// Up to four inputs mixed and limited in one pass; each sample sums its
// inputs in input order, starting from 0.
void MixFew(float* const* inputs, unsigned count, float* output, unsigned n)
{
    const float* a = count > 0 ? inputs[0] : nullptr;
    const float* b = count > 1 ? inputs[1] : nullptr;
    const float* c = count > 2 ? inputs[2] : nullptr;
    const float* d = count > 3 ? inputs[3] : nullptr;
    unsigned s = 0;
#if defined(TAV_MIXER_AVX)
    if (count == 4 && HasAvx())
        s = MixFourAvx(a, b, c, d, output, n);
#endif
#if defined(__SSE2__)
    if (count > 0)
        s = MixFewSse2(a, b, c, d, output, s, n);
#endif
    switch (count) {
    case 4:
        for (; s < n; ++s)
            output[s] = Limit((((0.0f + a[s]) + b[s]) + c[s]) + d[s]);
        return;
    case 3:
        for (; s < n; ++s)
            output[s] = Limit(((0.0f + a[s]) + b[s]) + c[s]);
        return;
    case 2:
        for (; s < n; ++s)
            output[s] = Limit((0.0f + a[s]) + b[s]);
        return;
    case 1:
        for (; s < n; ++s)
            output[s] = Limit(0.0f + a[s]);
        return;
    default:
        std::fill_n(output, n, 0.0f);
        return;
    }
}

// Any number of inputs: input by input, then limited.
void MixMany(float* const* inputs, unsigned count, float* output, unsigned n)
{
    std::fill_n(output, n, 0.0f);
    for (unsigned i = 0; i < count; ++i) {
        const float* input = inputs[i];
        for (unsigned s = 0; s < n; ++s)
            output[s] += input[s];
    }
    for (unsigned s = 0; s < n; ++s)
        output[s] = Limit(output[s]);
}

} // namespace

AudioMixerImpl::AudioMixerImpl(int sampleRate, unsigned samples, unsigned maxInputs)
    : m_iSampleRate(sampleRate), m_uSamples(samples), m_uMaxInputs(maxInputs)
{}

int AudioMixerImpl::Init()
{
    m_bReady = m_iSampleRate > 0 && m_uSamples > 0 && m_uMaxInputs > 0;
    return m_bReady ? 0 : -1;
}

int AudioMixerImpl::Process(float** inputs, unsigned count, float* output)
{
    if (!m_bReady || !inputs || !output || count > m_uMaxInputs)
        return -1;
    for (unsigned i = 0; i < count; ++i) {
        if (!inputs[i])
            return -1;
    }
    if (count <= 4)
        MixFew(inputs, count, output, m_uSamples);
    else
        MixMany(inputs, count, output, m_uSamples);
    return 0;
}
