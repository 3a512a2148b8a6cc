#include "WavInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/ExampleArgs.h"

namespace zeqcall {

namespace {

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
bool IsTag(const uint8_t* p, const char* tag) { return std::equal(p, p + 4, tag); }

// As the library reads at most (half an hour of 48 kHz stereo is 346 MB).
constexpr size_t kMaxFileBytes = size_t{1} << 30;

// What the chunk headers say, before the library reads the samples.
struct WavLayout {
    bool riff = false;
    uint32_t channels = 0; // 0: no format chunk
    bool data = false;
    size_t claimedBytes = 0; // the data chunk's size field
    size_t presentBytes = 0; // what the file holds of it
};

constexpr size_t kRiffHeaderBytes = 12;

bool IsRiffWave(const std::vector<uint8_t>& file)
{
    return file.size() >= kRiffHeaderBytes && IsTag(file.data(), "RIFF") && IsTag(file.data() + 8, "WAVE");
}

WavLayout ReadLayout(const std::vector<uint8_t>& file)
{
    WavLayout layout;
    if (!IsRiffWave(file))
        return layout;
    layout.riff = true;
    size_t at = 12;
    while (file.size() - at >= 8) {
        const uint8_t* header = file.data() + at;
        const size_t size = Le32(header + 4);
        const size_t available = file.size() - (at + 8);
        if (IsTag(header, "fmt ") && size >= 16 && available >= 16)
            layout.channels = Le16(header + 8 + 2);
        if (IsTag(header, "data") && !layout.data) {
            layout.data = true;
            layout.claimedBytes = size;
            layout.presentBytes = size < available ? size : available;
        }
        if (size >= available)
            break;
        at += 8 + size + (size & 1);
    }
    return layout;
}

int TooLarge(const std::string& path)
{
    std::fprintf(stderr, "zeq_call: %s is larger than 1 GiB; only smaller WAV files are taken\n", path.c_str());
    return zeqexample::kExitFailed;
}

int NoWav(const std::string& path)
{
    std::fprintf(stderr, "zeq_call: %s is no 16-bit PCM WAV file with samples at 1,000 to 384,000 Hz\n", path.c_str());
    return zeqexample::kExitFailed;
}

// Appends what `in` holds to `file`, up to `limit` bytes in all.
void ReadUpTo(std::FILE* in, size_t limit, std::vector<uint8_t>& file)
{
    uint8_t block[65536];
    while (file.size() < limit) {
        const size_t got = std::fread(block, 1, std::min(sizeof block, limit - file.size()), in);
        if (got == 0)
            return;
        file.insert(file.end(), block, block + got);
    }
}

bool AtEnd(std::FILE* in) { return std::fgetc(in) == EOF; }

} // namespace

// A file's size is known before it is read. Anything else (a pipe, a
// device, /dev/zero) may never end: it is taken only as far as its RIFF
// header says it goes, so that no more than that is ever held.
int ReadWavInput(const std::string& path, tavaudioengine::WavAudio& audio)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in)
        return zeqexample::FileError("zeq_call", "cannot read", path, errno);
    struct stat status {};
    const bool regular = fstat(fileno(in.get()), &status) == 0 && S_ISREG(status.st_mode);
    if (regular && static_cast<uint64_t>(status.st_size) > kMaxFileBytes)
        return TooLarge(path);
    std::vector<uint8_t> file;
    ReadUpTo(in.get(), kRiffHeaderBytes, file);
    if (std::ferror(in.get()))
        return zeqexample::FileError("zeq_call", "cannot read", path, errno);
    if (!IsRiffWave(file))
        return NoWav(path);
    const uint64_t claimed = uint64_t{Le32(file.data() + 4)} + 8;
    if (!regular && claimed > kMaxFileBytes)
        return TooLarge(path);
    ReadUpTo(in.get(), regular ? kMaxFileBytes : static_cast<size_t>(claimed), file);
    if (std::ferror(in.get()))
        return zeqexample::FileError("zeq_call", "cannot read", path, errno);
    // A file that grew past the limit while it was read.
    if (regular && file.size() == kMaxFileBytes && !AtEnd(in.get()))
        return TooLarge(path);
    in.reset();

    const WavLayout layout = ReadLayout(file);
    if (layout.channels != 0 && layout.channels != 1 && layout.channels != 2) {
        std::fprintf(
            stderr, "zeq_call: %s has %u channels; only mono or stereo is taken\n", path.c_str(), layout.channels);
        return zeqexample::kExitFailed;
    }
    if (!layout.riff || tavaudioengine::ParseWav(file.data(), file.size(), audio) != 0 || audio.samples.empty())
        return NoWav(path);
    // The library cuts such a chunk to the whole frames that are there.
    if (layout.claimedBytes > layout.presentBytes)
        std::fprintf(stderr,
                     "zeq_call: warning: %s's data chunk claims %zu bytes but the file holds %zu of them; "
                     "playing those\n",
                     path.c_str(), layout.claimedBytes, layout.presentBytes);
    return 0;
}

} // namespace zeqcall
