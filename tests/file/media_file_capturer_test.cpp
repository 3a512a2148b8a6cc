// The file capturer with its capture thread in manual mode: the test runs
// the thread's events and due timer ticks itself, by the mock clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "MediaFileCapturerSupport.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "ZeqMediaFileCapturer.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileCapturer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileCapturer;
using zeq::_tagAudioRawFormat;
using zeq::_tagVideoRawFormat;
using zeqtest::AudioFormat;
using zeqtest::NumberedFrames;
using zeqtest::VideoFormat;
using zeqtest::ThisLine;

// In microseconds. The value is above the 32-bit range, but divided by 1000 it is 5,000,000 ms,
// which fits the 32-bit timestamps the tests compare.
constexpr unsigned long long kClockStartUs = 5'000'000'000ULL;
const char* const kThread = "f-capture";

// Gives each test one capturer, made by a real engine, with a recording inputter attached. Nothing
// happens on the capture thread until Tick moves the clock and runs its queue, so frames, observer
// calls and timer events occur on the test's own thread at known times.
class MediaFileCapturerTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(3);
        // Thread mode and clock are set before the capturer exists, because creating one also
        // creates its thread.
        corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Manual);
        corekit::testing::SetMockTime(m_now);
        // The 7 comes back as cid=7 in the engine's trace lines, which the factory test looks for.
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaFileCapturer(&capturer), ZEQ_S_OK);
        ASSERT_NE(capturer, nullptr);
        // Registered as video, yet the audio tests receive their blocks through this same inputter
        // without registering it again.
        ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Video, &inputter), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The capturer is released before the engine that made it. A test that releases it itself
        // must set the pointer to null, or it would be released twice here.
        if (capturer)
            capturer->Release();
        if (engine)
            engine->Release();
        // Checked after the release, when the capturer must have given back its reference to the
        // inputter.
        EXPECT_EQ(inputter.GetRefCount(), 0u);
    }

    // Moves the clock on and runs what the capture thread has due.
    void Tick(uint32_t milliseconds, int times = 1)
    {
        // The queue runs after each step, not once after the whole jump. Tick(33, 12) therefore
        // offers twelve separate due times, whereas a single jump of 396 ms would be one run of
        // the queue.
        for (int i = 0; i < times; ++i) {
            m_now += milliseconds * 1000ULL;
            corekit::testing::SetMockTime(m_now);
            corekit::testing::RunTaskThreadQueue(kThread);
        }
    }
    uint32_t NowMs() const { return static_cast<uint32_t>(m_now / 1000); }

    ZEQRESULT SetVideo(const _tagVideoRawFormat& format)
    {
        _tagVideoRawFormat copy = format;
        return capturer->SetConfig(zeq::ZeqMediaFileConfig_VideoRawFormat, &copy, sizeof(copy));
    }
    ZEQRESULT SetAudio(const _tagAudioRawFormat& format)
    {
        _tagAudioRawFormat copy = format;
        return capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &copy, sizeof(copy));
    }
    // The struct only supplies the expected size; its content is not read. The format comes from
    // the header of the file, so a WAV file has to be named before this call.
    ZEQRESULT SetWav()
    {
        _tagAudioRawFormat unused{};
        return capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioWavFormat, &unused, sizeof(unused));
    }
    // The size is written as 1 because the flags are checked against exactly that size.
    ZEQRESULT SetFlag(zeq::ZeqMediaFileConfig id, bool value) { return capturer->SetConfig(id, &value, 1); }
    ZEQRESULT SetFps(uint32_t fps) { return capturer->SetConfig(zeq::ZeqMediaFileConfig_SetFPS, &fps, sizeof(fps)); }
    // Writes the file and names it to the capturer.
    ZEQRESULT UseFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(zeqtest::WriteBytes(path, bytes));
        // The length excludes the terminating zero. For a raw file this call only stores the name,
        // while a .wav file is opened at once.
        return capturer->SetCaptureFile(path.c_str(), static_cast<int>(path.size()));
    }
    zeq::ZeqExternalCapturerStatus Status()
    {
        // Starts as an error value, so a call that leaves the argument untouched cannot pass for a
        // normal status.
        zeq::ZeqExternalCapturerStatus status = zeq::ZeqExternalCapturerStatus_Error;
        EXPECT_EQ(capturer->GetCapturerStatus(status), ZEQ_S_OK);
        return status;
    }
    std::string Line(const std::string& text) const { return ThisLine(text, capturer); }
    int Count(const std::string& text) const { return zeqtest::CountLines(capture, Line(text)); }

    unsigned long long m_now = kClockStartUs;
    zeqtest::TempDir dir;
    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engine = nullptr;
    IZeqMediaFileCapturer* capturer = nullptr;
    zeqtest::RecordingInputter inputter;
    // Guards log, which several observers of one test append to; their shared list is what shows
    // the order between them.
    std::mutex logMutex;
    std::vector<std::string> log;
};

// ---- raw video ----

TEST_F(MediaFileCapturerTest, I420FramesGoOutInOrderEachWithItsTimestamp)
{
    // A 16 by 16 I420 frame takes 256 bytes of luma and twice 64 of chroma, 384 in all. At 30
    // frames a second the interval is 1000 / 30, cut to 33 ms.
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Capturing);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=33"), 1);
    Tick(32);
    EXPECT_EQ(inputter.Count(), 0u) << "the first frame waits one interval";
    std::vector<uint32_t> stamps;
    for (int i = 0; i < 5; ++i) {
        // The clock has already moved 32 ms, so 1 ms more makes the first frame due; the others
        // need a full 33.
        Tick(i == 0 ? 1 : 33);
        stamps.push_back(NowMs());
    }
    const std::vector<zeqtest::InputFrame> frames = inputter.Frames();
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].type, zeq::ZeqMediaFormatVideoRaw);
        // NumberedFrames fills frame i with the byte i + 1, so the content alone tells which frame
        // arrived and whether it is whole.
        EXPECT_EQ(frames[i].data, zeqtest::Filled(384, static_cast<uint8_t>(i + 1)));
        EXPECT_EQ(frames[i].timestamp, static_cast<int64_t>(stamps[i]));
        _tagVideoRawFormat format{};
        ASSERT_EQ(frames[i].format.size(), sizeof(format));
        // The inputter keeps the format as raw bytes, so it is copied into a struct before its
        // fields are read.
        std::memcpy(&format, frames[i].format.data(), sizeof(format));
        EXPECT_EQ(format.uReserved1, stamps[i]) << "the timestamp also stands at byte 16";
        EXPECT_EQ(format.iWidth, 16);
        EXPECT_EQ(format.fFrameRate, 30.0f);
    }
}

