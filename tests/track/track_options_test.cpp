#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "ZeqTrace.h"
#include "corekit/assertion_testing.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::TestGamestateTrack;
using zeqtest::TestMediaTrack;

// Anchors of the vocabulary that other parts of the system rely on.
static_assert(zeq::ZeqTrackOption_VideoQuality == 0 && zeq::ZeqTrackOption_VideoProcessingStrategy == 37,
              "video rendering, metrics and encoding area");
static_assert(zeq::ZeqTrackOption_Reserved38 == 38 && zeq::ZeqTrackOption_CaptureFailCount == 69, "camera area");
static_assert(zeq::ZeqTrackOption_EnableDecoderMosaic == 70 && zeq::ZeqTrackOption_ExternalRenderBufferTime == 85,
              "decoding area");
static_assert(zeq::ZeqTrackOption_CaptureStartAsync == 88 && zeq::ZeqTrackOption_MaxPayloadSize == 90 &&
                  zeq::ZeqTrackOption_Bandwidth == 94,
              "capture and common send values");
static_assert(zeq::ZeqTrackOption_EnableMuteDetection == 95 && zeq::ZeqTrackOption_Cid == 133,
              "audio processing and dumps");
static_assert(zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight == 134 &&
                  zeq::ZeqTrackOption_DataTerminatedAtRTP == 166 && zeq::ZeqTrackOption_GetNewShareDpcCanUp == 172,
              "screen sharing area");
static_assert(zeq::ZeqTrackOption_ZEQIdentity == 209 && zeq::ZeqTrackOption_AdaptiveBandwidthConfig == 217 &&
                  zeq::ZeqTrackOption_HexelDecHPVersion == 225,
              "later additions");
static_assert(zeq::ZeqTrackEvent_UpLinkStat == 0 && zeq::ZeqTrackEvent_SendingFilterInfo == 2 &&
                  zeq::ZeqTrackEvent_StreamInfo == 10 && zeq::ZeqTrackEvent_ListenChannelEnable == 11 &&
                  zeq::ZeqTrackEvent_AudioPlaybackTimestamp == 15,
              "track events");
static_assert(zeq::ZeqTrackState_Init == 1 && zeq::ZeqTrackState_Live == 3 && zeq::ZeqTrackState_Error == 5,
              "track states");

constexpr const char* kFlagAssertion = "ZeqMediaTrackImp.h:167 Assert failed: pValue == NULL || uSize == sizeof(bool)";
constexpr const char* kIdentityAssertion =
    "ZeqMediaTrackImp.h:175 Assert failed: pValue == NULL || uSize == sizeof(uint64_t)";

