/*
 * Stores audio in a ring of floats and serves it at the rate the playback side asks for. StoreData
 * converts 16-bit input and writes the ring; FetchMediaData reads the ring directly when the store
 * and fetch rates match, and otherwise goes through DoResample, which pulls fixed blocks with
 * FillInputBlock and keeps surplus output for the next request. Both paths read through
 * FetchDataInMode, which raises the drained notice when the ring has nothing left. These methods
 * call each other with the lock held, so the mutex has to be recursive.
 */
#include "ZeqAudioDataProvider.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace zeq {

namespace {
constexpr uint32_t kMinResampleRate = 8000;
// Passed through to the engine's resampler.
constexpr int kResampleQuality = 128;
// Assumed for both sides until a format names another rate, so a new provider starts on the direct
// path without a resampler.
constexpr uint32_t kDefaultRate = 48000;

// A zeroed array of n floats; null when memory runs out.
std::unique_ptr<float[]> ZeroedFloats(uint32_t n) { return std::unique_ptr<float[]>(new (std::nothrow) float[n]()); }
} // namespace

// Neither allocation failing stops the construction. Without a ring StoreData returns ZEQ_S_FALSE
// and the fetches fail; without a notice the samples still play, but nobody hears that they ran
// out.
CZeqAudioDataProvider::CZeqAudioDataProvider(uint32_t capacity)
    : m_pRing(new (std::nothrow) AudioSampleRingBuffer(capacity)),
      m_storeFormat(ProviderWaveFormat(kDefaultRate)),
      m_fetchFormat(ProviderWaveFormat(kDefaultRate)),
      m_pNotice(new (std::nothrow) CZeqPlayStatusNotice(this))
{
    if (!m_pNotice)
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataProvider::CZeqAudioDataProvider() out of memory, no play finished notice"
                             << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataProvider::CZeqAudioDataProvider() end" << self(this));
}

CZeqAudioDataProvider::~CZeqAudioDataProvider()
{
    {
        CRkMutexGuard guard(m_mutex);
        m_pRing.reset();
        m_pResampler.reset();
        m_pInputBlock.reset();
        m_pOutputBuffer.reset();
    }
    // A notice still queued, or being delivered right now, tells nobody
    // once the provider is gone.
    if (m_pNotice) {
        // Done after the locked block above, because the notice's lock is not to be taken inside
        // the provider's.
        m_pNotice->SetSink(nullptr);
        m_pNotice->Release();
        m_pNotice = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataProvider::~CZeqAudioDataProvider() end" << self(this));
}

uint32_t CZeqAudioDataProvider::GetProviderCapacity()
{
    // The ring and its capacity are fixed for the provider's life.
    return m_pRing ? m_pRing->Capacity() : 0;
}

int32_t CZeqAudioDataProvider::SetLoopNum(int loops)
{
    CRkMutexGuard guard(m_mutex);
    if (guard.IsLocked() && m_pRing)
        m_pRing->SetLoopNum(loops);
    return 0;
}

bool CZeqAudioDataProvider::GetLoopMode()
{
    CRkMutexGuard guard(m_mutex);
    return guard.IsLocked() && m_pRing && m_pRing->LoopMode();
}

bool CZeqAudioDataProvider::HasData()
{
    CRkMutexGuard guard(m_mutex);
    return guard.IsLocked() && m_pRing && m_pRing->Count() > 0;
}

int32_t CZeqAudioDataProvider::SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* sink)
{
    {
        // The playback thread reads the sink under this lock.
        CRkMutexGuard guard(m_mutex);
        // The sink is kept twice: this copy only lets NotifyDrained see whether anyone is
        // listening, while the notice uses its own to deliver.
        m_pDataStatusSink = sink;
    }
    // After the provider's lock: the notice's lock is never taken inside it.
    if (m_pNotice)
        m_pNotice->SetSink(sink);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataProvider::SetProviderPlayStatusSink() m_pDataStatusSink = "
                        << static_cast<const void*>(sink) << self(this));
    return 0;
}