TEST_F(MediaFileCapturerTest, LoopingStartsAgainAndNeverSendsTheHalfFrame)
{
    zeqtest::LoggingObserver observer("only", log, logMutex);
    ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    // Five whole frames and a tail of 192 bytes, half a frame, which a reader could wrongly join
    // with the start of the file.
    ASSERT_EQ(UseFile("half.yuv", NumberedFrames(384, 5, 192)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    Tick(33, 12);
    // Twelve ticks give twelve frames: the tick that meets the tail goes back to the start and
    // sends frame 1 at once, so looping costs no interval.
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    for (const zeqtest::InputFrame& frame : inputter.Frames())
        EXPECT_EQ(frame.data, zeqtest::Filled(384, frame.data[0])) << "no frame mixes the tail in";
    // While looping, reaching the end is no event: neither the trace nor the observer hears of it.
    EXPECT_EQ(Count("CZeqMediaFileCapturer::CaptureOneFrameData, EOS"), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capturer->RemoveObserver(&observer), ZEQ_S_OK);
}

TEST_F(MediaFileCapturerTest, WithoutLoopingTheEndIsToldOnceInOrderAndNothingMoreGoesOut)
{
    zeqtest::LoggingObserver first("first", log, logMutex);
    zeqtest::LoggingObserver second("second", log, logMutex);
    ASSERT_EQ(capturer->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(capturer->AddObserver(&second), ZEQ_S_OK);
    // A second registration is refused and leaves the first in place; the log below shows the
    // observer told once per run, not twice.
    EXPECT_EQ(capturer->AddObserver(&first), ZEQ_E_ALREADYEXIST);
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_GoLoop, false), ZEQ_S_OK);
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5, 100)), ZEQ_S_OK);
    // In manual mode the events run on the thread that calls Tick, so the observers are expected
    // to log this thread's name.
    const std::string me = zeqtest::CurrentThreadName();
    // The second run shows that Stop and Start clear the end: the file plays from frame 1 and its
    // end is told again.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        inputter.Clear();
        ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
        // Twelve ticks for five frames: the sixth meets the 100-byte tail and reports the end, and
        // the remaining six must do nothing.
        Tick(33, 12);
        EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(Count("CZeqMediaFileCapturer::CaptureOneFrameData, EOS"), run);
        std::vector<std::string> expected;
        // The log is not cleared between runs, unlike the inputter, so after run 2 it must hold
        // the pair twice.
        for (int i = 0; i < run; ++i) {
            expected.push_back("first@" + me);
            expected.push_back("second@" + me);
        }
        EXPECT_EQ(log, expected);
        EXPECT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_FALSE) << "nothing after the end";
        EXPECT_EQ(inputter.Count(), 5u);
        ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    }
    EXPECT_EQ(first.lastNotifier.load(), static_cast<zeq::IZeqMediaEventNotifier*>(capturer));
    EXPECT_EQ(capturer->RemoveObserver(&first), ZEQ_S_OK);
    // Removing an observer that is no longer registered fails, while a null pointer, below, has
    // its own error code.
    EXPECT_EQ(capturer->RemoveObserver(&first), ZEQ_E_FAIL);
    EXPECT_EQ(capturer->RemoveObserver(&second), ZEQ_S_OK);
    EXPECT_EQ(capturer->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(capturer->RemoveObserver(nullptr), ZEQ_E_POINTER);
}

// An observer that removes another when it is told.
class RemovingObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    void OnEndOfStream(zeq::IZeqMediaEventNotifier*) override
    {
        ++calls;
        if (capturer && other) {
            // The removal happens inside the callback, on the thread that delivers it, so the
            // capturer must not hold a lock here that RemoveObserver needs.
            EXPECT_EQ(capturer->RemoveObserver(other), ZEQ_S_OK);
        }
    }
    IZeqMediaFileCapturer* capturer = nullptr;
    zeq::IZeqMediaFileCapturerObserver* other = nullptr;
    int calls = 0;
};

TEST_F(MediaFileCapturerTest, AnObserverRemovedBeforeItsEventRunsIsNotCalled)
{
    RemovingObserver remover;
    zeqtest::LoggingObserver removed("removed", log, logMutex);
    remover.capturer = capturer;
    remover.other = &removed;
    // The order of adding matters: observers are told in that order, so the remover has to be
    // first to act before the other's event runs.
    ASSERT_EQ(capturer->AddObserver(&remover), ZEQ_S_OK);
    ASSERT_EQ(capturer->AddObserver(&removed), ZEQ_S_OK);
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_GoLoop, false), ZEQ_S_OK);
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("two.yuv", NumberedFrames(384, 2)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    // Two ticks send the frames, the third meets the end, and the fourth would show a repeated
    // notice.
    Tick(33, 4);
    EXPECT_EQ(inputter.Count(), 2u);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(log.empty()) << "both events were posted; the second found its observer gone";
    EXPECT_EQ(capturer->RemoveObserver(&remover), ZEQ_S_OK);
}

// ---- raw PCM and WAV ----

struct PcmCase {
    const char* name;
    int32_t rate;
    int32_t channels;
    // Bytes in a 10 ms block of 16-bit samples. At 48000 Hz stereo that is 48 x 10 x 2 x 2 = 1920.
    // At 44100 Hz mono it is 880 and not 882, since the fraction is dropped before the
    // multiplication by 10.
    uint32_t blockBytes;
};

class MediaFileCapturerPcmTest : public MediaFileCapturerTest, public ::testing::WithParamInterface<PcmCase> {};

TEST_P(MediaFileCapturerPcmTest, BlocksOf10MsGoOutEvery10Ms)
{
    const PcmCase& c = GetParam();
    const _tagAudioRawFormat format = AudioFormat(c.rate, c.channels, 16);
    ASSERT_EQ(SetAudio(format), ZEQ_S_OK);
    ASSERT_EQ(UseFile("audio.pcm", NumberedFrames(c.blockBytes, 3)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=10"), 1);
    Tick(10, 3);
    const std::vector<zeqtest::InputFrame> frames = inputter.Frames();
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].type, zeq::ZeqMediaFormatAudioRaw);
        EXPECT_EQ(frames[i].data, zeqtest::Filled(c.blockBytes, static_cast<uint8_t>(i + 1)));
        // For raw audio the format reaches the inputter byte for byte as it was set, while for
        // video the timestamp is written into it.
        EXPECT_EQ(0, std::memcmp(frames[i].format.data(), &format, sizeof(format)));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MediaFileCapturerPcmTest,
                         ::testing::Values(PcmCase{"Mono44k", 44100, 1, 880}, PcmCase{"Stereo48k", 48000, 2, 1920}),
                         CaseName<PcmCase>);

