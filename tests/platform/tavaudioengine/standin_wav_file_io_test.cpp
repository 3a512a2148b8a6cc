// The audio engine stand-in's WAV reader and writer over files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "MediaFileCapturerSupport.h"
#include "tavaudioengine/ITavWavFileIO.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

using zeqtest::NumberedFrames;
using zeqtest::WavImage;

std::unique_ptr<ITavWavFileIO> MakeIO()
{
    ITavWavFileIO* io = nullptr;
    EXPECT_EQ(CreateWavFileIOInst(&io), 0);
    return std::unique_ptr<ITavWavFileIO>(io);
}

std::vector<uint8_t> ReadAll(ITavWavFileIO& io, uint32_t block)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(block);
    int32_t got = 0;
    while ((got = io.ReadData(buffer.data(), block)) > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    return out;
}

struct ReadCase {
    const char* name;
    std::vector<uint8_t> image;
    bool takes;
    int16_t channels;
    int32_t rate;
    int16_t bits;
    std::vector<uint8_t> samples;
};

std::vector<ReadCase> ReadCases()
{
    const std::vector<uint8_t> data = NumberedFrames(10, 3);
    std::vector<uint8_t> extensible = {0xFE, 0xFF, 1,    0, 0x44, 0xAC, 0, 0,    0x88, 0x58, 1,    0,   2, 0,
                                       16,   0,    22,   0, 16,   0,    0, 0,    0,    0,    1,    0,   0, 0,
                                       0,    0,    0x10, 0, 0x80, 0,    0, 0xAA, 0,    0x38, 0x9B, 0x71};
    std::vector<uint8_t> extensibleFloat = extensible;
    extensibleFloat[24] = 3;
    return {
        {"Canonical", zeqtest::CanonicalWav(2, 48000, data), true, 2, 48000, 16, data},
        {"ListOddAndUnknownChunksSkipped",
         WavImage().Riff().Chunk("LIST", {1, 2, 3}).Fmt(1, 16000, 16).Chunk("junk", {9}).Chunk("data", data).Done(),
         true, 1, 16000, 16, data},
        {"DataBeforeFormat", WavImage().Riff().Chunk("data", data).Fmt(1, 8000, 8).Done(), true, 1, 8000, 8, data},
        {"DataSizeLargerThanTheFile", WavImage().Riff().Fmt(1, 8000, 16).Chunk("data", data, 0x7FFFFFF0).Done(), true,
         1, 8000, 16, data},
        {"OddDataWithoutItsPadByte",
         WavImage().Riff().Fmt(1, 8000, 8).Chunk("data", {1, 2, 3}, -1, false).Done(),
         true,
         1,
         8000,
         8,
         {1, 2, 3}},
        {"ExtensiblePcm", WavImage().Riff().Chunk("fmt ", extensible).Chunk("data", data).Done(), true, 1, 44100, 16,
         data},
        {"ExtensibleFloat",
         WavImage().Riff().Chunk("fmt ", extensibleFloat).Chunk("data", data).Done(),
         false,
         0,
         0,
         0,
         {}},
        {"FloatFormat", WavImage().Riff().Fmt(1, 8000, 32, 3).Chunk("data", data).Done(), false, 0, 0, 0, {}},
        {"FormatOf8Bytes",
         WavImage().Riff().Chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F, 0, 0}).Chunk("data", data).Done(),
         false,
         0,
         0,
         0,
         {}},
        {"FormatPastTheEnd", WavImage().Riff().Tag("fmt ").U32(16).U16(1).U16(1).Done(), false, 0, 0, 0, {}},
        {"NoData", WavImage().Riff().Fmt(1, 8000, 16).Done(), false, 0, 0, 0, {}},
        {"NoFormat", WavImage().Riff().Chunk("data", data).Done(), false, 0, 0, 0, {}},
        {"NotRiff",
         WavImage().Tag("RIFX").U32(0).Tag("WAVE").Fmt(1, 8000, 16).Chunk("data", data).Done(),
         false,
         0,
         0,
         0,
         {}},
        {"NotWave",
         WavImage().Tag("RIFF").U32(0).Tag("AVI ").Fmt(1, 8000, 16).Chunk("data", data).Done(),
         false,
         0,
         0,
         0,
         {}},
        {"TwoFormats",
         WavImage().Riff().Fmt(1, 8000, 16).Fmt(1, 8000, 16).Chunk("data", data).Done(),
         false,
         0,
         0,
         0,
         {}},
        {"Truncated", {'R', 'I', 'F', 'F', 0, 0}, false, 0, 0, 0, {}},
        {"Empty", {}, false, 0, 0, 0, {}},
    };
}

class StandInWavReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    zeqtest::TempDir dir;
};

