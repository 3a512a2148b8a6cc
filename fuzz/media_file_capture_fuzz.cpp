// Plays arbitrary files into a file capturer. The first byte picks the mode:
// even, the rest is a WAV file, read by the audio engine stand-in's reader
// and given to the capturer as its WAV format; odd, the bytes are a video or
// audio format record followed by a short raw file. Every frame handed over
// must be one frame of the format handed with it, inside the bound; ASan and
// UBSan catch any read outside the file or the buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "ZeqMediaFileCapturer.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavWavFileIO.h"
#include "zeq/IZeqExternalInputter.h"

namespace {

using zeq::CZeqMediaFileCapturer;
using zeqfuzz::Require;

// Formats whose frames the harness lets the capturer allocate (the bound
// itself is checked by the size functions, which run for every record).
constexpr int64_t kPlayedFrameBytes = int64_t{1} << 20;
constexpr int kFrames = 6;

// Checks each frame against the format record handed with it.
class CheckingInputter final : public zeq::IZeqExternalInputter {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    uint32_t GetRefCount() override { return refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT InputMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t, zeq::ZeqMediaFormatType type, void* format, uint8_t* data,
                             uint32_t length) override
    {
        Require(format != nullptr && (length == 0 || data != nullptr));
        int64_t expected = -1;
        if (type == zeq::ZeqMediaFormatVideoRaw) {
            zeq::_tagVideoRawFormat video{};
            std::memcpy(&video, format, sizeof(video));
            expected = CZeqMediaFileCapturer::calcVideoFrameSize(video);
        } else {
            Require(type == zeq::ZeqMediaFormatAudioRaw || type == zeq::ZeqMediaFormatAudioWav);
            zeq::_tagAudioRawFormat audio{};
            std::memcpy(&audio, format, sizeof(audio));
            expected = CZeqMediaFileCapturer::calcAudioFrameSize(audio, 10);
        }
        Require(expected == static_cast<int64_t>(length) && expected <= CZeqMediaFileCapturer::kMaxFrameBytes);
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < length; ++i)
            sum = static_cast<uint8_t>(sum + data[i]);
        (void)sum;
        ++frames;
        return ZEQ_S_OK;
    }
    ZEQRESULT InputMediaDataEx(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                               const zeq::_tagInputMediaDataConfig*) override
    {
        return ZEQ_E_NOTIMPL;
    }
    uint32_t refs = 0;
    int frames = 0;
};

struct Harness {
    std::string directory;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        // The capture thread's work runs on the fuzzer's thread.
        corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Manual);
        char pattern[] = "/tmp/zeq-capture-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        Require(made != nullptr);
        directory = made;
    }
    std::string Write(const char* name, const uint8_t* data, size_t size) const
    {
        const std::string path = directory + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        Require(file != nullptr);
        Require(size == 0 || std::fwrite(data, 1, size, file) == size);
        Require(std::fclose(file) == 0);
        return path;
    }
};

// The reader alone: a header it takes describes data inside the file.
void CheckReader(const std::string& path, size_t size)
{
    ITavWavFileIO* raw = nullptr;
    Require(CreateWavFileIOInst(&raw) == 0 && raw);
    std::unique_ptr<ITavWavFileIO> io(raw);
    Require(io->Open(path.c_str(), "rb") == 0);
    TavWavHeader header{};
    if (io->ReadHeader(&header) != 0)
        return;
    Require(header.uDataSize <= size);
    uint8_t block[512];
    size_t total = 0;
    int32_t got = 0;
    while ((got = io->ReadData(block, sizeof(block))) > 0)
        total += static_cast<size_t>(got);
    Require(got == 0 && total == header.uDataSize);
}

void Capture(CZeqMediaFileCapturer& capturer, bool loop)
{
    capturer.EnableAutoCapture(false);
    static_cast<void>(capturer.SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1));
    if (capturer.Start() != ZEQ_S_OK)
        return;
    for (int i = 0; i < kFrames; ++i)
        static_cast<void>(capturer.CaptureOneFrameData());
    Require(capturer.Stop() == ZEQ_S_OK);
}

void PlayWav(const Harness& harness, CZeqMediaFileCapturer& capturer, zeqfuzz::Reader& in)
{
    const uint8_t* file = in.data + in.pos;
    const size_t size = in.size - in.pos;
    const std::string path = harness.Write("in.wav", file, size);
    CheckReader(path, size);
    Require(capturer.SetCaptureFile(path.c_str(), static_cast<int>(path.size())) == ZEQ_S_OK);
    if (capturer.SetConfig(zeq::ZeqMediaFileConfig_AudioWavFormat, nullptr, sizeof(zeq::_tagAudioRawFormat)) !=
        ZEQ_S_OK)
        return;
    Capture(capturer, (in.data[0] & 2) != 0);
}

void PlayRaw(const Harness& harness, CZeqMediaFileCapturer& capturer, zeqfuzz::Reader& in)
{
    const bool video = (in.data[0] & 2) != 0;
    bool timestamps = (in.data[0] & 4) != 0;
    static_cast<void>(capturer.SetConfig(zeq::ZeqMediaFileConfig_TimestampMode, &timestamps, 1));
    uint8_t record[32] = {};
    for (uint8_t& byte : record)
        byte = in.Take8();
    if (video) {
        zeq::_tagVideoRawFormat format{};
        std::memcpy(&format, record, sizeof(format));
        const int64_t bytes = CZeqMediaFileCapturer::calcVideoFrameSize(format);
        Require(bytes >= 0 && bytes <= CZeqMediaFileCapturer::kMaxFrameBytes);
        if (bytes > kPlayedFrameBytes)
            return;
        const ZEQRESULT set = capturer.SetConfig(zeq::ZeqMediaFileConfig_VideoRawFormat, &format, sizeof(format));
        Require((set == ZEQ_S_OK) == (bytes > 0));
    } else {
        zeq::_tagAudioRawFormat format{};
        std::memcpy(&format, record, sizeof(format));
        const int64_t bytes = CZeqMediaFileCapturer::calcAudioFrameSize(format, 10);
        if (bytes > kPlayedFrameBytes)
            return;
        const ZEQRESULT set = capturer.SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format));
        Require((set == ZEQ_S_OK) == (bytes >= 0));
    }
    const std::string path = harness.Write("in.raw", in.data + in.pos, in.size - in.pos);
    Require(capturer.SetCaptureFile(path.c_str(), static_cast<int>(path.size())) == ZEQ_S_OK);
    Capture(capturer, (in.data[0] & 8) != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    CheckingInputter inputter;
    auto* capturer = new CZeqMediaFileCapturer();
    capturer->AddRef();
    Require(capturer->Init() == ZEQ_S_OK);
    Require(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter) == ZEQ_S_OK);
    zeqfuzz::Reader in{data, size, 1};
    if ((data[0] & 1) == 0)
        PlayWav(harness, *capturer, in);
    else
        PlayRaw(harness, *capturer, in);
    Require(capturer->Release() == 0);
    Require(inputter.refs == 0 && inputter.frames <= kFrames);
    return 0;
}
