#include "tavaudioengine/CtavResample.h"

#include <algorithm>

namespace {
// Rounds towards minus infinity, also for the negative positions that lie
// between the last consumed sample and the next block.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

int CtavResample::init(int inRate, int outRate)
{
    m_position = 0;
    m_previous = 0.0f;
    if (inRate <= 0 || outRate <= 0) {
        m_inRate = m_outRate = 0;
        return -1;
    }
    m_inRate = inRate;
    m_outRate = outRate;
    return 0;
}

int CtavResample::resample2(const float* in, unsigned* inCount, float* out, unsigned outCapacity, int /*quality*/)
{
    if (!in || !inCount || !out || m_inRate == 0)
        return -1;
    const int64_t n = *inCount;
    unsigned produced = 0;
    while (produced < outCapacity) {
        const int64_t k = FloorDiv(m_position, m_outRate);
        if (k + 1 >= n)
            break;
        const float a = k < 0 ? m_previous : in[k];
        const float b = in[k + 1];
        const float frac = static_cast<float>(m_position - k * m_outRate) / static_cast<float>(m_outRate);
        out[produced++] = a + (b - a) * frac;
        m_position += m_inRate;
    }
    // Everything in front of the sample the next output starts from is used
    // up; that sample itself is kept as the previous one.
    const int64_t next = FloorDiv(m_position, m_outRate);
    const int64_t consumed = std::clamp<int64_t>(next + 1, 0, n);
    if (consumed > 0) {
        m_previous = in[consumed - 1];
        m_position -= consumed * m_outRate;
    }
    *inCount = static_cast<unsigned>(n - consumed);
    return static_cast<int>(produced);
}
