// What the file capturer reads and how: the capture file, the formats of
// SetConfig with the frame size and interval they give, and the capture of
// one frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ZeqMediaFileCapturer.h"
#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTickCount.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "corekit/clock.h"
#include "tavaudioengine/ITavWavFileIO.h"

namespace zeq {

namespace {

// The sampled detail lines, shared by every capturer.
CZeqTraceRateLimit g_captureSummaryTrace;
CZeqTraceRateLimit g_inputTrace;
CZeqTraceRateLimit g_readTrace;
constexpr int kTraceEvery = 100;

// SetConfig asks for the name before its switch, so an unknown identifier must get a string here
// too, even though SetConfig then answers ZEQ_E_NOTIMPL.
const char* ConfigName(ZeqMediaFileConfig eConfig)
{
    switch (eConfig) {
    case ZeqMediaFileConfig_VideoRawFormat:
        return "ZeqMediaFileConfig_VideoRawFormat";
    case ZeqMediaFileConfig_AudioRawFormat:
        return "ZeqMediaFileConfig_AudioRawFormat";
    case ZeqMediaFileConfig_AudioWavFormat:
        return "ZeqMediaFileConfig_AudioWavFormat";
    case ZeqMediaFileConfig_GoLoop:
        return "ZeqMediaFileConfig_GoLoop";
    case ZeqMediaFileConfig_TimestampMode:
        return "ZeqMediaFileConfig_TimestampMode";
    case ZeqMediaFileConfig_SetFPS:
        return "ZeqMediaFileConfig_SetFPS";
    default:
        return "";
    }
}

// Tenths of bytes per pixel of a raw type; 0 for one that is refused.
int64_t TenthBytesPerPixel(int32_t eRawType)
{
    // Counted in tenths so that one and a half bytes per pixel stays a whole number, 15.
    if (eRawType >= 1 && eRawType <= 4)
        return 15;
    if (eRawType == 5)
        return 20;
    if (eRawType >= 7 && eRawType <= 10)
        return 30;
    if (eRawType >= 11 && eRawType <= 18)
        return 40;
    // Type 6 and everything outside 1 to 18 end here. The 0 makes the frame size 0, by which the
    // format is refused.
    return 0;
}

// The frame interval of a (finite, positive) frame rate, in whole
// milliseconds, at least 1; a rate so low that the interval does not fit
// gives the longest one.
uint32_t IntervalOfRate(float fFrameRate)
{
    // A rate of 30 gives 33.33 and is cut to 33 ms; a rate of 2000 gives 0.5 and is raised to 1.
    const float interval = 1000.0f / fFrameRate;
    // Written as a negated test so that an infinite quotient or a NaN is caught as well. As a
    // float the bound is rounded to 4294967296, so whatever passes fits in 32 bits after the cast.
    if (!(interval < 4294967295.0f))
        return 0xFFFFFFFFu;
    return interval >= 1.0f ? static_cast<uint32_t>(interval) : 1u;
}

// The low 32 bits of a timestamp computed as a non-negative value; 0 for
// one that has no finite value.
uint32_t LowBits(double value)
{
    // The remainder is taken first, because converting a double beyond the 32-bit range straight
    // to uint32_t is undefined. 4294967297.0 gives 1; negative, infinite and NaN values give 0.
    return std::isfinite(value) && value >= 0.0 ? static_cast<uint32_t>(std::fmod(value, 4294967296.0)) : 0u;
}

// The corekit tick clock in milliseconds (its test clock when that is set).
uint64_t TickClockMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    // Both clocks count in microseconds, so 1234567 becomes 1234 below.
    const long long us = mock != corekit::kMockTimeUnset ? static_cast<long long>(mock) : corekit::tick_policy::now();
    return static_cast<uint64_t>(us / 1000);
}

} // namespace

void CZeqMediaFileCapturer::ResetTraceCounters()
{
    g_captureSummaryTrace.Reset();
    g_inputTrace.Reset();
    g_readTrace.Reset();
}

