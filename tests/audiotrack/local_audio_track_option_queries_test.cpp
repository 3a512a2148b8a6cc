// The microphone track's option reader over the audio engine stand-in: the
// rows of each result style with the presets a refusing engine leaves, the
// argument lines, the bandwidth and adaptive-bandwidth records, and the
// values of the track.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "tavaudioengine/testing.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeq::ZeqTrackOption;

constexpr int32_t kRefusal = 0x1234;
constexpr uint8_t kUntouched = 0xEE;

class LocalAudioTrackOptionQueries : public zeqtest::LocalAudioTrackTest {
public:
    // The value the reader wrote into a buffer filled with kUntouched: one
    // byte or an int32.
    ZEQRESULT Read(ZeqTrackOption option, uint32_t size, int64_t& value)
    {
        uint8_t buffer[8];
        std::memset(buffer, kUntouched, sizeof buffer);
        const ZEQRESULT result = track->GetOption(option, buffer, size);
        if (size == 1) {
            value = buffer[0];
        } else {
            int32_t number = 0;
            std::memcpy(&number, buffer, sizeof number);
            value = number;
        }
        return result;
    }
    // The first two values of the bandwidth record; the third stays 777.
    std::pair<uint32_t, uint32_t> Bandwidth()
    {
        uint32_t record[3] = {0, 0, 777};
        EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, sizeof record), ZEQ_S_OK);
        EXPECT_EQ(record[2], 777u);
        return {record[0], record[1]};
    }
    void EngineAdaptive(bool enable, bool dred, uint32_t minBW, uint32_t maxBW, uint32_t dredBW)
    {
        AdaptiveAudioBWConfig config{};
        config.enable = enable;
        config.opusDredEnabled = dred;
        config.minBW = minBW;
        config.maxBW = maxBW;
        config.dredBW = dredBW;
        ASSERT_EQ(engine->SetAdaptiveAudioBandwidthConfig(config), 0);
    }
};

// One row: the value the engine keeps after the setup, what a refusal of
// the named call leaves in the buffer and answers.
struct ReaderCase {
    const char* label;
    ZeqTrackOption option;
    uint32_t size;
    std::function<void(ITavAudioEngine&, int32_t channel)> setup;
    int64_t value;
    const char* call;
    int64_t refusedValue;
    ZEQRESULT refused;
};

const int64_t kNothing = static_cast<int64_t>(kUntouched);
const int64_t kNothingInt = static_cast<int32_t>(0xEEEEEEEEu);