void CZeqAudioDataProvider::CleanData()
{
    CRkMutexGuard guard(m_mutex);
    if (guard.IsLocked() && m_pRing)
        m_pRing->Clear();
}

// Expects the lock held and the ring present, both checked by StoreData. A count of 0, as from a
// single stray byte, is a failure and writes nothing.
int CZeqAudioDataProvider::WriteShorts(const unsigned char* data, unsigned count)
{
    std::unique_ptr<float[]> floats(new (std::nothrow) float[count]);
    if (!floats || count == 0)
        return AudioSampleRingBuffer::kFailed;
    if (reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0) {
        ShortToFloat(reinterpret_cast<const int16_t*>(data), floats.get(), count);
    } else {
        // The engine's conversion reads whole 16-bit values; an odd address
        // is copied to an aligned one first.
        std::unique_ptr<int16_t[]> shorts(new (std::nothrow) int16_t[count]);
        if (!shorts)
            return AudioSampleRingBuffer::kFailed;
        std::memcpy(shorts.get(), data, count * sizeof(int16_t));
        ShortToFloat(shorts.get(), floats.get(), count);
    }
    return m_pRing->Write(floats.get(), count);
}

ZEQRESULT CZeqAudioDataProvider::StoreData(TavWaveFormat const* format, unsigned char* data, unsigned length)
{
    if (!format || !data || length == 0) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioDataProvider::StoreData() invalid parameter! pData = "
                               << static_cast<const void*>(data) << ", length = " << length
                               << ", Format = " << static_cast<const void*>(format) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked() || !m_pRing)
        return ZEQ_S_FALSE;
    if (format->nSamplesPerSec != m_storeFormat.nSamplesPerSec) {
        m_storeFormat.nSamplesPerSec = format->nSamplesPerSec;
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataProvider::StoreData() Sample rate changed:" << format->nSamplesPerSec
                                                                                      << self(this));
        static_cast<void>(ResetResamplePolicy());
        // The ring has one rate for all its samples, so those stored at the old rate are dropped
        // before the new ones go in.
        CleanData();
    }
    // Anything but 16 bits is read as float. Lengths are in bytes and the division drops an
    // incomplete last sample: 961 bytes give 480 shorts or 240 floats.
    const int written = format->wBitsPerSample == 16
                            ? WriteShorts(data, length / sizeof(int16_t))
                            : m_pRing->Write(reinterpret_cast<const float*>(data), length / sizeof(float));
    if (written != 0)
        return ZEQ_S_FALSE;
    // Each successful store arms one further notice, so a clip stored after a drained one is
    // reported again.
    m_bDrainNoticeArmed = true;
    return ZEQ_S_OK;
}

void CZeqAudioDataProvider::NotifyDrained()
{
    // Returning before the flag is cleared keeps the notice armed while no sink is set; a sink
    // registered later can still be told.
    if (!m_pDataStatusSink || !m_bDrainNoticeArmed || !m_pNotice)
        return;
    // Cleared first, so the playback side may go on fetching from an empty ring without queueing a
    // notice each time.
    m_bDrainNoticeArmed = false;
    // Called with this provider's lock (and the playback engine's) held: the
    // sink is told once they are released.
    m_pNotice->Defer();
}

// Returns the ring's status, not a sample count; FetchDirect and FillInputBlock take 0 as success
// and do their own counting.
int32_t CZeqAudioDataProvider::FetchDataInMode(float* data, unsigned samples)
{
    // Declared before the guard and so destroyed after it: a notice deferred in this call is not
    // delivered while this guard holds the mutex. The same order matters in the other fetch
    // methods.
    CZeqPlayStatusNotice::Scope notices;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked() || !m_pRing)
        return kInvalid;
    int result = 0;
    if (m_pRing->LoopMode()) {
        result = m_pRing->ReadLoop(data, samples);
    } else {
        uint32_t n = samples;
        result = m_pRing->Read(data, n);
    }
    // While more than one loop is left, an empty ring is not the end.
    const int32_t loops = m_pRing->LoopsRemaining();
    if (result == kNoData && (loops == 0 || loops == 1))
        NotifyDrained();
    return result;
}