struct WavCase {
    const char* name;
    std::vector<uint8_t> image;
    // The silent block is not counted here, so the inputter receives one block more than this
    // number.
    int blocks; // 1920-byte blocks that go out after the first tick's silence
};

// Builds files that deviate from the plain layout but still have to play. The first variant has
// extra chunks of odd length, 7 and 3 bytes, before the data; RIFF pads such chunks to an even
// length, and a reader that ignores this loses its place. The second claims 1,000,000 data bytes
// but holds 3840, so playing must end with the file, after two blocks.
std::vector<WavCase> PlayableWavCases()
{
    const std::vector<uint8_t> data = NumberedFrames(1920, 3);
    zeqtest::WavImage listed;
    listed.Riff()
        .Chunk("LIST", zeqtest::Filled(7, 0x41))
        .Fmt(2, 48000, 16)
        .Chunk("odd ", {1, 2, 3})
        .Chunk("data", data);
    zeqtest::WavImage lying;
    lying.Riff().Fmt(2, 48000, 16).Chunk("data", NumberedFrames(1920, 2), 1000000);
    return {
        {"Canonical", zeqtest::CanonicalWav(2, 48000, data), 3},
        {"ListAndOddChunks", listed.Done(), 3},
        {"DataSizeLargerThanTheFile", lying.Done(), 2},
    };
}

class MediaFileCapturerWavTest : public MediaFileCapturerTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(MediaFileCapturerWavTest, SilenceFirstThenTheBlocksThenTheEnd)
{
    const WavCase& c = GetParam();
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_GoLoop, false), ZEQ_S_OK);
    // The reverse of the raw tests, where the format comes first: here SetWav reads the header of
    // a file that must already be named.
    ASSERT_EQ(UseFile("sound.wav", c.image), ZEQ_S_OK);
    ASSERT_EQ(SetWav(), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    // One tick for the silence, one per block, one to meet the end and two spare. With 3 blocks
    // that is 7 ticks, 4 frames and a single end notice.
    Tick(10, c.blocks + 4);
    const std::vector<zeqtest::InputFrame> frames = inputter.Frames();
    ASSERT_EQ(frames.size(), static_cast<size_t>(c.blocks + 1));
    // The silence has the size of a full block, 1920 bytes, and takes nothing from the file: frame
    // 1 still starts with the first data block.
    EXPECT_EQ(frames[0].data, zeqtest::Filled(1920, 0));
    for (int i = 1; i <= c.blocks; ++i)
        EXPECT_EQ(frames[static_cast<size_t>(i)].data, zeqtest::Filled(1920, static_cast<uint8_t>(i)));
    _tagAudioRawFormat format{};
    ASSERT_EQ(frames[0].format.size(), sizeof(format));
    std::memcpy(&format, frames[0].format.data(), sizeof(format));
    EXPECT_EQ(frames[0].type, zeq::ZeqMediaFormatAudioWav);
    EXPECT_EQ(format.eRawType, 1);
    EXPECT_EQ(format.iChannels, 2);
    // Channels, rate and bits were taken from the header, as SetWav passed a struct of zeros.
    EXPECT_EQ(format.iSampleRate, 48000);
    EXPECT_EQ(format.iBitsPerSample, 16);
    EXPECT_EQ(format.iAudioCsi, 0u);
    EXPECT_EQ(format.uReserved1, 0u);
    EXPECT_EQ(format.uReserved2, 1u);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::CaptureOneFrameData, EOS"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, MediaFileCapturerWavTest, ::testing::ValuesIn(PlayableWavCases()), CaseName<WavCase>);

// Each image is broken in one respect and is otherwise like a playable file, so a refusal can be
// traced to that one check. The fixture's capturer is reused for the rows, which also shows that a
// refused header does not block the next attempt.
TEST_F(MediaFileCapturerTest, MalformedWavHeadersAreRefused)
{
    const std::vector<uint8_t> data = NumberedFrames(1920, 1);
    struct Row {
        const char* name;
        std::vector<uint8_t> image;
    };
    // The 8-byte fmt chunk is cut after a correct tag 1, 2 channels and a rate of 48000 (bytes 80
    // BB 00 00, low byte first), so block size and bits are absent. The last row is a file that
    // exists but holds no bytes.
    const std::vector<Row> rows = {
        {"fmt chunk of 8 bytes",
         zeqtest::WavImage().Riff().Chunk("fmt ", {1, 0, 2, 0, 0x80, 0xBB, 0, 0}).Chunk("data", data).Done()},
        {"no data chunk", zeqtest::WavImage().Riff().Fmt(2, 48000, 16).Done()},
        {"not RIFF", zeqtest::WavImage().Tag("RIFX").U32(100).Tag("WAVE").Fmt(2, 48000, 16).Chunk("data", data).Done()},
        {"channels 0", zeqtest::WavImage().Riff().Fmt(0, 48000, 16).Chunk("data", data).Done()},
        {"bits per sample 0", zeqtest::WavImage().Riff().Fmt(2, 48000, 0).Chunk("data", data).Done()},
        {"not PCM", zeqtest::WavImage().Riff().Fmt(2, 48000, 16, 3).Chunk("data", data).Done()},
        {"empty file", {}},
    };
    const std::string line = "CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_AudioWavFormat), invalid wav header";
    int expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same name is written again for each row. Naming the file succeeds even with a bad
        // header; the fault is reported by SetWav.
        ASSERT_EQ(UseFile("bad.wav", row.image), ZEQ_S_OK);
        EXPECT_EQ(SetWav(), ZEQ_E_FAIL);
        // The trace is not cleared between rows, so the count has to rise by exactly one with each
        // refusal.
        EXPECT_EQ(Count(line), ++expected);
    }
}

