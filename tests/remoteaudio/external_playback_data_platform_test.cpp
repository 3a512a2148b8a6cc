// The playback data platform as the engine and a pulling track use it: its
// default format and the two ways to replace it, the device half's fixed
// answers, the property record, and pulls with and without the engine's
// sink.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioRendererSupport.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqExternalPlaybackDataPlatform.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

using zeq::CZeqExternalPlaybackDataPlatform;

// Exercises the playback data platform from both of its sides: as the source of a wave format and
// of pulled audio, and as the device object the audio engine sees through its base classes. The
// fixture owns one platform and a trace capture, and many checks pair a return value with the
// trace line the call wrote. Current reads the format through a structure with preset fields,
// which shows what the platform leaves alone. The pull test attaches a sink that lives on its
// stack, so it detaches it again before returning.
class ExternalPlaybackDataPlatform : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        // The tests look for lines up to level 4, so the mask is raised for them; it is
        // process-wide, and TearDown restores it.
        corekit::set_external_trace_mask(4);
    }
    void TearDown() override { corekit::set_external_trace_mask(m_iPreviousMask); }

    // A line counts only if its text, built for this fixture's platform, and its level both match,
    // so a message logged at another level fails the check.
    bool HasLine(const std::string& text, unsigned long level) const
    {
        for (const auto& line : capture.Lines())
            if (line.text == zeqtest::ThisLine(text, &platform) && line.level == level)
                return true;
        return false;
    }
    TavWaveFormat Current()
    {
        TavWaveFormat format{};
        // These two values are marks: GetDefaultFormat is expected to fill the other fields and
        // leave these as the caller set them.
        format.CSI = 77;
        format.bFlag = 5;
        EXPECT_EQ(platform.GetDefaultFormat(&format), 0);
        return format;
    }

    corekit::testing::TraceCapture capture;
    CZeqExternalPlaybackDataPlatform platform;

private:
    int m_iPreviousMask = 0;
};

TEST_F(ExternalPlaybackDataPlatform, ANewPlatformPlays16kHzMono16Bit)
{
    const TavWaveFormat format = Current();
    EXPECT_EQ(format.cbSize, 28u);
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 16000u);
    // The derived fields follow from the basic ones: 1 channel of 16 bits makes a block of 2
    // bytes, and 16000 blocks a second make 32000 bytes.
    EXPECT_EQ(format.nAvgBytesPerSec, 32000u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.CSI, 77u) << "the capture source is the caller's";
    EXPECT_EQ(format.bFlag, 5);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::GetDefaultFormat, begin.", 4));
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::GetDefaultFormat,end.", 4));
}

TEST_F(ExternalPlaybackDataPlatform, RawFormatsBecomeWaveFormatsOrAreRefused)
{
    // Block size is channels times bits divided by 8, and byte rate is block size times sample
    // rate: 6 channels of 32 bits give 24 bytes, and 24 * 96000 gives 2304000. In the last row
    // 65535 channels of 4 bytes at INT32_MAX Hz far exceed 32 bits, so the format must be refused
    // instead of wrapping round.
    const struct {
        const char* name;
        zeq::_tagAudioRawFormat raw;
        int32_t result;
        uint16_t blockAlign;
        uint32_t byteRate;
    } cases[] = {
        {"stereo 48 kHz", {1, 2, 48000, 16, 0, 0, 0, 0}, 0, 4, 192000},
        {"mono 8 kHz 8 bit", {1, 1, 8000, 8, 0, 0, 0, 0}, 0, 1, 8000},
        {"six channels 96 kHz 32 bit", {1, 6, 96000, 32, 0, 0, 0, 0}, 0, 24, 2304000},
        {"negative channels", {1, -2, 48000, 16, 0, 0, 0, 0}, ZEQ_E_INVALIDARG, 0, 0},
        {"negative rate", {1, 2, -48000, 16, 0, 0, 0, 0}, ZEQ_E_INVALIDARG, 0, 0},
        {"negative width", {1, 2, 48000, -16, 0, 0, 0, 0}, ZEQ_E_INVALIDARG, 0, 0},
        {"byte rate beyond 32 bits", {1, 65535, INT32_MAX, 32, 0, 0, 0, 0}, ZEQ_E_INVALIDARG, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new platform, so a refused format can be compared with the 16 kHz
        // default and not with the row before.
        CZeqExternalPlaybackDataPlatform fresh;
        zeq::_tagAudioRawFormat raw = c.raw;
        EXPECT_EQ(fresh.SetDefaultFormat(&raw), c.result);
        TavWaveFormat format{};
        ASSERT_EQ(fresh.GetDefaultFormat(&format), 0);
        if (c.result != 0) {
            // A refusal must change nothing: the format read back is still the default, with its
            // rate and byte rate in step.
            EXPECT_EQ(format.nSamplesPerSec, 16000u) << "the old format stays";
            EXPECT_EQ(format.nAvgBytesPerSec, 32000u);
            continue;
        }
        EXPECT_EQ(format.cbSize, 28u);
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.nChannels, raw.iChannels);
        EXPECT_EQ(format.nSamplesPerSec, static_cast<uint32_t>(raw.iSampleRate));
        EXPECT_EQ(format.wBitsPerSample, raw.iBitsPerSample);
        EXPECT_EQ(format.nBlockAlign, c.blockAlign);
        EXPECT_EQ(format.nAvgBytesPerSec, c.byteRate);
    }
}

