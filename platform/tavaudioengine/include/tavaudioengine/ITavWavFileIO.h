#pragma once
#include <cstddef>
#include <cstdint>

// The canonical 44-byte RIFF WAVE header, as the WAV reader reports a file:
// the values of its format chunk and the size of its data as the file holds
// it (a data size larger than the rest of the file is cut to what is
// there), whatever other chunks the file has.
struct TavWavHeader {
    char szRiff[4];     // "RIFF"
    uint32_t uRiffSize; // the bytes after this field
    char szWave[4];     // "WAVE"
    char szFmt[4];      // "fmt "
    uint32_t uFmtSize;  // 16
    int16_t wFormatTag; // 1: PCM
    int16_t nChannels;
    int32_t nSamplesPerSec;
    int32_t nAvgBytesPerSec;
    int16_t nBlockAlign;
    int16_t wBitsPerSample;
    char szData[4]; // "data"
    uint32_t uDataSize;
};
static_assert(sizeof(TavWavHeader) == 44, "WAV headers are 44 bytes");
static_assert(offsetof(TavWavHeader, nChannels) == 22, "channels at 22");
static_assert(offsetof(TavWavHeader, nSamplesPerSec) == 24, "sample rate at 24");
static_assert(offsetof(TavWavHeader, wBitsPerSample) == 34, "bits per sample at 34");
static_assert(offsetof(TavWavHeader, uDataSize) == 40, "data size at 40");

// A WAV file opened for reading ("rb") or writing ("wb").
//
// Reading never goes outside the file: the chunks are walked with their
// sizes checked against the file (the pad byte of an odd-sized chunk and
// chunks it does not know, such as LIST, are skipped). A file it takes has
// "RIFF", "WAVE", a "fmt " chunk of at least 16 bytes with PCM (format 1,
// or the extensible format with the PCM subformat) and a "data" chunk.
//
// Writing takes 16-bit samples; Close fixes the RIFF and data sizes, so
// that a closed file is a valid WAV file.
class ITavWavFileIO {
public:
    virtual ~ITavWavFileIO() = default;

    // Opens `path` with "rb" or "wb" (a file open before is closed first).
    // 0 when the file is open; -1 otherwise. A file opened for reading that
    // is no WAV file the reader takes opens all the same: ReadHeader and
    // ReadData then fail.
    virtual int32_t Open(const char* path, const char* mode) = 0;
    // The header of the file open for reading into `header`: 0; -1 (the
    // record untouched) without one, for a null record, or for a file that
    // is no WAV file the reader takes.
    virtual int32_t ReadHeader(TavWavHeader* header) = 0;
    // Up to `bytes` bytes of sample data from where the last read ended:
    // the count, fewer (down to 0) at the end of the data; negative for a
    // null buffer or without a readable data chunk.
    virtual int32_t ReadData(void* buffer, uint32_t bytes) = 0;
    // The next ReadData starts again at the first sample: 0; -1 without a
    // readable data chunk.
    virtual int32_t Rewind() = 0;
    // The format that Close writes into the header (16-bit PCM): 0; -1 for
    // channels or a rate not above 0 (nothing changed).
    virtual int32_t SetFormat(int32_t channels, int32_t sampleRate) = 0;
    // Appends `samples` 16-bit samples: 0 when all were written; -1
    // without a file open for writing, for a null pointer or a short write.
    virtual int32_t WriteData(const int16_t* data, uint32_t samples) = 0;
    // Closes the file (a written file gets its sizes fixed first): 0; -1
    // when fixing or closing a written file failed.
    virtual int32_t Close() = 0;
};

// A new reader and writer into `*out` (the caller deletes it): 0. -1 for a
// null out pointer; -1 with `*out` left null when the test control says so
// (tavaudioengine/testing.h).
int32_t CreateWavFileIOInst(ITavWavFileIO** out);
