// The file renderer: what it writes for pushed media, and its pull mode
// with the render thread in manual mode (the test runs the thread's events
// and due ticks itself, by the mock clock).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "CaseTable.h"
#include "MediaFileCapturerSupport.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "ZeqAudioDataExternalTransport.h"
#include "ZeqExternalVideoDeliverer.h"
#include "fakes/FakeVideoSample.h"
#include "ZeqMediaFileRenderer.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileRenderer;
using zeq::_tagAudioRawFormat;
using zeq::_tagVideoRawFormat;
using zeq::_tagVideoRawFormatWithStride;
using zeqtest::Filled;

// Reads the whole file in 4096-byte chunks through a handle of its own. A file that can't be
// opened gives an empty vector, the same as an empty file, so a test that must tell the two apart
// asks Exists() as well.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

// Tests for the file by opening it for reading, so nothing is created or changed by asking.
bool Exists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// Fields not named here are zero. The block sizes used below follow from this format: 10 ms at
// 48000 Hz, 2 channels and 16 bits is 480 * 2 * 2 = 1920 bytes, and at 16000 Hz mono it is 160 * 2
// = 320 bytes.
_tagAudioRawFormat Pcm(int32_t rate, int32_t channels, int32_t bits = 16)
{
    _tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = channels;
    format.iSampleRate = rate;
    format.iBitsPerSample = bits;
    return format;
}

// The dump tests compare the first 32 bytes of this struct with what the renderer wrote. Pushed
// and expected formats therefore both come from here, and a field changed in one place alone, the
// frame rate included, would make the records differ.
_tagVideoRawFormat Video(int32_t rawType, int32_t width, int32_t height)
{
    _tagVideoRawFormat format{};
    format.eRawType = rawType;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = 30.0f;
    return format;
}

// An I420 picture laid out with padded strides, and its packed planes.
struct PaddedI420 {
    _tagVideoRawFormatWithStride format{};
    std::vector<uint8_t> data;
    std::vector<uint8_t> packed;

    // The bytes of the last of the writes the renderer makes of it: the
    // last row of V, or all of V when its rows are not padded.
    ZEQRESULT LastWrite() const
    {
        // Chroma is half the luma size rounded down, as in the constructor. 16x8 with padding 16
        // has a V stride of 24 against a width of 8, so the last write is one row of 8 bytes; 32x4
        // without padding has stride 16 equal to the width, so it is the whole plane, 16 * 2 = 32.
        const int32_t width = format.stVideoRawFormat.iWidth / 2;
        const int32_t height = format.stVideoRawFormat.iHeight / 2;
        return format.iPlaneStride[2] == width ? width * height : width;
    }

    // Builds the padded buffer and its packed twin in one pass, so the two can't drift apart. For
    // 16x8 with padding 16 the strides are 32, 24 and 24, the offsets 0, 256 and 352, and `data`
    // holds 448 bytes while `packed` holds 128 + 32 + 32 = 192.
    PaddedI420(int32_t width, int32_t height, int32_t pad)
    {
        format.stVideoRawFormat = Video(zeq::ZeqI420, width, height);
        format.bPlaneFlag = 1;
        format.uPlaneCount = 3;
        // Integer division rounds an odd size down: a width of 641 gives chroma rows of 320 bytes.
        const int32_t widths[3] = {width, width / 2, width / 2};
        const int32_t heights[3] = {height, height / 2, height / 2};
        int32_t offset = 0;
        for (int p = 0; p < 3; ++p) {
            format.iPlaneOffset[p] = offset;
            format.iPlaneStride[p] = widths[p] + pad;
            // The padding of a plane's last row counts too, so the next plane starts a full stride
            // after that row begins.
            offset += format.iPlaneStride[p] * heights[p];
        }
        // The filler stays in the padding alone, since the loops below overwrite each visible
        // byte. A writer that copied padding would produce a longer file than `packed`.
        data.assign(static_cast<size_t>(offset), 0xCC);
        for (int p = 0; p < 3; ++p) {
            for (int32_t row = 0; row < heights[p]; ++row) {
                for (int32_t x = 0; x < widths[p]; ++x) {
                    // Neighbouring bytes differ by 1, rows by 7 and planes by 80, so a shifted row
                    // or a swapped plane shows in a comparison. Plane 1, row 2, column 3 gives 80
                    // + 14 + 3 = 97; larger sums wrap at 256.
                    const auto value = static_cast<uint8_t>(p * 80 + row * 7 + x);
                    data[static_cast<size_t>(format.iPlaneOffset[p] + row * format.iPlaneStride[p] + x)] = value;
                    packed.push_back(value);
                }
            }
        }
    }
};

// Answers pulls with numbered buffers of `supply` bytes (the whole buffer
// when 0) and the result `answer`; counts its calls and keeps the format
// type it was asked with.
class NumberingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    // `type` and `length` go both ways: on entry they are what the renderer asks for, on return
    // what the answerer leaves. Both are recorded before they are changed, so `types` and
    // `lengths` show the request and not the answer.
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType& type, void*, uint8_t* buffer, uint32_t& length) override
    {
        ++calls;
        types.push_back(type);
        lengths.push_back(length);
        // A `supply` of 0, or one not below the request, means the full buffer. Asked for 1920
        // bytes, a supply of 100 answers 100 and a supply of 0 answers 1920.
        const uint32_t n = supply && supply < length ? supply : length;
        // The whole buffer is filled even for a short answer, so bytes past the supplied length
        // carry the same number. A renderer that wrote too much is found by the file's size, not
        // by odd values in it.
        std::memset(buffer, static_cast<uint8_t>(calls), length);
        length = n;
        if (leaveType >= 0)
            type = static_cast<zeq::ZeqMediaFormatType>(leaveType);
        // The failing result is returned after the buffer and length have been filled in, which
        // lets a test check what becomes of the bytes of a failed answer.
        return answer;
    }
    uint32_t supply = 0;
    int leaveType = -1; // the format type it leaves, when not negative
    ZEQRESULT answer = ZEQ_S_OK;
    int calls = 0;
    std::vector<int> types;
    std::vector<uint32_t> lengths;
};

// A sink that keeps the lengths it got and answers `answer`.
class RecordingSink final : public zeq::IZeqMediaFileRenderSink {
public:
    // Keeps the length and does not touch the data pointer, because PushResults sends a buffer
    // that is null with a length of 5.
    ZEQRESULT OnRenderData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t length) override
    {
        lengths.push_back(length);
        return answer;
    }
    // An unusual value, so that a push returning it must have passed on the sink's answer and not
    // a byte count or a result of its own.
    ZEQRESULT answer = 0x1234;
    std::vector<uint32_t> lengths;
};

