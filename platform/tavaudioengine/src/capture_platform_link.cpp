/*
 * Turns the PCM an installed capture platform writes into mono 16-bit blocks of 10 ms at the
 * engine's rate and hands them to the send side. Control runs through Install, then Open and
 * Close, whose platform calls are counted so that Install can wait for them. Data runs through
 * WriteCaptureData, ConvertToEngineRate, the m_pending queue and TakeBlock to OnCaptureBlock. The
 * state is split between two mutexes, one for the platform and one for the conversion, and no
 * function holds both at once.
 */
#include "capture_platform_link.h"

#include <algorithm>

#include "send_side.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// Guards the divisions of a write: zero channels would divide by zero in the frame count, a zero
// rate in the output capacity.
bool Usable(const TavWaveFormat& format)
{
    return format.wBitsPerSample == 16 && format.nChannels > 0 && format.nSamplesPerSec > 0;
}
} // namespace

CCapturePlatformLink::CCapturePlatformLink(CSendSide& sendSide, uint32_t engineRate)
    : m_sendSide(sendSide), m_uEngineRate(engineRate)
{}

namespace {
// The link's platform calls the current thread is inside (a platform may
// restart recording from inside one).
thread_local uint32_t t_callDepth = 0;
} // namespace

// A non-null result needs one LeaveCall on the same thread, since the depth is thread-local. With
// close set, the flag falls before StopCapture is called, so writes that arrive while the platform
// stops are already refused.
ITavAeAudioCapturePlatform* CCapturePlatformLink::EnterCall(bool close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (close)
        m_bOpen = false;
    if (!m_pPlatform)
        return nullptr;
    ++m_uCallsInFlight;
    ++t_callDepth;
    return m_pPlatform;
}

void CCapturePlatformLink::LeaveCall()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_uCallsInFlight;
    --t_callDepth;
    m_callsDone.notify_all();
}

// The caller holds the lock; calls of its own thread (it may be inside
// one) are not waited for.
void CCapturePlatformLink::WaitForOtherCalls(std::unique_lock<std::mutex>& lock)
{
    // With 2 calls in flight, one of them this thread's, the wait ends at 1; waiting for 0 would
    // block forever when a platform calls Install from inside its own call.
    m_callsDone.wait(lock, [this] { return m_uCallsInFlight <= t_callDepth; });
}

void CCapturePlatformLink::Install(ITavAeAudioCapturePlatform* platform)
{
    ITavAeAudioCapturePlatform* previous = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        previous = m_pPlatform;
        m_pPlatform = platform;
        // Holds for the same platform installed again too: writes are refused until the next Open.
        m_bOpen = false;
        if (previous && previous != platform) {
            // Told of its end while still counted, so that its owner's own
            // Install waits for this call too.
            ++m_uCallsInFlight;
            ++t_callDepth;
        }
    }
    if (previous && previous != platform) {
        (void)previous->SetSink(nullptr);
        LeaveCall();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitForOtherCalls(lock);
}

bool CCapturePlatformLink::Installed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPlatform != nullptr;
}

int32_t CCapturePlatformLink::Open()
{
    ITavAeAudioCapturePlatform* platform = EnterCall(false);
    if (!platform)
        return kFail;
    int32_t result = kFail;
    TavWaveFormat format{};
    if (platform->GetDefaultFormat(&format) == 0 && platform->OpenDevice(&format) == 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Replaced meanwhile: the new platform is opened by its own start.
            if (m_pPlatform == platform) {
                // Set before SetSink and StartCapture, so that a write made from inside either one
                // is accepted.
                m_format = format;
                m_bOpen = true;
            }
        }
        (void)platform->SetSink(this);
        result = platform->StartCapture() == 0 ? 0 : kFail;
    }
    LeaveCall();
    return result;
}

void CCapturePlatformLink::Close()
{
    if (ITavAeAudioCapturePlatform* platform = EnterCall(true)) {
        (void)platform->StopCapture();
        LeaveCall();
    }
}