TEST_F(LocalAudioTrackOptionQueries, EngineRows)
{
    const ReaderCase cases[] = {
        {"MuteDetection", zeq::ZeqTrackOption_EnableMuteDetection, 1,
         [](ITavAudioEngine& e, int32_t) { e.SetMuteDetection(true); }, 0, "GetMuteDetection", kNothing, ZEQ_E_FAIL},
        {"MusicMode", zeq::ZeqTrackOption_EnableMusicMode, 1, [](ITavAudioEngine&, int32_t) {}, 0, "GetMusicMode",
         kNothing, ZEQ_E_FAIL},
        {"AAGC", zeq::ZeqTrackOption_EnableAAGC, 1, [](ITavAudioEngine& e, int32_t) { e.SetAGCStatus(true, 2, 0); }, 1,
         "GetAGCStatus", kNothing, ZEQ_E_FAIL},
        {"EC", zeq::ZeqTrackOption_EnableEC, 1, [](ITavAudioEngine& e, int32_t) { e.SetECStatus(true, 0); }, 1,
         "GetECStatus", kNothing, ZEQ_E_FAIL},
        {"VAD", zeq::ZeqTrackOption_EnableVAD, 1, [](ITavAudioEngine& e, int32_t c) { e.SetVADStatus(c, true, 0); }, 1,
         "GetVADStatus", kNothing, ZEQ_E_FAIL},
        {"NS", zeq::ZeqTrackOption_EnableNS, 1, [](ITavAudioEngine& e, int32_t) { e.SetNSStatus(true, 1); }, 1,
         "GetNSStatus", kNothing, ZEQ_E_FAIL},
        {"BNR", zeq::ZeqTrackOption_EnableBNR, 1, [](ITavAudioEngine& e, int32_t) { e.SetBNRStatus(true); }, 1,
         "GetBNRStatus", kNothing, ZEQ_E_FAIL},
        {"BNRProfile", zeq::ZeqTrackOption_EnableBNRProfileMode, 4,
         [](ITavAudioEngine& e, int32_t) { e.SetBNRProfileMode(5); }, 0, "GetBNRProfileMode", kNothingInt, ZEQ_E_FAIL},
        {"DesktopST", zeq::ZeqTrackOption_EnableDesktopST2_0, 1,
         [](ITavAudioEngine& e, int32_t) { e.SetDesktopST2_0(true); }, 0, "GetDesktopST2_0", kNothing, ZEQ_E_FAIL},
        {"DropSeconds", zeq::ZeqTrackOption_EnableDropSeconds, 1,
         [](ITavAudioEngine& e, int32_t c) { e.SetDropSeconds(c, 1000, true); }, 1, "GetDropSeconds", kNothing,
         ZEQ_E_FAIL},
        {"ExternalCapture", zeq::ZeqTrackOption_EnableAcousticProcessingForExternalCapture, 1,
         [](ITavAudioEngine& e, int32_t) { e.SetAcousticProcessingForExternalCapture(true); }, 1,
         "GetAcousticProcessingForExternalCapture", kNothing, ZEQ_E_FAIL},
        {"FEC", zeq::ZeqTrackOption_EnableFEC, 1, [](ITavAudioEngine& e, int32_t c) { e.SetFECStatus(c, true); }, 1,
         "GetFECStatus", kNothing, ZEQ_E_FAIL},
        {"PlaybackStream", zeq::ZeqTrackOption_GetPlaybackStreamMode, 4,
         [](ITavAudioEngine& e, int32_t) { e.SetPlaybackStreamMode(3); }, 0, "GetPlaybackStreamMode", kNothingInt,
         ZEQ_E_FAIL},
        {"LessEcho", zeq::ZeqTrackOption_LessEchoMode, 1, [](ITavAudioEngine& e, int32_t) { e.SetLessEchoMode(true); },
         1, "GetLessEchoMode", kNothing, ZEQ_E_FAIL},
        {"DelayEst", zeq::ZeqTrackOption_DelayEsstEx, 1, [](ITavAudioEngine& e, int32_t) { e.SetDelayEstEx(true); }, 1,
         "GetDelayEstEx", kNothing, ZEQ_E_FAIL},
        {"BNRTalker", zeq::ZeqTrackOption_EnableBNRTalkerMode, 4,
         [](ITavAudioEngine& e, int32_t) { e.SetBNRTalkerMode(2); }, 0, "GetBNRTalkerMode", kNothingInt, ZEQ_E_FAIL},
        // Raw rows write their preset when the engine refuses.
        {"DigitalVolume", zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, 4, [](ITavAudioEngine&, int32_t) {}, 65535,
         "GetDeviceVolume", 65535, kRefusal},
        {"MultiChannel", zeq::ZeqTrackOption_MultiChannelPreprocess, 1,
         [](ITavAudioEngine& e, int32_t) { e.SetMultiChannelPreprocess(true); }, 0, "GetMultiChannelPreprocess", 0,
         kRefusal},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.setup(*engine, track->GetChannelId());
        int64_t value = 0;
        EXPECT_EQ(Read(c.option, c.size, value), ZEQ_S_OK);
        EXPECT_EQ(value, c.value);
        tt::FailNextEngineCall(c.call, kRefusal);
        EXPECT_EQ(Read(c.option, c.size, value), c.refused);
        EXPECT_EQ(value, c.refusedValue);
        EXPECT_EQ(Read(c.option, c.size + 1, value), ZEQ_E_INVALIDARG);
        EXPECT_EQ(value, kNothingInt) << "nothing written";
    }
    int32_t volume = 1000;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, &volume, 4), ZEQ_S_OK);
    int64_t value = 0;
    EXPECT_EQ(Read(zeq::ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, 4, value), ZEQ_S_OK);
    EXPECT_EQ(value, 1000);
}