// One SetOption call on a new track and everything it may change.
struct SetCase {
    std::string name;
    int32_t option;
    uint64_t value; // the first bytes of the buffer
    uint32_t size;  // handed over as given
    bool nullValue; // hand a null pointer instead of the buffer
    ZEQRESULT result;
    std::string assertion; // the COREKIT line, empty for none
    std::string infoLine;  // the layer's level-2 line without " [this=...]", empty for none
    uint32_t callId;
    uint32_t sessionType;
    bool dataTerminated;
    int identityUpdates;
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

std::string Text(int length) { return std::string(static_cast<size_t>(length), 'c'); }

const std::vector<SetCase> kSetCases = {
    // The call id text: taken and ignored, 1 to 127 bytes.
    {"CidOneByte", 133, 0, 1, false, ZEQ_S_OK, "", "", 0, 15, false, 0},
    {"CidLongest", 133, 0, 127, false, ZEQ_S_OK, "", "", 0, 15, false, 0},
    {"CidTooLong", 133, 0, 128, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"CidEmpty", 133, 0, 0, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"CidNull", 133, 0, 4, true, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    // The data hook flag: one byte.
    {"FlagOn", 166, 1, 1, false, ZEQ_S_OK, "", "CZeqMediaTrack::SetOption, ZeqTrackOption_DataTerminatedAtRTP=1", 0, 15,
     true, 0},
    {"FlagAnyNonZeroByte", 166, 0x80, 1, false, ZEQ_S_OK, "",
     "CZeqMediaTrack::SetOption, ZeqTrackOption_DataTerminatedAtRTP=1", 0, 15, true, 0},
    {"FlagOff", 166, 0, 1, false, ZEQ_S_OK, "", "CZeqMediaTrack::SetOption, ZeqTrackOption_DataTerminatedAtRTP=0", 0,
     15, false, 0},
    {"FlagWrongSize", 166, 1, 4, false, ZEQ_E_INVALIDARG, kFlagAssertion, "", 0, 15, false, 0},
    {"FlagEmpty", 166, 1, 0, false, ZEQ_E_INVALIDARG, kFlagAssertion, "", 0, 15, false, 0},
    {"FlagNull", 166, 0, 1, true, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    // The identity: call id in the low half, session type in bits 32-35.
    {"Identity", 209, (5ULL << 32) | 7, 8, false, ZEQ_S_OK, "",
     "CZeqMediaTrack::SetOption, ZeqTrackOption_ZEQIdentity=21474836487", 7, 5, false, 1},
    {"IdentityAllBits", 209, ~0ULL, 8, false, ZEQ_S_OK, "",
     "CZeqMediaTrack::SetOption, ZeqTrackOption_ZEQIdentity=18446744073709551615", 0xFFFFFFFFu, 15, false, 1},
    {"IdentityHighBitsDropped", 209, (0xABCDULL << 36) | (2ULL << 32) | 42, 8, false, ZEQ_S_OK, "",
     "CZeqMediaTrack::SetOption, ZeqTrackOption_ZEQIdentity=3022359896260650", 42, 2, false, 1},
    {"IdentityWrongSize", 209, 7, 4, false, ZEQ_E_INVALIDARG, kIdentityAssertion, "", 0, 15, false, 0},
    {"IdentityTooLarge", 209, 7, 16, false, ZEQ_E_INVALIDARG, kIdentityAssertion, "", 0, 15, false, 0},
    {"IdentityNull", 209, 0, 8, true, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    // Values the layer does not know.
    {"VideoQuality", 0, 1, 4, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"MaxPayloadSize", 90, 1200, 4, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"UntakenNumber", 27, 1, 4, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"LastValue", 225, 1, 4, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"AboveTheVocabulary", 226, 1, 8, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
    {"Negative", -1, 1, 8, false, ZEQ_E_INVALIDARG, "", "", 0, 15, false, 0},
};

class MediaLayerSetOption : public ::testing::TestWithParam<SetCase> {
protected:
    void SetUp() override
    {
        track->AddRef();
        corekit::testing::ResetAssertionReports();
    }
    void TearDown() override { EXPECT_EQ(track->Release(), 0u); }

    TestMediaTrack* track = new TestMediaTrack();
};

TEST_P(MediaLayerSetOption, TakesOnlyWhatItKnows)
{
    const SetCase& c = GetParam();
    unsigned char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, &c.value, sizeof c.value);

    corekit::testing::TraceCapture capture;
    EXPECT_EQ(
        track->SetOption(static_cast<zeq::ZeqTrackOption>(c.option), c.nullValue ? nullptr : buffer, c.size), c.result);

    EXPECT_EQ(track->CallId(), c.callId);
    EXPECT_EQ(track->SessionType(), c.sessionType);
    EXPECT_EQ(track->DataTerminatedAtRTP(), c.dataTerminated);
    EXPECT_EQ(track->identityUpdates, c.identityUpdates);

    std::vector<corekit::testing::TraceRecord> expected;
    if (!c.assertion.empty())
        expected.push_back({0, "COREKIT", c.assertion});
    if (!c.infoLine.empty())
        expected.push_back({2, "ZEQ", c.infoLine + ZEQ_TRACE_TEXT(zeq::self(track))});
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level);
        EXPECT_EQ(lines[i].module, expected[i].module);
        EXPECT_EQ(lines[i].text, expected[i].text);
    }
    EXPECT_EQ(corekit::testing::AssertionReportCount(), c.assertion.empty() ? 0 : 1);
    EXPECT_EQ(corekit::testing::LastAssertionReport(), c.assertion);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaLayerSetOption, ::testing::ValuesIn(kSetCases), CaseName<SetCase>);

// The report is made even when the trace is silenced.
TEST(MediaLayerAssertion, ReportedWhileTheTraceIsSilenced)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    auto* track = new TestMediaTrack();
    track->AddRef();
    corekit::testing::ResetAssertionReports();
    corekit::set_external_trace_mask(-1);
    corekit::testing::TraceCapture capture;
    uint64_t identity = 7;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, 4), ZEQ_E_INVALIDARG);
    bool flag = true;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &flag, 2), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(corekit::testing::AssertionReportCount(), 2);
    EXPECT_EQ(corekit::testing::LastAssertionReport(), kFlagAssertion);
    EXPECT_EQ(track->CallId(), 0u);
    EXPECT_FALSE(track->DataTerminatedAtRTP());
    EXPECT_EQ(track->Release(), 0u);
}