// Returns the number of samples filled, silence included, or a failure code. Once the arguments
// are valid the whole buffer is written on every path, so a failed fetch gives silence and not
// stale memory.
int32_t CZeqAudioDataProvider::FetchMediaData(float* data, unsigned samples, TavWaveFormat* format)
{
    if (!data || samples == 0) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioDataProvider::FetchMediaData() invalid parameter! pData = "
                               << static_cast<const void*>(data) << ", Samples = " << samples << self(this));
        return kInvalid;
    }
    CZeqPlayStatusNotice::Scope notices;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        std::fill_n(data, samples, 0.0f);
        return kInvalid;
    }
    // Remembered so that a refused rate can be undone below. Were it kept, the next call would see
    // no change, skip the reset and resample with a setup made for another rate.
    const uint32_t previousRate = m_fetchFormat.nSamplesPerSec;
    const bool bRateChanged = format && format->nSamplesPerSec != previousRate;
    if (bRateChanged)
        m_fetchFormat.nSamplesPerSec = format->nSamplesPerSec;
    if (m_storeFormat.nSamplesPerSec == m_fetchFormat.nSamplesPerSec)
        return FetchDirect(data, samples);
    std::fill_n(data, samples, 0.0f);
    if (bRateChanged && !ResetResamplePolicy()) {
        m_fetchFormat.nSamplesPerSec = previousRate;
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataProvider::FetchMediaData() invalid sample rate!" << self(this));
        return kInvalidRate;
    }
    return DoResample(data, samples);
}

// The caller's buffer ends up as the samples read followed by silence. Only
// the part the read does not cover is cleared: a loop read covers the whole
// request, a plain read what the ring holds, a failed read nothing.
int32_t CZeqAudioDataProvider::FetchDirect(float* data, unsigned samples)
{
    // Both values are taken before the read, which can change them. With 300 samples stored and
    // 480 asked for in a plain read, 300 are covered, 180 are cleared and 480 is returned.
    const bool loop = m_pRing && m_pRing->LoopMode();
    const uint32_t stored = m_pRing ? m_pRing->Count() : 0;
    const int32_t result = FetchDataInMode(data, samples);
    const uint32_t covered = result != 0 ? 0 : (loop ? samples : std::min<uint32_t>(samples, stored));
    std::fill(data + covered, data + samples, 0.0f);
    return result == 0 ? static_cast<int32_t>(samples) : result;
}

// Called when either rate changes, and by DoResample when there is no resampler yet. Equal rates
// need none, since FetchMediaData then reads the ring directly.
bool CZeqAudioDataProvider::ResetResamplePolicy()
{
    const uint32_t storeRate = m_storeFormat.nSamplesPerSec;
    const uint32_t fetchRate = m_fetchFormat.nSamplesPerSec;
    if (storeRate < kMinResampleRate || fetchRate < kMinResampleRate)
        return false;
    if (storeRate == fetchRate)
        return true;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked())
        return false;
    if (!m_pResampler)
        m_pResampler.reset(new (std::nothrow) CtavResample());
    if (!m_pResampler || m_pResampler->init(static_cast<int>(storeRate), static_cast<int>(fetchRate)) != 0)
        return false;
    // Multiplied before dividing to keep the precision: 44100 Hz gives 441 input samples for 10
    // ms. The 8000 Hz minimum makes the smallest block 80 samples, never 0.
    m_uInputBlockSize = m_sInputBlockSpanMs * storeRate / 1000;
    m_uOutputBufferSize = m_sOutputBufferSpanMs * fetchRate / 1000;
    // Zeroed, so that nothing but stored samples or silence reaches the
    // device.
    m_pInputBlock = ZeroedFloats(m_uInputBlockSize);
    // Either buffer may be null here when memory runs out; DoResample tests both before using
    // them.
    m_pOutputBuffer = ZeroedFloats(m_uOutputBufferSize);
    // Samples left over from the previous setup belong to the old rates and are not carried into
    // the new one.
    m_uOutputCount = m_uInputCount = 0;
    return true;
}