TEST_F(LocalAudioTrackOptionQueries, ManagerRows)
{
    const struct {
        ZeqTrackOption set;
        const char* call;
    } cases[] = {{zeq::ZeqTrackOption_QuenAECOpt, "GetQuenAECOpt"},
                 {zeq::ZeqTrackOption_DesktopQuenAECOpt, "GetDesktopQuenAECOpt"},
                 {zeq::ZeqTrackOption_StereoAEC, "GetStereoAEC"},
                 {zeq::ZeqTrackOption_UpdateBNRVersion, "GetBNRVersion"},
                 {zeq::ZeqTrackOption_UpdateMoiblieSTVersion, "GetMobileSTVersion"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        int64_t value = 0;
        EXPECT_EQ(Read(c.set, 1, value), ZEQ_S_OK);
        EXPECT_EQ(value, 0);
        // The engine has none of these: on is refused and reads back off.
        uint8_t on = 1;
        EXPECT_NE(track->SetOption(c.set, &on, 1), ZEQ_S_OK);
        EXPECT_EQ(Read(c.set, 1, value), ZEQ_S_OK);
        EXPECT_EQ(value, 0);
        tt::FailNextEngineCall(c.call, kRefusal);
        EXPECT_EQ(Read(c.set, 1, value), kRefusal);
        EXPECT_EQ(value, 0) << "the preset";
    }
    DropTrack();
    track = MakeTrack(false);
    capture.Clear();
    int64_t value = 0;
    EXPECT_EQ(Read(zeq::ZeqTrackOption_StereoAEC, 1, value), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::GetOption(ZeqTrackOption_StereoAEC), Invalid pointer, "
                             "m_pAudioChannelManager = NULL"),
                        0));
    // Channel-bound rows answer at once without a record channel.
    journal.Clear();
    EXPECT_EQ(Read(zeq::ZeqTrackOption_EnableFEC, 1, value), ZEQ_E_FAIL);
    EXPECT_EQ(value, kNothing);
    EXPECT_EQ(CountCallsStartingWith("ITavAudioEngine::GetFECStatus"), 0);
}

TEST_F(LocalAudioTrackOptionQueries, ArgumentLines)
{
    uint8_t buffer[32] = {};
    const std::string pointer = zeqtest::Hex(buffer);
    const struct {
        ZeqTrackOption option;
        void* pValue;
        uint32_t size;
        std::string line;
    } cases[] = {
        {zeq::ZeqTrackOption_EnableEC, buffer, 2,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_EnableEC), Invalid paramters, pValue = " + pointer +
             ", uSize = 2"},
        {zeq::ZeqTrackOption_DelayEsstEx, buffer, 4,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_DelayEstEx), Invalid paramters, pValue = " + pointer +
             ", uSize = 4"},
        {zeq::ZeqTrackOption_FullbandSpeechMode, buffer, 4,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_FullbandSpeechMode) for EnableFullbandVoip toggle, Invalid "
         "paramters, pValue = " +
             pointer + ", uSize = 4"},
        {zeq::ZeqTrackOption_HexelEncHPVersion, nullptr, 16,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_HexelEncHPVersion), Invalid paramters, pValue = 0x0"},
        // Size first: the required size, then the missing pointer.
        {zeq::ZeqTrackOption_Bandwidth, buffer, 11,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_Bandwidth), Invalid argument, uSize = 12"},
        {zeq::ZeqTrackOption_AdaptiveBandwidthConfig, buffer, 12,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_AdaptiveBandwidthConfig), Invalid argument, uSize = 28"},
        {zeq::ZeqTrackOption_EnableBNRTalkerMode, nullptr, 4,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_EnableBNRTalkerMode), Invalid argument, pValue = NULL"},
        {zeq::ZeqTrackOption_EnableNS, buffer, 4,
         "CZeqLocalAudioTrack::GetOption(ZeqTrackOption_EnableNS), Invalid argument, uSize = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capture.Clear();
        std::memset(buffer, kUntouched, sizeof buffer);
        EXPECT_EQ(track->GetOption(c.option, c.pValue, c.size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(Line(c.line), 0));
        EXPECT_EQ(buffer[0], kUntouched);
    }
}

TEST_F(LocalAudioTrackOptionQueries, ValuesTheEngineWrites)
{
    char version[32] = {};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_HexelEncHPVersion, version, sizeof version), 0);
    EXPECT_STREQ(version, tt::kHexelEncoderVersion);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_HexelDecHPVersion, version, sizeof version), 0);
    EXPECT_STREQ(version, tt::kHexelDecoderVersion);
    // Too small a buffer is the engine's refusal, handed on.
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_HexelDecHPVersion, version, 3), -1);
    EXPECT_EQ(CountCalls("ITavAudioEngine::GetEngineOption(1005,3)"), 1);

    uint8_t dagc[8];
    std::memset(dagc, kUntouched, sizeof dagc);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_GetCaptureDAGC_Statistics, dagc, 8), 0);
    EXPECT_EQ(dagc[7], 0);
    EXPECT_EQ(CountCalls("ITavAudioEngine::GetDAGCStatistics(0,8)"), 1);
    tt::FailNextEngineCall("GetDAGCStatistics", kRefusal);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_GetCaptureDAGC_Statistics, dagc, 8), kRefusal);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_GetCaptureDAGC_Statistics, dagc, 4), ZEQ_E_INVALIDARG);
}