// Runs a real renderer, made through the engine, on a clock and a thread that the test drives.
// Pushes run directly on the test's thread; timer work happens when Tick() moves the clock and
// runs the "f-render" queue. What was written is then read back from a temporary directory, and
// what was traced is counted in `capture`.
class MediaFileRendererTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(3);
        // The manual mode and the mock time must be in place before the renderer is made, because
        // its Init creates the render thread.
        corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Manual);
        corekit::testing::SetMockTime(m_now);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        ASSERT_NE(renderer, nullptr);
    }
    // Runs after a SetUp that failed or skipped as well, so either pointer may still be null here.
    // The renderer goes before the engine that made it.
    void TearDown() override
    {
        Release();
        if (engine)
            engine->Release();
    }
    // May be called more than once: the pointer is cleared, so TearDown does nothing after a test
    // has released the renderer itself. Tests call it early when a file has to be finished before
    // they read it.
    void Release()
    {
        if (renderer)
            renderer->Release();
        renderer = nullptr;
    }
    // The call takes a writable pointer and a length, hence the local string. It is gone on
    // return, while raw files are opened at a later push, so the tests count on the renderer
    // having kept its own copy of the name.
    ZEQRESULT Target(const std::string& name)
    {
        std::string path = dir.File(name);
        return renderer->SetTargetFile(&path[0], static_cast<int>(path.size()));
    }
    // SetConfig takes a pointer to writable memory, so it gets a copy and the caller's format can
    // be const or a temporary.
    ZEQRESULT SetAudio(const _tagAudioRawFormat& format)
    {
        _tagAudioRawFormat copy = format;
        return renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &copy, sizeof(copy));
    }
    // The size passed is 1 because the renderer checks it: SetConfigChecks shows a flag of size 4
    // refused.
    ZEQRESULT SetFlag(zeq::ZeqMediaFileConfig id, bool value) { return renderer->SetConfig(id, &value, 1); }
    // Each block is labelled 48000 Hz stereo, whatever SetAudio() configured. On success the
    // result depends on the target: the byte count for a raw file, ZEQ_S_OK for a WAV target, in
    // dump mode or with saving off.
    ZEQRESULT PushAudio(std::vector<uint8_t> data)
    {
        _tagAudioRawFormat format = Pcm(48000, 2);
        return renderer->RenderMediaData(
            0, zeq::ZeqMediaFormatAudioRaw, &format, data.data(), static_cast<uint32_t>(data.size()));
    }
    // The data goes out as given, with no check that it fits the size. Callers pass width * height
    // * 3 / 2 bytes for I420, such as 12 for 4x2.
    ZEQRESULT PushVideo(int32_t width, int32_t height, std::vector<uint8_t> data, int32_t rawType = zeq::ZeqI420)
    {
        _tagVideoRawFormat format = Video(rawType, width, height);
        return renderer->RenderMediaData(
            0, zeq::ZeqMediaFormatVideoRaw, &format, data.data(), static_cast<uint32_t>(data.size()));
    }
    // Passes the full buffer length, padding included, since that is the bound the plane layout is
    // checked against.
    ZEQRESULT PushPlanes(PaddedI420& picture)
    {
        return renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoRawWithStride, &picture.format, picture.data.data(),
                                         static_cast<uint32_t>(picture.data.size()));
    }
    // Makes `times` separate steps, running the queue after each one. Tick(10, 3) therefore gives
    // a 10 ms timer three chances to fire, while Tick(30) gives it one.
    void Tick(uint32_t milliseconds, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            m_now += milliseconds * 1000ULL;
            // The clock has to move before the queue runs, or a timer due at the new time would
            // not be seen as due. The clock counts microseconds, so 10 ms adds 10000.
            corekit::testing::SetMockTime(m_now);
            corekit::testing::RunTaskThreadQueue("f-render");
        }
    }
    // Counts since the capture began or was last cleared, for the current `renderer`. Ask before
    // Release(), which clears that pointer; lines of a renderer the factory gave up on are looked
    // up with capture.Contains() instead.
    int Count(const std::string& text) const { return zeqtest::CountLines(capture, zeqtest::ThisLine(text, renderer)); }

    unsigned long long m_now = 7'000'000'000ULL;
    zeqtest::TempDir dir;
    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engine = nullptr;
    IZeqMediaFileRenderer* renderer = nullptr;
};

// ---- push ----

