// A small reader and writer of 16-bit PCM WAV files. The reader trusts no
// size in the image: every field is read only where the image has bytes.
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "tavaudioengine/device_io.h"

namespace tavaudioengine {

namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;
// Both the reader and the writer keep to this limit, so the block size of channels * 2 stays at 16
// bytes or less.
constexpr uint16_t kMaxChannels = 8;
constexpr size_t kFormatSize = 16;
constexpr size_t kExtensibleSize = 40;
constexpr size_t kMaxFileBytes = size_t{1} << 30;
// The PCM subformat of an extensible format chunk, after its first two bytes.
constexpr uint8_t kPcmSubformatTail[14] = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// What ParseWav needs from the format chunk. The fields count only once ParseFormat has answered
// true, as it fills them before its last checks.
struct Format {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
};

// The fields of a format chunk body of `size` bytes; false when it is no
// 16-bit PCM format the reader takes.
bool ParseFormat(const uint8_t* body, size_t size, Format& out)
{
    if (size < kFormatSize)
        return false;
    const uint16_t tag = Le16(body);
    if (tag == kFormatExtensible) {
        // The size test comes first because the later ones read up to byte 39: the subformat's
        // first two bytes lie at 24 and its other 14 at 26 to 39.
        if (size < kExtensibleSize || Le16(body + 16) < 22 || Le16(body + 24) != kFormatPcm ||
            std::memcmp(body + 26, kPcmSubformatTail, sizeof(kPcmSubformatTail)) != 0)
            return false;
    } else if (tag != kFormatPcm) {
        return false;
    }
    out.channels = Le16(body + 2);
    out.rate = Le32(body + 4);
    out.blockAlign = Le16(body + 12);
    const uint16_t bits = Le16(body + 14);
    // The block size must match the channels exactly, for instance 4 for stereo. With at least one
    // channel it is never zero, which the division in ParseWav relies on.
    return bits == 16 && out.channels >= 1 && out.channels <= kMaxChannels && out.rate >= kMinRate &&
           out.rate <= kMaxRate && out.blockAlign == out.channels * 2;
}
} // namespace

// Walks the chunks after the 12-byte RIFF header, notes where format and samples lie, and converts
// the samples only after the walk, so the two chunks may come in either order. On failure `out` is
// left empty.
int32_t ParseWav(const uint8_t* data, size_t size, WavAudio& out)
{
    out = WavAudio{};
    if (!data || size < 12 || !IsTag(data, "RIFF") || !IsTag(data + 8, "WAVE"))
        return -1;
    Format format;
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    // `at` never passes `size`, so this unsigned subtraction cannot wrap.
    while (size - at >= 8) {
        const uint8_t* header = data + at;
        const size_t chunkSize = Le32(header + 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        // A chunk that claims more than the image holds is cut to the bytes present, so a
        // truncated recording still yields the samples it has.
        const size_t present = chunkSize < available ? chunkSize : available;
        if (IsTag(header, "fmt ")) {
            // A second format chunk refuses the image, while a second data chunk is merely passed
            // over.
            if (haveFormat || !ParseFormat(data + body, present, format))
                return -1;
            haveFormat = true;
        } else if (IsTag(header, "data") && !samples) {
            samples = data + body;
            sampleBytes = present;
        }
        // Leaving here when the chunk reaches the end also keeps a huge claimed size out of the
        // addition below.
        if (chunkSize >= available)
            break;
        // Chunks start at even distances, so an odd size is followed by a pad byte: a 5-byte body
        // at 20 puts the next header at 26.
        at = body + chunkSize + (chunkSize & 1);
        if (at > size)
            break;
    }
    if (!haveFormat || !samples)
        return -1;
    // The division drops an incomplete last frame: 10 bytes of stereo give 2 frames, so 4 samples,
    // and 2 bytes are left out.
    const size_t frames = sampleBytes / format.blockAlign;
    out.sampleRate = format.rate;
    out.channels = format.channels;
    out.samples.resize(frames * format.channels);
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(Le16(samples + 2 * i));
    return 0;
}

// Builds the whole image in memory: a 44-byte header, then the samples. Audio that is refused
// leaves `out` untouched.
int32_t MakeWav(const WavAudio& audio, std::vector<uint8_t>& out)
{
    // The samples must form whole frames, and the last test keeps both 36 + dataBytes and
    // dataBytes itself within the 32-bit size fields.
    if (audio.channels == 0 || audio.channels > kMaxChannels || audio.sampleRate == 0 ||
        audio.samples.size() % audio.channels != 0 ||
        audio.samples.size() > (std::numeric_limits<uint32_t>::max() - 36) / 2)
        return -1;
    const auto dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    const auto blockAlign = static_cast<uint16_t>(audio.channels * 2);
    out.clear();
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for the WAVE tag, 24 for the format chunk
    // and 8 for the data header make 36.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, kFormatSize);
    Put16(out, kFormatPcm);
    Put16(out, audio.channels);
    Put32(out, audio.sampleRate);
    Put32(out, audio.sampleRate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t sample : audio.samples)
        Put16(out, static_cast<uint16_t>(sample));
    return 0;
}

namespace {
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;
} // namespace

int32_t ReadWavFile(const std::string& path, WavAudio& out)
{
    out = WavAudio{};
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
        // Tested before the insert, so the buffer never holds more than the limit of 1 GiB.
        if (bytes.size() + got > kMaxFileBytes)
            return -1;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // What does not start as a WAV file is refused at once, so that an
        // input that never ends (/dev/zero) is not read up to the limit.
        if (bytes.size() >= 12 && (!IsTag(bytes.data(), "RIFF") || !IsTag(bytes.data() + 8, "WAVE")))
            return -1;
    }
    // fread answers 0 at the end of the file and on an error alike; only this test keeps a
    // half-read file from being parsed as a whole one.
    if (std::ferror(file.get()))
        return -1;
    return ParseWav(bytes.data(), bytes.size(), out);
}

int32_t WriteWavFile(const std::string& path, const WavAudio& audio)
{
    std::vector<uint8_t> bytes;
    // The image is made before the file is opened, since "wb" empties an existing file and refused
    // audio must not cost the caller the old one.
    if (MakeWav(audio, bytes) != 0)
        return -1;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return -1;
    // Buffered bytes may reach the disk only at the close, so its result counts. release() gives
    // up ownership first, or FileCloser would close the file a second time.
    return std::fclose(file.release()) == 0 ? 0 : -1;
}

} // namespace tavaudioengine