TEST_F(LocalAudioTrackOptionQueries, AnswersWithoutValue)
{
    uint8_t buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Cid, buffer, 1), ZEQ_S_OK);
    EXPECT_EQ(buffer[0], kUntouched);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Cid, buffer, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Reserved112, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Reserved113, nullptr, 7), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CaptureAudioResouce, nullptr, 0), ZEQ_E_FAIL);
    EXPECT_TRUE(HasLine(Line("CZeqLocalAudioTrack::GetOption(ZeqTrackOption_CaptureAudioResouce), not implement"), 2));
    for (ZeqTrackOption option :
         {zeq::ZeqTrackOption_DE_EnableAll_Dumpfile, zeq::ZeqTrackOption_KeyDumpTime, zeq::ZeqTrackOption_EnableOpusVBR,
          zeq::ZeqTrackOption_EncodedBandwidth, zeq::ZeqTrackOption_EnableHexel, zeq::ZeqTrackOption_MaxPayloadSize}) {
        SCOPED_TRACE(static_cast<int>(option));
        EXPECT_EQ(track->GetOption(option, buffer, 4), ZEQ_E_INVALIDARG);
        EXPECT_EQ(buffer[0], kUntouched);
    }
}

// Checked where the reading would otherwise run past the caller's buffer.
TEST_F(LocalAudioTrackOptionQueries, CaptureVoiceLevelNeedsRoomForAFloat)
{
    uint8_t small[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CaptureVoiceDBLevel, small, 3), ZEQ_E_INVALIDARG);
    EXPECT_EQ(small[0], kUntouched);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CaptureVoiceDBLevel, nullptr, 4), ZEQ_E_INVALIDARG);
    float level = 1.0f;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CaptureVoiceDBLevel, &level, 4), ZEQ_S_OK);
    EXPECT_FLOAT_EQ(level, -127.0f) << "nothing captured yet";
    tt::FailNextEngineCall("GetCaptureVoiceDBLevel", kRefusal);
    level = 1.0f;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_CaptureVoiceDBLevel, &level, 4), ZEQ_S_OK);
    EXPECT_FLOAT_EQ(level, -127.0f) << "the preset";
}

TEST_F(LocalAudioTrackOptionQueries, BandwidthRecord)
{
    // Before any codec.
    EXPECT_EQ(Bandwidth(), std::make_pair(5120u, 5120u));
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_PCMU), ZEQ_S_OK);
    EXPECT_EQ(Bandwidth(), std::make_pair(11776u, 11776u));

    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    const struct {
        const char* label;
        bool enable;
        bool dred;
        uint32_t minBW;
        uint32_t maxBW;
        std::pair<uint32_t, uint32_t> expected;
    } cases[] = {
        {"adaptive off", false, false, 26000, 60000, {9728, 9728}},
        {"adaptive on", true, false, 26000, 40000, {5000, 3250}},
        {"DRED pinned", true, true, 26000, 40000, {10625, 10625}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EngineAdaptive(c.enable, c.dred, c.minBW, c.maxBW, 85000);
        EXPECT_EQ(Bandwidth(), c.expected);
    }
    // Adaptive DRED bandwidth lets the limits stand.
    zeqStore::testing::SetFeatureToggle(255, corekit::ConfigData(true));
    ASSERT_EQ(track->InitZeqConfig(kCallId, zeq::ZeqSessionType_Audio, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    EXPECT_EQ(Bandwidth(), std::make_pair(5000u, 3250u));

    uint32_t record[3] = {1, 2, 3};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, record, 11), ZEQ_E_INVALIDARG);
    EXPECT_EQ(record[0], 1u);
}

TEST_F(LocalAudioTrackOptionQueries, AdaptiveBandwidthRecordLeavesTheEngineFields)
{
    AdaptiveAudioBWConfig read{};
    read.engineParam1 = 11;
    read.engineParam2 = 12;
    read.engineParam3 = 13;
    // Nothing set in the engine: the preset comes back.
    tt::FailNextEngineCall("GetAdaptiveAudioBandwidthConfig", kRefusal);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_AdaptiveBandwidthConfig, &read, sizeof read), ZEQ_S_OK);
    EXPECT_TRUE(read.enable);
    EXPECT_EQ(read.minBW, 26000u);
    EXPECT_EQ(read.maxBW, 60000u);
    EXPECT_EQ(read.dredBW, 85000u);
    EngineAdaptive(false, true, 100, 200, 300);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_AdaptiveBandwidthConfig, &read, sizeof read), ZEQ_S_OK);
    EXPECT_FALSE(read.enable);
    EXPECT_TRUE(read.opusDredEnabled);
    EXPECT_EQ(read.dredBW, 300u);
    EXPECT_EQ(read.engineParam1, 11);
    EXPECT_EQ(read.engineParam2, 12);
    EXPECT_EQ(read.engineParam3, 13);
}

} // namespace