TEST_F(MediaFileRendererTest, AudioIsAppendedToTheTargetInOrder)
{
    ASSERT_EQ(Target("out.pcm"), ZEQ_S_OK);
    std::vector<uint8_t> expected;
    for (uint8_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(PushAudio(Filled(1920, i)), 1920) << "the bytes written";
        const std::vector<uint8_t> block = Filled(1920, i);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    // The renderer is still alive and holds its file here, so this also checks that each push has
    // reached the file by the time it returns. Many tests below read in the same way.
    EXPECT_EQ(ReadBytes(dir.File("out.pcm")), expected);
}

TEST_F(MediaFileRendererTest, AudioFromTheAudioEnginesAdapterLandsInTheTarget)
{
    ASSERT_EQ(Target("engine.pcm"), ZEQ_S_OK);
    zeq::CZeqAudioDataExternalTransport transport;
    transport.SetExternalRenderer(renderer);
    // The derived fields must agree with the rest: 16 bits mono makes a block align of 2, and
    // 16000 * 2 = 32000 bytes a second. The 320-byte blocks sent below are 10 ms each.
    TavWaveFormat wave{};
    wave.cbSize = sizeof(wave);
    wave.wFormatTag = 1;
    wave.nChannels = 1;
    wave.nSamplesPerSec = 16000;
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = 2;
    wave.nAvgBytesPerSec = 32000;
    std::vector<uint8_t> expected;
    for (uint8_t i = 1; i <= 4; ++i) {
        std::vector<uint8_t> block(320);
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = static_cast<uint8_t>(i * 31 + k);
        // The adapter hands back the renderer's answer: the bytes written.
        ASSERT_EQ(transport.SendData(block.data(), static_cast<uint32_t>(block.size()), &wave, i * 10u), 320);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    transport.SetExternalRenderer(nullptr);
    EXPECT_EQ(ReadBytes(dir.File("engine.pcm")), expected);
}

TEST_F(MediaFileRendererTest, PicturesFromTheVideoEnginesDelivererArePackedPlanes)
{
    ASSERT_EQ(Target("track.yuv"), ZEQ_S_OK);
    kodo::IVyrVideoDeliverer* deliverer = nullptr;
    ASSERT_EQ(zeq::CreateExternalVideoDeliverer(renderer, nullptr, &deliverer), ZEQ_S_OK);
    // The fake's planes start at bytes 100, 200 and 300 with strides of 10,
    // 20 and 30: every row is padded.
    zeqtest::FakeVideoSample sample;
    sample.format.eRawType = zeq::ZeqI420;
    sample.format.iWidth = 8;
    sample.format.iHeight = 4;
    sample.planar = 1;
    sample.planes = 3;
    sample.length = sample.data.size();
    // Every byte of the sample is numbered, gaps and padding included, so a byte taken from the
    // wrong place is likely to differ from the expected one.
    for (size_t i = 0; i < sample.data.size(); ++i)
        sample.data[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> packed;
    const int widths[3] = {8, 4, 4};
    const int heights[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < heights[p]; ++row) {
            // The plane starts at 100 * (p + 1) and its stride is 10 * (p + 1): plane 1, row 1
            // begins at 200 + 20 = 220. The visible widths are 8, 4 and 4, so a packed picture is
            // 32 + 8 + 8 = 48 bytes.
            const size_t at = 100 * static_cast<size_t>(p + 1) + static_cast<size_t>(row * 10 * (p + 1));
            packed.insert(packed.end(), sample.data.begin() + static_cast<long>(at),
                          sample.data.begin() + static_cast<long>(at) + widths[p]);
        }
    }
    // Delivered twice on purpose: the second picture has the same size, so it must be appended to
    // the same file, 96 bytes in all, and not replace the first.
    EXPECT_EQ(deliverer->DeliverImage(&sample), ZEQ_S_OK);
    EXPECT_EQ(deliverer->DeliverImage(&sample), ZEQ_S_OK);
    static_cast<zeq::CZeqExternalVideoDeliverer*>(deliverer)->Uninit();
    // The count of 0 shows that nothing else still holds the deliverer after Uninit().
    EXPECT_EQ(deliverer->Release(), 0u);
    std::vector<uint8_t> twice = packed;
    twice.insert(twice.end(), packed.begin(), packed.end());
    EXPECT_EQ(ReadBytes(dir.File("track_8x4.yuv")), twice);
}

TEST_F(MediaFileRendererTest, I420PlanesAreWrittenTightlyPacked)
{
    ASSERT_EQ(Target("pic.yuv"), ZEQ_S_OK);
    struct Row {
        int32_t width;
        int32_t height;
        int32_t pad;
    };
    // The three rows cover padded planes, an odd width with padding, and planes without padding.
    // In the last case the renderer writes a plane in one go, which is why the expected result
    // comes from LastWrite() and is not a fixed number.
    for (const Row& row : {Row{16, 8, 16}, Row{641, 4, 3}, Row{32, 4, 0}}) {
        SCOPED_TRACE(row.width);
        PaddedI420 picture(row.width, row.height, row.pad);
        ASSERT_EQ(PushPlanes(picture), picture.LastWrite()) << "the bytes of the last write";
        const std::string name =
            dir.File("pic_" + std::to_string(row.width) + "x" + std::to_string(row.height) + ".yuv");
        EXPECT_EQ(ReadBytes(name), picture.packed);
    }
    // Checks the test's own expectation: 2564 luma bytes plus 1280 chroma bytes make 3844. With
    // chroma rounded up to 321 it would be 3848.
    EXPECT_EQ(PaddedI420(641, 4, 3).packed.size(), 641u * 4 + 2 * 320u * 2) << "chroma 320 bytes wide";
}

TEST_F(MediaFileRendererTest, OtherLayoutsAreWrittenAsTheyCome)
{
    ASSERT_EQ(Target("pic"), ZEQ_S_OK);
    PaddedI420 picture(16, 8, 16);
    // With a raw type other than I420 the planes are not packed: all 448 bytes go to the file,
    // padding included, and the result is that full length. The target has no extension, so the
    // files get ".yuv".
    picture.format.stVideoRawFormat.eRawType = 11;
    ASSERT_EQ(PushPlanes(picture), static_cast<ZEQRESULT>(picture.data.size()));
    EXPECT_EQ(ReadBytes(dir.File("pic_16x8.yuv")), picture.data);
    ASSERT_EQ(PushVideo(4, 2, Filled(12, 5)), 12);
    EXPECT_EQ(ReadBytes(dir.File("pic_4x2.yuv")), Filled(12, 5));
}

TEST_F(MediaFileRendererTest, EachSizeHasAFileThatStaysOpen)
{
    ASSERT_EQ(Target("cam.i420"), ZEQ_S_OK);
    // The sizes alternate so that each push switches files. Had a switch closed the file and
    // opened it afresh for writing, earlier blocks would be lost and cam_4x2 would hold 12 bytes
    // where 36 are expected.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(PushVideo(4, 2, Filled(12, static_cast<uint8_t>(i))), 12);
        ASSERT_EQ(PushVideo(2, 2, Filled(6, static_cast<uint8_t>(10 + i))), 6);
    }
    ASSERT_EQ(PushVideo(8, 2, Filled(24, 99)), 24);
    std::vector<uint8_t> four;
    std::vector<uint8_t> two;
    for (int i = 0; i < 3; ++i) {
        const auto a = Filled(12, static_cast<uint8_t>(i));
        const auto b = Filled(6, static_cast<uint8_t>(10 + i));
        four.insert(four.end(), a.begin(), a.end());
        two.insert(two.end(), b.begin(), b.end());
    }
    EXPECT_EQ(ReadBytes(dir.File("cam_4x2.i420")), four);
    EXPECT_EQ(ReadBytes(dir.File("cam_2x2.i420")), two);
    EXPECT_EQ(ReadBytes(dir.File("cam_8x2.i420")), Filled(24, 99));
}

TEST_F(MediaFileRendererTest, VideoFileNames)
{
    struct Row {
        const char* target;
        const char* name;
    };
    // The size goes before the last dot of the last path component, and ".yuv" is added where that
    // component has no dot. So a dot in a directory name ("/rec.d/cam") is not an extension, a
    // backslash also ends a directory, and "cam.a.b" keeps ".a" in front of the size.
    const Row rows[] = {
        {"/rec/cam.i420", "/rec/cam_640x360.i420"},
        {"/rec/cam", "/rec/cam_640x360.yuv"},
        {"/rec.d/cam", "/rec.d/cam_640x360.yuv"},
        {"C:\\rec\\cam.yuv", "C:\\rec\\cam_640x360.yuv"},
        {"cam.a.b", "cam.a_640x360.b"},
        {"cam", "cam_640x360.yuv"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(zeq::CZeqMediaFileRenderer::VideoFileName(row.target, 640, 360), row.name) << row.target;
    // Inside a real directory, through the push path.
    ASSERT_EQ(Target("dotted.d"), ZEQ_S_OK);
    ASSERT_EQ(PushVideo(2, 2, Filled(6, 1)), 6);
    EXPECT_TRUE(Exists(dir.File("dotted_2x2.d")));
}

TEST_F(MediaFileRendererTest, AWavTargetIsAValidWavFile)
{
    ASSERT_EQ(Target("voice.wav"), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(48000, 2)), ZEQ_S_OK);
    std::vector<int16_t> samples;
    // 1920 samples are two blocks of 960, each 10 ms of 48000 Hz stereo. The values run from -9000
    // to 1919 * 13 - 9000 = 15947, so they fit in 16 bits without wrapping.
    for (int i = 0; i < 1920; ++i)
        samples.push_back(static_cast<int16_t>(i * 13 - 9000));
    for (int block = 0; block < 2; ++block) {
        std::vector<uint8_t> bytes(1920);
        std::memcpy(bytes.data(), samples.data() + block * 960, bytes.size());
        // A WAV target answers ZEQ_S_OK for a written block, where a raw file answers the byte
        // count.
        ASSERT_EQ(PushAudio(bytes), ZEQ_S_OK);
    }
    // The file is read after the renderer has gone, when the writer is done with it and the sizes
    // in its header can be relied on.
    Release();
    const std::vector<uint8_t> file = ReadBytes(dir.File("voice.wav"));
    // A plain WAV header is 44 bytes, with the channel count at offset 22, the sample rate at 24
    // and the data size at 40. The samples are 2 * 1920 = 3840 bytes.
    ASSERT_EQ(file.size(), 44u + 3840);
    EXPECT_EQ(0, std::memcmp(file.data(), "RIFF", 4));
    EXPECT_EQ(0, std::memcmp(file.data() + 8, "WAVEfmt ", 8));
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t dataSize = 0;
    std::memcpy(&channels, file.data() + 22, 2);
    std::memcpy(&rate, file.data() + 24, 4);
    std::memcpy(&dataSize, file.data() + 40, 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(dataSize, 3840u);
    tavaudioengine::WavAudio audio;
    ASSERT_EQ(tavaudioengine::ReadWavFile(dir.File("voice.wav"), audio), 0);
    EXPECT_EQ(audio.samples, samples);
}

TEST_F(MediaFileRendererTest, AWavTargetNamedAfterTheFormatGetsNone)
{
    // The order is the point of this test: the format is set before the WAV target is named and
    // does not reach the writer, so the file keeps 1 channel at 16000 Hz. The test above names the
    // target first and gets 48000 Hz stereo.
    ASSERT_EQ(SetAudio(Pcm(48000, 2)), ZEQ_S_OK);
    ASSERT_EQ(Target("late.wav"), ZEQ_S_OK);
    ASSERT_EQ(PushAudio(Filled(40, 1)), ZEQ_S_OK);
    Release();
    tavaudioengine::WavAudio audio;
    ASSERT_EQ(tavaudioengine::ReadWavFile(dir.File("late.wav"), audio), 0);
    EXPECT_EQ(audio.channels, 1) << "the writer's own format";
    EXPECT_EQ(audio.sampleRate, 16000u);
}

TEST_F(MediaFileRendererTest, DumpModeHeadsEveryBufferOnceVideoHasCome)
{
    ASSERT_EQ(Target("dump.bin"), ZEQ_S_OK);
    // Ten bytes are written in the normal way first, so that the change to dump mode has something
    // to empty.
    ASSERT_EQ(PushAudio(Filled(10, 1)), 10);
    EXPECT_EQ(ReadBytes(dir.File("dump.bin")).size(), 10u);
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_DumpWithFormat, true), ZEQ_S_OK);
    EXPECT_EQ(PushAudio(Filled(10, 2)), ZEQ_S_OK) << "no video yet: the target is emptied, nothing written";
    EXPECT_TRUE(ReadBytes(dir.File("dump.bin")).empty());
    ASSERT_EQ(PushVideo(4, 2, Filled(12, 3)), ZEQ_S_OK);
    // A different size and raw type from the frame before. Both land in dump.bin, as dump mode
    // makes no file per size, and this format becomes the header of the audio that follows.
    ASSERT_EQ(PushVideo(2, 2, Filled(6, 4), 11), ZEQ_S_OK);
    ASSERT_EQ(PushAudio(Filled(10, 5)), ZEQ_S_OK) << "headed with the latest video";
    PaddedI420 picture(4, 2, 0);
    ASSERT_EQ(PushPlanes(picture), ZEQ_S_OK);
    // A null buffer with a claimed length of 50 still makes a record: the header carries this new
    // format and a data length of 0.
    _tagVideoRawFormat nothing = Video(1, 8, 8);
    ASSERT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoRaw, &nothing, nullptr, 50), ZEQ_S_OK);
    const std::vector<uint8_t> file = ReadBytes(dir.File("dump.bin"));
    struct Expected {
        uint32_t type;
        _tagVideoRawFormat format;
        std::vector<uint8_t> data;
    };
    // Each record is a 44-byte header and its data. With 12, 6, 10, 12 and 0 data bytes the
    // records end at 56, 106, 160, 216 and 260, which is the size of the file. The audio record
    // has type 3 and the 2x2 format, both taken from the latest video.
    const std::vector<Expected> records = {{3, Video(1, 4, 2), Filled(12, 3)},
                                           {3, Video(11, 2, 2), Filled(6, 4)},
                                           {3, Video(11, 2, 2), Filled(10, 5)},
                                           {4, picture.format.stVideoRawFormat, picture.data},
                                           {3, Video(1, 8, 8), {}}};
    size_t at = 0;
    for (const Expected& record : records) {
        SCOPED_TRACE(at);
        // Stops the test when the file is too short, so that the copies and comparisons below
        // don't run past its end.
        ASSERT_LE(at + 44, file.size());
        uint32_t head[3];
        std::memcpy(head, file.data() + at, sizeof(head));
        EXPECT_EQ(head[0], 72u);
        EXPECT_EQ(head[1], record.type);
        EXPECT_EQ(head[2], record.data.size());
        // The header is three 32-bit words, 12 bytes, followed by the first 32 bytes of the video
        // format.
        EXPECT_EQ(0, std::memcmp(file.data() + at + 12, &record.format, 32));
        at += 44;
        ASSERT_LE(at + record.data.size(), file.size());
        EXPECT_EQ(std::vector<uint8_t>(
                      file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + record.data.size())),
                  record.data);
        at += record.data.size();
    }
    // Nothing may follow the last record, and the audio pushed before any video must have left no
    // trace.
    EXPECT_EQ(at, file.size());
}