// Keeps the unread samples DoResample moved to the front and fetches only what is missing. With a
// block of 160 and 20 unread, 140 are requested at index 20; if the ring holds just 50, the last
// 90 stay silent.
bool CZeqAudioDataProvider::FillInputBlock()
{
    if (m_uInputCount >= m_uInputBlockSize)
        return true;
    float* missing = m_pInputBlock.get() + m_uInputCount;
    const uint32_t n = m_uInputBlockSize - m_uInputCount;
    // A plain read may give fewer samples than asked; the rest stays silent.
    std::fill_n(missing, n, 0.0f);
    if (FetchDataInMode(missing, n) != 0) {
        // The unread samples are given up too, so the next store starts with an empty block.
        m_uInputCount = 0;
        std::fill_n(m_pInputBlock.get(), m_uInputBlockSize, 0.0f);
        return false;
    }
    // Counts the silent part as input, so the resampler gets a full block even at the end of a
    // clip.
    m_uInputCount = m_uInputBlockSize;
    return true;
}

int CZeqAudioDataProvider::DoResample(float* data, unsigned n)
{
    if (!data || n == 0) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioDataProvider::DoResample() invalid parameter! pData = "
                               << static_cast<const void*>(data) << ", Samples = " << n << self(this));
        return kInvalid;
    }
    // Every early return below relies on this: what has not been delivered by then is silence.
    std::fill_n(data, n, 0.0f);
    CZeqPlayStatusNotice::Scope notices;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked())
        return kInvalid;
    if (!m_pResampler && !ResetResamplePolicy()) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioDataProvider::DoResample() invalid sample rate!" << self(this));
        return kInvalidRate;
    }
    // Also catches a resampler that was created but whose init failed, in which case the buffers
    // were never made.
    if (!m_pInputBlock || !m_pOutputBuffer || m_uInputBlockSize == 0 || m_uOutputBufferSize == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataProvider::DoResample() Unknown memory issue!" << self(this));
        return kInvalid;
    }
    float* output = m_pOutputBuffer.get();
    unsigned delivered = 0;
    // Each round hands over all the output at hand and resamples another block, until what is left
    // covers the rest. If a block yields 480 and 1000 are asked for, two blocks are copied whole,
    // 40 samples come from a third and 440 wait for the next call.
    while (m_uOutputCount < n - delivered) {
        std::copy_n(output, m_uOutputCount, data + delivered);
        delivered += m_uOutputCount;
        m_uOutputCount = 0;
        std::fill_n(output, m_uOutputBufferSize, 0.0f);
        // Running dry is reported only if nothing was delivered. Otherwise the request counts as
        // filled, ending in silence, and a later call reports kNoData.
        if (!FillInputBlock())
            return delivered == 0 ? kNoData : static_cast<int>(n);
        const int produced =
            m_pResampler->resample2(m_pInputBlock.get(), &m_uInputCount, output, m_uOutputBufferSize, kResampleQuality);
        m_uOutputCount = produced > 0 ? static_cast<uint32_t>(produced) : 0;
        // The resampler took no input. Another round would offer it the same full block, so the
        // loop ends here instead of spinning.
        if (m_uInputCount >= m_uInputBlockSize)
            return static_cast<int>(n);
        if (m_uInputCount > 0) {
            float* block = m_pInputBlock.get();
            // The count now says how many samples at the block's end are unread. They move to the
            // front, where FillInputBlock appends to them; copying forwards is correct for this
            // overlap because the destination lies before the source.
            std::copy(block + (m_uInputBlockSize - m_uInputCount), block + m_uInputBlockSize, block);
        }
    }
    const unsigned rest = n - delivered;
    std::copy_n(output, rest, data + delivered);
    m_uOutputCount -= rest;
    // Moves the surplus to the start of the buffer, where the next call looks for it first.
    std::copy(output + rest, output + rest + m_uOutputCount, output);
    return static_cast<int>(n);
}

} // namespace zeq
