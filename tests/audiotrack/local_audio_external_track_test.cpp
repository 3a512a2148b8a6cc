/*
 * Exercises the external-input audio track by pushing raw buffers of chosen formats and timestamps
 * and checking what reaches the engine, the sink, the log and the RTP channel. The fixture's
 * journal holds the engine calls, its capture the log lines and its recording the samples written
 * to the sink, and many tests clear one of them just before the step they measure. A pushed buffer
 * first passes the argument and format checks, which may restart recording, and is then converted
 * to 16 bits where needed and written to the sink. The track remembers its format, its conversion
 * flag and its time base between buffers, so tests that compare cases make a new track for each
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LocalAudioExternalTrackSupport.h"
#include "tavaudioengine/testing.h"

namespace zeqtest {
namespace {

constexpr uint32_t k10MsMono16 = 960;     // 480 samples of 16 bits
constexpr uint32_t k10MsMonoFloat = 1920; // 480 floats

// --- format changes --------------------------------------------------------

struct FormatStep {
    int32_t bits;
    int32_t channels;
    int32_t rate;
};
struct FormatCase {
    const char* name;
    std::vector<FormatStep> steps;
    // Expected number of format changes over all the steps. The first buffer on a new track counts
    // as one, so no case is below 1.
    int changes;
};

// An 8-bit or 32-bit buffer sets the conversion flag, after which a different sample width alone
// is no change, since the sink gets 16 bits either way. Without the flag, going from 16 to 32 bits
// is a change. A different channel count is a change with or without it.
TEST_F(LocalAudioExternalTrackTest, FormatChangesAreComparedAsTheConversionFlagSays)
{
    const std::vector<FormatCase> cases = {
        {"same 16-bit twice", {{16, 1, 48000}, {16, 1, 48000}}, 1},
        {"16-bit mono then stereo", {{16, 1, 48000}, {16, 2, 48000}}, 2},
        {"16-bit rate change", {{16, 1, 48000}, {16, 1, 16000}}, 2},
        {"16-bit then 32-bit", {{16, 1, 48000}, {32, 1, 48000}}, 2},
        {"32-bit then 16-bit, flag set", {{32, 1, 48000}, {16, 1, 48000}}, 1},
        {"8-bit then 32-bit, flag set", {{8, 1, 48000}, {32, 1, 48000}}, 1},
        {"32-bit then stereo", {{32, 1, 48000}, {32, 2, 48000}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion flag and the last format stay with the track, so each case needs a fresh
        // one.
        DropTrack();
        external = MakeExternal(true);
        track = external;
        ASSERT_EQ(external->Start(false), ZEQ_S_OK);
        // Cleared after Start, so that the StartRecord calls counted below come from the pushed
        // buffers alone.
        journal.Clear();
        for (const auto& step : c.steps)
            (void)Push(RawFormat(step.bits, step.channels, step.rate), std::vector<uint8_t>(1920, 0), 1000);
        EXPECT_EQ(FormatChanges(), c.changes);
        EXPECT_EQ(CountCalls("ITavAudioEngine::StartRecord"), c.changes);
    }
}

TEST_F(LocalAudioExternalTrackTest, AFormatChangeStopsSetsTheFormatAsPushedAndStarts)
{
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    journal.Clear();
    ASSERT_EQ(Push(RawFormat(32), std::vector<uint8_t>(k10MsMonoFloat, 0), 1000), ZEQ_S_OK);
    // Picks out the four calls that make up a restart and keeps their order; other engine calls
    // may fall between them. The rfind at position 0 is a prefix test, so SetFormat matches
    // whatever its arguments.
    std::vector<std::string> restart;
    for (const auto& call : journal.Calls()) {
        if (call == "ITavAudioEngine::StopRecord" || call == "ITavAudioEngine::GetExternalCaptureDevice" ||
            call.rfind("DeviceManagerInterface::SetFormat", 0) == 0 || call == "ITavAudioEngine::StartRecord")
            restart.push_back(call);
    }
    // The device is given the pushed width of 32 bits, although the track reports 16 bits from
    // GetDefaultFormat. The format has to be set between the stop and the start.
    EXPECT_EQ(restart, (std::vector<std::string>{
                           "ITavAudioEngine::StopRecord", "ITavAudioEngine::GetExternalCaptureDevice",
                           "DeviceManagerInterface::SetFormat(48000,1,32)", "ITavAudioEngine::StartRecord"}));
    // The first buffer after a new start restarts recording again.
    ASSERT_EQ(external->Stop(), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    journal.Clear();
    // The format is the same as before the stop, yet it counts as a change, because a new start
    // forgets the earlier one.
    ASSERT_EQ(Push(RawFormat(32), std::vector<uint8_t>(k10MsMonoFloat, 0), 1010), ZEQ_S_OK);
    EXPECT_EQ(FormatChanges(), 1);
}

TEST_F(LocalAudioExternalTrackTest, AFormatChangeWithoutTheEngineFails)
{
    // UnInit takes the engine away, so the push fails before a format change is made.
    ASSERT_EQ(external->UnInit(), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(Push(RawFormat(16), std::vector<uint8_t>(k10MsMono16, 0)), ZEQ_E_FAIL);
    EXPECT_EQ(FormatChanges(), 0);
}

// --- conversions -----------------------------------------------------------

TEST_F(LocalAudioExternalTrackTest, EightBitSamplesBecomeSigned16Bit)
{
    // Priming uses up the format change of the first buffer and leaves the recording empty, so the
    // single write checked below belongs to the push under test.
    PrimeWithSink(RawFormat(8), 480);
    // Unsigned bytes are centred on 0x80 and scaled by 256: 0x00 gives -128 * 256 = -32768, and
    // 0xFF gives 127 * 256 = 32512, not 32767.
    const struct {
        uint8_t in;
        int16_t out;
    } cases[] = {{0x80, 0}, {0x00, -32768}, {0xFF, 32512}, {0x81, 256}};
    std::vector<uint8_t> bytes;
    for (const auto& c : cases)
        bytes.push_back(c.in);
    ASSERT_EQ(Push(RawFormat(8), bytes, 10), ZEQ_S_OK);
    const auto writes = recording.Writes();
    ASSERT_EQ(writes.size(), 1u);
    const auto samples = ShortsOf(writes[0]);
    ASSERT_EQ(samples.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(samples[i], cases[i].out) << "byte " << int{cases[i].in};
}

TEST_F(LocalAudioExternalTrackTest, FloatSamplesAreLimitedAndTruncated)
{
    PrimeWithSink(RawFormat(32), k10MsMonoFloat);
    // Values inside the range lose their fraction towards zero, so 1234.9 becomes 1234 and -0.75
    // becomes 0. The upper limit already takes hold at 32766.5, which gives 32767 where truncation
    // would give 32766. NaN becomes silence and the infinities go to the limits.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{40000.0f, 32767},
                 {-40000.0f, -32768},
                 {0.75f, 0},
                 {-0.75f, 0},
                 {1234.9f, 1234},
                 {32766.4f, 32766},
                 {32766.5f, 32767},
                 {-32768.5f, -32768},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 32767},
                 {-std::numeric_limits<float>::infinity(), -32768}};
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back(c.in);
    ASSERT_EQ(Push(RawFormat(32), FloatBytes(samples), 10), ZEQ_S_OK);
    const auto writes = recording.Writes();
    ASSERT_EQ(writes.size(), 1u);
    const auto out = ShortsOf(writes[0]);
    ASSERT_EQ(out.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(out[i], cases[i].out) << "float " << cases[i].in;
}

TEST_F(LocalAudioExternalTrackTest, MonoFloatBuffersReachTheSinkAsHalfTheBytes)
{
    PrimeWithSink(RawFormat(32), k10MsMonoFloat);
    TavWaveFormat format{};
    // The track describes what it delivers, not what was pushed: 16-bit mono has 2 bytes per
    // frame, and 48000 * 2 = 96000 bytes per second.
    ASSERT_EQ(external->GetDefaultFormat(&format), 0);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.nAvgBytesPerSec, 96000u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Push(RawFormat(32), std::vector<uint8_t>(k10MsMonoFloat, 0), 10 + 10 * i), ZEQ_S_OK);
    const auto writes = recording.Writes();
    ASSERT_EQ(writes.size(), 3u);
    // 1920 bytes are 480 floats, which become 480 shorts of 2 bytes, 960 in all.
    for (const auto& write : writes)
        EXPECT_EQ(write.size(), 960u);
}

TEST_F(LocalAudioExternalTrackTest, SixteenBitAfterFloatPassesUnconverted)
{
    // The float buffer sets the conversion flag. The 16-bit buffer that follows must still arrive
    // byte for byte, so the conversion has to look at the width of each buffer and not only at the
    // flag.
    PrimeWithSink(RawFormat(32), k10MsMonoFloat);
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    ASSERT_EQ(Push(RawFormat(16), bytes, 10), ZEQ_S_OK);
    const auto writes = recording.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], bytes);
}

TEST_F(LocalAudioExternalTrackTest, WidthsOtherThan8_16_32AreRefused)
{
    for (int32_t bits : {4, 12, 24}) {
        SCOPED_TRACE(bits);
        // The refusal must hold on both paths, with the flag clear and with it set by an earlier
        // 32-bit buffer. The log line at the end shows which path was taken.
        for (bool flagSet : {false, true}) {
            DropTrack();
            external = MakeExternal(true);
            track = external;
            recording.writes.clear();
            if (flagSet)
                PrimeWithSink(RawFormat(32), k10MsMonoFloat);
            else
                ASSERT_EQ(external->SetSink(&recording), 0);
            // Priming has itself changed the format, so its calls and log lines are dropped here.
            // The sink is set in both branches, so an empty recording means that the buffer was
            // refused, not that there was nowhere to write it.
            journal.Clear();
            capture.Clear();
            EXPECT_EQ(Push(RawFormat(bits), std::vector<uint8_t>(960, 0x11), 10), ZEQ_E_INVALIDARG);
            EXPECT_TRUE(recording.Writes().empty());
            EXPECT_EQ(FormatChanges(), 0);
            EXPECT_EQ(CountCallsStartingWith("DeviceManagerInterface::SetFormat"), 0);
            EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::CopyTavWaveFormat, not supported wBitsPerSample:" +
                                     std::to_string(bits) + ", m_bNeedChangeDataType:" + (flagSet ? "1" : "0")),
                                0));
        }
    }
}

// --- timing ----------------------------------------------------------------

class LocalAudioExternalTrackTimingTest : public LocalAudioExternalTrackTest {
public:
    // Counts how often the time base was set by looking for the transport's log line. The new base
    // ends that line, so only its beginning is compared.
    int Bases() const
    {
        int count = 0;
        for (const auto& line : capture.Lines())
            if (line.text.rfind("CAudioDataTransport::SetExternalTimestampBase,new timestamp base:", 0) == 0)
                ++count;
        return count;
    }
    int UnknownCodecLines() const
    {
        int count = 0;
        for (const auto& line : capture.Lines())
            if (line.text == Line("CZeqLocalAudioExternalTrack::InputMediaData, unknown codec"))
                ++count;
        return count;
    }
    // Pushes 10 ms of 16-bit mono silence at 48000 Hz, so that only the timestamp differs from
    // call to call.
    ZEQRESULT Push10(int64_t timestamp) { return Push(RawFormat(16), std::vector<uint8_t>(k10MsMono16, 0), timestamp); }
};

TEST_F(LocalAudioExternalTrackTimingTest, BuffersThatKeepPaceNeverRebase)
{
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    for (int i = 0; i < 50; ++i)
        (void)Push10(5000 + 10 * i);
    // The first buffer sets the base to 5000. The other 49 each come 10 ms later, as long as the
    // audio they carry, and leave it alone.
    EXPECT_EQ(Bases(), 1);
    EXPECT_EQ(CountLines(capture, ThisLine("CAudioDataTransport::SetExternalTimestampBase,new timestamp base:5000",
                                           external->GetAudioDataTransport().get())),
              1);
}

TEST_F(LocalAudioExternalTrackTimingTest, AJumpOf101MsRebasesAnd100MsDoesNot)
{
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    // After buffers at 10000 and 10010 the next one is due at 10020. One at 10120 is 100 ms off
    // and keeps the base, while one at 10121 sets a second. The same limit holds backwards, with
    // 9920 and 9919.
    const struct {
        int64_t jump;
        int bases;
    } cases[] = {{100, 1}, {101, 2}, {-101, 2}, {-100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump);
        DropTrack();
        external = MakeExternal(true);
        track = external;
        ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
        capture.Clear();
        (void)Push10(10000);
        (void)Push10(10010);
        const int64_t jumped = 10020 + c.jump;
        (void)Push10(jumped);
        EXPECT_EQ(Bases(), c.bases);
        if (c.bases == 2) {
            // After a new base the transport's clock stands exactly at the timestamp of the buffer
            // that jumped.
            EXPECT_EQ(external->GetAudioDataTransport()->GetExternalTimestamp(), static_cast<uint32_t>(jumped));
        }
    }
}

TEST_F(LocalAudioExternalTrackTimingTest, CodecsWithoutExternalTimingTraceUnknownCodec)
{
    for (auto type : {zeq::ZeqCodecType_G729, zeq::ZeqCodecType_HexelHP}) {
        SCOPED_TRACE(static_cast<int>(type));
        DropTrack();
        external = MakeExternal(true);
        track = external;
        (void)SetCodec(type);
        capture.Clear();
        (void)Push10(1000);
        (void)Push10(1010);
        (void)Push10(1500);
        // Three buffers give two of these lines. The last one is 480 ms later than its due time of
        // 1020, which would set a new base with Opus, but no base is set for these codecs.
        EXPECT_EQ(UnknownCodecLines(), 2);
        EXPECT_EQ(Bases(), 0);
    }
}

// --- CSI, arguments, platform operations -----------------------------------

TEST_F(LocalAudioExternalTrackTest, TheRecordCsiIsCopiedUnlessItIsNone)
{
    auto transport = external->GetAudioDataTransport();
    // The transport starts at -1. Both 0 and 0xFFFFFFFF mean that the buffer carries no CSI, so
    // they leave the last real value in place instead of clearing it.
    const struct {
        uint32_t csi;
        int32_t expected;
    } steps[] = {{0, -1}, {0xFFFFFFFFu, -1}, {0x1234, 0x1234}, {0, 0x1234}, {0xFFFFFFFFu, 0x1234}, {77, 77}};
    for (const auto& step : steps) {
        (void)Push(RawFormat(16, 1, 48000, step.csi), std::vector<uint8_t>(k10MsMono16, 0), 10);
        EXPECT_EQ(transport->m_iAudioCsi.load(), step.expected) << step.csi;
    }
}

TEST_F(LocalAudioExternalTrackTest, DefaultFormatBeforeAnyBufferIsEmptyPcm)
{
    TavWaveFormat format;
    // The pattern tells fields that were set to zero from fields that were not touched: CSI still
    // holds it afterwards, so a caller must not read that field from the result.
    std::memset(&format, 0xAB, sizeof format);
    ASSERT_EQ(external->GetDefaultFormat(&format), 0);
    EXPECT_EQ(format.cbSize, 28u);
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 0);
    EXPECT_EQ(format.nSamplesPerSec, 0u);
    EXPECT_EQ(format.nAvgBytesPerSec, 0u);
    EXPECT_EQ(format.nBlockAlign, 0);
    EXPECT_EQ(format.wBitsPerSample, 0);
    EXPECT_EQ(format.CSI, 0xABABABABu); // not written
}

TEST_F(LocalAudioExternalTrackTest, PlatformOperationsAnswerAsTheAudioModule)
{
    TavWaveFormat format{};
    TavAEdeviceID device;
    EXPECT_EQ(external->GetDefaultFormat(nullptr), static_cast<int32_t>(0x46014149));
    EXPECT_EQ(external->OpenDevice(nullptr), static_cast<int32_t>(0x46014149));
    EXPECT_EQ(external->OpenDevice(&format), 0);
    EXPECT_EQ(external->IsFormatSupport(format), 0);
    EXPECT_EQ(external->IsDeviceSet(&device), 0);
    EXPECT_EQ(external->SetDevice(nullptr), static_cast<int32_t>(0x46014152));
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::SetDevice,Set device to NULL."), 0));
    EXPECT_EQ(external->SetDevice(&device), 0);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::SetDevice, end."), 2));
    ITavAeAudioCapturePlatform* platform = external;
    const int32_t answers[] = {platform->QueryCaptureLatency(),    platform->QueryDeviceBufferSize(),
                               platform->QueryDeviceChannelMask(), platform->QueryDeviceFlowMask(),
                               platform->ReopenDevice(),           platform->ResetDevice(),
                               platform->GetDeviceSpecificInfo(),  platform->SetDeviceSpecificInfo()};
    // Expected results in the same order as the calls above. The two arrays are matched by index,
    // so a new query needs an entry in both.
    const int32_t expected[] = {0, 0, -1, -1, 0x46004004, 0x46004004, 0x46004004, 0x46004004};
    for (size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], expected[i]) << i;
    // A typed null pointer selects the overload that takes a package; a bare nullptr argument
    // would not name the type.
    zeq::IZeqMediaPackage* package = nullptr;
    EXPECT_EQ(external->InputMediaData(package), ZEQ_E_NOTIMPL);
    EXPECT_EQ(external->StartCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(external->StopCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(external->DisposeAudioUnit4IOS(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(external->MandatoryStartOrStopAudioUnit(true), ZEQ_E_NOTIMPL);
}

TEST_F(LocalAudioExternalTrackTest, ABufferBeforeTheSinkChangesTheFormatAndFails)
{
    // The format change reaches StartRecord, which is made to fail, and the push reports that
    // failure. The new format has been stored by then, so GetDefaultFormat already answers 48000.
    tavaudioengine::testing::FailNextEngineCall("StartRecord", -1);
    journal.Clear();
    EXPECT_EQ(Push(RawFormat(16), std::vector<uint8_t>(k10MsMono16, 0), 10), ZEQ_E_FAIL);
    EXPECT_EQ(FormatChanges(), 1);
    TavWaveFormat format{};
    ASSERT_EQ(external->GetDefaultFormat(&format), 0);
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
}

TEST_F(LocalAudioExternalTrackTest, NullArgumentsAndEmptyBuffers)
{
    zeq::_tagAudioRawFormat format = RawFormat(16);
    uint8_t byte = 0;
    // Null pointers are refused before the buffer is counted or its format looked at, so these two
    // calls add nothing to the format changes checked at the end.
    EXPECT_EQ(external->InputMediaData(0, zeq::ZeqMediaFormatAudioRaw, nullptr, &byte, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(external->InputMediaData(0, zeq::ZeqMediaFormatAudioRaw, &format, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::InputMediaData, Invalid arguments, pFormat = " +
                             Hex(&format) + ", pData = " + Hex(nullptr)),
                        0));
    // The input count is untouched: the next buffer is the first, traced.
    capture.Clear();
    // A length of zero passes the argument check and fails only later, after the format was taken
    // over. The traced values are derived from it: 1 channel * 16 / 8 = 2 bytes per frame, and
    // 48000 * 2 = 96000 bytes per second.
    EXPECT_EQ(external->InputMediaData(77, zeq::ZeqMediaFormatAudioRaw, &format, &byte, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::InputMediaData(), uTimestamp = 77, nChannels = 1, "
                             "nSamplesPerSec = 48000, wBitsPerSample = 16, format.nBlockAlign = 2, "
                             "nAvgBytesPerSec = 96000, iAudioCsi = 0"),
                        2));
    EXPECT_EQ(FormatChanges(), 1); // the empty buffer still changed the format
}

// --- life cycle ------------------------------------------------------------

TEST_F(LocalAudioExternalTrackTest, InitMakesTheChannelTheFlagAsks)
{
    // With acoustic processing the engine itself makes the record channel; without it the channel
    // manager makes a capture channel. The remaining setup calls are the same for both.
    const struct {
        bool acoustic;
        const char* channelCall;
    } cases[] = {{true, "ITavAudioEngine::CreateRecordChannel(0)"},
                 {false, "AudioChannelManagerInterface::CreateCaptureChannel(0)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acoustic);
        DropTrack();
        journal.Clear();
        external = MakeExternal(c.acoustic);
        track = external;
        EXPECT_GE(external->GetChannelId(), 0);
        EXPECT_TRUE(external->GetAudioDataTransport());
        EXPECT_EQ(CountCalls(c.channelCall), 1);
        EXPECT_EQ(CountCalls(std::string("ITavAudioEngine::SetAcousticProcessingForExternalCapture(") +
                             (c.acoustic ? "1" : "0") + ")"),
                  1);
        EXPECT_EQ(CountCalls("ITavAudioEngine::SetExternalCapturePlatform(1)"), 1);
        EXPECT_EQ(CountCalls("DeviceManagerInterface::SetCaptureMode(0)"), 1);
        EXPECT_EQ(external->Init(c.acoustic), ZEQ_E_FAIL); // the channel is kept
    }
    // Cleared first, so that the call counted below can only come from dropping the track, which
    // must take the external capture platform back out of the engine.
    journal.Clear();
    DropTrack();
    external = nullptr;
    EXPECT_EQ(CountCalls("ITavAudioEngine::SetExternalCapturePlatform(0)"), 1);
}

TEST_F(LocalAudioExternalTrackTest, InitWithoutACaptureChannelFails)
{
    // Armed before the track is made, because the failure has to hit the channel creation inside
    // Init. The flag is false since only that path calls CreateCaptureChannel.
    tavaudioengine::testing::FailNextEngineCall("CreateCaptureChannel", -1);
    DropTrack();
    external = MakeExternal(false, ZEQ_E_FAIL);
    track = external;
    // The object outlives the failed Init, but with no channel and no transport, so callers must
    // be ready for a null transport.
    EXPECT_EQ(external->GetChannelId(), -1);
    EXPECT_FALSE(external->GetAudioDataTransport());
}

TEST_F(LocalAudioExternalTrackTest, SwitchCodecRestartsRecordingOnlyWhileStarted)
{
    auto* codec = new TypedCodec(zeq::ZeqCodecType_PCMU);
    // This reference keeps the codec alive over the three SwitchCodec calls and is given back at
    // the end of the test.
    codec->AddRef();
    journal.Clear();
    EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
    // Recording is stopped even though the track was not started, and only the restart depends on
    // the started state. The codec is set on the channel in either case.
    EXPECT_EQ(CountCalls("ITavAudioEngine::StopRecord"), 1);
    EXPECT_EQ(CountCalls("ITavAudioEngine::StartRecord"), 0);
    EXPECT_EQ(CountCalls("AudioChannelManagerInterface::SetCaptureChannelCodec(0)"), 1);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::StartRecord"), 1);
    // A refused restart leaves the track stopped: Stop has nothing to stop.
    tavaudioengine::testing::FailNextEngineCall("StartRecord", -1);
    // SwitchCodec still reports success when the engine refuses the restart, so the result does
    // not tell the caller that recording has ended.
    EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
    journal.Clear();
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    EXPECT_EQ(CountCalls("ITavAudioEngine::StopRecord"), 0);
    codec->Release();
}

// The statistics tick reads the transport: a track the engine stopped must
// not keep ticking into its UnInit, which lets the transport go.
TEST_F(LocalAudioExternalTrackTest, ARefusedRestartEndsTheStatisticsTimer)
{
    auto* codec = new TypedCodec(zeq::ZeqCodecType_PCMU);
    codec->AddRef();
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    (void)RunStatThread();
    // The timer is there only once the statistics thread has run, hence the RunStatThread call
    // between Start and this check.
    ASSERT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    tavaudioengine::testing::FailNextEngineCall("StartRecord", -1);
    EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0) << "stopped with the recording";
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    capture.Clear();
    // A full second passes and the thread runs again, so a timer that was still alive would get
    // its chance to log a tick.
    AdvanceClockMs(1000);
    (void)RunStatThread();
    EXPECT_FALSE(capture.Contains("statistics BitRate=")) << "no tick";
    // Started again, the timer runs again.
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    (void)RunStatThread();
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    codec->Release();
}

TEST_F(LocalAudioExternalTrackTest, OpenAndCloseSwitchTheTransportsSending)
{
    // Holding the transport lets the test read its flag directly. The three pairs of open and
    // close operations all act on this one flag, and none of them needs the track to be started.
    auto transport = external->GetAudioDataTransport();
    EXPECT_EQ(external->CloseMediaDevice(), ZEQ_S_OK);
    EXPECT_TRUE(transport->m_bStopSending.load());
    EXPECT_EQ(external->OpenMediaDevice(), ZEQ_S_OK);
    EXPECT_FALSE(transport->m_bStopSending.load());
    EXPECT_EQ(external->StopCapture(), 0);
    EXPECT_TRUE(transport->m_bStopSending.load());
    EXPECT_EQ(external->StartCapture(), 0);
    EXPECT_FALSE(transport->m_bStopSending.load());
    EXPECT_EQ(external->CloseDevice(), 0);
    EXPECT_TRUE(transport->m_bStopSending.load());
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioExternalTrack::OpenMediaDevice, start send, m_iChannelId_Record = " +
                             std::to_string(external->GetChannelId())),
                        2));
}

TEST_F(LocalAudioExternalTrackTest, TheInputterIsTheTrack)
{
    EXPECT_EQ(external->GetExternalInputter(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        HasLine(Line("CZeqLocalAudioExternalTrack::GetExternalInputter, Invalid arguments, ppInputter = NULL"), 0));
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(external->GetExternalInputter(&inputter), ZEQ_S_OK);
    // The cast matters because the track has several base classes, and the interface pointer may
    // differ in value from the track pointer. The pointer handed out carries a reference, which
    // the Release below gives back.
    EXPECT_EQ(inputter, static_cast<zeq::IZeqExternalInputter*>(external));
    inputter->Release();
}

// Pushed audio goes through the engine: encoded, timed from the
// application's clock and sent over the bound channel.
TEST_F(LocalAudioExternalTrackTest, PushedAudioIsSentWithTheApplicationsTimestamps)
{
    ASSERT_EQ(external->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    // The samples are all zero, since the test checks only the timestamps and the CSI of the
    // packets.
    std::vector<float> tone(480);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Push(RawFormat(32, 1, 48000, 0xC51), FloatBytes(tone), 3000 + 10 * i), ZEQ_S_OK);
    const auto sent = channel.Sent();
    // Twenty buffers make 200 ms of audio. Only a minimum is required, and it is asserted because
    // the lines below index into the list.
    ASSERT_GE(sent.size(), 5u);
    // Opus uses an RTP clock of 48 ticks per millisecond, so 3000 ms becomes 144000. The second
    // packet starts 20 ms later at 144960, which shows that two 10 ms buffers go into one packet.
    EXPECT_EQ(sent[0].record.uRTPTimestamp, 3000u * 48u);
    EXPECT_EQ(sent[1].record.uRTPTimestamp, 3020u * 48u);
    EXPECT_EQ(sent[0].record.iAudioCsi, 0xC51);
}

} // namespace
} // namespace zeqtest