TEST_F(MediaFileRendererTest, SaveToFileOffLeavesTheFileEmpty)
{
    ASSERT_EQ(Target("quiet.pcm"), ZEQ_S_OK);
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_SaveToFile, false), ZEQ_S_OK);
    // With saving off the pushes succeed but answer 0 and not a byte count. The files are still
    // created, which is why each is checked with Exists() as well as for being empty.
    ASSERT_EQ(PushAudio(Filled(10, 1)), ZEQ_S_OK);
    ASSERT_EQ(PushVideo(2, 2, Filled(6, 1)), ZEQ_S_OK);
    EXPECT_TRUE(Exists(dir.File("quiet.pcm")));
    EXPECT_TRUE(ReadBytes(dir.File("quiet.pcm")).empty());
    EXPECT_TRUE(Exists(dir.File("quiet_2x2.pcm")));
    EXPECT_TRUE(ReadBytes(dir.File("quiet_2x2.pcm")).empty());
}

TEST_F(MediaFileRendererTest, PushResults)
{
    RecordingSink sink;
    _tagAudioRawFormat audio = Pcm(48000, 2);
    std::vector<uint8_t> data = Filled(8, 1);
    // No target directory: the file cannot be opened, and no entry is kept.
    std::string missing = dir.File("none/out.pcm");
    // Naming a raw target in a missing directory succeeds, because the file is opened at the first
    // push. The two pushes each fail and each trace an attempt to open it, so a failed push can be
    // tried again.
    ASSERT_EQ(renderer->SetTargetFile(&missing[0], static_cast<int>(missing.size())), ZEQ_S_OK);
    EXPECT_EQ(PushAudio(data), ZEQ_E_POINTER);
    EXPECT_EQ(PushAudio(data), ZEQ_E_POINTER);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::RenderMediaData, openFile, res return 1174421510"), 2);
    ASSERT_EQ(Target("out.pcm"), ZEQ_S_OK);
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoEncoded, &audio, data.data(), 8), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::writeFile, Invalid argument, pFile = NULL"), 1);
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, nullptr, data.data(), 8), ZEQ_E_INVALIDARG);
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoRaw, nullptr, data.data(), 8), ZEQ_E_INVALIDARG);
    EXPECT_EQ(renderer->RenderMediaData(nullptr), ZEQ_E_INVALIDARG);
    // None of the refused calls above got as far as opening the target, so no empty file is left
    // behind.
    EXPECT_FALSE(Exists(dir.File("out.pcm")));
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &audio, nullptr, 8), ZEQ_S_OK);
    EXPECT_TRUE(ReadBytes(dir.File("out.pcm")).empty());
    // With nothing to save, a buffer of no file's type answers 0 too.
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_SaveToFile, false), ZEQ_S_OK);
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoEncoded, nullptr, data.data(), 8), ZEQ_S_OK);
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_SaveToFile, true), ZEQ_S_OK);
    // Still the one line from before: with saving off, the encoded buffer did not reach the check
    // that traces it.
    EXPECT_EQ(Count("CZeqMediaFileRenderer::writeFile, Invalid argument, pFile = NULL"), 1);
    // The sink takes everything instead of the files.
    ASSERT_EQ(renderer->SetRenderSink(&sink), ZEQ_S_OK);
    EXPECT_EQ(PushAudio(data), 0x1234);
    // The sink comes before the checks on type, format and data: this same kind of buffer is
    // refused when it is bound for a file, yet here the sink gets it and its answer is returned.
    EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoEncoded, nullptr, nullptr, 5), 0x1234);
    EXPECT_EQ(sink.lengths, (std::vector<uint32_t>{8, 5}));
    EXPECT_TRUE(ReadBytes(dir.File("out.pcm")).empty());
    ASSERT_EQ(renderer->SetRenderSink(nullptr), ZEQ_S_OK);
    EXPECT_EQ(PushAudio(data), 8);
    // The file holds this last push alone, so nothing the sink took was written to it as well.
    EXPECT_EQ(ReadBytes(dir.File("out.pcm")), data);
    bool supported = false;
    EXPECT_EQ(renderer->IsPushModeSupport(supported), ZEQ_S_OK);
    EXPECT_TRUE(supported);
    // Set back to false so that the second query has to set the flag itself.
    supported = false;
    EXPECT_EQ(renderer->IsPullModeSupport(supported), ZEQ_S_OK);
    EXPECT_TRUE(supported);
}