TEST_F(MediaFileCapturerTest, AMissingWavFileIsToldAndCannotStart)
{
    const std::string path = dir.File("missing.wav");
    // A .wav path is opened when it is named, so the missing file shows up here, as ZEQ_S_FALSE.
    // That is not a failure code; only Start turns it into an error.
    EXPECT_EQ(capturer->SetCaptureFile(path.c_str(), static_cast<int>(path.size())), ZEQ_S_FALSE);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::CreateWavFileIOInst Failed"), 1);
    EXPECT_EQ(capturer->Start(), ZEQ_E_POINTER);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Start, wav file not open"), 1);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Stopped);
    // A raw path named later is not opened: the capturer stays in WAV mode.
    ASSERT_EQ(SetAudio(AudioFormat(48000, 2, 16)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("later.pcm", NumberedFrames(1920, 2)), ZEQ_S_OK);
    EXPECT_EQ(capturer->Start(), ZEQ_E_POINTER);
}

// ---- files that cannot be played ----

TEST_F(MediaFileCapturerTest, AShortRawFileIsRefusedAndClosed)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("short.yuv", NumberedFrames(100, 1)), ZEQ_S_OK);
    // Taken after the file is written, so any difference later comes from Start.
    const int descriptors = zeqtest::OpenDescriptorCount();
    // Start reads one frame as a trial. The file has 100 bytes where 384 are needed, so it is
    // refused before anything is sent, with a code that differs from that of a missing file.
    EXPECT_EQ(capturer->Start(), ZEQ_E_FAIL);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::openFile, failed to read the 1st frame"), 1);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Stopped);
    EXPECT_EQ(zeqtest::OpenDescriptorCount(), descriptors);
    // The failed Start must leave neither an open file nor a timer behind, or later ticks would
    // act on a stopped capturer.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    // Startable again once the file holds a frame.
    ASSERT_EQ(UseFile("short.yuv", NumberedFrames(384, 1)), ZEQ_S_OK);
    EXPECT_EQ(capturer->Start(), ZEQ_S_OK);
}

TEST_F(MediaFileCapturerTest, AMissingRawFileIsRefused)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    const std::string path = dir.File("none.yuv");
    // Naming a missing raw file succeeds, unlike a missing .wav, because raw files are opened in
    // Start.
    ASSERT_EQ(capturer->SetCaptureFile(path.c_str(), static_cast<int>(path.size())), ZEQ_S_OK);
    EXPECT_EQ(capturer->Start(), ZEQ_E_POINTER);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::openFile, path=" + path + ", Invalid pointer, m_pFile = NULL"), 1);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Stopped);
    // No file named at all.
    zeq::IZeqMediaFileCapturer* fresh = nullptr;
    ASSERT_EQ(engine->CreateMediaFileCapturer(&fresh), ZEQ_S_OK);
    EXPECT_EQ(fresh->Start(), ZEQ_E_POINTER);
    // The fixture only releases its own capturer, so this one has to be released in the test.
    fresh->Release();
}

TEST_F(MediaFileCapturerTest, CaptureFilePathsAndExtensions)
{
    EXPECT_EQ(capturer->SetCaptureFile(nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::SetCaptureFile, Invalid argument, pFilePath = NULL"), 1);
    // A negative length is refused even though the text itself is usable.
    EXPECT_EQ(capturer->SetCaptureFile("a.raw", -1), ZEQ_E_INVALIDARG);
    ASSERT_EQ(SetAudio(AudioFormat(48000, 2, 16)), ZEQ_S_OK);
    // Only the text before a zero byte within the length counts; a ".WAV"
    // in capitals is a raw file.
    const std::string path = dir.File("upper.WAV");
    ASSERT_TRUE(zeqtest::WriteBytes(path, NumberedFrames(1920, 2)));
    // Taken at full length this name ends in .wav and would select WAV mode. Cut at the zero byte
    // it ends in .WAV and stays raw.
    std::string padded = path + std::string(1, '\0') + "junk.wav";
    ASSERT_EQ(capturer->SetCaptureFile(padded.c_str(), static_cast<int>(padded.size())), ZEQ_S_OK);
    // Here the length is what ends the name: the buffer goes on with XYZ, and a reader that relied
    // on the terminating zero would look for another file.
    const std::string longer = path + "XYZ";
    ASSERT_EQ(capturer->SetCaptureFile(longer.c_str(), static_cast<int>(path.size())), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    Tick(10);
    // A first byte of 1 shows that the right file was opened and read as raw data, since WAV mode
    // would have sent a block of zeros first.
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1}));
}

// ---- formats, frame sizes and intervals ----

struct VideoSizeCase {
    const char* name;
    int32_t rawType;
    int32_t width;
    int32_t height;
    // Also the expected answer of calcVideoFrameSize, which gives 0 for a format it does not
    // accept.
    uint32_t frameBytes; // 0: refused
};

class MediaFileCapturerVideoSizeTest : public MediaFileCapturerTest,
                                       public ::testing::WithParamInterface<VideoSizeCase> {};

TEST_P(MediaFileCapturerVideoSizeTest, FrameSize)
{
    const VideoSizeCase& c = GetParam();
    const _tagVideoRawFormat format = VideoFormat(c.rawType, c.width, c.height, 0.0f);
    // The size is checked twice, first straight from the calculation and then through a capture,
    // where the block handed over must have the same length.
    EXPECT_EQ(zeq::CZeqMediaFileCapturer::calcVideoFrameSize(format), static_cast<int64_t>(c.frameBytes));
    if (c.frameBytes == 0) {
        EXPECT_EQ(SetVideo(format), ZEQ_E_FAIL);
        EXPECT_EQ(Count("CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_VideoRawFormat), "
                        "m_uBufferBytes_OneFrame not right"),
                  1);
        return;
    }
    ASSERT_EQ(SetVideo(format), ZEQ_S_OK);
    ASSERT_EQ(UseFile("frames.raw", NumberedFrames(c.frameBytes, 2)), ZEQ_S_OK);
    // With automatic capture off no timer is needed, and one direct call fetches one frame.
    capturer->EnableAutoCapture(false);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    ASSERT_EQ(inputter.Count(), 1u);
    EXPECT_EQ(inputter.Frames()[0].data.size(), c.frameBytes);
}

// With 256 pixels, the accepted types use 1.5, 2, 3 and 4 bytes a pixel. An odd I420 size is cut
// down: 15 x 15 x 1.5 = 337.5 becomes 337. Two negative sides would multiply to a positive 64, so
// the sides need their own check. The huge sizes guard the arithmetic: 65536 x 65536 x 4 is 2 to
// the 34th, whose low 32 bits are 0, and the largest area times 4 does not fit a signed 64-bit
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaFileCapturerVideoSizeTest,
    ::testing::Values(VideoSizeCase{"I420", 1, 16, 16, 384}, VideoSizeCase{"Type5", 5, 16, 16, 512},
                      VideoSizeCase{"Type7", 7, 16, 16, 768}, VideoSizeCase{"Type11", 11, 16, 16, 1024},
                      VideoSizeCase{"I420Odd", 1, 15, 15, 337}, VideoSizeCase{"Type6", 6, 16, 16, 0},
                      VideoSizeCase{"Type0", 0, 16, 16, 0}, VideoSizeCase{"Type19", 19, 16, 16, 0},
                      VideoSizeCase{"WidthZero", 1, 0, 16, 0}, VideoSizeCase{"HeightZero", 1, 16, 0, 0},
                      VideoSizeCase{"WidthNegative", 1, -16, 16, 0}, VideoSizeCase{"BothNegative", 11, -4, -4, 0},
                      VideoSizeCase{"Huge", 11, 65536, 65536, 0},
                      VideoSizeCase{"LargestArea", 11, 0x7FFFFFFF, 0x7FFFFFFF, 0},
                      VideoSizeCase{"JustAboveBound", 11, 8193, 8192, 0}),
    CaseName<VideoSizeCase>);