TEST_P(StandInWavReadTest, HeaderAndData)
{
    const ReadCase& c = GetParam();
    const std::string path = dir.File("in.wav");
    ASSERT_TRUE(zeqtest::WriteBytes(path, c.image));
    std::unique_ptr<ITavWavFileIO> io = MakeIO();
    ASSERT_TRUE(io);
    ASSERT_EQ(io->Open(path.c_str(), "rb"), 0) << "any file opens";
    TavWavHeader header{};
    std::memset(&header, 0x5A, sizeof(header));
    uint8_t buffer[16];
    if (!c.takes) {
        EXPECT_EQ(io->ReadHeader(&header), -1);
        EXPECT_EQ(header.nChannels, 0x5A5A) << "untouched";
        EXPECT_LT(io->ReadData(buffer, sizeof(buffer)), 0);
        EXPECT_EQ(io->Rewind(), -1);
        return;
    }
    ASSERT_EQ(io->ReadHeader(&header), 0);
    EXPECT_EQ(0, std::memcmp(header.szRiff, "RIFF", 4));
    EXPECT_EQ(0, std::memcmp(header.szData, "data", 4));
    EXPECT_EQ(header.wFormatTag, 1);
    EXPECT_EQ(header.nChannels, c.channels);
    EXPECT_EQ(header.nSamplesPerSec, c.rate);
    EXPECT_EQ(header.wBitsPerSample, c.bits);
    EXPECT_EQ(header.uDataSize, c.samples.size());
    EXPECT_EQ(ReadAll(*io, 7), c.samples);
    EXPECT_EQ(io->ReadData(buffer, sizeof(buffer)), 0) << "the end of the data";
    ASSERT_EQ(io->Rewind(), 0);
    EXPECT_EQ(ReadAll(*io, 64), c.samples);
    EXPECT_LT(io->ReadData(nullptr, 4), 0);
    EXPECT_EQ(io->ReadHeader(nullptr), -1);
}

INSTANTIATE_TEST_SUITE_P(Images, StandInWavReadTest, ::testing::ValuesIn(ReadCases()), CaseName<ReadCase>);

class StandInWavFileIO : public ::testing::Test {
protected:
    void TearDown() override { tavaudioengine::testing::FailNextWavFileIOCreations(0); }
    zeqtest::TempDir dir;
};

TEST_F(StandInWavFileIO, AMissingFileDoesNotOpen)
{
    std::unique_ptr<ITavWavFileIO> io = MakeIO();
    EXPECT_EQ(io->Open(dir.File("none.wav").c_str(), "rb"), -1);
    EXPECT_EQ(io->Open(nullptr, "rb"), -1);
    EXPECT_EQ(io->Open(dir.File("x.wav").c_str(), "ab"), -1);
    TavWavHeader header{};
    EXPECT_EQ(io->ReadHeader(&header), -1);
}

TEST_F(StandInWavFileIO, TheWriterLeavesAValidWavFile)
{
    const std::string path = dir.File("out.wav");
    std::unique_ptr<ITavWavFileIO> io = MakeIO();
    ASSERT_EQ(io->Open(path.c_str(), "wb"), 0);
    EXPECT_EQ(io->SetFormat(0, 48000), -1);
    EXPECT_EQ(io->SetFormat(2, 0), -1);
    ASSERT_EQ(io->SetFormat(2, 48000), 0);
    std::vector<int16_t> samples;
    for (int i = 0; i < 3000; ++i)
        samples.push_back(static_cast<int16_t>(i * 7 - 10000));
    ASSERT_EQ(io->WriteData(samples.data(), 1000), 0);
    ASSERT_EQ(io->WriteData(samples.data() + 1000, 2000), 0);
    EXPECT_EQ(io->WriteData(nullptr, 2), -1);
    uint8_t buffer[4];
    EXPECT_LT(io->ReadData(buffer, 4), 0) << "a file open for writing is not read";
    ASSERT_EQ(io->Close(), 0);
    tavaudioengine::WavAudio audio;
    ASSERT_EQ(tavaudioengine::ReadWavFile(path, audio), 0);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 48000u);
    EXPECT_EQ(audio.samples, samples);
    // Read back through the reader too.
    ASSERT_EQ(io->Open(path.c_str(), "rb"), 0);
    TavWavHeader header{};
    ASSERT_EQ(io->ReadHeader(&header), 0);
    EXPECT_EQ(header.uRiffSize, 36 + 6000u);
    EXPECT_EQ(header.uDataSize, 6000u);
    EXPECT_EQ(header.nBlockAlign, 4);
    EXPECT_EQ(header.nAvgBytesPerSec, 192000);
    EXPECT_EQ(io->WriteData(samples.data(), 1), -1) << "a file open for reading is not written";
}

// An input that never ends and is no WAV file is refused from its first
// bytes, not read into memory up to the 1 GiB limit first.
TEST_F(StandInWavFileIO, AnEndlessInputIsRefusedWithoutBeingHeld)
{
    struct rusage before {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &before), 0);
    tavaudioengine::WavAudio audio;
    EXPECT_EQ(tavaudioengine::ReadWavFile("/dev/zero", audio), -1);
    struct rusage after {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &after), 0);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more held at the most";
}

TEST_F(StandInWavFileIO, ATestControlMakesCreationFail)
{
    EXPECT_EQ(CreateWavFileIOInst(nullptr), -1);
    tavaudioengine::testing::FailNextWavFileIOCreations(1);
    ITavWavFileIO* io = reinterpret_cast<ITavWavFileIO*>(1);
    EXPECT_EQ(CreateWavFileIOInst(&io), -1);
    EXPECT_EQ(io, nullptr);
    EXPECT_EQ(CreateWavFileIOInst(&io), 0);
    EXPECT_NE(io, nullptr);
    delete io;
}

} // namespace
