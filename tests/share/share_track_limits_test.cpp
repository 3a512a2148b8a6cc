/*
 * Drives the share track's UpdateLimits and the settings that feed it, and compares the calls that
 * reach a recording capture engine. The fixture supplies three shared recorders: channel gives the
 * encoder's answer, engine keeps the capture calls, and capture keeps the log lines. A test fills
 * in the channel's answer, takes a track from MakeWired (or from Make, when no engine or channel
 * is wanted), sets its values, triggers the refresh and reads the recorders. The recorders outlive
 * a track, so tests that go through several tracks drop the old one first and clear afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackLimits = zeqtest::ShareTrackTest;

// Must stay different from 0 and 1: both are real values of the key with opposite effects, and "no
// key" is a third state in which the track's own member decides.
constexpr int kUnset = -2;

// One row: what the encoder, the performance control and the track hold,
// which parts are asked for, and what the capture engine receives.
struct LimitCase {
    const char* name;
    // Selects which inputs count. Normal rows take size and rate from the channel's answer, while
    // pipeline rows leave that answer at zero and get their size from encodeMaxW and encodeMaxH.
    bool pipeline;
    int32_t sourceW, sourceH;
    int32_t fpsMax;
    // Becomes channel.sourceInfo, the reply to the track's query. The rate may be 0, and that 0 is
    // passed on to the engine instead of being read as "no rate".
    uint32_t answerW, answerH;
    float answerFps;
    // 0 means no limit. With an answer of 15, a limit of 10 sends 10 to the engine, and 0 leaves
    // the 15 as it is.
    int32_t encoderLimit;
    // Lowers the rate only together with detectionState 3: with a limit of 10 and a text cap of 5,
    // state 3 sends 5 but state 1 sends 10.
    int32_t textFps;
    int32_t detectionState;
    // In pipeline mode this holds the rate at 20: a maximum of 30 goes out as 20, and a maximum of
    // 20 stays 20. A dpcMax of 15 then lowers it further to 15.
    bool syncText;
    int32_t dpcMax;
    // Zero in both means that the pipeline sends no size call, only the rate.
    int32_t encodeMaxW, encodeMaxH;
    int debugKey; // kUnset: no key
    bool memberDisablesDownsample;
    bool camera;
    // The two arguments of UpdateLimits. A part that is not asked for is neither sent to the
    // engine nor stored in the track.
    bool size, fps;
    // The exact calls in order, with the size before the rate. An empty list means that the engine
    // must not be touched.
    std::vector<std::string> engineCalls;
    // The rate the track keeps, which can differ from the one sent: with a limit of 10 the track
    // holds 15 and the engine gets 10. A fresh track starts at 5, so 5 here means that the refresh
    // did not write it, as in the pipeline rows.
    int32_t fpsAfter;
    // The size the track remembers as required by the encoder. It is stored even when
    // down-sampling is off or the source is a camera, where no size call goes out; it stays 0 in
    // pipeline mode.
    int32_t requireW, requireH;
};

// Rows are filled by position, so a new field needs a value in each row, and swapping two
// neighbouring int32_t fields would still compile. In normal mode the kept rate is the smaller of
// fpsMax and the answer: 30 and 15 give 15, 8 and 15 give 8. The encoder's limit and the text cap
// then lower only what is sent.
const std::vector<LimitCase> kLimitCases = {
    {"normal, no source size",
     false,
     0,
     0,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {},
     5,
     0,
     0},
    {"normal, no limit",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(15)"},
     15,
     1920,
     1080},
    {"normal, limit 10",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     10,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(10)"},
     15,
     1920,
     1080},
    {"normal, text cap 5",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     10,
     5,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(5)"},
     15,
     1920,
     1080},
    {"normal, text cap in the middle state",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     10,
     5,
     1,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(10)"},
     15,
     1920,
     1080},
    {"normal, maximum below the encoder's",
     false,
     1920,
     1080,
     8,
     1280,
     720,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1280,720)", "SetCaptureFps(8)"},
     8,
     1280,
     720},
    {"normal, frame rate 0 passed on",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     0.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(0)"},
     0,
     1920,
     1080},
    {"normal, debug key 0 switches down-sampling off",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     0,
     false,
     false,
     true,
     true,
     {"SetCaptureFps(15)"},
     15,
     1920,
     1080},
    {"normal, member switches down-sampling off",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     true,
     false,
     true,
     true,
     {"SetCaptureFps(15)"},
     15,
     1920,
     1080},
    {"normal, debug key 1 overrides the member",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     1,
     true,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(15)"},
     15,
     1920,
     1080},
    {"normal, camera source",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     true,
     true,
     true,
     {},
     15,
     1920,
     1080},
    {"normal, frame-rate request keeps the size",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     false,
     true,
     {"SetCaptureFps(15)"},
     15,
     0,
     0},
    {"normal, size request keeps the frame rate",
     false,
     1920,
     1080,
     30,
     1920,
     1080,
     15.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     false,
     {"SetCaptureMaxFrameSize(1920,1080)"},
     5,
     1920,
     1080},
    {"pipeline, text synced to video",
     true,
     0,
     0,
     30,
     0,
     0,
     0.0f,
     0,
     0,
     3,
     true,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureFps(20)"},
     5,
     0,
     0},
    {"pipeline, maximum 20", true, 0, 0, 20, 0, 0, 0.0f, 0, 0, 3, true, 0, 0, 0, kUnset, false, false, true, true,
     {"SetCaptureFps(20)"},  5,    0, 0},
    {"pipeline, performance cap 15",
     true,
     0,
     0,
     30,
     0,
     0,
     0.0f,
     0,
     0,
     3,
     true,
     15,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureFps(15)"},
     5,
     0,
     0},
    {"pipeline, nothing to send",
     true,
     0,
     0,
     0,
     0,
     0,
     0.0f,
     0,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {},
     5,
     0,
     0},
    {"pipeline, the encoder's limit alone",
     true,
     0,
     0,
     0,
     0,
     0,
     0.0f,
     10,
     0,
     3,
     false,
     0,
     0,
     0,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureFps(10)"},
     5,
     0,
     0},
    {"pipeline, encoder maximum size",
     true,
     0,
     0,
     30,
     0,
     0,
     0.0f,
     0,
     0,
     3,
     false,
     0,
     1280,
     720,
     kUnset,
     false,
     false,
     true,
     true,
     {"SetCaptureMaxFrameSize(1280,720)", "SetCaptureFps(30)"},
     5,
     0,
     0},
    {"pipeline, down-sampling off",
     true,
     0,
     0,
     30,
     0,
     0,
     0.0f,
     0,
     0,
     3,
     false,
     0,
     1280,
     720,
     0,
     false,
     false,
     true,
     true,
     {"SetCaptureFps(30)"},
     5,
     0,
     0},
};

TEST_F(ShareTrackLimits, CaptureEngineFollowsTheEncoder)
{
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        // Debug settings are not part of the track, so dropping a track does not remove them.
        // Without this, a key set for one row would also decide the later rows that expect none.
        corekit::testing::ClearDebugConfig();
        if (c.debugKey != kUnset)
            corekit::testing::SetDebugConfigInt("zeq_share_capturer_downsample", c.debugKey);
        // Set before the refresh, because the track asks the channel during UpdateLimits. Pipeline
        // rows put zeros here, so a size or rate taken from the answer by mistake would show.
        channel.sourceInfo = {0, c.answerW, c.answerH, c.answerFps};
        channel.fpsLimit = c.encoderLimit;
        ShareTrackHarness* t = MakeWired();
        t->SetOverVideoPipeline(c.pipeline);
        t->SetSourceSize(c.sourceW, c.sourceH);
        t->SetFpsMax(c.fpsMax);
        t->SetNewShareDpcTextFps(c.textFps);
        t->SetAutoDetectionState(c.detectionState);
        t->SetSyncTextDpcToVideo(c.syncText);
        t->SetShareDpcMaxFps(c.dpcMax);
        t->SetEncodeMax(c.encodeMaxW, c.encodeMaxH);
        t->SetDisableCaptureDownsample(c.memberDisablesDownsample);
        // A non-empty camera id is what turns the track from a screen source into a camera source.
        // The refresh then still updates the track's own values but makes no engine call.
        if (c.camera)
            t->SetCameraId("camera-1");
        capture.Clear();
        t->UpdateLimits(c.size, c.fps);
        // Compares the whole list, so an extra call or a changed order fails as well as a missing
        // one.
        EXPECT_EQ(engine.Calls(), c.engineCalls);
        EXPECT_EQ(t->Fps(), c.fpsAfter);
        EXPECT_EQ(t->CaptureRequireW(), c.requireW);
        EXPECT_EQ(t->CaptureRequireH(), c.requireH);
        // The order matters: tearing down a wired track makes engine calls of its own, such as
        // Stop and RemoveObserver. Clearing before the drop would leave those calls in the list of
        // the next row.
        Drop(t);
        engine.Clear();
        channel.Clear();
    }
}

// With no source size the refresh ends before it asks the channel, so neither recorder sees a call
// although both parts were requested. The log line is the one visible effect, and it carries the
// three values the decision was made with.
TEST_F(ShareTrackLimits, UnknownSourceSizeWritesOnlyItsLine)
{
    ShareTrackHarness* t = MakeWired();
    t->SetFpsMax(30);
    t->UpdateLimits(true, true);
    EXPECT_TRUE(channel.Calls().empty());
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_TRUE(capture.Has("_UpdateMaxFrameSizeFpsToCapture m_nSourceHeight=0,m_nSourceWidth=0,m_nFPSMax=30,"
                            "[ScreenShare]"));
}

// The query carries the track's source type; the size goes to the engine
// on every request, changed or not, with the line naming what the encoder
// requires.
TEST_F(ShareTrackLimits, NormalModeQueryAndRepeatedSize)
{
    // Smaller than the 1920x1080 source below, so the expected 1280x720 can come only from the
    // encoder's answer and not from the source size.
    channel.sourceInfo = {0, 1280, 720, 10.0f};
    ShareTrackHarness* t = MakeWired();
    t->SetSourceSize(1920, 1080);
    t->UpdateLimits(true, false);
    t->UpdateLimits(true, false);
    EXPECT_EQ(engine.Calls(),
              (std::vector<std::string>{"SetCaptureMaxFrameSize(1280,720)", "SetCaptureMaxFrameSize(1280,720)"}));
    // 3 is the source type of a track in normal mode; over the pipeline it would be 6. Two entries
    // show that the second request asks the channel again instead of reusing the first answer.
    EXPECT_EQ(channel.queriedSourceTypes, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(zeqtest::CountLines(capture, ThisLine("CZeqLocalScreenShareTrackNew::_UpdateMaxFrameSizeFpsToCapture "
                                                    "CaptureSize>>EncodeControl Require,w=1280,h=720,[ScreenShare]",
                                                    t)),
              2);
    // A refused query ends the routine.
    engine.Clear();
    // sourceInfo still holds 1280x720 at 10, so an ignored refusal would show up as engine calls
    // and a stored rate of 10.
    channel.sourceInfoAnswer = -1;
    t->UpdateLimits(true, true);
    EXPECT_TRUE(engine.Calls().empty());
    // 5 is the start value. The earlier requests asked for the size alone and this one was
    // refused, so nothing has written the rate.
    EXPECT_EQ(t->Fps(), 5);
}

// Checks the value UpdateSetCaptureFps returns, which is why a track without engine or channel is
// enough. The cap takes hold when detection is on, the content is text, the state is 3, and the
// cap is above 0 and below the rate. So 15 becomes 5 under a cap of 5, while 3 stays 3 and 0 stays
// 0 instead of being raised to the cap.
TEST_F(ShareTrackLimits, NormalShareCapForTextContent)
{
    struct Case {
        const char* name;
        bool detect;
        zeq::ZeqContentType type;
        int32_t state;
        int32_t cap;
        int32_t fps;
        int32_t expected;
    };
    // The first row meets every condition. Each later row changes one input of that first row, so
    // a failing row points to the condition that broke.
    const Case cases[] = {
        {"text under detection", true, zeq::ZeqContentType_Text, 3, 5, 15, 5},
        {"middle state", true, zeq::ZeqContentType_Text, 1, 5, 15, 15},
        {"video content", true, zeq::ZeqContentType_Video, 3, 5, 15, 15},
        {"detection off", false, zeq::ZeqContentType_Text, 3, 5, 15, 15},
        {"no cap", true, zeq::ZeqContentType_Text, 3, 0, 15, 15},
        {"rate 0", true, zeq::ZeqContentType_Text, 3, 5, 0, 0},
        {"rate below the cap", true, zeq::ZeqContentType_Text, 3, 5, 3, 3},
    };
    // One track serves all rows, so the loop has to set all four values each time; a value left
    // out would carry over from the previous row.
    ShareTrackHarness* t = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetAutoContentTypeDetect(c.detect);
        t->SetContentType(c.type);
        t->SetAutoDetectionState(c.state);
        t->SetNormalShareCaptureMaxFps(c.cap);
        EXPECT_EQ(t->UpdateSetCaptureFps(c.fps), c.expected);
    }
}

// Three states of the key are tried against both values of the member. Without a key the member's
// value is returned; key 0 disables down-sampling and key 1 allows it, whatever the member says.
TEST_F(ShareTrackLimits, DebugKeyDecidesDownsampling)
{
    ShareTrackHarness* t = Make();
    for (bool member : {false, true}) {
        SCOPED_TRACE(member);
        t->SetDisableCaptureDownsample(member);
        // Needed in the second round: key 1 is still set from the first and would give false where
        // the member is now true.
        corekit::testing::ClearDebugConfig();
        EXPECT_EQ(t->IsDisableCaptureDownsample(), member);
        corekit::testing::SetDebugConfigInt("zeq_share_capturer_downsample", 0);
        EXPECT_TRUE(t->IsDisableCaptureDownsample());
        corekit::testing::SetDebugConfigInt("zeq_share_capturer_downsample", 1);
        EXPECT_FALSE(t->IsDisableCaptureDownsample());
    }
}

// Options 134 and 135: the checks, the stored value, the channel parameter
// for a value above 0, the limits refreshed; 0 in every accepted case.
TEST_F(ShareTrackLimits, DownSampleHeightOptions)
{
    struct Case {
        zeq::ZeqTrackOption option;
        const char* name;
        // The spelling used in the log line after the option's name. It is matched literally, so
        // renaming it in the log text means changing it here too.
        const char* member;
        int32_t param;
    };
    const Case cases[] = {
        {zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight, "MaxScreenCaptureDownSampleMinHeight",
         "nSourceDownSampleMinHeight", kodo::VYR_DOWNSAMPLE_MIN_HEIGHT},
        {zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight, "MaxScreenCaptureDownSampleMaxHeight",
         "nSourceDownSampleMaxHeight", kodo::VYR_DOWNSAMPLE_MAX_HEIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        channel.sourceInfo = {0, 1920, 1080, 15.0f};
        ShareTrackHarness* t = MakeWired();
        t->SetSourceSize(1920, 1080);
        const std::string prefix =
            std::string("CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption_") + c.name + ")";
        // Reads the getter that belongs to the option under test. If the two options stored into
        // each other's member, the value read here would still be 0.
        auto stored = [&] {
            return c.option == zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight ? t->DownSampleMinHeight()
                                                                                       : t->DownSampleMaxHeight();
        };
        int32_t value = 720;
        // One byte too few and one too many: the size has to be exactly 4, so a larger buffer is
        // refused as well.
        for (uint32_t size : {3u, 5u}) {
            EXPECT_EQ(t->SetOption(c.option, &value, size), ZEQ_E_INVALIDARG);
        }
        // The line names the required size, not the one given, so sizes 3 and 5 produce the same
        // text and are counted together.
        EXPECT_EQ(zeqtest::CountLines(capture, ThisLine(prefix + ", Invalid argument, uSize = 4", t)), 2);
        // The size is right here, so the null pointer alone causes the refusal.
        EXPECT_EQ(t->SetOption(c.option, nullptr, 4), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(prefix + ", Invalid argument, pValue = NULL", t));
        // Refusals come before any effect: the member keeps its 0, and neither a parameter nor a
        // query has reached the channel.
        EXPECT_EQ(stored(), 0);
        EXPECT_TRUE(channel.Calls().empty());

        EXPECT_EQ(t->SetOption(c.option, &value, 4), ZEQ_S_OK);
        EXPECT_EQ(stored(), 720);
        EXPECT_TRUE(HasLine(prefix + ", " + c.member + " = 720,[ScreenShare]", t));
        const auto params = channel.Params();
        // Stops the test if the count is wrong, since the lines below index into params.
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0].id, c.param);
        // The height travels in the four data bytes, and the parameter's plain value stays 0.
        EXPECT_EQ(params[0].value, 0);
        ASSERT_EQ(params[0].data.size(), 4u);
        int32_t sent = 0;
        // The recorded data is a plain byte buffer, so the number is copied out instead of read
        // through a cast pointer.
        std::memcpy(&sent, params[0].data.data(), 4);
        EXPECT_EQ(sent, 720);
        // The channel answers 15, but this track's maximum is still the default 5, and the smaller
        // one wins. The calls show that the option itself triggers a full refresh, both size and
        // rate.
        EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"SetCaptureMaxFrameSize(1920,1080)", "SetCaptureFps(5)"}));

        // 0 (and below) is kept, not sent, and the limits are refreshed all
        // the same.
        for (int32_t kept : {0, -5}) {
            channel.Clear();
            engine.Clear();
            EXPECT_EQ(t->SetOption(c.option, &kept, 4), ZEQ_S_OK);
            EXPECT_EQ(stored(), kept);
            EXPECT_TRUE(channel.Params().empty());
            // The same two calls as after 720: the refresh does not depend on whether a parameter
            // was sent.
            EXPECT_EQ(engine.Calls().size(), 2u);
        }
        Drop(t);
        channel.Clear();
        engine.Clear();
    }
}

// Make gives a track with no source channel. The option still succeeds and the height is stored,
// so a missing channel is not an error here.
TEST_F(ShareTrackLimits, DownSampleHeightWithoutChannelIsKept)
{
    ShareTrackHarness* t = Make();
    int32_t value = 540;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight, &value, 4), ZEQ_S_OK);
    EXPECT_EQ(t->DownSampleMaxHeight(), 540);
}

// Other options are the layers' below.
TEST_F(ShareTrackLimits, OtherOptionsGoToTheLayerBelow)
{
    ShareTrackHarness* t = Make();
    uint8_t flag = 1;
    // The result alone does not tell which layer refused, because the share layer gives the same
    // ZEQ_E_INVALIDARG for a wrong size or a null pointer.
    EXPECT_EQ(t->SetOption(static_cast<zeq::ZeqTrackOption>(15), &flag, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(t->SetOption(static_cast<zeq::ZeqTrackOption>(100000), &flag, 1), ZEQ_E_INVALIDARG);
}

} // namespace