int64_t CZeqMediaFileCapturer::calcVideoFrameSize(const _tagVideoRawFormat& format)
{
    if (format.iWidth <= 0 || format.iHeight <= 0)
        return 0;
    // Widened before the multiplication: 65536 by 65536 is already too much for 32 bits.
    const int64_t area = static_cast<int64_t>(format.iWidth) * format.iHeight;
    // Every raw type takes at least a byte a pixel.
    if (area > kMaxFrameBytes)
        return 0;
    // For 1920 by 1080 and raw type 1 this is 2073600 * 15 / 10 = 3110400 bytes. The area is at
    // most 2^28 here, so multiplying by up to 40 cannot overflow 64 bits.
    const int64_t size = area * TenthBytesPerPixel(format.eRawType) / 10;
    // The area test alone is not enough: 16384 by 16384 passes it exactly, but at 4 bytes per
    // pixel it needs four times the bound.
    return size <= kMaxFrameBytes ? size : 0;
}

int64_t CZeqMediaFileCapturer::calcAudioFrameSize(const _tagAudioRawFormat& format, uint32_t uMilliSeconds)
{
    // The low 16 bits are read as a signed number: 65538 channels count as 2, and 40000 becomes
    // -25536. This is how the result can turn negative.
    const auto channels = static_cast<int16_t>(format.iChannels);
    const auto bits = static_cast<int16_t>(format.iBitsPerSample);
    const int64_t perSecond = static_cast<int64_t>(format.iSampleRate) * channels * (bits / 8);
    // At 48000 Hz with 2 channels of 16 bits, a second has 192000 bytes, a millisecond 192 and a
    // block of 10 ms 1920. The division comes first and drops its remainder.
    return perSecond / 1000 * uMilliSeconds;
}

