/*
 * Checks the two adapters between the engine and application objects: the transport that hands
 * blocks to a renderer, and the wrapper that lets a processing object work on them. Both turn the
 * engine's wave format into the application's raw format, pass the application's result back,
 * refuse incomplete blocks and turn exceptions into ZEQ_E_FAIL. The fakes record the last call and
 * can be told what to return or throw, while a trace capture collects the lines written meanwhile.
 * A capture sees only what follows its construction, so where it stands in a test decides which
 * lines count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqAudioDataExternalTransport.h"
#include "ZeqMediaExternalProcessing.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeMediaProcessing.h"
#include "fakes/RecordingAudioRenderer.h"

namespace {

using zeqtest::FakeMediaProcessing;
using zeqtest::Hex;
using zeqtest::RecordingAudioRenderer;

// Builds a consistent PCM format from the few values a test varies. The block align is set first
// because the byte rate is derived from it: 2 channels of 16 bits give 4 bytes per frame, and
// 48000 frames give 192000 bytes per second. cbSize holds the size of the whole struct.
TavWaveFormat Wave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t csi, uint8_t flag = 0)
{
    TavWaveFormat wave{};
    wave.cbSize = sizeof(TavWaveFormat);
    wave.wFormatTag = 1;
    wave.nChannels = channels;
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = bits;
    wave.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    wave.nAvgBytesPerSec = rate * wave.nBlockAlign;
    wave.CSI = csi;
    wave.bFlag = flag;
    return wave;
}

// Appends the object suffix that the expected trace lines end with, so a match also proves which
// object wrote the line.
std::string WithThis(const std::string& text, const void* object) { return text + " [this=" + Hex(object) + "]"; }

// What the application is shown for a block of the engine, the same for
// renderers and processing objects.
struct FormatCase {
    const char* name;
    TavWaveFormat wave;
    zeq::_tagAudioRawFormat raw;
};

// Replaces the tag and the byte rate after Wave has derived them, so the two can disagree with the
// rest of the format. It works on a copy.
TavWaveFormat WithTag(TavWaveFormat wave, uint16_t tag, uint32_t byteRate)
{
    wave.wFormatTag = tag;
    wave.nAvgBytesPerSec = byteRate;
    return wave;
}

// Each row pairs an engine format with the raw format expected from it. The engine's bFlag comes
// out in the seventh raw value, as 1 and 0xAB show, while the sixth and the last stay 0. The large
// CSI values would expose a narrowing or a sign change on the way.
const FormatCase kFormatCases[] = {
    {"StereoWideband", Wave(2, 48000, 16, 7), {1, 2, 48000, 16, 7, 0, 0, 0}},
    {"MonoNarrowband", Wave(1, 8000, 16, 0), {1, 1, 8000, 16, 0, 0, 0, 0}},
    {"FloatSamplesAndEngineFlag", Wave(1, 16000, 32, 0x10203040u, 1), {1, 1, 16000, 32, 0x10203040u, 0, 1, 0}},
    {"HighestCsiAndFlag", Wave(6, 44100, 24, 0xFFFFFFFFu, 0xAB), {1, 6, 44100, 24, 0xFFFFFFFFu, 0, 0xAB, 0}},
    // The format tag and byte rate of the engine do not reach the application.
    {"OtherTagStillRawPcm", WithTag(Wave(2, 32000, 16, 3), 3, 12345), {1, 2, 32000, 16, 3, 0, 0, 0}},
};

// Compares field by field with EXPECT, so one failing run names every field that differs.
void ExpectRaw(const zeq::_tagAudioRawFormat& got, const zeq::_tagAudioRawFormat& want)
{
    EXPECT_EQ(got.eRawType, want.eRawType);
    EXPECT_EQ(got.iChannels, want.iChannels);
    EXPECT_EQ(got.iSampleRate, want.iSampleRate);
    EXPECT_EQ(got.iBitsPerSample, want.iBitsPerSample);
    EXPECT_EQ(got.iAudioCsi, want.iAudioCsi);
    EXPECT_EQ(got.uReserved1, want.uReserved1);
    EXPECT_EQ(got.uReserved2, want.uReserved2);
    EXPECT_EQ(got.uPadding, want.uPadding);
}

TEST(AudioAdapterFormat, WaveFormatsReachTheApplicationAsRawAudio)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};

        RecordingAudioRenderer renderer;
        zeq::CZeqAudioDataExternalTransport transport;
        transport.SetExternalRenderer(&renderer);
        EXPECT_EQ(transport.SendData(block, sizeof block, &c.wave, 90), ZEQ_S_OK);
        ASSERT_EQ(renderer.calls, 1);
        EXPECT_EQ(renderer.lastType, zeq::ZeqMediaFormatAudioRaw);
        // The pointers are compared, not the bytes: the renderer must get the engine's own buffer,
        // without a copy in between.
        EXPECT_EQ(renderer.lastData, block);
        EXPECT_EQ(renderer.lastLength, sizeof block);
        ExpectRaw(renderer.lastFormat, c.raw);

        FakeMediaProcessing processing;
        zeq::CZeqMediaExternalProcessing wrapper;
        wrapper.SetMediaExternalProcessing(&processing);
        EXPECT_EQ(wrapper.OnMediaProcessing(block, sizeof block, &c.wave, nullptr, 0), ZEQ_S_OK);
        ASSERT_EQ(processing.calls, 1);
        EXPECT_EQ(processing.lastType, zeq::ZeqMediaFormatAudioRaw);
        ExpectRaw(processing.lastFormat, c.raw);
    }
}

// The renderer is declared before the transport, so it is destroyed after it and the pointer set
// in SetUp stays valid for the transport's whole life.
class AudioDataExternalTransport : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { transport.SetExternalRenderer(&renderer); }

    RecordingAudioRenderer renderer;
    zeq::CZeqAudioDataExternalTransport transport;
    TavWaveFormat wave = Wave(2, 48000, 16, 7);
    uint8_t block[4] = {9, 8, 7, 6};
};

TEST_F(AudioDataExternalTransport, StartsWithoutRendererAndType)
{
    zeq::CZeqAudioDataExternalTransport fresh;
    EXPECT_EQ(fresh.GetExternalRenderer(), nullptr);
    EXPECT_EQ(fresh.GetExternalRenderType(), 0u);
    EXPECT_EQ(fresh.SendData(block, sizeof block, &wave, 0), ZEQ_E_POINTER);
    EXPECT_EQ(transport.GetExternalRenderer(), &renderer);
}

TEST_F(AudioDataExternalTransport, IncompleteBlocksAreRefusedSilently)
{
    corekit::set_external_trace_mask(4);
    corekit::testing::TraceCapture capture;
    struct Row {
        const char* name;
        const uint8_t* data;
        uint32_t length;
        const TavWaveFormat* format;
    };
    // Each row spoils exactly one argument and leaves the others good, so a refusal can only come
    // from that one.
    const Row rows[] = {
        {"ZeroLength", block, 0, &wave},
        {"NullData", nullptr, sizeof block, &wave},
        {"NullFormat", block, sizeof block, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(transport.SendData(row.data, row.length, row.format, 1), ZEQ_E_POINTER) << row.name;
    EXPECT_EQ(renderer.calls, 0);
    // Checked before the renderer is taken away below, since SetExternalRenderer can trace a line
    // of its own.
    EXPECT_TRUE(capture.Lines().empty());

    transport.SetExternalRenderer(nullptr);
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), ZEQ_E_POINTER);
    EXPECT_EQ(renderer.calls, 0);
}

// Mixes failure codes, success codes and a plain 5, so mapping answers to just success or failure
// would be noticed. An error returned by the renderer stays as it is; ZEQ_E_FAIL is for one that
// throws.
TEST_F(AudioDataExternalTransport, TheRenderersAnswerGoesBackToTheEngine)
{
    for (ZEQRESULT answer : {ZEQRESULT{5}, ZEQ_E_INVALIDARG, ZEQ_S_FALSE, ZEQ_S_OK}) {
        renderer.result = answer;
        EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), answer);
    }
    EXPECT_EQ(renderer.calls, 4);
}

// Both values have the top bit set. Widened through a signed 32-bit type, 0xFFFFFFFF would arrive
// as -1 and 0x80000000 as -2147483648.
TEST_F(AudioDataExternalTransport, TimestampsAreWidenedWithoutSign)
{
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 0xFFFFFFFFu), ZEQ_S_OK);
    EXPECT_EQ(renderer.lastTimestamp, int64_t{4294967295});
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 0x80000000u), ZEQ_S_OK);
    EXPECT_EQ(renderer.lastTimestamp, int64_t{2147483648});
}

TEST_F(AudioDataExternalTransport, RendererExceptionsStayOnThisSide)
{
    corekit::testing::TraceCapture capture;
    renderer.action = []() -> ZEQRESULT { throw std::runtime_error("device lost"); };
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataExternalTransport::SendData() exception: device lost", &transport)));

    // An int does not derive from std::exception, so there is no text to quote and the other trace
    // line is expected.
    renderer.action = []() -> ZEQRESULT { throw 42; };
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataExternalTransport::SendData() unknown exception", &transport)));
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.level, 0u) << line.text;

    // The same transport must still deliver after two exceptions; the 3 proves that the answer is
    // the renderer's own.
    renderer.action = nullptr;
    renderer.result = 3;
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), 3);
}

TEST_F(AudioDataExternalTransport, DetailLinesNameTheRendererChangeAndTheCsi)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    // SetUp already set this renderer, but before the capture began. Setting it again puts the
    // line into the capture, which together with the one from SendData makes the two lines
    // counted.
    transport.SetExternalRenderer(&renderer);
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), ZEQ_S_OK);
    EXPECT_EQ(capture.Lines().size(), 2u);
    EXPECT_TRUE(
        capture.Has(WithThis("CZeqAudioDataTransport::SetExternalRenderer::SetExternalRenderer()", &transport)));
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataExternalTransport::SendData(), csi value:7", &transport)));
}

TEST_F(AudioDataExternalTransport, AFailedLockIsAFailure)
{
    corekit::testing::TraceCapture capture;
    // Only the next lock fails, so nothing that takes a lock may come between this line and
    // SendData, or the failure would be used up there.
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(transport.SendData(block, sizeof block, &wave, 1), ZEQ_E_FAIL);
    EXPECT_EQ(renderer.calls, 0);
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataExternalTransport::SendData(), lock fail", &transport)));
}

// Like the transport's fixture, the processing object is declared first and so outlives the
// wrapper that points to it.
class MediaProcessingWrapper : public ::testing::Test {
protected:
    void SetUp() override { wrapper.SetMediaExternalProcessing(&processing); }

    FakeMediaProcessing processing;
    zeq::CZeqMediaExternalProcessing wrapper;
    TavWaveFormat wave = Wave(1, 16000, 16, 2);
    uint8_t block[6] = {1, 1, 1, 1, 1, 1};
};

TEST_F(MediaProcessingWrapper, WorksInPlaceAndPassesTheEngineContextThrough)
{
    // Only the address of this variable matters: the wrapper must hand the pointer on unchanged,
    // whatever it points to.
    const int engineContext = 0;
    processing.result = 5;
    EXPECT_EQ(wrapper.OnMediaProcessing(block, sizeof block, &wave, &engineContext, 77), 5);
    EXPECT_EQ(processing.lastData, block);
    EXPECT_EQ(processing.lastLength, sizeof block);
    EXPECT_EQ(processing.lastContext, &engineContext);
    EXPECT_EQ(processing.lastContextValue, 77u);
    // The block started as all ones; finding the fake's fill value in every byte shows that it
    // wrote straight into the caller's buffer.
    for (uint8_t byte : block)
        EXPECT_EQ(byte, processing.fill);
}

TEST_F(MediaProcessingWrapper, IncompleteBlocksAreRefusedWithAWarning)
{
    corekit::testing::TraceCapture capture;
    zeq::CZeqMediaExternalProcessing empty;
    // The wrapper is part of the row because the first case needs one without a processing object,
    // and the expected line carries the address of the wrapper that was called.
    struct Row {
        const char* name;
        zeq::CZeqMediaExternalProcessing* wrapper;
        uint8_t* data;
        uint32_t length;
        const TavWaveFormat* format;
    };
    const Row rows[] = {
        {"NoProcessingObject", &empty, block, sizeof block, &wave},
        {"ZeroLength", &wrapper, block, 0, &wave},
        {"NullData", &wrapper, nullptr, sizeof block, &wave},
        {"NullFormat", &wrapper, block, sizeof block, nullptr},
    };
    for (const Row& row : rows) {
        // Needed for the exact count of one: making the empty wrapper above also traces a line,
        // and each refused call leaves its own.
        capture.Clear();
        EXPECT_EQ(row.wrapper->OnMediaProcessing(row.data, row.length, row.format, nullptr, 0), ZEQ_E_POINTER)
            << row.name;
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << row.name;
        EXPECT_EQ(lines[0].level, 1u);
        EXPECT_EQ(lines[0].text,
                  WithThis("CZeqMediaExternalProcessing::OnMediaProcessing, paramters are wrong!", row.wrapper));
    }
    EXPECT_EQ(processing.calls, 0);
}

TEST_F(MediaProcessingWrapper, ProcessingExceptionsStayOnThisSide)
{
    corekit::testing::TraceCapture capture;
    processing.action = []() -> ZEQRESULT { throw std::logic_error("bad state"); };
    EXPECT_EQ(wrapper.OnMediaProcessing(block, sizeof block, &wave, nullptr, 0), ZEQ_E_FAIL);
    // A thrown string literal is a const char pointer, not a std::exception, so its text must not
    // be expected in the trace.
    processing.action = []() -> ZEQRESULT { throw "text"; };
    EXPECT_EQ(wrapper.OnMediaProcessing(block, sizeof block, &wave, nullptr, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(
        capture.Has(WithThis("CZeqMediaExternalProcessing::OnMediaProcessing() exception: bad state", &wrapper)));
    EXPECT_TRUE(capture.Has(WithThis("CZeqMediaExternalProcessing::OnMediaProcessing() unknown exception", &wrapper)));
    processing.action = nullptr;
    // Also shows that the wrapper keeps its processing object after both exceptions.
    EXPECT_EQ(wrapper.OnMediaProcessing(block, sizeof block, &wave, nullptr, 0), ZEQ_S_OK);
}

TEST(MediaProcessingLife, LinesOfMakingSettingAndDeleting)
{
    corekit::testing::TraceCapture capture;
    FakeMediaProcessing processing;
    auto* wrapper = new zeq::CZeqMediaExternalProcessing();
    // Taken while the object is alive, because the destructor's line is compared after the delete.
    // The making and deleting lines hold the address twice, once in their text and once in the
    // suffix.
    const std::string address = Hex(wrapper);
    wrapper->SetMediaExternalProcessing(&processing);
    EXPECT_EQ(wrapper->GetMediaExternalProcessing(), &processing);
    delete wrapper;
    const std::string self = " [this=" + address + "]";
    const std::vector<std::string> expected = {
        "CZeqMediaExternalProcessing::CZeqMediaExternalProcessing(), this:" + address + self,
        "CZeqAudioDataExternalProcessing::SetExternalDataProcessing, processing:" + Hex(&processing) + self,
        "CZeqMediaExternalProcessing::~CZeqMediaExternalProcessing(), this:" + address + self,
    };
    std::vector<std::string> texts;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.level, 2u);
        texts.push_back(line.text);
    }
    // Compares the whole list, so order and count matter too: the getter must add no line, and
    // neither may making the fake, which happens after the capture starts.
    EXPECT_EQ(texts, expected);
}

} // namespace