TEST_F(MediaFileCapturerTest, FrameRatesGiveTheInterval)
{
    struct Row {
        float fps;
        const char* interval;
    };
    // The row order matters. Interval is 1000 / fps with the fraction dropped, so 60 gives 16; a
    // rate of 0 then keeps that 16 from the row before. 2000 would give 0 and is raised to 1, as
    // is the negative rate. The tiny rate would give about 1e33 and is held at the largest 32-bit
    // value.
    const Row rows[] = {{30.0f, "33"},  {25.0f, "40"}, {60.0f, "16"},         {0.0f, "16"},
                        {2000.0f, "1"}, {-5.0f, "1"},  {1e-30f, "4294967295"}};
    ASSERT_EQ(UseFile("frames.yuv", NumberedFrames(384, 2)), ZEQ_S_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, row.fps)), ZEQ_S_OK);
        // Cleared for each row, because two intervals occur twice in the table and a leftover line
        // would spoil the count of 1.
        capture.Clear();
        ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
        EXPECT_EQ(Count(std::string("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=") + row.interval), 1);
        ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    }
}

// The other half of the rule for a rate of 0: the interval is left alone, and a capturer that has
// had no rate yet still has its initial 10 ms.
TEST_F(MediaFileCapturerTest, ANewCapturerWithAVideoRateOfZeroKeeps10Ms)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 0.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("frames.yuv", NumberedFrames(384, 2)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=10"), 1);
}

TEST_F(MediaFileCapturerTest, SetFpsRestartsARunningCaptureOnlyWhenTheIntervalChanges)
{
    // A rate of 0 leaves the interval at 10 ms, so the later change to 30 frames a second is a
    // real change.
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 0.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    Tick(10, 2);
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2}));

    ASSERT_EQ(SetFps(30), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_SetFPS), m_uMilliSeconds_OneFrame=33"), 1);
    // The restart shows in the trace as one Stop followed by a StartTimer with the new interval,
    // and the status is capturing again when SetConfig returns.
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Stop begin"), 1);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=33"), 1);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Capturing);
    // Three steps of 10 ms stay below the new 33 ms interval and 3 ms more complete it. A timer
    // left at the old pace would have sent three frames by then.
    Tick(10, 3);
    EXPECT_EQ(inputter.Count(), 2u) << "the new pace";
    Tick(3);
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2, 1})) << "a raw file starts again at its beginning";

    ASSERT_EQ(SetFps(30), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Stop begin"), 1) << "the same interval restarts nothing";
    // Zero is an error here, whereas a video format with a rate of 0 is accepted and keeps the
    // interval.
    EXPECT_EQ(SetFps(0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_SetFPS), Invalid argument, fps = 0"), 1);
    // 1000 / 2000 is raised to 1 ms. This differs from 33, so it causes the second restart, and
    // the explicit Stop below adds the third Stop line.
    ASSERT_EQ(SetFps(2000), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer,m_uMilliSeconds_OneFrame=1"), 1);

    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    ASSERT_EQ(SetAudio(AudioFormat(48000, 2, 16)), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::SetCaptureIntervalTime, m_uMilliSeconds_OneFrame=10"), 1);
    // 50 frames a second means 20 ms, a change from the 10 ms that the audio format has just set,
    // so it is the stopped state and not an equal interval that prevents a restart.
    ASSERT_EQ(SetFps(50), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Stop begin"), 3) << "a stopped capturer is not restarted";
}

TEST_F(MediaFileCapturerTest, AudioFormatsOutsideTheBoundAreRefused)
{
    struct Row {
        const char* name;
        _tagAudioRawFormat format;
        ZEQRESULT result;
    };
    // The last two rows mark what is accepted. A block of 0 bytes passes for audio though it is
    // refused for video, and 0x10002 channels count as their low 16 bits, 2. The row before them
    // uses the largest positive 32-bit rate and 16-bit channel count to go past the frame bound.
    const Row rows[] = {
        {"negative channels", AudioFormat(48000, -2, 16), ZEQ_E_FAIL},
        {"negative rate", AudioFormat(-48000, 2, 16), ZEQ_E_FAIL},
        {"above the frame bound", AudioFormat(0x7FFFFFFF, 0x7FFF, 32), ZEQ_E_FAIL},
        {"bits 0 gives a frame of 0", AudioFormat(48000, 2, 0), ZEQ_S_OK},
        {"channels taken as their low 16 bits", AudioFormat(48000, 0x10002, 16), ZEQ_S_OK},
    };
    int refused = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SetAudio(row.format), row.result);
        if (row.result != ZEQ_S_OK)
            ++refused;
        // The count covers the rows so far, so it also proves that accepted formats do not log a
        // refusal.
        EXPECT_EQ(
            Count("CZeqMediaFileCapturer::SetConfig(ZeqMediaFileConfig_AudioRawFormat), Not expected format"), refused);
    }
    // 0x10002 channels give the same 1920 bytes as plain stereo.
    EXPECT_EQ(zeq::CZeqMediaFileCapturer::calcAudioFrameSize(AudioFormat(48000, 0x10002, 16), 10), 1920);
    EXPECT_EQ(zeq::CZeqMediaFileCapturer::calcAudioFrameSize(AudioFormat(44100, 1, 16), 10), 880);
    // 8192 x 8192 x 4 is 268,435,456 bytes, exactly the bound. One more column, 8193, is the
    // refused case in the size table.
    EXPECT_EQ(zeq::CZeqMediaFileCapturer::calcVideoFrameSize(VideoFormat(11, 8192, 8192, 0.0f)),
              zeq::CZeqMediaFileCapturer::kMaxFrameBytes)
        << "a frame of the bound itself is taken";
}

TEST_F(MediaFileCapturerTest, SetConfigChecksSizeThenPointer)
{
    struct Row {
        zeq::ZeqMediaFileConfig id;
        const char* name;
        unsigned int size;
    };
    const Row rows[] = {
        {zeq::ZeqMediaFileConfig_VideoRawFormat, "ZeqMediaFileConfig_VideoRawFormat", 32},
        {zeq::ZeqMediaFileConfig_AudioRawFormat, "ZeqMediaFileConfig_AudioRawFormat", 24},
        {zeq::ZeqMediaFileConfig_GoLoop, "ZeqMediaFileConfig_GoLoop", 1},
        {zeq::ZeqMediaFileConfig_TimestampMode, "ZeqMediaFileConfig_TimestampMode", 1},
        {zeq::ZeqMediaFileConfig_SetFPS, "ZeqMediaFileConfig_SetFPS", 4},
    };
    const std::string prefix = "CZeqMediaFileCapturer::SetConfig(";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t value[64] = {};
        // Yields a size that differs from the right one in each row: 1 where 4 is expected,
        // otherwise 4.
        const unsigned int wrong = row.size == 4 ? 1 : 4;
        // Both arguments are wrong in this call, so the result code tells which check runs first:
        // ZEQ_E_FAIL stands for the size and ZEQ_E_INVALIDARG for the pointer.
        EXPECT_EQ(capturer->SetConfig(row.id, nullptr, wrong), ZEQ_E_FAIL) << "the size comes first";
        EXPECT_TRUE(capture.Has(prefix + row.name + "), Not expected size, uSize: " + std::to_string(wrong) +
                                ", expected: " + std::to_string(row.size)));
        EXPECT_EQ(capturer->SetConfig(row.id, value, wrong), ZEQ_E_FAIL);
        EXPECT_EQ(capturer->SetConfig(row.id, nullptr, row.size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Has(prefix + row.name + "), Invalid argument, pValue = NULL"));
    }
    // Cleared so that the empty trace below proves the unsupported ids are turned down without a
    // line.
    capture.Clear();
    uint8_t value[32] = {};
    EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_DumpWithFormat, value, 1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_SaveToFile, value, 1), ZEQ_E_NOTIMPL);
    EXPECT_EQ(capturer->SetConfig(static_cast<zeq::ZeqMediaFileConfig>(7), value, 1), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Lines().empty());
    // The WAV format reads no value but needs its size.
    EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioWavFormat, nullptr, 4), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(prefix + "ZeqMediaFileConfig_AudioWavFormat), Not expected size, uSize: 4, expected: 24"));
    // With the right size a null value is accepted, since it is not read. The call then fails one
    // step later, because no file has been named and there is no header.
    EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioWavFormat, nullptr, 24), ZEQ_E_FAIL);
    EXPECT_EQ(Count(prefix + "ZeqMediaFileConfig_AudioWavFormat), invalid wav header"), 1);
}