ZEQRESULT CZeqMediaFileCapturer::SetCaptureFile(const char* pFilePath, int length)
{
    if (!pFilePath) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetCaptureFile, Invalid argument, pFilePath = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (length < 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetCaptureFile, Invalid argument, length = " << length
                                                                                                  << self(this));
        return ZEQ_E_INVALIDARG;
    }
    std::string path;
    try {
        // The length bounds the copy, so the path needs no terminator within it, and an earlier
        // terminator ends it sooner. The copy is made in a local before the lock is taken, so a
        // failed allocation leaves the current path as it was.
        path.assign(pFilePath, strnlen_s(pFilePath, static_cast<size_t>(length)));
    } catch (const std::bad_alloc&) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetCaptureFile, Invalid pointer, pNew = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    CRkMutexGuard data(m_dataMutex);
    m_strCaptureFile.swap(path);
    // Only the text after the last dot counts, and its case matters: "a.b.wav" is read as WAV,
    // "a.WAV" is not. A name without a dot is compared whole.
    const size_t dot = m_strCaptureFile.rfind('.');
    const std::string extension = dot == std::string::npos ? m_strCaptureFile : m_strCaptureFile.substr(dot + 1);
    // A raw file is not opened here, so a wrong path shows only when Start calls openFile.
    if (extension != "wav")
        return ZEQ_S_OK;
    m_bWavFile = true;
    if (!m_pWavFileIO) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetCaptureFile, Invalid pointer, m_pWavFileIO = NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    // Opened now and not in Start, because SetWavFormat reads the header and may be called before
    // the capture starts.
    m_bWavFileOpen = m_pWavFileIO->Open(m_strCaptureFile.c_str(), "rb") == 0;
    if (!m_bWavFileOpen) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::CreateWavFileIOInst Failed" << self(this));
        // The path and the WAV mode are kept, but Start returns ZEQ_E_POINTER until a WAV file has
        // been opened with success.
        return ZEQ_S_FALSE;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::CheckConfigArgument(const char* name, const void* pValue, unsigned int uSize,
                                                     unsigned int uExpected)
{
    // The size is tested first, so a call with both arguments wrong gets ZEQ_E_FAIL and not
    // ZEQ_E_INVALIDARG.
    if (uSize != uExpected) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << name << "), Not expected size, uSize: " << uSize
                                                                 << ", expected: " << uExpected);
        return ZEQ_E_FAIL;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << name << "), Invalid argument, pValue = NULL");
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize)
{
    const char* name = ConfigName(eConfig);
    switch (eConfig) {
    case ZeqMediaFileConfig_VideoRawFormat: {
        const ZEQRESULT checked = CheckConfigArgument(name, pValue, uSize, sizeof(_tagVideoRawFormat));
        if (checked != ZEQ_S_OK)
            return checked;
        _tagVideoRawFormat format{};
        // Copied bytewise, because the caller's pointer need not be aligned for the structure.
        std::memcpy(&format, pValue, sizeof(format));
        return SetVideoRawFormat(format);
    }
    case ZeqMediaFileConfig_AudioRawFormat: {
        const ZEQRESULT checked = CheckConfigArgument(name, pValue, uSize, sizeof(_tagAudioRawFormat));
        if (checked != ZEQ_S_OK)
            return checked;
        _tagAudioRawFormat format{};
        std::memcpy(&format, pValue, sizeof(format));
        return SetAudioFormat(name, format, ZeqMediaFormatAudioRaw);
    }
    case ZeqMediaFileConfig_AudioWavFormat:
        // The value pointer is not passed on: the format comes from the file's header, so null is
        // no error for this identifier.
        return SetWavFormat(uSize);
    case ZeqMediaFileConfig_GoLoop:
    case ZeqMediaFileConfig_TimestampMode: {
        const ZEQRESULT checked = CheckConfigArgument(name, pValue, uSize, 1);
        if (checked != ZEQ_S_OK)
            return checked;
        // Read as a byte and not as a bool, so that any nonzero value is a valid true.
        const bool value = *static_cast<const uint8_t*>(pValue) != 0;
        CRkMutexGuard data(m_dataMutex);
        (eConfig == ZeqMediaFileConfig_GoLoop ? m_bGoLoop : m_bTimestampMode) = value;
        return ZEQ_S_OK;
    }
    case ZeqMediaFileConfig_SetFPS:
        return SetFps(pValue, uSize);
    default:
        return ZEQ_E_NOTIMPL;
    }
}

bool CZeqMediaFileCapturer::GrowReadingBuffer(uint32_t uLength)
{
    // The buffer never shrinks. A smaller frame uses the front of a longer buffer, and the length
    // sent to the inputter comes from m_uBufferBytes_OneFrame.
    if (m_nReadingBufferLen >= uLength && m_pReadingBuffer)
        return true;
    // Dropped before the new one is allocated, so that the capturer does not hold two large
    // buffers at once. If the allocation fails, the length stays 0 and matches the missing buffer.
    // A hand-over in progress keeps its own share alive.
    m_pReadingBuffer.reset();
    m_nReadingBufferLen = 0;
    // The new bytes start as zeros; nothing is copied over from the old buffer.
    m_pReadingBuffer.reset(new (std::nothrow) uint8_t[uLength]());
    if (!m_pReadingBuffer)
        return false;
    m_nReadingBufferLen = uLength;
    return true;
}

bool CZeqMediaFileCapturer::OwnReadingBuffer()
{
    // Outside a hand-over nobody else is reading the buffer, so it can be written in place.
    if (!m_bFrameInFlight || !m_pReadingBuffer)
        return true;
    // The hand-over keeps its share of the old buffer.
    const uint32_t length = m_nReadingBufferLen;
    // Must be cleared first, since GrowReadingBuffer would otherwise find the old buffer long
    // enough and keep it.
    m_pReadingBuffer.reset();
    m_nReadingBufferLen = 0;
    return GrowReadingBuffer(length);
}

