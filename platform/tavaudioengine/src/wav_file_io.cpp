// The WAV reader and writer over a file. The reader trusts no size in the
// file: every chunk is checked against the file's length before it is read
// or skipped, and reads stay inside the data chunk as the file holds it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "tavaudioengine/ITavWavFileIO.h"
#include "tavaudioengine/testing.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kFormatSize = 16;
constexpr uint32_t kExtensibleSize = 40;
// The PCM subformat of an extensible format chunk, after its first two bytes.
constexpr uint8_t kPcmSubformatTail[14] = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::atomic<int>& PendingCreateFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

bool TakeFailure()
{
    std::atomic<int>& pending = PendingCreateFailures();
    int left = pending.load();
    while (left > 0) {
        // A failed exchange reloads `left`, so the loop tests the new count and the counter cannot
        // drop below zero. With one failure pending and two threads, one swaps 1 for 0 and the
        // other sees 0 and returns false.
        if (pending.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift, as a top byte of 0x80 or more shifted by 24 would not
    // fit an int. The bytes 80 3E 00 00 read as 0x3E80, which is 16000.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Handles one file at a time, read or written as m_bWriting tells. For reading, Open walks the
// chunks and ReadData then moves through the data chunk. For writing, Open reserves the header's
// place with zeros, WriteData appends samples, and Close fills the header in, since the sizes are
// known only then. The position and counters are shared without a lock, so calls on one object
// must not overlap.
class CTavWavFileIO final : public ITavWavFileIO {
public:
    CTavWavFileIO() = default;
    // Finishes a written file whose owner did not call Close, but the result is lost; a caller
    // that must know of a write error calls Close itself.
    ~CTavWavFileIO() override { static_cast<void>(Close()); }
    CTavWavFileIO(const CTavWavFileIO&) = delete;
    CTavWavFileIO& operator=(const CTavWavFileIO&) = delete;

    int32_t Open(const char* path, const char* mode) override;
    int32_t ReadHeader(TavWavHeader* header) override;
    int32_t ReadData(void* buffer, uint32_t bytes) override;
    int32_t Rewind() override;
    int32_t SetFormat(int32_t channels, int32_t sampleRate) override;
    int32_t WriteData(const int16_t* data, uint32_t samples) override;
    int32_t Close() override;

private:
    // Walks the chunks of the file open for reading; true when it is a WAV
    // file the reader takes (m_header and the data position are then set).
    [[nodiscard]] bool ParseFile();
    [[nodiscard]] bool ReadAt(long long offset, uint8_t* out, size_t bytes);
    [[nodiscard]] bool ParseFormat(long long body, uint32_t size);
    [[nodiscard]] bool FixWrittenSizes();

    FILE* m_pFile = nullptr;
    bool m_bWriting = false;
    long long m_llFileSize = 0;
    bool m_bValid = false;
    TavWavHeader m_header{};
    long long m_llDataStart = 0;
    uint32_t m_uDataSize = 0;
    // Stays at or below m_uDataSize, so the difference taken in ReadData cannot wrap.
    uint32_t m_uDataRead = 0;
    // The writer's format and the samples written.
    int32_t m_iChannels = 1;
    int32_t m_iSampleRate = 16000;
    // Counted in bytes, two per sample, and in 64 bits, so a file beyond 4 GiB does not wrap the
    // count.
    uint64_t m_uBytesWritten = 0;
};

int32_t CTavWavFileIO::Open(const char* path, const char* mode)
{
    static_cast<void>(Close());
    if (!path || !mode)
        return -1;
    const bool writing = std::strcmp(mode, "wb") == 0;
    if (!writing && std::strcmp(mode, "rb") != 0)
        return -1;
    m_pFile = std::fopen(path, writing ? "wb+" : "rb");
    if (!m_pFile)
        return -1;
    m_bWriting = writing;
    if (writing) {
        const uint8_t placeholder[sizeof(TavWavHeader)] = {};
        m_uBytesWritten = 0;
        if (std::fwrite(placeholder, 1, sizeof(placeholder), m_pFile) != sizeof(placeholder)) {
            static_cast<void>(Close());
            return -1;
        }
        return 0;
    }
    if (std::fseek(m_pFile, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_pFile);
        m_llFileSize = size > 0 ? size : 0;
    }
    // A file that is not an accepted WAV still opens with 0; ReadHeader, ReadData and Rewind then
    // return -1. Parsing moves the file position, hence the seek to the data afterwards.
    m_bValid = ParseFile();
    if (m_bValid)
        m_bValid = std::fseek(m_pFile, static_cast<long>(m_llDataStart), SEEK_SET) == 0;
    return 0;
}

bool CTavWavFileIO::ReadAt(long long offset, uint8_t* out, size_t bytes)
{
    // The offset is tested first and the length compared by subtraction, so no sum can overflow.
    // In a file of 44 bytes, 8 bytes at offset 40 are refused, as 8 > 4.
    if (offset < 0 || offset > m_llFileSize || static_cast<long long>(bytes) > m_llFileSize - offset)
        return false;
    return std::fseek(m_pFile, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, bytes, m_pFile) == bytes;
}

bool CTavWavFileIO::ParseFormat(long long body, uint32_t size)
{
    if (size < kFormatSize)
        return false;
    uint8_t fmt[kExtensibleSize] = {};
    const size_t take = size < kExtensibleSize ? size : kExtensibleSize;
    if (!ReadAt(body, fmt, take))
        return false;
    const uint16_t tag = Le16(fmt);
    if (tag == kFormatExtensible) {
        if (size < kExtensibleSize || Le16(fmt + 24) != kFormatPcm ||
            std::memcmp(fmt + 26, kPcmSubformatTail, sizeof(kPcmSubformatTail)) != 0)
            return false;
    } else if (tag != kFormatPcm) {
        return false;
    }
    m_header.wFormatTag = static_cast<int16_t>(kFormatPcm);
    m_header.nChannels = static_cast<int16_t>(Le16(fmt + 2));
    m_header.nSamplesPerSec = static_cast<int32_t>(Le32(fmt + 4));
    m_header.nAvgBytesPerSec = static_cast<int32_t>(Le32(fmt + 8));
    m_header.nBlockAlign = static_cast<int16_t>(Le16(fmt + 12));
    m_header.wBitsPerSample = static_cast<int16_t>(Le16(fmt + 14));
    return true;
}

bool CTavWavFileIO::ParseFile()
{
    uint8_t riff[12];
    if (!ReadAt(0, riff, sizeof(riff)) || !IsTag(riff, "RIFF") || !IsTag(riff + 8, "WAVE"))
        return false;
    bool haveFormat = false;
    bool haveData = false;
    long long at = 12;
    // The size in the RIFF header is not used; the file's real length ends the walk. Fewer than 8
    // bytes cannot hold another chunk header.
    while (m_llFileSize - at >= 8) {
        uint8_t chunk[8];
        if (!ReadAt(at, chunk, sizeof(chunk)))
            return false;
        const uint32_t size = Le32(chunk + 4);
        const long long body = at + 8;
        const long long available = m_llFileSize - body;
        if (IsTag(chunk, "fmt ")) {
            // A format chunk must lie wholly inside the file.
            if (haveFormat || size > available || !ParseFormat(body, size))
                return false;
            haveFormat = true;
        } else if (IsTag(chunk, "data") && !haveData) {
            // A data chunk cut short is taken as far as the file goes: 1000 bytes stated with 600
            // left gives 600. Further data chunks are skipped like unknown ones.
            haveData = true;
            m_llDataStart = body;
            m_uDataSize = static_cast<long long>(size) < available ? size : static_cast<uint32_t>(available);
        }
        if (static_cast<long long>(size) >= available)
            break;
        // An odd-sized chunk is followed by a pad byte outside its size: a body at 20 with 5 bytes
        // puts the next chunk at 26.
        at = body + size + (size & 1u);
    }
    if (!haveFormat || !haveData)
        return false;
    std::memcpy(m_header.szRiff, "RIFF", 4);
    // The header is rebuilt in the plain form, without the file's other chunks: 36 is 4 for WAVE,
    // 24 for the format chunk and 8 for the data chunk's head.
    m_header.uRiffSize = 36 + m_uDataSize;
    std::memcpy(m_header.szWave, "WAVE", 4);
    std::memcpy(m_header.szFmt, "fmt ", 4);
    m_header.uFmtSize = kFormatSize;
    std::memcpy(m_header.szData, "data", 4);
    m_header.uDataSize = m_uDataSize;
    m_uDataRead = 0;
    return true;
}

int32_t CTavWavFileIO::ReadHeader(TavWavHeader* header)
{
    if (!header || !m_pFile || m_bWriting || !m_bValid)
        return -1;
    *header = m_header;
    return 0;
}

int32_t CTavWavFileIO::ReadData(void* buffer, uint32_t bytes)
{
    if (!buffer || !m_pFile || m_bWriting || !m_bValid)
        return -1;
    const uint32_t left = m_uDataSize - m_uDataRead;
    // With 100 bytes of data and 90 read, a request for 32 gets 10 and the next one 0, which means
    // the end and is no error.
    uint32_t want = bytes < left ? bytes : left;
    // A count must fit the answer.
    if (want > 0x7FFFFFFFu)
        want = 0x7FFFFFFFu;
    const size_t got = want ? std::fread(buffer, 1, want, m_pFile) : 0;
    if (got < want && std::ferror(m_pFile))
        return -1;
    m_uDataRead += static_cast<uint32_t>(got);
    return static_cast<int32_t>(got);
}

int32_t CTavWavFileIO::Rewind()
{
    if (!m_pFile || m_bWriting || !m_bValid)
        return -1;
    if (std::fseek(m_pFile, static_cast<long>(m_llDataStart), SEEK_SET) != 0)
        return -1;
    m_uDataRead = 0;
    return 0;
}

int32_t CTavWavFileIO::SetFormat(int32_t channels, int32_t sampleRate)
{
    // The channel limit keeps the block size, channels * 2, inside its 16-bit header field: 32767
    // channels give 65534. The format is used only when the header is written, so the last call
    // before Close counts for the whole file, and it stays set for the next one.
    if (channels <= 0 || channels > 0x7FFF || sampleRate <= 0)
        return -1;
    m_iChannels = channels;
    m_iSampleRate = sampleRate;
    return 0;
}

int32_t CTavWavFileIO::WriteData(const int16_t* data, uint32_t samples)
{
    if (!data || !m_pFile || !m_bWriting)
        return -1;
    // Put16 makes the bytes little-endian on any machine. 5000 samples go out in blocks of 2048,
    // 2048 and 904.
    uint8_t block[4096];
    uint32_t done = 0;
    while (done < samples) {
        const uint32_t n =
            samples - done < sizeof(block) / 2 ? samples - done : static_cast<uint32_t>(sizeof(block) / 2);
        for (uint32_t i = 0; i < n; ++i)
            Put16(block + 2 * i, static_cast<uint16_t>(data[done + i]));
        const size_t wrote = std::fwrite(block, 1, 2 * n, m_pFile);
        m_uBytesWritten += wrote;
        if (wrote != 2 * n)
            return -1;
        done += n;
    }
    // Samples held in the stream's buffer are not written until they reach
    // the file (a full disk refuses them only here).
    return std::fflush(m_pFile) == 0 ? 0 : -1;
}

bool CTavWavFileIO::FixWrittenSizes()
{
    // The header's sizes have 32 bits, so the stated size stops where adding 36 would no longer
    // fit.
    const uint64_t dataBytes = m_uBytesWritten < 0xFFFFFFFFull - 36 ? m_uBytesWritten : 0xFFFFFFFFull - 36;
    const auto blockAlign = static_cast<uint32_t>(m_iChannels * 2);
    uint8_t h[sizeof(TavWavHeader)];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, static_cast<uint32_t>(36 + dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, kFormatSize);
    Put16(h + 20, kFormatPcm);
    Put16(h + 22, static_cast<uint32_t>(m_iChannels));
    Put32(h + 24, static_cast<uint32_t>(m_iSampleRate));
    Put32(h + 28, static_cast<uint32_t>(m_iSampleRate) * blockAlign);
    Put16(h + 32, blockAlign);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, static_cast<uint32_t>(dataBytes));
    return std::fseek(m_pFile, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof(h), m_pFile) == sizeof(h);
}

int32_t CTavWavFileIO::Close()
{
    if (!m_pFile)
        return 0;
    bool ok = true;
    if (m_bWriting)
        ok = FixWrittenSizes();
    // fclose stands first in the expression so that the file is closed even when writing the
    // header failed.
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    m_bWriting = false;
    m_bValid = false;
    m_llFileSize = 0;
    m_header = TavWavHeader{};
    m_llDataStart = 0;
    m_uDataSize = 0;
    m_uDataRead = 0;
    return ok ? 0 : -1;
}

} // namespace

int32_t CreateWavFileIOInst(ITavWavFileIO** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    // `out` was set to null above, so a failure, asked for or from lack of memory, leaves the
    // caller no stale pointer.
    if (TakeFailure())
        return -1;
    *out = new (std::nothrow) CTavWavFileIO();
    return *out ? 0 : -1;
}

namespace tavaudioengine {
namespace testing {
// Replaces the count still pending rather than adding to it; 0 cancels it.
void FailNextWavFileIOCreations(int count) { PendingCreateFailures().store(count); }
} // namespace testing
} // namespace tavaudioengine