// In this mode a timestamp is derived from the frame index and not from the clock, so the test can
// capture by hand without moving the time.
TEST_F(MediaFileCapturerTest, TimestampModeCountsFrames)
{
    ASSERT_EQ(SetFlag(zeq::ZeqMediaFileConfig_TimestampMode, true), ZEQ_S_OK);
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    // Stays off for the later starts in this test as well; Stop does not switch it on again.
    capturer->EnableAutoCapture(false);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    std::vector<int64_t> stamps;
    for (const zeqtest::InputFrame& frame : inputter.Frames())
        stamps.push_back(frame.timestamp);
    // Index x 1000 / 30 with the fraction dropped. The fourth value is 100, where adding up the 33
    // ms interval would give 99, so rounding errors do not accumulate.
    EXPECT_EQ(stamps, (std::vector<int64_t>{0, 33, 66, 100, 133}));
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);

    // Audio counts in its interval; the index goes on across Stop and Start.
    inputter.Clear();
    ASSERT_EQ(SetAudio(AudioFormat(48000, 2, 16)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("audio.pcm", NumberedFrames(1920, 3)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    stamps.clear();
    for (const zeqtest::InputFrame& frame : inputter.Frames())
        stamps.push_back(frame.timestamp);
    // Five video frames went out before, so the first audio block has index 5 and the stamps are
    // 5, 6 and 7 times 10 ms. Starting again at 0 would make time run backwards for the receiver.
    EXPECT_EQ(stamps, (std::vector<int64_t>{50, 60, 70}));
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);

    // A rate so low that the timestamps have no finite value gives 0.
    inputter.Clear();
    // The index is 8 by now, and 8 x 1000 / 1e-38 is about 8e41, beyond the largest float of about
    // 3.4e38. The earlier frames matter: at index 0 the stamp would be 0 whatever the rate.
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 1e-38f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    ASSERT_EQ(inputter.Frames().size(), 1u);
    EXPECT_EQ(inputter.Frames()[0].timestamp, 0);
}

TEST_F(MediaFileCapturerTest, CaptureWithoutInputterOrBufferReadsNothing)
{
    EXPECT_EQ(capturer->CaptureOneFrameData(), ZEQ_E_POINTER) << "no format yet: no buffer";
    EXPECT_EQ(Count("CZeqMediaFileCapturer::CaptureOneFrameData, Invalid pointer, m_pReadingBuffer = NULL"), 1);
    // Setting a format creates the read buffer, which leaves the inputter as the one thing absent
    // in the next check.
    ASSERT_EQ(SetAudio(AudioFormat(48000, 2, 16)), ZEQ_S_OK);
    // Passing null detaches the inputter and gives its reference back at once, without waiting for
    // the capturer to go.
    ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, nullptr), ZEQ_S_OK);
    EXPECT_EQ(inputter.GetRefCount(), 0u);
    EXPECT_EQ(capturer->CaptureOneFrameData(), ZEQ_E_POINTER);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::CaptureOneFrameData, Invalid pointer, m_pExternalInputter = NULL"), 1);
    // A code that the capturer could hardly give for a successful read, so finding it below shows
    // that the inputter's own result is passed on.
    inputter.answer = ZEQ_E_NOTIMPL;
    ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
    EXPECT_EQ(inputter.GetRefCount(), 1u);
    ASSERT_EQ(UseFile("audio.pcm", NumberedFrames(1920, 3)), ZEQ_S_OK);
    capturer->EnableAutoCapture(false);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(capturer->CaptureOneFrameData(), ZEQ_E_NOTIMPL) << "the inputter's answer";
}

// ---- the timer and the status ----

