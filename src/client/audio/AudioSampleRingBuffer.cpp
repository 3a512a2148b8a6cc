#include "AudioSampleRingBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zeq {

AudioSampleRingBuffer::AudioSampleRingBuffer(uint32_t capacity)
    : m_uCapacity(std::clamp(capacity, kMinCapacity, kMaxCapacity)),
      m_pStorage(new (std::nothrow) float[m_uCapacity + 1])
{
    Clear();
}

void AudioSampleRingBuffer::Clear()
{
    if (m_pStorage)
        std::fill_n(m_pStorage.get(), m_uCapacity + 1, 0.0f);
    m_uCount = 0;
    m_uWrite = m_uRead = m_uLoopCursor = 0;
}

bool AudioSampleRingBuffer::IsConsistent() const
{
    if (!m_pStorage || m_uWrite >= m_uCapacity || m_uRead >= m_uCapacity || m_uCount > m_uCapacity)
        return false;
    const uint32_t distance = Wrap(m_uWrite + m_uCapacity - m_uRead);
    return distance == m_uCount || (distance == 0 && m_uCount == m_uCapacity);
}

int AudioSampleRingBuffer::Write(const float* samples, uint32_t n)
{
    if (!samples || n == 0 || !IsConsistent())
        return kFailed;
    if (n > m_uCapacity - m_uCount)
        return kFull;
    const uint32_t first = std::min(n, m_uCapacity - m_uWrite);
    std::memcpy(m_pStorage.get() + m_uWrite, samples, first * sizeof(float));
    std::memcpy(m_pStorage.get(), samples + first, (n - first) * sizeof(float));
    m_uWrite = Advance(m_uWrite, n);
    m_uCount += n;
    return 0;
}

void AudioSampleRingBuffer::CopyFromClip(float* output, uint32_t offset, uint32_t n) const
{
    const uint32_t start = Advance(m_uRead, offset);
    const uint32_t first = std::min(n, m_uCapacity - start);
    std::memcpy(output, m_pStorage.get() + start, first * sizeof(float));
    std::memcpy(output + first, m_pStorage.get(), (n - first) * sizeof(float));
}

int AudioSampleRingBuffer::Read(float* output, uint32_t& n)
{
    if (!output || !IsConsistent() || m_uCount == 0) {
        n = 0;
        return m_uCount > 0 ? kFailed : kNoData;
    }
    n = std::min(n, m_uCount);
    CopyFromClip(output, 0, n);
    m_uRead = Advance(m_uRead, n);
    m_uCount -= n;
    return 0;
}

int AudioSampleRingBuffer::ReadLoop(float* output, uint32_t n)
{
    if (!output || !IsConsistent() || m_uCount == 0)
        return m_uCount > 0 ? kFailed : kNoData;
    if (m_iLoopsRemaining <= 0) {
        Clear();
        return kNoData;
    }
    uint32_t offset = Wrap(m_uLoopCursor + m_uCapacity - m_uRead);
    if (offset >= m_uCount)
        offset = 0;
    const uint32_t untilEnd = m_uCount - offset;
    if (n < untilEnd) {
        CopyFromClip(output, offset, n);
        m_uLoopCursor = Advance(m_uRead, offset + n);
        return 0;
    }
    CopyFromClip(output, offset, untilEnd);
    // The rest of the request comes from the clip's start; a clip shorter
    // than the rest is repeated within the request.
    uint32_t done = untilEnd;
    while (n - done >= m_uCount) {
        CopyFromClip(output + done, 0, m_uCount);
        done += m_uCount;
    }
    CopyFromClip(output + done, 0, n - done);
    m_uLoopCursor = Advance(m_uRead, n - done);
    --m_iLoopsRemaining;
    return 0;
}

void AudioSampleRingBuffer::SetLoopNum(int loops)
{
    if (loops > 0) {
        m_iLoopsRemaining = loops;
        m_uLoopCursor = m_uRead;
    }
    m_bLoopMode = loops > 0;
}

} // namespace zeq
