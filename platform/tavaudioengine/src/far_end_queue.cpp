/*
 * Carries played audio from the playback side to the echo canceller, converting it to the capture
 * rate on the way. OnPlayed converts a block under the producer lock and Write puts it in the
 * ring; Pop takes it out without that lock. The positions count samples without wrapping to the
 * ring size, so their difference is the fill level and the remainder by the size is the place in
 * the ring.
 */
#include "far_end_queue.h"

#include <algorithm>
#include <cmath>

namespace tavaudioengine {
namespace detail {

namespace {
// Half a second of reference: far more than the capture and playback
// threads drift apart by, bounded all the same.
constexpr uint32_t kRingMs = 500;
} // namespace

// At 16000 Hz the ring holds 8000 samples; the minimum of 1 keeps the remainder by its size
// defined for a rate of 0.
CFarEndQueue::CFarEndQueue(uint32_t captureRate)
    : m_uCaptureRate(captureRate), m_ring(std::max<size_t>(size_t{captureRate} * kRingMs / 1000, 1))
{}

void CFarEndQueue::OnPlayed(const int16_t* block, size_t count, uint32_t rate, uint64_t /*blockUs*/)
{
    std::lock_guard<std::mutex> lock(m_producerMutex);
    block = AtCaptureRate(block, count, rate);
    if (block)
        Write(block, count);
}

const int16_t* CFarEndQueue::AtCaptureRate(const int16_t* block, size_t& count, uint32_t rate)
{
    if (rate == m_uCaptureRate)
        return block;
    if (rate != m_uFromRate) {
        // A failed init leaves m_uFromRate as it was, so the next block at this rate tries again.
        if (m_resampler.init(static_cast<int>(rate), static_cast<int>(m_uCaptureRate)) != 0)
            return nullptr;
        m_uFromRate = rate;
        m_in.clear();
    }
    m_in.insert(m_in.end(), block, block + count);
    // For 480 samples from 48000 to 16000 Hz this is 160 + 16; the spare room covers rounding and
    // samples carried over from earlier blocks.
    m_out.resize(count * m_uCaptureRate / rate + 16);
    auto left = static_cast<unsigned>(m_in.size());
    const int made = m_resampler.resample2(
        m_in.data(), &left, m_out.data(), static_cast<unsigned>(m_out.size()), CtavResample::kDefaultQuality);
    // `left` now counts the input not consumed, which stays at the front for the next block.
    m_in.erase(m_in.begin(), m_in.end() - left);
    count = made > 0 ? static_cast<size_t>(made) : 0;
    m_converted.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_converted[i] = static_cast<int16_t>(std::lround(std::clamp(m_out[i], -32768.0f, 32767.0f)));
    return m_converted.data();
}

void CFarEndQueue::Write(const int16_t* samples, size_t count)
{
    const uint64_t written = m_uWritten.load(std::memory_order_relaxed);
    const uint64_t read = m_uRead.load(std::memory_order_acquire);
    if (written - read + count > m_ring.size()) {
        m_bOverflow.store(true, std::memory_order_release);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        m_ring[(written + i) % m_ring.size()] = samples[i];
    // Released after the samples are in place, so a consumer that sees the new position also sees
    // the samples.
    m_uWritten.store(written + count, std::memory_order_release);
}

size_t CFarEndQueue::Pop(int16_t* out, size_t count)
{
    // Clearing moves the consumer's own position, so this is done here and not by the producer.
    if (m_bOverflow.exchange(false, std::memory_order_acq_rel))
        Clear();
    const uint64_t read = m_uRead.load(std::memory_order_relaxed);
    const uint64_t written = m_uWritten.load(std::memory_order_acquire);
    const auto given = static_cast<size_t>(std::min<uint64_t>(written - read, count));
    for (size_t i = 0; i < given; ++i)
        out[i] = m_ring[(read + i) % m_ring.size()];
    std::fill(out + given, out + count, int16_t{0});
    m_uRead.store(read + given, std::memory_order_release);
    return given;
}

void CFarEndQueue::Clear() { m_uRead.store(m_uWritten.load(std::memory_order_acquire), std::memory_order_release); }

} // namespace detail
} // namespace tavaudioengine