TEST_F(MediaFileCapturerTest, PauseSkipsTicksResumeGoesOnStopCancels)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    // The one timer repeats for the whole capture, as the single StopTimer line after Stop
    // confirms.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    Tick(33);
    ASSERT_EQ(capturer->Pause(), ZEQ_S_OK);
    Tick(33, 3);
    // The pause also holds the place in the file: frames 2 and 3 follow after Resume, although
    // three intervals went by.
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1}));
    ASSERT_EQ(capturer->Resume(), ZEQ_S_OK);
    Tick(33, 2);
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2, 3})) << "missed ticks are not made up";
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StopTimer"), 1);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    // Time goes on after Stop to show that no tick is left that still captures.
    Tick(33, 3);
    EXPECT_EQ(inputter.Count(), 3u);
}

TEST_F(MediaFileCapturerTest, WithoutAutoCaptureOnlyTheApplicationCaptures)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    capturer->EnableAutoCapture(false);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Capturing);
    // Start skips the timer altogether when automatic capture is off, so ticks have nothing to
    // run.
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    Tick(33, 4);
    EXPECT_EQ(inputter.Count(), 0u);
    ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    ASSERT_EQ(capturer->CaptureOneFrameData(), ZEQ_S_OK);
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2}));
    // No timer was started, so neither capturing nor Stop may report stopping one.
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StopTimer"), 0);
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StopTimer"), 0);
}

TEST_F(MediaFileCapturerTest, AutoCaptureTurnedOffWhileRunningLetsNoTickCapture)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    // Here the timer is already running when the flag changes, so the flag has to be looked at in
    // the tick and not just in Start.
    capturer->EnableAutoCapture(false);
    Tick(33, 2);
    EXPECT_EQ(inputter.Count(), 0u);
}

struct StatusCase {
    const char* name;
    zeq::ZeqExternalCapturerStatus from;
    int op; // 0 Start, 1 Stop, 2 Pause, 3 Resume
    ZEQRESULT result;
    // The status after the call; in the refused cases it must equal the one before.
    zeq::ZeqExternalCapturerStatus after;
    const char* line;
    unsigned long level;
};

class MediaFileCapturerStatusTest : public MediaFileCapturerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(MediaFileCapturerStatusTest, Operation)
{
    const StatusCase& c = GetParam();
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    // The start status is reached through the public calls: capturing needs Start, and paused
    // needs Start and then Pause.
    if (c.from != zeq::ZeqExternalCapturerStatus_Stopped) {
        ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    }
    if (c.from == zeq::ZeqExternalCapturerStatus_Paused) {
        ASSERT_EQ(capturer->Pause(), ZEQ_S_OK);
    }
    ASSERT_EQ(Status(), c.from);
    // Drops the lines of the preparation. Without this, the Start OK or Pause OK written above
    // could satisfy the search.
    capture.Clear();
    const ZEQRESULT result = c.op == 0   ? capturer->Start()
                             : c.op == 1 ? capturer->Stop()
                             : c.op == 2 ? capturer->Pause()
                                         : capturer->Resume();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Status(), c.after);
    const std::string line = Line(c.line);
    const auto lines = capture.Lines();
    // The whole text has to match, including the status number and the part that names this
    // capturer.
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == line; });
    ASSERT_NE(it, lines.end()) << line;
    EXPECT_EQ(it->level, c.level);
}

using zeq::ZeqExternalCapturerStatus_Capturing;
using zeq::ZeqExternalCapturerStatus_Paused;
using zeq::ZeqExternalCapturerStatus_Stopped;

// Covers the twelve pairs of status and operation. The number at the end of a line is the status
// found: 6 stopped, 2 capturing, 3 paused. Stop on a stopped capturer succeeds, but on a paused
// one it is refused, so Resume has to come first. Successful calls log at level 2 and refused ones
// at level 0, except Pause, which uses level 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaFileCapturerStatusTest,
    ::testing::Values(
        StatusCase{"StoppedStart", ZeqExternalCapturerStatus_Stopped, 0, ZEQ_S_OK, ZeqExternalCapturerStatus_Capturing,
                   "CZeqMediaFileCapturer::Start OK", 2},
        StatusCase{"StoppedStop", ZeqExternalCapturerStatus_Stopped, 1, ZEQ_S_OK, ZeqExternalCapturerStatus_Stopped,
                   "CZeqMediaFileCapturer::Stop, already stopped, 6", 2},
        StatusCase{"StoppedPause", ZeqExternalCapturerStatus_Stopped, 2, ZEQ_E_FAIL, ZeqExternalCapturerStatus_Stopped,
                   "CZeqMediaFileCapturer::Pause, invalid status, 6", 1},
        StatusCase{"StoppedResume", ZeqExternalCapturerStatus_Stopped, 3, ZEQ_E_FAIL, ZeqExternalCapturerStatus_Stopped,
                   "CZeqMediaFileCapturer::Resume, invalid status, 6", 0},
        StatusCase{"CapturingStart", ZeqExternalCapturerStatus_Capturing, 0, ZEQ_E_FAIL,
                   ZeqExternalCapturerStatus_Capturing, "CZeqMediaFileCapturer::Start, invalid status, 2", 0},
        StatusCase{"CapturingStop", ZeqExternalCapturerStatus_Capturing, 1, ZEQ_S_OK, ZeqExternalCapturerStatus_Stopped,
                   "CZeqMediaFileCapturer::Stop OK", 2},
        StatusCase{"CapturingPause", ZeqExternalCapturerStatus_Capturing, 2, ZEQ_S_OK, ZeqExternalCapturerStatus_Paused,
                   "CZeqMediaFileCapturer::Pause OK", 2},
        StatusCase{"CapturingResume", ZeqExternalCapturerStatus_Capturing, 3, ZEQ_E_FAIL,
                   ZeqExternalCapturerStatus_Capturing, "CZeqMediaFileCapturer::Resume, invalid status, 2", 0},
        StatusCase{"PausedStart", ZeqExternalCapturerStatus_Paused, 0, ZEQ_E_FAIL, ZeqExternalCapturerStatus_Paused,
                   "CZeqMediaFileCapturer::Start, invalid status, 3", 0},
        StatusCase{"PausedStop", ZeqExternalCapturerStatus_Paused, 1, ZEQ_E_FAIL, ZeqExternalCapturerStatus_Paused,
                   "CZeqMediaFileCapturer::Stop, invalid status, 3", 0},
        StatusCase{"PausedPause", ZeqExternalCapturerStatus_Paused, 2, ZEQ_E_FAIL, ZeqExternalCapturerStatus_Paused,
                   "CZeqMediaFileCapturer::Pause, invalid status, 3", 1},
        StatusCase{"PausedResume", ZeqExternalCapturerStatus_Paused, 3, ZEQ_S_OK, ZeqExternalCapturerStatus_Capturing,
                   "CZeqMediaFileCapturer::Resume OK", 2}),
    CaseName<StatusCase>);