bool CZeqMediaFileCapturer::StoreFormat(const void* pFormat, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy)
        return false;
    std::memcpy(copy.get(), pFormat, size);
    // The record is replaced and not overwritten, because a hand-over may still hold a share of
    // the old one. After a failed allocation the old record stays in place.
    m_pMFormat = std::move(copy);
    m_uMFormatSize = size;
    return true;
}

ZEQRESULT CZeqMediaFileCapturer::SetVideoRawFormat(const _tagVideoRawFormat& format)
{
    static const char* const kName = "ZeqMediaFileConfig_VideoRawFormat";
    CRkMutexGuard data(m_dataMutex);
    // The cast loses nothing, as the result lies between 0 and kMaxFrameBytes, which is 2^28.
    m_uBufferBytes_OneFrame = static_cast<uint32_t>(calcVideoFrameSize(format));
    if (m_uBufferBytes_OneFrame == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << kName << "), m_uBufferBytes_OneFrame not right"
                                                                 << self(this));
        return ZEQ_E_FAIL;
    }
    // A rate of 0 (or one that is no finite positive value) keeps the interval.
    if (std::isfinite(format.fFrameRate) && format.fFrameRate > 0.0f)
        m_uMilliSeconds_OneFrame = IntervalOfRate(format.fFrameRate);
    const ZEQRESULT taken = TakeFormat(kName, ZeqMediaFormatVideoRaw, &format, sizeof(format));
    if (taken != ZEQ_S_OK)
        return taken;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::SetConfig("
                        << kName << ")" << kv("width", format.iWidth) << kv("height", format.iHeight)
                        << kv("fps", format.fFrameRate)
                        << kv("m_uMilliSeconds_OneFrame", m_uMilliSeconds_OneFrame.load())
                        << kv("m_nReadingBufferLen", m_nReadingBufferLen) << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::SetAudioFormat(const char* name, const _tagAudioRawFormat& format,
                                                ZeqMediaFormatType eType)
{
    CRkMutexGuard data(m_dataMutex);
    // Audio goes out in blocks of 10 ms whatever the interval was before. This must precede the
    // size calculation, which uses the interval.
    SetCaptureIntervalTime(10);
    const int64_t frameBytes = calcAudioFrameSize(format, m_uMilliSeconds_OneFrame);
    // A negative size would turn into a huge one in the cast below. A size of 0, from samples of
    // fewer than 8 bits for example, passes and takes no buffer.
    if (frameBytes < 0 || frameBytes > kMaxFrameBytes) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << name << "), Not expected format" << self(this));
        return ZEQ_E_FAIL;
    }
    m_uBufferBytes_OneFrame = static_cast<uint32_t>(frameBytes);
    return TakeFormat(name, eType, &format, sizeof(format));
}