TEST_F(MediaFileRendererTest, BadPlaneLayoutsWriteNothing)
{
    struct Row {
        const char* name;
        void (*spoil)(PaddedI420&);
    };
    // Each row breaks one rule of a valid 16x8 picture with padding 16. V starts at 352 and its
    // last visible row ends at 352 + 3 * 24 + 8 = 432 of 448 bytes, so 17 is the smallest shift
    // that takes it past the data. The stride of 0x7FFFFFFF would overflow 32-bit arithmetic if it
    // were multiplied by a row number there.
    const Row rows[] = {
        {"negative offset", [](PaddedI420& p) { p.format.iPlaneOffset[1] = -1; }},
        {"stride below the width", [](PaddedI420& p) { p.format.iPlaneStride[0] = 15; }},
        {"plane past the data", [](PaddedI420& p) { p.format.iPlaneOffset[2] += 17; }},
        {"huge stride", [](PaddedI420& p) { p.format.iPlaneStride[2] = 0x7FFFFFFF; }},
        {"no width", [](PaddedI420& p) { p.format.stVideoRawFormat.iWidth = 0; }},
    };
    ASSERT_EQ(Target("bad.yuv"), ZEQ_S_OK);
    int lines = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaddedI420 picture(16, 8, 16);
        row.spoil(picture);
        picture.format.stVideoRawFormat.iHeight = 8;
        EXPECT_EQ(PushPlanes(picture), ZEQ_E_INVALIDARG);
        // Counts up by one for each row, so each bad layout must trace exactly one line.
        EXPECT_EQ(Count("CZeqMediaFileRenderer::RenderMediaData, invalid plane layout"), ++lines);
    }
    EXPECT_TRUE(ReadBytes(dir.File("bad_16x8.yuv")).empty());
    // A fourth plane is not used: the picture is written as three.
    PaddedI420 four(16, 8, 16);
    // The bad offset belongs to the fourth plane, so a check that covered all of uPlaneCount would
    // refuse a picture whose three used planes are fine.
    four.format.uPlaneCount = 4;
    four.format.iPlaneOffset[3] = -5;
    ASSERT_EQ(PushPlanes(four), four.LastWrite());
    EXPECT_EQ(ReadBytes(dir.File("bad_16x8.yuv")), four.packed);
    PaddedI420 none(16, 8, 16);
    // With no planes there is nothing to write: the push succeeds and the file stays as the
    // previous picture left it.
    none.format.uPlaneCount = 0;
    EXPECT_EQ(PushPlanes(none), ZEQ_S_OK);
    EXPECT_EQ(ReadBytes(dir.File("bad_16x8.yuv")), four.packed);
}

TEST_F(MediaFileRendererTest, SetConfigChecks)
{
    uint8_t value[24] = {};
    // A wrong size answers ZEQ_E_FAIL, while a null value or a format with bad contents answers
    // ZEQ_E_INVALIDARG. Settings this renderer does not handle answer ZEQ_E_NOTIMPL.
    EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_DumpWithFormat, value, 4), ZEQ_E_FAIL);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::SetConfig(ZeqMediaFileConfig_DumpWithFormat), Not expected size, uSize: 4, "
                    "expected: 1"),
              1);
    EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_SaveToFile, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(
        Count("CZeqMediaFileRenderer::SetConfig(ZeqMediaFileConfig_SaveToFile), Invalid argument, pValue = NULL"), 1);
    EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, value, 1), ZEQ_E_FAIL);
    EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, value, 1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_VideoRawFormat, value, 32), ZEQ_E_NOTIMPL);
    // Zero or negative counts and odd bit depths are refused, and so is the last format, whose
    // fields are each positive but whose byte rate does not fit in 32 bits. Pull buffers are sized
    // from these fields.
    for (const _tagAudioRawFormat& bad :
         {Pcm(48000, 0), Pcm(0, 2), Pcm(48000, 2, 12), Pcm(48000, 2, 0), Pcm(48000, -2), Pcm(0x7FFFFFFF, 0x7FFF, 32)})
        EXPECT_EQ(SetAudio(bad), ZEQ_E_INVALIDARG)
            << bad.iChannels << " " << bad.iSampleRate << " " << bad.iBitsPerSample;
    EXPECT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
}