uint32_t CCapturePlatformLink::OpenRate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen ? m_format.nSamplesPerSec : 0;
}

int32_t CCapturePlatformLink::WriteCaptureData(const void* data, uint32_t bytes)
{
    TavWaveFormat format{};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bOpen)
            return kFail;
        format = m_format;
    }
    if (!data || bytes == 0 || !Usable(format))
        return kFail;
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        // An incomplete last frame is dropped: 1925 bytes of stereo give 481 frames and leave one
        // byte out.
        const size_t frames = bytes / (2u * format.nChannels);
        ConvertToEngineRate(static_cast<const int16_t*>(data), frames, format.nChannels, format.nSamplesPerSec);
        if (m_bRunning)
            return 0; // the running write takes these blocks too
        m_bRunning = true;
    }
    RunBlocks();
    return 0;
}

void CCapturePlatformLink::ConvertToEngineRate(const int16_t* samples, size_t frames, uint16_t channels, uint32_t rate)
{
    // Input kept from the old rate cannot be continued at the new one, so it is dropped; blocks
    // already converted stay in m_pending.
    if (rate != m_uStreamRate) {
        m_uStreamRate = rate;
        m_resampleIn.clear();
        (void)m_resampler.init(static_cast<int>(rate), static_cast<int>(m_uEngineRate));
    }
    const size_t kept = m_resampleIn.size();
    m_resampleIn.resize(kept + frames);
    for (size_t i = 0; i < frames; ++i) {
        int32_t sum = 0;
        for (uint16_t c = 0; c < channels; ++c)
            sum += samples[i * channels + c];
        m_resampleIn[kept + i] = static_cast<float>(sum) / (32768.0f * channels);
    }
    if (rate == m_uEngineRate) {
        m_resampleOut.assign(m_resampleIn.begin(), m_resampleIn.end());
        m_resampleIn.clear();
    } else {
        // For 441 samples at 44100 Hz and an engine at 48000 Hz this is 480 + 2 = 482.
        const size_t capacity = m_resampleIn.size() * m_uEngineRate / rate + 2;
        m_resampleOut.resize(capacity);
        unsigned left = static_cast<unsigned>(m_resampleIn.size());
        const int produced =
            m_resampler.resample2(m_resampleIn.data(), &left, m_resampleOut.data(), static_cast<unsigned>(capacity), 0);
        m_resampleOut.resize(produced > 0 ? static_cast<size_t>(produced) : 0);
        // The last `left` samples were not consumed; they stay in front of the next write's
        // samples.
        m_resampleIn.erase(m_resampleIn.begin(), m_resampleIn.end() - left);
    }
    const size_t before = m_pending.size();
    m_pending.resize(before + m_resampleOut.size());
    FloatToShort(m_resampleOut.data(), m_pending.data() + before, static_cast<unsigned>(m_resampleOut.size()));
}

bool CCapturePlatformLink::TakeBlock(uint64_t& captureUs)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const size_t block = m_uEngineRate / 100;
    if (block == 0 || m_pending.size() < block) {
        // Cleared under the mutex that writes append under: a write either queues before this
        // check and its samples are seen here, or finds the flag down and runs the blocks itself.
        m_bRunning = false;
        return false;
    }
    m_block.assign(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(block));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(block));
    // Counted from the samples delivered, not read from a clock: at 48000 Hz the third block
    // follows 960 samples and gets 20000 us. Pauses between writes do not show in it.
    captureUs = m_uSamplesDelivered * 1000000u / m_uEngineRate;
    m_uSamplesDelivered += block;
    return true;
}

void CCapturePlatformLink::RunBlocks()
{
    uint64_t captureUs = 0;
    while (TakeBlock(captureUs))
        m_sendSide.OnCaptureBlock(m_block.data(), m_block.size(), captureUs);
}

} // namespace detail
} // namespace tavaudioengine