TEST_F(ExternalPlaybackDataPlatform, AWaveFormatIsTakenWhole)
{
    // The caller supplies the derived fields here, and they agree with each other: 2 channels of
    // 16 bits make 4 bytes, times 44100 makes 176400.
    TavWaveFormat wave{28, 1, 2, 44100, 176400, 4, 16, 9, 1, {0, 0, 0}};
    EXPECT_EQ(platform.SetDefaultFormat(&wave), 0);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetDefaultFormat, begin.", 4));
    // The end line is logged at level 2 here but at 4 by GetDefaultFormat, so levels cannot be
    // assumed to be alike between methods.
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetDefaultFormat,end.", 2));
    const TavWaveFormat format = Current();
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nBlockAlign, 4);
}

TEST_F(ExternalPlaybackDataPlatform, NullPointersAndTheDeviceHalfAnswerFixedValues)
{
    EXPECT_EQ(platform.GetDefaultFormat(nullptr), 0x46014149);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::GetDefaultFormat, pFormat = NULL", 0));
    // The casts pick the overload; a bare nullptr would fit both pointer types and not compile.
    EXPECT_EQ(platform.SetDefaultFormat(static_cast<TavWaveFormat*>(nullptr)), 0x46014149);
    EXPECT_EQ(platform.SetDefaultFormat(static_cast<zeq::_tagAudioRawFormat*>(nullptr)), 0x46014149);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetDefaultFormat, pFormat = NULL", 0));
    EXPECT_EQ(platform.OpenDevice(nullptr), 0x46014149);
    // A zeroed format is accepted, so OpenDevice turns down the null pointer but not this empty
    // content.
    TavWaveFormat wave{};
    EXPECT_EQ(platform.OpenDevice(&wave), 0);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::OpenDevice.", 3));
    EXPECT_EQ(platform.SetDevice(nullptr), 0x46014152);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetDevice,Set device to NULL.", 0));
    TavAEdeviceID device;
    EXPECT_EQ(platform.SetDevice(&device), 0);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetDevice, end.", 3));
    // The answer is 0 even for the device that was just set, so callers cannot learn from it
    // whether SetDevice took place.
    EXPECT_EQ(platform.IsDeviceSet(&device), 0);
    EXPECT_EQ(platform.IsFormatSupport(wave), 0);
    // Earlier lines are cleared so that the count below covers the two closes alone. Closing twice
    // is allowed, and both calls go through StopPlayback, which gives 2 lines.
    capture.Clear();
    EXPECT_EQ(platform.CloseDevice(), 0);
    EXPECT_EQ(platform.CloseDevice(), 0);
    EXPECT_EQ(
        zeqtest::CountLines(capture, zeqtest::ThisLine("CZeqExternalPlaybackDataPlatform::StopPlayback.", &platform)),
        2)
        << "close stops the playback";
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::CloseDevice, begin.", 3));
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::CloseDevice,end.", 2));
    EXPECT_EQ(platform.StartPlayback(), 0);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::StartPlayback.", 2));

    // From here the calls go through the engine's interface, which reaches the platform's
    // overrides by virtual dispatch or not at all.
    ITavAeAudioPlayPlatform& engineView = platform;
    EXPECT_EQ(engineView.QueryPlatformKind(), -1);
    EXPECT_EQ(engineView.QueryPlaybackLatency(), 0);
    EXPECT_EQ(engineView.QueryDeviceBufferSize(), -1);
    EXPECT_EQ(engineView.QueryDeviceChannelMask(), -1);
    EXPECT_EQ(engineView.ReopenDevice(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(engineView.GetDeviceSpecificInfo(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(engineView.SetDeviceSpecificInfo(), ZEQ_E_NOTIMPL);
    // These calls return nothing to compare; the test only requires that they come back, with a
    // null timer too.
    engineView.AddCaptureTimer(nullptr);
    engineView.RmvCaptureTimer(nullptr);
    engineView.NotifyRouteChanged();
    engineView.NotifyInterruptionBegin();
    engineView.NotifyInterruptionEnd();
}

TEST_F(ExternalPlaybackDataPlatform, ThePropertyRecordStartsZeroAndKeepsWhatTheEngineStores)
{
    AudioDevicePropertyManager& properties = platform;
    AudioDeviceProperty record = properties.GetDeviceProperty();
    // The comparison covers the record's whole size, so padding bytes have to be zero as well as
    // the fields.
    const std::vector<uint8_t> zero(sizeof record, 0);
    EXPECT_EQ(std::memcmp(&record, zero.data(), sizeof record), 0);
    EXPECT_EQ(properties.QueryDevicePropertyState(), 0);
    EXPECT_EQ(properties.QueryDeviceCapability(), 0);
    EXPECT_EQ(properties.QueryDeviceLatency(), 0);
    // The numbers differ from one another, so a setter that wrote into another's field would show
    // up in the reads below.
    properties.SetDeviceFlag(3);
    properties.SetDeviceValue1(11);
    properties.SetDeviceShort2(13);
    properties.SetDeviceValue7(21);
    properties.SetDeviceGain(0.5f);
    EXPECT_EQ(properties.SetDeviceFlag2(true), 0);
    properties.SetDeviceFlag3(true);
    // The record is a copy, so it has to be fetched again to see what the setters stored.
    record = properties.GetDeviceProperty();
    EXPECT_EQ(record.bDeviceFlag, 3);
    EXPECT_EQ(record.uValue1, 11u);
    EXPECT_EQ(record.uShort2, 13);
    uint32_t value = 0;
    properties.GetDeviceValue7(value);
    EXPECT_EQ(value, 21u);
    float gain = 0.0f;
    properties.GetDeviceGain(gain);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_TRUE(properties.GetDeviceFlag2());
    EXPECT_TRUE(properties.GetDeviceFlag3());
    // Changing the copy does not touch the platform; the value arrives only when the whole record
    // is written back.
    record.uValue5 = 99;
    properties.SetDeviceProperty(record);
    properties.GetDeviceValue5(value);
    EXPECT_EQ(value, 99u);
}

TEST_F(ExternalPlaybackDataPlatform, PullsReadTheSinkOnlyWhenThereIsOne)
{
    // The fill value reveals writes: without a sink the first byte must still be 0xEE after the
    // pull.
    std::vector<uint8_t> buffer(1920, 0xEE);
    // The length goes both ways: it enters as the buffer's capacity and comes back as the number
    // of bytes delivered.
    uint32_t length = 1920;
    EXPECT_EQ(platform.GetPlaybackData(buffer.data(), length), 0);
    EXPECT_EQ(length, 0u) << "without a sink nothing was written";
    EXPECT_EQ(buffer[0], 0xEE);

    zeqtest::FixedPlaybackSink sink;
    EXPECT_EQ(platform.SetSink(&sink), 0);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::SetSink.", 3));
    // The sink's answer is brought into the range from 0 to the capacity: -1 becomes 0, 640 stays,
    // and 4000 is cut to 1920. The pull itself still answers 0, so a sink's failure looks like an
    // empty pull.
    const struct {
        const char* name;
        int32_t answer;
        uint32_t length;
    } cases[] = {{"all of it", 1920, 1920},
                 {"part of it", 640, 640},
                 {"nothing", 0, 0},
                 {"a failure", -1, 0},
                 {"more than the buffer", 4000, 1920}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.answer = c.answer;
        // The previous pull overwrote the length, so it is set anew; after the row that delivers
        // nothing, a leftover 0 would be refused as an invalid argument.
        length = 1920;
        EXPECT_EQ(platform.GetPlaybackData(buffer.data(), length), 0);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(sink.lastLength, 1920u);
        EXPECT_EQ(sink.lastMode, 1);
    }
    length = 0;
    EXPECT_EQ(platform.GetPlaybackData(buffer.data(), length), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::GetPlaybackData, uLength<= 0.", 0));
    // A valid length is restored so that the null buffer is the sole reason for the next refusal.
    length = 1920;
    EXPECT_EQ(platform.GetPlaybackData(nullptr, length), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqExternalPlaybackDataPlatform::GetPlaybackData, pData is NULL.", 0));
    // Five rows made five reads, so the two refused pulls never reached the sink.
    EXPECT_EQ(sink.reads, 5);
    // The platform is a fixture member and outlives this local sink, so the pointer must be
    // withdrawn before the test ends. The next pull succeeds without another read.
    EXPECT_EQ(platform.SetSink(nullptr), 0);
    EXPECT_EQ(platform.GetPlaybackData(buffer.data(), length), 0);
    EXPECT_EQ(sink.reads, 5);
}

} // namespace