ZEQRESULT CZeqMediaFileCapturer::TakeFormat(const char* name, ZeqMediaFormatType eType, const void* pFormat,
                                            size_t size)
{
    // A frame of 0 bytes needs no buffer.
    if (m_uBufferBytes_OneFrame > 0 && !GrowReadingBuffer(m_uBufferBytes_OneFrame)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig("
                             << name << "), Invalid pointer, m_pReadingBuffer = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    m_eMediaFormatType = eType;
    if (!StoreFormat(pFormat, size)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << name << "), Invalid argument, m_pMFormat = NULL"
                                                                 << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::SetWavFormat(unsigned int uSize)
{
    static const char* const kName = "ZeqMediaFileConfig_AudioWavFormat";
    CRkMutexGuard data(m_dataMutex);
    if (!m_pWavFileIO) {
        ZEQ_TRACE_ERROR_LINE("SetConfig failed, no wav file IO inited" << self(this));
        return ZEQ_E_FAIL;
    }
    m_bWavFile = true;
    if (uSize != sizeof(_tagAudioRawFormat)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << kName << "), Not expected size, uSize: " << uSize
                                                                 << ", expected: " << sizeof(_tagAudioRawFormat));
        return ZEQ_E_FAIL;
    }
    TavWavHeader header{};
    // This needs the file that SetCaptureFile opened, so the path has to be set before this
    // format.
    const bool read = m_pWavFileIO->ReadHeader(&header) == 0;
    const int32_t channels = header.nChannels;
    const int32_t bits = header.wBitsPerSample;
    // The values come from the file and go into the frame size, so they are checked first: at
    // least one channel, a rate above 0, and samples of one to four whole bytes.
    if (!read || channels < 1 || header.nSamplesPerSec <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_AudioWavFormat), invalid wav header"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    // The header is turned into the same record that raw audio uses, so both kinds share
    // SetAudioFormat and only the media type tells them apart.
    _tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = channels;
    format.iSampleRate = header.nSamplesPerSec;
    format.iBitsPerSample = bits;
    format.uReserved2 = 1;
    return SetAudioFormat(kName, format, ZeqMediaFormatAudioWav);
}

ZEQRESULT CZeqMediaFileCapturer::SetFps(const void* pValue, unsigned int uSize)
{
    static const char* const kName = "ZeqMediaFileConfig_SetFPS";
    const ZEQRESULT checked = CheckConfigArgument(kName, pValue, uSize, sizeof(uint32_t));
    if (checked != ZEQ_S_OK)
        return checked;
    uint32_t fps = 0;
    std::memcpy(&fps, pValue, sizeof(fps));
    if (fps == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::SetConfig(" << kName << "), Invalid argument, fps = 0"
                                                                 << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The division rounds down: 30 gives 33 ms and 60 gives 16. Rates above 1000 would give 0 and
    // are raised to 1, so the timer never gets an empty interval from here.
    const uint32_t interval = std::max<uint32_t>(1000u / fps, 1u);
    {
        CRkMutexGuard guard(m_mutex);
        // The same interval means no restart, so a running capture is not disturbed. Rates of 60
        // and 61 both give 16 ms, for instance.
        if (interval == m_uMilliSeconds_OneFrame)
            return ZEQ_S_OK;
        m_uMilliSeconds_OneFrame = interval;
        ZEQ_TRACE_INFO_LINE("CZeqMediaFileCapturer::SetConfig(" << kName << "), m_uMilliSeconds_OneFrame="
                                                                << interval << self(this));
    }
    // The restart waits for the capture thread twice; like every control
    // call it does so without m_mutex.
    if (m_eCapturerStatus != ZeqExternalCapturerStatus_Stopped) {
        // A scheduled timer does not follow the new interval, hence the stop and start. For a raw
        // file, a restart that goes through opens it again and begins at its first frame.
        static_cast<void>(Stop());
        static_cast<void>(Start());
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::openFile(const std::string& path)
{
    // Closes a file that is still open, so that its handle is not lost when m_pFile is
    // overwritten.
    closeFile();
    m_pFile = std::fopen(path.c_str(), "rb");
    if (!m_pFile) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::openFile, path=" << path << ", Invalid pointer, m_pFile = NULL"
                                                                      << self(this));
        return ZEQ_E_POINTER;
    }
    // The first frame is about to be written into the buffer, which a hand-over from the previous
    // run may still be reading.
    if (!OwnReadingBuffer()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::openFile, Invalid pointer, m_pReadingBuffer = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // A file shorter than one frame is refused here even when looping, since reading again from
    // the start yields the same short count. The file is left open on this path; Start closes it
    // when it undoes the start.
    if (m_uBufferBytes_OneFrame != 0 && readFile(m_uBufferBytes_OneFrame) != m_uBufferBytes_OneFrame) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::openFile, failed to read the 1st frame" << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileCapturer::closeFile()
{
    // A hand-over that spans this reads nothing ahead from the next file.
    ++m_uRun;
    // With no raw file open, only the run number changes. The WAV reader is not touched here.
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    return ZEQ_S_OK;
}

uint32_t CZeqMediaFileCapturer::readFile(uint32_t length)
{
    if (!m_pReadingBuffer) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::readFile, Invalid pointer, m_pReadingBuffer = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // A buffer too short for the request counts as nothing read, so the read below never writes
    // past its end.
    if (m_nReadingBufferLen < length)
        return 0;
    const bool wav = m_bWavFile;
    if (!wav && !m_pFile) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::readFile, Invalid pointer, m_pFile = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    auto readOnce = [this, wav, length]() -> uint32_t {
        if (wav) {
            const int32_t got = m_pWavFileIO ? m_pWavFileIO->ReadData(m_pReadingBuffer.get(), length) : -1;
            // A negative count is turned into 0, since the cast alone would make it look like a
            // very long read.
            return got > 0 ? static_cast<uint32_t>(got) : 0;
        }
        return static_cast<uint32_t>(std::fread(m_pReadingBuffer.get(), 1, length, m_pFile));
    };
    uint32_t count = readOnce();
    // With 1000 bytes and frames of 400, the third read gets 200 bytes. Looping then goes back to
    // the start and reads a whole frame over them.
    if (count < length && m_bGoLoop) {
        // The short tail is overwritten: a partial frame never goes out.
        if (wav) {
            if (m_pWavFileIO)
                static_cast<void>(m_pWavFileIO->Rewind());
        } else {
            // Seeking also clears the stream's end-of-file mark, which ReadAhead tests later.
            std::fseek(m_pFile, 0, SEEK_SET);
        }
        // Tried only once more, so a file without one whole frame ends in a short count and not in
        // an endless loop.
        count = readOnce();
    }
    if (g_readTrace.Step(kTraceEvery))
        ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileCapturer::readFile, bytes=" << count << self(this));
    return count;
}

uint32_t CZeqMediaFileCapturer::NextTimestamp()
{
    // Keeps the low 32 bits of the clock, so the stamp wraps to 0 after about 49.7 days of
    // milliseconds.
    if (!m_bTimestampMode)
        return static_cast<uint32_t>(TickClockMs());
    uint64_t timestamp = 0;
    float rate = 0.0f;
    if (m_eMediaFormatType == ZeqMediaFormatVideoRaw && m_pMFormat && m_uMFormatSize >= sizeof(_tagVideoRawFormat))
        std::memcpy(&rate, m_pMFormat.get() + offsetof(_tagVideoRawFormat, fFrameRate), sizeof(rate));
    // Computed from the rate and not from the rounded interval, so that rounding does not add up:
    // at 30 frames a second, frame 30 gets 1000, while 30 steps of 33 ms would give 990. Audio,
    // and video without a usable rate, take the interval.
    if (std::isfinite(rate) && rate > 0.0f)
        timestamp = LowBits(static_cast<float>(m_uFrameIndex * 1000u) / rate);
    else
        timestamp = m_uFrameIndex * m_uMilliSeconds_OneFrame;
    // Neither Stop nor Start resets the index, so these stamps continue across a restart.
    ++m_uFrameIndex;
    return static_cast<uint32_t>(timestamp);
}

// Works in three phases: under m_dataMutex it claims the buffer and takes its references, without
// the mutex it calls the inputter, and under the mutex again it reads the next frame. A frame sent
// now was therefore read by the previous capture, or by openFile for the first frame of a raw
// file.
ZEQRESULT CZeqMediaFileCapturer::CaptureOneFrameData()
{
    // The inputter may let the capturer go from its call: the capture
    // holds it until it returns. One that comes while the last Release
    // runs does nothing.
    const CZeqObjectRef<CZeqMediaFileCapturer> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    CZeqObjectRef<IZeqExternalInputter> inputter;
    std::shared_ptr<uint8_t[]> format;
    std::shared_ptr<uint8_t[]> frame;
    ZeqMediaFormatType type = ZeqMediaFormatAudioRaw;
    uint32_t length = 0;
    uint32_t timestamp = 0;
    uint64_t run = 0;
    {
        CRkMutexGuard data(m_dataMutex);
        if (!m_pExternalInputter || !m_pReadingBuffer) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::CaptureOneFrameData, Invalid pointer, "
                                 << (m_pExternalInputter ? "m_pReadingBuffer = NULL" : "m_pExternalInputter = NULL")
                                 << self(this));
            return ZEQ_E_POINTER;
        }
        // The end of a file that does not loop: nothing more goes out until
        // the capture is stopped and started again.
        if (m_bEndOfStream)
            return ZEQ_S_FALSE;
        // Called from inside a hand-over (by the inputter) or beside one:
        // the buffer is in use.
        if (m_bFrameInFlight) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaFileCapturer::CaptureOneFrameData, a frame is being handed over"
                                   << self(this));
            return ZEQ_E_FAIL;
        }
        m_uCurrentCaptureTime = get_tickcount_ms_HP();
        timestamp = NextTimestamp();
        if (m_eMediaFormatType == ZeqMediaFormatVideoRaw && m_pMFormat &&
            m_uMFormatSize >= sizeof(_tagVideoRawFormat)) {
            const uint64_t stamp = timestamp;
            // Puts the stamp into the record that the inputter is about to get. No other hand-over
            // is in progress at this point, so nobody is reading the record while it changes.
            std::memcpy(m_pMFormat.get() + offsetof(_tagVideoRawFormat, uReserved1), &stamp, sizeof(stamp));
        }
        if (g_inputTrace.Step(kTraceEvery))
            ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileCapturer::CaptureOneFrameData, InputMediaData, len="
                                  << m_uBufferBytes_OneFrame << ", timestamp=" << timestamp << self(this));
        // From here on a second capture is refused until the flag is cleared below, so no path may
        // return in between.
        m_bFrameInFlight = true;
        inputter = CZeqObjectRef<IZeqExternalInputter>(m_pExternalInputter);
        format = m_pMFormat;
        frame = m_pReadingBuffer;
        type = m_eMediaFormatType;
        length = m_uBufferBytes_OneFrame;
        // Remembered so that ReadAhead can tell whether closeFile ran during the inputter's call.
        run = m_uRun;
    }
    // The inputter's result goes back to the caller and has no effect on the reading: a frame it
    // refused is not sent again.
    const ZEQRESULT result =
        inputter->InputMediaData(static_cast<int64_t>(timestamp), type, format.get(), frame.get(), length);
    // Declared after the reference to the capturer, so it is destroyed first: the mutex is
    // unlocked before what may be the last reference goes.
    CRkMutexGuard data(m_dataMutex);
    // The inputter has returned and no longer needs the bytes, so the same buffer can take the
    // next frame.
    m_bFrameInFlight = false;
    ReadAhead(run);
    if (g_captureSummaryTrace.Step(kTraceEvery))
        ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileCapturer::CaptureOneFrameData"
                              << kv("timestamp", timestamp)
                              << kv("interval", m_uCurrentCaptureTime - m_uPreviousCaptureTime) << kv("result", result)
                              << self(this));
    m_uPreviousCaptureTime = m_uCurrentCaptureTime;
    return result;
}

void CZeqMediaFileCapturer::ReadAhead(uint64_t uRun)
{
    // Stopped (and perhaps started again) from the inputter's call or
    // beside it: the file is closed, or a new run has read its own first
    // frame.
    if (uRun != m_uRun || !m_pReadingBuffer)
        return;
    const uint32_t count = readFile(m_uBufferBytes_OneFrame);
    // With looping on, a short count here means that even reading again from the start gave no
    // whole frame.
    if (count == m_uBufferBytes_OneFrame)
        return;
    // For a raw file the stream's end mark separates the end from a read error; for WAV any short
    // count is taken as the end. The partial frame left in the buffer is not sent, because the
    // end-of-stream flag holds back later captures.
    const bool atEnd = m_bWavFile || (m_pFile && std::feof(m_pFile));
    if (!atEnd)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileCapturer::CaptureOneFrameData, FILE READ ERROR" << self(this));
    else if (!m_bEndOfStream)
        NotifyEndOfStream();
}

} // namespace zeq