TEST_F(MediaFileCapturerTest, AStartEventThatCannotBeHandedOverLeavesItStopped)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    const int descriptors = zeqtest::OpenDescriptorCount();
    // One failure is armed and the Start below uses it up, so the later Start can work.
    corekit::testing::FailNextSendEvents(1);
    EXPECT_EQ(capturer->Start(), ZEQ_E_FAIL);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Start(): failed to send start event to user thread"), 1);
    EXPECT_EQ(Status(), zeq::ZeqExternalCapturerStatus_Stopped);
    // The file had been opened before the event was sent, so the failing Start has to close it
    // again.
    EXPECT_EQ(zeqtest::OpenDescriptorCount(), descriptors);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    corekit::testing::FailNextSendEvents(1);
    // Stop reports success even when its event is lost. The thread may then still have its timer,
    // so ticks must check the status themselves, which the ticks below put to the test.
    EXPECT_EQ(capturer->Stop(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::Stop(): failed to send stop event to user thread"), 1);
    Tick(33, 2);
    EXPECT_EQ(inputter.Count(), 0u) << "a stopped capturer's ticks hand nothing";
}

TEST_F(MediaFileCapturerTest, TimerFailuresAreOnlyLogged)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    corekit::testing::FailNextSchedules(1);
    // Start succeeds without a timer: the status is capturing, but no tick will come. Only the
    // trace tells of the failure.
    EXPECT_EQ(capturer->Start(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StartTimer, failed to schedule timer"), 1);
    corekit::testing::FailNextCancels(1);
    // Stop tries to cancel even though scheduling failed before, and a failed cancel does not
    // change its result either.
    EXPECT_EQ(capturer->Stop(), ZEQ_S_OK);
    EXPECT_EQ(Count("CZeqMediaFileCapturer::StopTimer, failed to cancel timer"), 1);
}

// ---- interfaces and the factory ----

TEST_F(MediaFileCapturerTest, AnswersAsANotifierOnly)
{
    zeqtest::ExpectAnswersAsNotifier(capturer);
    const uint32_t before = capturer->GetRefCount();
    for (const _tagUUID* iid : {&zeq::IID_IZeqExternalCaptureEngine, &zeq::IID_IZeqExternalInputter}) {
        // Starts as a non-null value, so a null afterwards proves that the failing call wrote it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(capturer->QueryInterface(*iid, &out), ZEQ_E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(capturer->QueryInterface(*iid, nullptr), ZEQ_E_POINTER);
    }
    // The refused queries must not leave a reference behind, or the capturer would outlive its
    // last Release.
    EXPECT_EQ(capturer->GetRefCount(), before);
}

TEST_F(MediaFileCapturerTest, TheFactoryReleasesACapturerWhoseInitFails)
{
    // The baseline includes the thread of the fixture's own capturer, so the checks compare with
    // it and not with 0.
    const int threads = corekit::testing::LiveTaskThreadCount();
    struct Row {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing. Each
        // arms one failure, which the next creation uses up.
        void (*fail)();
        const char* line;
    };
    const Row rows[] = {
        {"no thread", [] { corekit::testing::FailNextTaskThreadCreations(1); },
         "CZeqMediaFileCapturer::Init, failed to create a user thread"},
        {"no WAV reader", [] { tavaudioengine::testing::FailNextWavFileIOCreations(1); },
         "CZeqMediaFileCapturer::Init, failed to create a wavFileIO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        capture.Clear();
        row.fail();
        IZeqMediaFileCapturer* failed = nullptr;
        EXPECT_EQ(engine->CreateMediaFileCapturer(&failed), ZEQ_E_FAIL);
        EXPECT_EQ(failed, nullptr);
        EXPECT_TRUE(capture.Contains(row.line));
        EXPECT_TRUE(capture.Contains("CZeqMediaFileCapturer destructor"));
        // Whichever step of Init fails, the thread count must be back at the baseline, so a thread
        // that was already created has to be ended along with the object.
        EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
        // The end of the engine's lines: the call id given in SetUp and the engine's address. The
        // source line number before it is left open, so edits to the engine do not break the test.
        const std::string object = " [cid=7] [this=" + zeqtest::Hex(engine) + "]";
        EXPECT_TRUE(zeqtest::HasLineWithNumber(
            capture, "COREKIT", "Enter: zeq::CZeqMediaEngine::CreateMediaFileCapturer,line=", object));
        EXPECT_TRUE(zeqtest::HasLineWithNumber(
            capture, "COREKIT", "Leave: zeq::CZeqMediaEngine::CreateMediaFileCapturer,line=", object));
    }
    // A priority event that cannot be handed over is only logged.
    capture.Clear();
    // In contrast to the two failures above, losing the priority event does not stop the creation.
    corekit::testing::FailNextSendEvents(1);
    IZeqMediaFileCapturer* made = nullptr;
    ASSERT_EQ(engine->CreateMediaFileCapturer(&made), ZEQ_S_OK);
    EXPECT_TRUE(capture.Contains("CZeqMediaFileCapturer::Init(): failed to set thread priority event to user thread"));
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads + 1);
    // The capturer has one reference when it is handed out. Giving it back destroys the object and
    // ends its thread before Release returns, as the next check requires.
    EXPECT_EQ(made->Release(), 0u);
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
}

// Stop is refused while paused, so releasing the capturer is the remaining way to clean up without
// Resume, and it has to close the file and cancel the timer itself.
TEST_F(MediaFileCapturerTest, ReleasingAPausedCapturerClosesItsFile)
{
    ASSERT_EQ(SetVideo(VideoFormat(zeq::ZeqI420, 16, 16, 30.0f)), ZEQ_S_OK);
    // Taken before the file is written and named, so the difference of one after Start is the
    // capturer's open file.
    const int descriptors = zeqtest::OpenDescriptorCount();
    ASSERT_EQ(UseFile("five.yuv", NumberedFrames(384, 5)), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    ASSERT_EQ(capturer->Pause(), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::OpenDescriptorCount(), descriptors + 1);
    EXPECT_EQ(capturer->Release(), 0u);
    // Keeps TearDown from releasing the destroyed object.
    capturer = nullptr;
    EXPECT_EQ(zeqtest::OpenDescriptorCount(), descriptors);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    // Checked here as well as in TearDown, to tie the returned reference to this very Release.
    EXPECT_EQ(inputter.GetRefCount(), 0u);
}

} // namespace