struct GetCase {
    std::string name;
    int32_t option;
    uint32_t size;
    bool nullValue;
    ZEQRESULT result;
};
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }

const std::vector<GetCase> kGetCases = {
    {"CidOneByte", 133, 1, false, ZEQ_S_OK},        {"CidAnySize", 133, 4096, false, ZEQ_S_OK},
    {"CidEmpty", 133, 0, false, ZEQ_E_INVALIDARG},  {"CidNull", 133, 4, true, ZEQ_E_INVALIDARG},
    {"Flag", 166, 1, false, ZEQ_E_INVALIDARG},      {"Identity", 209, 8, false, ZEQ_E_INVALIDARG},
    {"Bandwidth", 94, 12, false, ZEQ_E_INVALIDARG}, {"AboveTheVocabulary", 300, 4, false, ZEQ_E_INVALIDARG},
};

class MediaLayerGetOption : public ::testing::TestWithParam<GetCase> {};

// The media layer writes nothing for any option, and every track whose
// chain ends in it answers the same: the media and the gamestate layer.
TEST_P(MediaLayerGetOption, WritesNothing)
{
    const GetCase& c = GetParam();
    auto* media = new TestMediaTrack();
    auto* gamestate = new TestGamestateTrack();
    media->AddRef();
    gamestate->AddRef();
    corekit::testing::TraceCapture capture;
    for (zeq::IZeqMediaTrack* track :
         {static_cast<zeq::IZeqMediaTrack*>(media), static_cast<zeq::IZeqMediaTrack*>(gamestate)}) {
        std::vector<unsigned char> buffer(c.size + 1, 0xA5);
        EXPECT_EQ(
            track->GetOption(static_cast<zeq::ZeqTrackOption>(c.option), c.nullValue ? nullptr : buffer.data(), c.size),
            c.result);
        EXPECT_EQ(buffer, std::vector<unsigned char>(c.size + 1, 0xA5));
    }
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(media->Release(), 0u);
    EXPECT_EQ(gamestate->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaLayerGetOption, ::testing::ValuesIn(kGetCases), CaseName<GetCase>);

// The gamestate layer hands every option to the media layer unchanged.
TEST(GamestateLayerOptions, FallThroughToTheMediaLayer)
{
    auto* track = new TestGamestateTrack();
    track->AddRef();
    uint64_t identity = (1ULL << 32) | 99;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    EXPECT_EQ(track->CallId(), 99u);
    EXPECT_EQ(track->SessionType(), 1u);
    bool flag = true;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_DataTerminatedAtRTP, &flag, sizeof flag), ZEQ_S_OK);
    EXPECT_TRUE(track->DataTerminatedAtRTP());
    const std::string cid = Text(16);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, const_cast<char*>(cid.data()), 16), ZEQ_S_OK);
    uint32_t vid = 3;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VID, &vid, sizeof vid), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(static_cast<zeq::ZeqTrackOption>(1000), &vid, sizeof vid), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->Release(), 0u);
}

} // namespace