TEST_F(MediaFileRendererTest, TargetChecks)
{
    EXPECT_EQ(renderer->SetTargetFile(nullptr, 3), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::SetTargetFile, Invalid argument, pFilePath = NULL"), 1);
    char text[] = "abc";
    EXPECT_EQ(renderer->SetTargetFile(text, -1), ZEQ_E_INVALIDARG);
    // Only the first iLength bytes name the target, also for the WAV writer.
    std::string path = dir.File("cut.wav") + "XYZ";
    ASSERT_EQ(renderer->SetTargetFile(&path[0], static_cast<int>(path.size() - 3)), ZEQ_S_OK);
    // A WAV target is opened as soon as it is named, without waiting for a push. For the same
    // reason a missing directory fails in SetTargetFile below, whereas a raw target would be
    // accepted.
    EXPECT_TRUE(Exists(dir.File("cut.wav")));
    std::string bad = dir.File("none/x.wav");
    EXPECT_EQ(renderer->SetTargetFile(&bad[0], static_cast<int>(bad.size())), ZEQ_E_FAIL);
}

TEST_F(MediaFileRendererTest, AnswersOnlyUnknown) { zeqtest::ExpectAnswersOnlyUnknown(renderer, renderer); }

TEST_F(MediaFileRendererTest, TheFactoryReleasesARendererWhoseInitFails)
{
    // Taken with the fixture's renderer alive, as a baseline: if a failed Init left its thread
    // behind, the count at the end would be higher.
    const int threads = corekit::testing::LiveTaskThreadCount();
    corekit::testing::FailNextTaskThreadCreations(1);
    // A marker that is not null and is not dereferenced. It shows that a failing factory call does
    // not write to the out pointer, not even a null.
    IZeqMediaFileRenderer* failed = reinterpret_cast<IZeqMediaFileRenderer*>(8);
    EXPECT_EQ(engine->CreateMediaFileRenderer(&failed), ZEQ_E_FAIL);
    EXPECT_EQ(failed, reinterpret_cast<IZeqMediaFileRenderer*>(8)) << "left untouched";
    EXPECT_TRUE(capture.Contains("CZeqMediaFileRenderer::Init, failed to create a user thread"));
    // Here the thread is created and the step after it fails, so the thread count checked below
    // also covers giving the thread back.
    tavaudioengine::testing::FailNextWavFileIOCreations(1);
    EXPECT_EQ(engine->CreateMediaFileRenderer(&failed), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqMediaFileRenderer::Init, failed to create wavIO"));
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
    EXPECT_EQ(engine->CreateMediaFileRenderer(nullptr), ZEQ_E_POINTER);
}

// ---- pull ----

TEST_F(MediaFileRendererTest, PullEvery30MsBeforeAFormatAndEvery10MsAfterARestart)
{
    NumberingAnswerer answerer;
    ASSERT_EQ(Target("pull.pcm"), ZEQ_S_OK);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::StartTimer, m_uTimerInterval=30"), 1);
    Tick(30, 2);
    EXPECT_EQ(answerer.calls, 0) << "no format, no buffer: nothing is asked";
    // Setting a format does not restart the running timer. After the tick at 60 ms the next one is
    // due 30 ms later, so two steps of 10 ms ask nothing and the third makes the first call.
    ASSERT_EQ(SetAudio(Pcm(48000, 2)), ZEQ_S_OK);
    Tick(10, 2);
    EXPECT_EQ(answerer.calls, 0);
    Tick(10);
    EXPECT_EQ(answerer.calls, 1) << "still every 30 ms";
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    // The interval is chosen when the timer starts, so registering again now picks 10 ms. Three
    // steps make three more calls, four in all.
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::StartTimer, m_uTimerInterval=10"), 1);
    Tick(10, 3);
    EXPECT_EQ(answerer.calls, 4);
    EXPECT_EQ(answerer.lengths, (std::vector<uint32_t>(4, 1920)));
    std::vector<uint8_t> expected;
    for (int i = 1; i <= 4; ++i) {
        const auto block = Filled(1920, static_cast<uint8_t>(i));
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(ReadBytes(dir.File("pull.pcm")), expected);
    // A second registration is refused; after Unregister nothing is asked.
    NumberingAnswerer other;
    EXPECT_EQ(renderer->RegisterRequestAnswerer(&other), ZEQ_E_FAIL);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::RegisterRequestAnswerer error, please unregister first"), 1);
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    Tick(10, 5);
    EXPECT_EQ(answerer.calls, 4);
    EXPECT_EQ(other.calls, 0);
    // Unregistering has to take the timer away, not merely make its ticks do nothing.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(MediaFileRendererTest, ShortAndFailingAnswersAreWrittenAsSupplied)
{
    NumberingAnswerer answerer;
    RecordingSink sink;
    ASSERT_EQ(Target("pull.pcm"), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(48000, 2)), ZEQ_S_OK);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    // The short answer is traced, and just the 100 supplied bytes are written, not the 1920 asked
    // for.
    answerer.supply = 100;
    Tick(10);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::OnTimer, OnRequestData abnormal, data len is short. "
                    "m_nPullingBufferLen=1920,uLen=100"),
              1);
    answerer.answer = ZEQ_E_FAIL;
    Tick(10);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::OnTimer, OnRequestData fail, res=1174421505"), 1);
    answerer.answer = ZEQ_S_OK;
    // On a pull the sink is served in addition to the file, unlike a push, where it replaces the
    // file. The sink sees 1920 bytes while the file gets the 300 supplied, for 100 + 100 + 300 =
    // 500 bytes in all.
    ASSERT_EQ(renderer->SetRenderSink(&sink), ZEQ_S_OK);
    answerer.supply = 300;
    Tick(10);
    EXPECT_EQ(sink.lengths, (std::vector<uint32_t>{1920})) << "the sink is shown the whole buffer";
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    std::vector<uint8_t> expected = Filled(100, 1);
    const std::vector<uint8_t> failed = Filled(100, 2);
    const std::vector<uint8_t> third = Filled(300, 3);
    expected.insert(expected.end(), failed.begin(), failed.end());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(ReadBytes(dir.File("pull.pcm")), expected) << "the bytes supplied, a failed answer's too";
}

TEST_F(MediaFileRendererTest, APullTargetThatCannotBeOpenedIsNotTriedAgain)
{
    NumberingAnswerer answerer;
    std::string missing = dir.File("none/pull.pcm");
    ASSERT_EQ(renderer->SetTargetFile(&missing[0], static_cast<int>(missing.size())), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    Tick(10, 3);
    EXPECT_EQ(answerer.calls, 3);
    // One attempt to open the file, but three refused writes: the failed entry is kept and reused
    // at each tick. The answerer is still asked every time.
    EXPECT_EQ(Count("CZeqMediaFileRenderer::OnTimer, OpenFile fail, res=1174421510"), 1);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::writeFile, Invalid argument, pFile = NULL"), 3);
    // Pushed audio goes to that first entry, which has no file.
    EXPECT_EQ(PushAudio(Filled(320, 9)), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Count("CZeqMediaFileRenderer::RenderMediaData, openFile, res return 1174421510"), 0);
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
}

TEST_F(MediaFileRendererTest, APullOfAnotherFormatTypeHasNoFile)
{
    NumberingAnswerer answerer;
    // The type is kept between ticks, so what the answerer leaves on the first call is what the
    // second call is asked with: 0, then 3. Neither tick has a file to write to, and the target is
    // not created.
    answerer.leaveType = zeq::ZeqMediaFormatVideoRaw;
    ASSERT_EQ(Target("pull.pcm"), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    Tick(10, 2);
    EXPECT_EQ(answerer.types, (std::vector<int>{0, 3})) << "what it left stays";
    EXPECT_EQ(Count("CZeqMediaFileRenderer::writeFile, Invalid argument, pFile = NULL"), 2);
    EXPECT_FALSE(Exists(dir.File("pull.pcm")));
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
}

TEST_F(MediaFileRendererTest, PushAndPullAudioShareOneFile)
{
    NumberingAnswerer answerer;
    ASSERT_EQ(Target("both.pcm"), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
    ASSERT_EQ(PushAudio(Filled(320, 0xAA)), 320);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    Tick(10);
    ASSERT_EQ(PushAudio(Filled(320, 0xBB)), 320);
    Tick(10);
    std::vector<uint8_t> expected;
    // Pushed and pulled blocks take turns, and the pulled ones carry the call numbers 1 and 2. If
    // the pull opened the file for itself, blocks would be lost or land out of order in the 1280
    // bytes.
    for (uint8_t v : {uint8_t{0xAA}, uint8_t{1}, uint8_t{0xBB}, uint8_t{2}}) {
        const auto block = Filled(320, v);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(ReadBytes(dir.File("both.pcm")), expected);
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
}

// ---- the files of a mixed push and pull ----

// One step of a mixed sequence: an I420 frame pushed whole (format type 3)
// or as planes (type 4, rows unpadded), a pushed audio block, or one pull
// tick, whose 320 bytes carry the answerer's call number.
struct MixedStep {
    enum Kind { Frame, Planes, Audio, Pull } kind;
    int32_t width; // a frame's or planes' size; an audio block's byte count
    int32_t height;
    uint8_t value; // a frame's or audio block's bytes
    // What the push must return; a Pull step returns nothing to the test and leaves this 0.
    ZEQRESULT result;
};

// A stretch of a file: bytes as they came, or (type 3 or 4) a dump record
// headed with that type and the I420 format of the given size.
struct FileRun {
    // 0 means plain bytes with no header, in which case the size fields are not used.
    uint32_t type;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;
};

// The runs follow each other with no gap, and together they must make up the whole file, not just
// a part of it.
struct ExpectedFile {
    std::string name;
    std::vector<FileRun> runs;
};

// One value for all three planes, at 3/2 bytes a pixel: 64x36 gives 3456 bytes and 32x18 gives
// 864. The size must be even in both directions for this to match I420 planes.
std::vector<uint8_t> FrameBytes(int32_t width, int32_t height, uint8_t value)
{
    return Filled(static_cast<size_t>(width * height * 3 / 2), value);
}

// Builds the file a case expects, independently of the renderer. A headed run adds 12 + 32 = 44
// bytes before its data, so a 64x36 frame becomes 3456 + 44 = 3500 bytes.
std::vector<uint8_t> FileBytes(const std::vector<FileRun>& runs)
{
    std::vector<uint8_t> bytes;
    for (const FileRun& run : runs) {
        if (run.type != 0) {
            const _tagVideoRawFormat format = Video(zeq::ZeqI420, run.width, run.height);
            const uint32_t head[3] = {72, run.type, static_cast<uint32_t>(run.bytes.size())};
            const auto* h = reinterpret_cast<const uint8_t*>(head);
            bytes.insert(bytes.end(), h, h + sizeof(head));
            const auto* f = reinterpret_cast<const uint8_t*>(&format);
            bytes.insert(bytes.end(), f, f + 32);
        }
        bytes.insert(bytes.end(), run.bytes.begin(), run.bytes.end());
    }
    return bytes;
}

TEST_F(MediaFileRendererTest, MixedPushAndPullFilesHoldWhatWasWritten)
{
    using S = MixedStep;
    const auto frame = [](int32_t w, int32_t h, uint8_t v) { return FrameBytes(w, h, v); };
    // Without padding the packed planes are also the pushed buffer, so this serves both for the
    // normal files and for dump records.
    const auto planes = [](int32_t w, int32_t h) { return PaddedI420(w, h, 0).packed; };
    const auto pulled = [](uint8_t call) { return Filled(320, call); };
    // Each case lists its steps, the exact contents of the files they make, and names that must
    // not exist. In normal mode audio joins whichever file was opened first, so cam.i420 is absent
    // if a frame came before it. In dump mode everything goes to the target, and pulls made before
    // the first video are counted but not written, so pulled(2) is the first to appear in the last
    // case.
    const struct {
        const char* name;
        const char* target;
        bool dump;
        std::vector<MixedStep> steps;
        std::vector<ExpectedFile> files;
        std::vector<std::string> absent;
    } cases[] = {
        {"normal: audio after video joins the first file, whatever opened it",
         "cam.i420",
         false,
         {{S::Frame, 64, 36, 1, 3456},
          {S::Audio, 320, 0, 2, 320},
          {S::Pull, 0, 0, 0, 0},
          {S::Frame, 32, 18, 3, 864},
          {S::Audio, 320, 0, 4, 320},
          {S::Pull, 0, 0, 0, 0},
          {S::Frame, 64, 36, 5, 3456}},
         {{"cam_64x36.i420",
           {{0, 0, 0, frame(64, 36, 1)},
            {0, 0, 0, Filled(320, 2)},
            {0, 0, 0, pulled(1)},
            {0, 0, 0, Filled(320, 4)},
            {0, 0, 0, pulled(2)},
            {0, 0, 0, frame(64, 36, 5)}}},
          {"cam_32x18.i420", {{0, 0, 0, frame(32, 18, 3)}}}},
         {"cam.i420"}},
        {"normal: audio first opens the target, video a file of its own",
         "cam.i420",
         false,
         {{S::Audio, 320, 0, 1, 320},
          {S::Pull, 0, 0, 0, 0},
          {S::Planes, 16, 8, 0, 8 * 4},
          {S::Audio, 160, 0, 2, 160},
          {S::Pull, 0, 0, 0, 0}},
         {{"cam.i420",
           {{0, 0, 0, Filled(320, 1)}, {0, 0, 0, pulled(1)}, {0, 0, 0, Filled(160, 2)}, {0, 0, 0, pulled(2)}}},
          {"cam_16x8.i420", {{0, 0, 0, planes(16, 8)}}}},
         {}},
        // The frame and the pushed block alone: 3,500 + 364 bytes.
        {"dump: a frame, then audio pushed and pulled, each headed",
         "dump.raw",
         true,
         {{S::Frame, 64, 36, 1, 0}, {S::Audio, 320, 0, 2, 0}, {S::Pull, 0, 0, 0, 0}},
         {{"dump.raw", {{3, 64, 36, frame(64, 36, 1)}, {3, 64, 36, Filled(320, 2)}, {3, 64, 36, pulled(1)}}}},
         {"dump_64x36.raw"}},
        {"dump: nothing before the first video, then every buffer with the latest video's header",
         "dump.raw",
         true,
         {{S::Audio, 320, 0, 1, 0},
          {S::Pull, 0, 0, 0, 0},
          {S::Frame, 32, 18, 2, 0},
          {S::Audio, 160, 0, 3, 0},
          {S::Planes, 16, 8, 0, 0},
          {S::Pull, 0, 0, 0, 0},
          {S::Frame, 64, 36, 4, 0},
          {S::Audio, 320, 0, 5, 0}},
         {{"dump.raw",
           {{3, 32, 18, frame(32, 18, 2)},
            {3, 32, 18, Filled(160, 3)},
            {4, 16, 8, planes(16, 8)},
            {4, 16, 8, pulled(2)},
            {3, 64, 36, frame(64, 36, 4)},
            {3, 64, 36, Filled(320, 5)}}}},
         {"dump_32x18.raw", "dump_64x36.raw"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh directory and a fresh renderer for each case, so files left by one case can't
        // satisfy or upset the checks of the next.
        zeqtest::TempDir place;
        Release();
        ASSERT_EQ(engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        std::string target = place.File(row.target);
        ASSERT_EQ(renderer->SetTargetFile(&target[0], static_cast<int>(target.size())), ZEQ_S_OK);
        // Set before the registration below, so that the timer starts at 10 ms and one Tick(10)
        // makes exactly one pull of 320 bytes.
        ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
        ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_DumpWithFormat, row.dump), ZEQ_S_OK);
        NumberingAnswerer answerer;
        ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
        int pulls = 0;
        for (const MixedStep& step : row.steps) {
            switch (step.kind) {
            case S::Frame:
                EXPECT_EQ(PushVideo(step.width, step.height, frame(step.width, step.height, step.value)), step.result);
                break;
            case S::Planes: {
                PaddedI420 picture(step.width, step.height, 0);
                EXPECT_EQ(PushPlanes(picture), step.result);
                break;
            }
            case S::Audio:
                EXPECT_EQ(PushAudio(Filled(static_cast<size_t>(step.width), step.value)), step.result);
                break;
            case S::Pull:
                Tick(10);
                // Checked at every pull, because the call number is also the value of the pulled
                // bytes: a missed or extra call would shift all later contents.
                EXPECT_EQ(answerer.calls, ++pulls);
                break;
            }
        }
        // The answerer is local to this pass of the loop, so the renderer has to let go of it
        // before the pass ends.
        ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
        Release();
        for (const ExpectedFile& file : row.files) {
            const std::vector<uint8_t> expected = FileBytes(file.runs);
            const std::vector<uint8_t> got = ReadBytes(place.File(file.name));
            // The size and the contents are checked apart, and the contents as a plain bool, so a
            // failure names the file without printing thousands of bytes.
            EXPECT_EQ(got.size(), expected.size()) << file.name;
            EXPECT_TRUE(got == expected) << file.name << " differs";
        }
        for (const std::string& name : row.absent)
            EXPECT_FALSE(Exists(place.File(name))) << name;
    }
}

TEST_F(MediaFileRendererTest, PullIntoAWavTarget)
{
    NumberingAnswerer answerer;
    ASSERT_EQ(Target("pull.wav"), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    Tick(10, 3);
    // This answerer leaves the type alone, so the change from 0 to 1 after the first call is the
    // renderer's own doing for a WAV target.
    EXPECT_EQ(answerer.types, (std::vector<int>{0, 1, 1}));
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    Release();
    tavaudioengine::WavAudio audio;
    ASSERT_EQ(tavaudioengine::ReadWavFile(dir.File("pull.wav"), audio), 0);
    // Three pulls of 320 bytes, at 2 bytes a sample, are 3 * 160 = 480 samples.
    EXPECT_EQ(audio.samples.size(), 3u * 160);
    EXPECT_EQ(audio.sampleRate, 16000u);
}

// Files that are links to /dev/full: the stream buffers a small write, and
// the disk refuses it only when it is flushed.
class MediaFileRendererFullDiskTest : public MediaFileRendererTest {
protected:
    void SetUp() override
    {
        // The check comes before the base SetUp, so a skipped test has made no engine or renderer.
        // TearDown still runs then and finds both pointers null.
        if (access("/dev/full", W_OK) != 0) {
            GTEST_SKIP() << "no /dev/full";
        }
        MediaFileRendererTest::SetUp();
    }
    // A new renderer whose `file` is full and whose target is `target`.
    void Renew(const std::string& target, const std::string& file)
    {
        Release();
        ASSERT_EQ(engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        // The link must exist before the target is named, because a WAV target is opened at that
        // moment. Making a link fails if the name is taken, so each call within a test needs a
        // different file name.
        ASSERT_EQ(symlink("/dev/full", dir.File(file).c_str()), 0) << file;
        ASSERT_EQ(Target(target), ZEQ_S_OK);
    }
};

TEST_F(MediaFileRendererFullDiskTest, AFailedFlushIsAFailedPush)
{
    enum Push { Audio, Video, Planes };
    // `file` is the name the renderer will really open: for video in normal mode it carries the
    // picture size, while audio and dump mode use the target as it is.
    const struct {
        const char* target;
        const char* file;
        bool dump;
        Push push;
        ZEQRESULT result;
    } rows[] = {
        {"raw.pcm", "raw.pcm", false, Audio, ZEQ_E_FAIL},
        {"raw.yuv", "raw_4x2.yuv", false, Video, ZEQ_E_FAIL},
        {"planes.yuv", "planes_4x2.yuv", false, Planes, ZEQ_E_FAIL},
        {"dump.bin", "dump.bin", true, Video, ZEQ_E_FAIL},
        {"sound.wav", "sound.wav", false, Audio, -1}, // the WAV writer's own result
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        Renew(row.target, row.file);
        if (row.dump) {
            // The flag belongs to the renderer, and Renew() has just made a new one, so it must be
            // set again here.
            ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_DumpWithFormat, true), ZEQ_S_OK);
        }
        PaddedI420 picture(4, 2, 0);
        const ZEQRESULT result = row.push == Audio   ? PushAudio(Filled(1920, 1))
                                 : row.push == Video ? PushVideo(4, 2, Filled(12, 3))
                                                     : PushPlanes(picture);
        EXPECT_EQ(result, row.result);
    }
}

TEST_F(MediaFileRendererFullDiskTest, AFailedFlushOfAPullIsToldOnce)
{
    for (const char* target : {"pull.pcm", "pull.wav"}) {
        SCOPED_TRACE(target);
        Renew(target, target);
        ASSERT_EQ(SetAudio(Pcm(48000, 2)), ZEQ_S_OK);
        NumberingAnswerer answerer;
        // Starts the count afresh for each target, so the single line expected below can't be one
        // left by the previous pass.
        capture.Clear();
        ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
        Tick(10, 3);
        EXPECT_EQ(answerer.calls, 3);
        // All three ticks fail to write, but the failure is traced once and the answerer goes on
        // being asked.
        EXPECT_EQ(Count("CZeqMediaFileRenderer::OnTimer, write fail, uLen=1920"), 1);
        ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    }
}

TEST_F(MediaFileRendererTest, RegisteringNullIsAcceptedAndBlocksNothing)
{
    ASSERT_EQ(SetAudio(Pcm(16000, 1)), ZEQ_S_OK);
    // A null answerer is accepted without taking the place: the registration below succeeds, where
    // a second one after a real answerer is refused.
    ASSERT_EQ(renderer->RegisterRequestAnswerer(nullptr), ZEQ_S_OK);
    Tick(10, 2);
    NumberingAnswerer answerer;
    EXPECT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    // Makes the stop event fail to reach the render thread. Unregistering must still succeed and
    // drop the answerer itself, since the caller may destroy it right afterwards. No tick runs
    // while it is registered, so the expected call count is 0.
    corekit::testing::FailNextSendEvents(1);
    EXPECT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    Tick(10, 2);
    EXPECT_EQ(answerer.calls, 0) << "cleared even though the stop event was not handed over";
}

} // namespace
