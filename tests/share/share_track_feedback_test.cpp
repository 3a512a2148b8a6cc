// The encoder's feedback to the share track and the capture frame rate it
// steers: the source information given to the encode control, the
// configured maximum frame rate, the encoded size, frame rate and layers
// (with the local-video observers), the encoder's maximum size on the video
// pipeline, the camera capability, channel errors, the RGB encoding switch,
// the rate reports and the streams' bandwidth.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Eventually.h"
#include "ShareTrackSupport.h"
#include "corekit/config_data.h"
#include "fakes/RecordingLocalVideoObserver.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/share_fps_testing.h"
#include "trackvault/testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::RecordingLocalVideoObserver;
using zeqtest::ThisLine;

// The share track with the hands the feedback tests need besides the
// harness's.
class FeedbackTrack : public zeqtest::ShareTrackHarness {
public:
    // Stores straight into the track's three limits and sends nothing itself. The next
    // UpdateSourceInfo that goes out sends each limit that is not 0, so the limits have to be set
    // before that call.
    void SetDownSampleLimits(int32_t minHeight, int32_t maxHeight, int32_t maxFS)
    {
        m_nSourceDownSampleMinHeight.store(minHeight);
        m_nSourceDownSampleMaxHeight.store(maxHeight);
        m_nCaptureMaxFS.store(maxFS);
    }
    // Any argument of 0 or less means "not given" and leaves the value the track already keeps.
    void UpdateSourceInfo(int32_t width, int32_t height, int32_t fps)
    {
        _UpdateEncodeControlSourceInfo(width, height, fps);
    }
    void EncodeDimensions(int32_t width, int32_t height) { OnEncodeDimensionsChanged(width, height); }
    int32_t SourceWidth() const { return m_nSourceWidth.load(); }
    int32_t SourceHeight() const { return m_nSourceHeight.load(); }
    int32_t EncodeMaxH() const { return m_nEncodeMaxH.load(); }
    uint32_t EncodedHeight() const { return m_uiMaxEncHeight_STAT.load(); }
    uint32_t EncodedFps() const { return m_uiMaxEncFramerate_STAT.load(); }
    uint32_t MinBw() const { return m_dwMinBw.load(); }
    uint32_t MaxBw() const { return m_dwMaxBw.load(); }
    uint32_t MaxSubscribeBw() const { return m_dwMaxSubscribeBw.load(); }
    uint32_t InstantBitrate() const { return m_uiInstantBitrate_STAT.load(); }
    uint32_t IDRRequests() const { return m_uiIDRReqNum_STAT.load(); }
    uint32_t Label() const { return m_uLabel; }
    // Puts a known configuration in place, so that a test can tell a report that overwrites it
    // from one that leaves it alone.
    void SetEncodeConfigurationForTest(const zeq::_tagVideoEncodeConfiguration& c) { m_stVideoEncodeConfiguration = c; }
};

class ShareTrackFeedback : public zeqtest::ShareTrackTest {
protected:
    // The base teardown runs first and the library is closed last. ZeqUninit is only called when
    // InitLibrary succeeded, so tests that never opened the library do not have to balance it.
    void TearDown() override
    {
        ShareTrackTest::TearDown();
        if (initialised) {
            EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        }
    }

    // Returns a bare track: no Init, no source channel and no capture engine. The AddRef here is
    // the reference that the entry in tracks stands for, so a test must not release the track
    // itself while the entry is there.
    FeedbackTrack* MakeFeedback()
    {
        auto* t = new FeedbackTrack();
        t->AddRef();
        tracks.push_back(t);
        return t;
    }
    // Puts the fixture's channel and engine doubles into a track without calling Init. What the
    // track sends can then be read back from channel.Params() and engine.Calls() on the test's own
    // thread.
    FeedbackTrack* MakeWiredFeedback()
    {
        FeedbackTrack* t = MakeFeedback();
        t->PlaceSourceChannel(&channel);
        t->PlaceCaptureEngine(&engine);
        return t;
    }
    // A track of the stand-in's engine with two local-video observers.
    FeedbackTrack* MakeObserved()
    {
        FeedbackTrack* t = MakeFeedback();
        EXPECT_EQ(t->Init(7), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&first)), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&second)), ZEQ_S_OK);
        return t;
    }
    void InitLibrary()
    {
        // A failed ZeqInit leaves this function here, before the flag is set, so TearDown does not
        // close a library that was never opened.
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        initialised = true;
    }
    std::vector<std::string> Observed()
    {
        // Observers may write from the channel's notification thread, so the journal is copied
        // under its mutex. The copy is finished before the lock is released, and the caller can
        // compare it without holding anything.
        std::lock_guard<std::mutex> lock(journal.mutex);
        return journal.calls;
    }
    // The ids of the parameters the channel was given, in order.
    std::vector<int32_t> ParamIds()
    {
        std::vector<int32_t> ids;
        for (const auto& p : channel.Params())
            ids.push_back(p.id);
        return ids;
    }
    // The source information record last given to the channel.
    zeq::_tagShareSourceInfoQuery SentSourceInfo()
    {
        // Stays all zero when no such record was sent. Later matches overwrite earlier ones, so
        // the last one wins, and the size check keeps memcpy from reading past a shorter
        // parameter.
        zeq::_tagShareSourceInfoQuery info{};
        for (const auto& p : channel.Params())
            if (p.id == kodo::VYR_ENCODE_CONTROL_SOURCE_INFO && p.data.size() == sizeof info)
                std::memcpy(&info, p.data.data(), sizeof info);
        return info;
    }

    // Both observers write into this one journal, which is what makes the order between them
    // visible. It has to be declared before them because members are constructed in declaration
    // order and both take it in their constructor.
    RecordingLocalVideoObserver::Journal journal;
    RecordingLocalVideoObserver first{"a", journal};
    RecordingLocalVideoObserver second{"b", journal};
    bool initialised = false;
};

constexpr int32_t kLandscape = kodo::VYR_LANDSCAPE_FORCE;
constexpr int32_t kMinHeight = kodo::VYR_DOWNSAMPLE_MIN_HEIGHT;
constexpr int32_t kMaxHeight = kodo::VYR_DOWNSAMPLE_MAX_HEIGHT;
constexpr int32_t kMaxFS = kodo::VYR_CAPTURE_MAX_FS;
constexpr int32_t kSourceInfo = kodo::VYR_ENCODE_CONTROL_SOURCE_INFO;

// One call after another on one track: what it keeps, what the channel is
// given and whether the capture limits are re-applied.
TEST_F(ShareTrackFeedback, SourceInformationForTheEncodeControl)
{
    // What the channel answers about its source. The capture limits expected below come from here,
    // 1280x720 and at most 15 frames per second, and not from the size handed to UpdateSourceInfo.
    channel.sourceInfo = {0, 1280, 720, 15.0f};
    // The first two rows of numbers are what the step passes in, with 0 for "not given"; params
    // lists the ids expected on the channel in sending order, and the kept values are what the
    // track holds afterwards.
    struct Step {
        const char* name;
        int32_t width, height, fps;
        int32_t minHeight, maxHeight, maxFS;
        std::vector<int32_t> params;
        const char* warning; // the values of the warning, or none
        int32_t keptWidth, keptHeight, keptFps;
    };
    // The steps build on each other and cannot be reordered. A width of 1920 alone is kept but
    // only warned about, as the height is still 0; the height -4 is ignored and warns again; 1080
    // completes the size and the first update goes out. Repeating the same values sends nothing.
    // The frame rate stays at its initial 5 until the last step gives 30.
    const Step steps[] = {
        {"a width alone", 1920, 0, 0, 0, 0, 0, {}, "m_nSourceHeight=0,m_nSourceWidth=1920,m_nFPSMax=5", 1920, 0, 5},
        {"a negative height", 0, -4, 0, 0, 0, 0, {}, "m_nSourceHeight=0,m_nSourceWidth=1920,m_nFPSMax=5", 1920, 0, 5},
        {"the height", 0, 1080, 0, 0, 0, 0, {kLandscape, kSourceInfo}, nullptr, 1920, 1080, 5},
        {"no change", 1920, 1080, 5, 0, 0, 0, {}, nullptr, 1920, 1080, 5},
        {"nothing given", 0, 0, 0, 0, 0, 0, {}, nullptr, 1920, 1080, 5},
        {"all limits",
         1280,
         0,
         0,
         360,
         720,
         8160,
         {kLandscape, kMinHeight, kMaxHeight, kMaxFS, kSourceInfo},
         nullptr,
         1280,
         1080,
         5},
        {"the maximum height alone",
         0,
         0,
         30,
         0,
         720,
         0,
         {kLandscape, kMaxHeight, kSourceInfo},
         nullptr,
         1280,
         1080,
         30},
    };
    FeedbackTrack* t = MakeWiredFeedback();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The recorders are emptied for each step while the track keeps its state, so an empty
        // list means that this step sent nothing.
        channel.Clear();
        engine.Clear();
        capture.Clear();
        t->SetDownSampleLimits(s.minHeight, s.maxHeight, s.maxFS);
        t->UpdateSourceInfo(s.width, s.height, s.fps);
        EXPECT_EQ(ParamIds(), s.params);
        EXPECT_EQ(t->SourceWidth(), s.keptWidth);
        EXPECT_EQ(t->SourceHeight(), s.keptHeight);
        EXPECT_EQ(t->FpsMax(), s.keptFps);
        // Checked in both directions: the warning has to appear while one dimension is missing and
        // has to be absent once both are known.
        EXPECT_EQ(
            capture.Has(ThisLine(
                std::string("_UpdateEncodeControlSourceInfo ") + (s.warning ? s.warning : "") + ",[ScreenShare]", t)),
            s.warning != nullptr);
        // A step that sends no parameters must leave the capture engine alone as well. Leaving the
        // loop body here also keeps params[0] below from indexing an empty list.
        if (s.params.empty()) {
            EXPECT_TRUE(engine.Calls().empty()) << "the limits stay";
            continue;
        }
        // Every parameter has value 0 and the member as its data.
        const auto params = channel.Params();
        // The landscape flag comes first in every update and is a single byte, whereas the limits
        // below are four bytes each.
        EXPECT_EQ(params[0].data, std::vector<uint8_t>{0}) << "landscape forcing off";
        for (const auto& p : params) {
            EXPECT_EQ(p.value, 0);
            if (p.id == kMinHeight || p.id == kMaxHeight || p.id == kMaxFS) {
                int32_t sent = 0;
                // The size is asserted before the copy, so a parameter of another length ends the
                // test instead of being read out of bounds.
                ASSERT_EQ(p.data.size(), 4u);
                std::memcpy(&sent, p.data.data(), 4);
                EXPECT_EQ(sent, p.id == kMinHeight ? s.minHeight : p.id == kMaxHeight ? s.maxHeight : s.maxFS);
            }
        }
        // The record carries the values the track keeps after merging, not the arguments of this
        // call. In the step "all limits" only the width 1280 is given, and the record holds
        // 1280x1080 at 5.
        const zeq::_tagShareSourceInfoQuery info = SentSourceInfo();
        EXPECT_EQ(info.sourceType, 3u);
        EXPECT_EQ(info.width, s.keptWidth);
        EXPECT_EQ(info.height, s.keptHeight);
        EXPECT_EQ(info.fps, static_cast<float>(s.keptFps));
        // The lower of the kept rate and the channel's 15 is applied: a kept 5 gives
        // SetCaptureFps(5), and the 30 of the last step gives SetCaptureFps(15). The frame size is
        // 1280x720 even while the track keeps 1920x1080.
        EXPECT_EQ(engine.Calls(),
                  (std::vector<std::string>{"SetCaptureMaxFrameSize(1280,720)",
                                            "SetCaptureFps(" + std::to_string(std::min(s.keptFps, 15)) + ")"}));
    }
    // Landscape forcing is sent as the flag it is.
    channel.Clear();
    // The new width of 1600 makes sure the update goes out, because unchanged values send nothing.
    t->SetLandscapeForce(true);
    t->UpdateSourceInfo(1600, 0, 0);
    ASSERT_FALSE(channel.Params().empty());
    EXPECT_EQ(channel.Params()[0].data, std::vector<uint8_t>{1});
    // Without a channel the values are kept and nothing is sent.
    FeedbackTrack* bare = MakeFeedback();
    bare->UpdateSourceInfo(800, 600, 10);
    EXPECT_EQ(bare->SourceWidth(), 800);
    EXPECT_EQ(bare->FpsMax(), 10);
}

// "ScreenMaxCaptureFps" from the configuration store becomes the maximum
// capture frame rate given to the encode control.
TEST_F(ShareTrackFeedback, TheConfiguredMaximumCaptureFrameRate)
{
    // The source's 30 frames per second lie above every value configured below, so the source
    // never lowers the rate and the configured value reaches the capture engine unchanged.
    channel.sourceInfo = {0, 1920, 1080, 30.0f};
    FeedbackTrack* t = MakeWiredFeedback();
    // The 7 and the session type have to match those given to SetConfigValue below, so that the
    // change reaches this track.
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    // The size has to be known before the first configuration change. With a dimension missing, a
    // new frame rate would only produce the warning and no record would be sent.
    t->UpdateSourceInfo(1920, 1080, 0);
    struct Step {
        int value;
        bool sent;
    };
    // The second 15 changes nothing and is not sent. The 0 is not taken as a limit: the track
    // stays at 15, and 25 then replaces it.
    for (const Step& s : {Step{15, true}, Step{15, false}, Step{0, false}, Step{25, true}}) {
        SCOPED_TRACE(s.value);
        channel.Clear();
        engine.Clear();
        capture.Clear();
        zeqStore::testing::SetConfigValue(
            7, zeq::ZeqSessionType_ScreenShare, "ScreenMaxCaptureFps", corekit::ConfigData(s.value));
        // The line is written for every value that arrives, including the repeated 15 and the 0
        // that have no further effect.
        EXPECT_TRUE(HasLine("[CheckPoint][ScreenShare]CZeqLocalScreenShareTrackNew::OnScreenMaxCaptureFpsConfig, "
                            "value = " +
                                std::to_string(s.value),
                            t));
        EXPECT_EQ(ParamIds().empty(), !s.sent);
        EXPECT_EQ(engine.Calls().empty(), !s.sent);
        if (s.sent) {
            EXPECT_EQ(SentSourceInfo().fps, static_cast<float>(s.value));
            EXPECT_EQ(engine.CallsOf("SetCaptureFps("),
                      (std::vector<std::string>{"SetCaptureFps(" + std::to_string(s.value) + ")"}));
        }
        EXPECT_EQ(t->FpsMax(), s.value == 0 ? 15 : s.value);
    }
}

// The encoder's frame-rate limit reaches the capture as the stand-in's
// source channel answers it: no limit unless one is set.
TEST_F(ShareTrackFeedback, TheEncodersFrameRateLimit)
{
    zeqtest::ShareTrackHarness* t = Make();
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    t->PlaceCaptureEngine(&engine);
    t->SetOverVideoPipeline(true);
    t->SetFpsMax(30);
    // With a maximum of 30 on the track, a limit of 0 leaves 30 in force, while 12 is lower and
    // wins.
    for (const auto& [limit, expected] : {std::pair<int32_t, const char*>{0, "SetCaptureFps(30)"},
                                          std::pair<int32_t, const char*>{12, "SetCaptureFps(12)"}}) {
        SCOPED_TRACE(limit);
        engine.Clear();
        kodo::testing::SetShareSpcFps(limit);
        t->UpdateLimits(false, true);
        EXPECT_EQ(engine.Calls(), std::vector<std::string>{expected});
    }
    // Both start at -1, so the 0 read back below must have been written by GetParams and cannot be
    // left over from the initial value.
    int64_t value = -1;
    int32_t answer = -1;
    kodo::testing::SetShareSpcFps(0);
    EXPECT_EQ(t->SourceChannel()->GetParams(kodo::VYR_SHARE_SPC_FPS, value, &answer, sizeof answer), 0);
    EXPECT_EQ(answer, 0);
    // The same query with room for only 2 bytes has to fail, as the answer is a four-byte integer.
    EXPECT_NE(t->SourceChannel()->GetParams(kodo::VYR_SHARE_SPC_FPS, value, &answer, 2), 0) << "4 bytes of data";
}

// A record of the encoder's layers; `count` may differ from the number of
// sizes given.
kodo::VyrEncodedParameter Layers(int32_t count, std::vector<std::pair<uint64_t, uint64_t>> sizes)
{
    // The record starts zeroed, so layers without a given size stay 0. At most six sizes are
    // written, whatever the count says.
    kodo::VyrEncodedParameter p{};
    p.iLayerCount = count;
    for (size_t i = 0; i < sizes.size() && i < 6; ++i) {
        p.uWidth[i] = sizes[i].first;
        p.uHeight[i] = sizes[i].second;
        // Gives each layer its own rate, 5 for the first, 10 for the second and 30 for the sixth,
        // so the rate in a result tells which layer it was taken from.
        p.fFrameRate[i] = 5.0f * static_cast<float>(i + 1);
    }
    return p;
}

TEST_F(ShareTrackFeedback, EncodedParameterNotifications)
{
    // When record is true the call is given the address of layers as its value; otherwise value is
    // passed as it stands. An empty lines list means that the log is not checked for that case.
    struct Case {
        const char* name;
        unsigned long kind;
        unsigned long value;
        bool record;
        kodo::VyrEncodedParameter layers;
        int32_t result;
        std::vector<std::string> observed;
        std::vector<std::string> lines;
        zeq::_tagVideoEncodeConfiguration configuration; // after the call
    };
    // Differs from every result the layer reports produce, so a case that expects it back proves
    // that the configuration was not touched.
    const zeq::_tagVideoEncodeConfiguration before{1920, 1080, 1, 5.0f};
    const std::string pic = "CZeqLocalVideoTrackBase::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
    const std::string layers =
        "CZeqLocalVideoTrackBase::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER)";
    // The size is packed with the height in bits 16 to 31 and the width in the low 16 bits: 720 *
    // 65536 + 1280 = 47187200. The 7 above bit 32 must not leak into either number, though the
    // second log line prints the whole value. For layers, width and height come from one layer:
    // 1280x720 followed by 640x1080 gives 640x1080, not 1280x1080. Counts below 1 give zeros and 7
    // is cut to 6.
    const std::vector<Case> cases = {
        {"encoded size",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE,
         (720ul << 16) | 1280ul | (7ul << 32),
         false,
         {},
         0,
         {"a:resolution(1280x720)", "b:resolution(1280x720)"},
         {pic + ", m_uiMaxEncWidth_STAT=1280,m_uiMaxEncHeight_STAT=720",
          "CZeqLocalScreenShareTrackNew::OnSourceParameterChanged VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE value=" +
              std::to_string((720ul << 16) | 1280ul | (7ul << 32)) + ",[ScreenShare]"},
         before},
        {"encoded frame rate",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS,
         (1ul << 32) | 15ul,
         false,
         {},
         0,
         {"a:fps(15)", "b:fps(15)"},
         {"CZeqLocalScreenShareTrackNew::OnSourceParameterChanged VYR_SOURCE_CHANNEL_ENCODED_FPS fps=15,[ScreenShare]"},
         before},
        {"three layers",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         true,
         Layers(3, {{320, 180}, {640, 360}, {1280, 720}}),
         0,
         {},
         {layers + ", iMaxWidth=1280,iMaxHeight=720,iMaxFrameRate=15,iMaxSpacialLayer=3"},
         {1280, 720, 3, 15.0f}},
        {"a taller later layer",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         true,
         Layers(2, {{1280, 720}, {640, 1080}}),
         0,
         {},
         {},
         {640, 1080, 2, 10.0f}},
        {"no layers",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         true,
         Layers(0, {{1280, 720}}),
         0,
         {},
         {},
         {0, 0, 0, 0.0f}},
        {"a negative count",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         true,
         Layers(-3, {{1280, 720}}),
         0,
         {},
         {},
         {0, 0, 0, 0.0f}},
        {"seven layers read six",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         true,
         Layers(7, {{160, 90}, {320, 180}, {480, 270}, {640, 360}, {960, 540}, {1280, 720}}),
         0,
         {},
         {},
         {1280, 720, 6, 30.0f}},
        {"no record",
         kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER,
         0,
         false,
         {},
         ZEQ_E_POINTER,
         {},
         {"CZeqLocalVideoTrackBase::OnSourceParameterChanged, Invalid pointer, p = NULL"},
         before},
        {"another kind", 5, 1234, false, {}, 0, {}, {}, before},
    };
    FeedbackTrack* t = MakeObserved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock lives in its own block so that it is released before the report is raised,
            // since the observers write to this same journal during the call.
            std::lock_guard<std::mutex> lock(journal.mutex);
            journal.calls.clear();
        }
        capture.Clear();
        // Each case starts from the same configuration; otherwise the zeros left by "no layers"
        // would carry over into the cases that expect no change.
        t->SetEncodeConfigurationForTest(before);
        // A local copy, because the case is const and the track receives a plain address. It has
        // to outlive the call below.
        kodo::VyrEncodedParameter record = c.layers;
        // The layer report carries a pointer inside an integer. The case "no record" passes 0
        // here, which the track sees as a null pointer and answers with ZEQ_E_POINTER.
        const unsigned long value = c.record ? reinterpret_cast<unsigned long>(&record) : c.value;
        EXPECT_EQ(t->OnSourceParameterChanged(99, c.kind, value), c.result);
        EXPECT_EQ(Observed(), c.observed);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(line, t)) << line;
        const zeq::_tagVideoEncodeConfiguration& got = t->EncodeConfiguration();
        EXPECT_EQ(got.iMaxWidth, c.configuration.iMaxWidth);
        EXPECT_EQ(got.iMaxHeight, c.configuration.iMaxHeight);
        EXPECT_EQ(got.iMaxSpacialLayer, c.configuration.iMaxSpacialLayer);
        EXPECT_EQ(got.iMaxFrameRate, c.configuration.iMaxFrameRate);
    }
    // These still hold the numbers of the first two cases. The six-layer report reached 30 frames
    // per second in the configuration, yet the encoded rate stays 15, so layer reports do not feed
    // these statistics.
    EXPECT_EQ(t->EncodedWidth(), 1280u);
    EXPECT_EQ(t->EncodedHeight(), 720u);
    EXPECT_EQ(t->EncodedFps(), 15u);
    EXPECT_EQ(t->EncodeMaxW(), 0) << "the text pipeline keeps no encoder maximum";
}

// On the video pipeline the encoder's largest layer bounds the capture.
TEST_F(ShareTrackFeedback, TheEncodersMaximumSizeOnTheVideoPipeline)
{
    FeedbackTrack* t = MakeWiredFeedback();
    // Sent before the pipeline is switched, to show that the same 1280x720 that is accepted below
    // is dropped on the text pipeline.
    t->EncodeDimensions(1280, 720);
    EXPECT_EQ(t->EncodeMaxW(), 0) << "text pipeline";
    EXPECT_TRUE(engine.Calls().empty());
    t->SetOverVideoPipeline(true);
    t->SetFpsMax(10);
    struct Step {
        int32_t width, height;
        std::vector<std::string> calls;
        int32_t keptWidth, keptHeight;
    };
    // A report counts only if both dimensions are given and the size differs from the kept one, so
    // 0x540 and 960x0 leave 1280x720 whole instead of mixing in one half. The last step shows that
    // the newest size is kept, not the largest ever seen: 960x540 replaces 1280x720.
    const Step steps[] = {
        {1280, 720, {"SetCaptureMaxFrameSize(1280,720)", "SetCaptureFps(10)"}, 1280, 720},
        {1280, 720, {}, 1280, 720},
        {0, 540, {}, 1280, 720},
        {960, 0, {}, 1280, 720},
        {960, 540, {"SetCaptureMaxFrameSize(960,540)", "SetCaptureFps(10)"}, 960, 540},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine.Clear();
        capture.Clear();
        t->EncodeDimensions(s.width, s.height);
        EXPECT_EQ(engine.Calls(), s.calls);
        EXPECT_EQ(t->EncodeMaxW(), s.keptWidth);
        EXPECT_EQ(t->EncodeMaxH(), s.keptHeight);
        if (!s.calls.empty()) {
            EXPECT_TRUE(HasLine(
                "CZeqLocalScreenShareTrackNew::OnEncodeDimensionsChanged m_nEncodeMaxW=" + std::to_string(s.width) +
                    ",m_nEncodeMaxH=" + std::to_string(s.height) + ",[ScreenShare]",
                t));
        }
    }
    // The encoded-parameter report leads there; with no layers it changes
    // nothing.
    engine.Clear();
    // The second layer is the larger one, so 1600x900 has to arrive at the capture engine and not
    // the 640x360 of the first.
    kodo::VyrEncodedParameter record = Layers(2, {{640, 360}, {1600, 900}});
    EXPECT_EQ(t->OnSourceParameterChanged(
                  0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, reinterpret_cast<unsigned long>(&record)),
              ZEQ_S_OK);
    EXPECT_EQ(
        engine.CallsOf("SetCaptureMaxFrameSize("), (std::vector<std::string>{"SetCaptureMaxFrameSize(1600,900)"}));
    // An empty report clears the encode configuration, as the notification test shows, but the
    // encoder maximum must survive it. Zeros here would take away the bound on the capture.
    record = Layers(0, {});
    EXPECT_EQ(t->OnSourceParameterChanged(
                  0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, reinterpret_cast<unsigned long>(&record)),
              ZEQ_S_OK);
    EXPECT_EQ(t->EncodeMaxW(), 1600);
    EXPECT_EQ(t->EncodeMaxH(), 900);
}

// A positive height from the capability becomes the maximum down-sample height and is sent on its
// own, without the landscape flag and the source record that an UpdateSourceInfo adds.
TEST_F(ShareTrackFeedback, TheCameraCapabilitySetsTheMaximumHeight)
{
    channel.sourceInfo = {0, 1280, 720, 15.0f};
    FeedbackTrack* t = MakeWiredFeedback();
    struct Case {
        int64_t height;
        int32_t kept;
        bool sent;
    };
    // The order matters: the height 0 in the middle has to leave the 720 of the case before it,
    // and 1080 then shows that a higher value is still accepted.
    for (const Case& c : {Case{720, 720, true}, Case{0, 720, false}, Case{1080, 1080, true}}) {
        SCOPED_TRACE(c.height);
        channel.Clear();
        capture.Clear();
        const kodo::VyrCameraCapability capability{1, {}, 1280, c.height, 5.0f, 30.0f};
        EXPECT_EQ(t->OnCaptureParameterChanged(capability), ZEQ_S_OK);
        // The report is logged before or regardless of whether its height is used, so the line is
        // expected for the height 0 too.
        EXPECT_TRUE(
            HasLine("CZeqLocalScreenShareTrackNew::OnCaptureParameterChanged, eVideoType=1,iWidth=1280,iHeight=" +
                        std::to_string(c.height) + ",fMinFrameRate=5,fMaxFrameRate=30,[ScreenShare]",
                    t));
        EXPECT_EQ(t->DownSampleMaxHeight(), c.kept);
        EXPECT_EQ(ParamIds(), c.sent ? std::vector<int32_t>{kMaxHeight} : std::vector<int32_t>{});
    }
}

TEST_F(ShareTrackFeedback, OnlyTheCaptureSizeErrorIsReported)
{
    FeedbackTrack* t = MakeFeedback();
    const std::string line =
        "CZeqLocalScreenShareTrackNew::OnVideoSourceChannelError Screen share capture size too small, error code: ";
    struct Case {
        uint32_t error;
        uint32_t detail;
        bool traced;
    };
    // Only the exact code 0x46034109 is traced; its neighbour 0x46034108 with the same detail is
    // not. The number printed after "error code: " is the second argument, 77, and not the error
    // itself.
    for (const Case& c :
         {Case{0x46034109u, 77, true}, Case{0x46034108u, 77, false}, Case{0, 0, false}, Case{0x46004001u, 5, false}}) {
        SCOPED_TRACE(c.error);
        capture.Clear();
        EXPECT_EQ(t->OnVideoSourceChannelError(c.error, c.detail), ZEQ_S_OK);
        EXPECT_EQ(zeqtest::CountLines(capture, ThisLine(line + std::to_string(c.detail) + ",[ScreenShare]", t)),
                  c.traced ? 1 : 0);
        // Counts all lines, so an error that is not reported must leave no trace of any other
        // wording either.
        EXPECT_EQ(capture.Lines().size(), c.traced ? 1u : 0u);
    }
}

// The rate reports: the source bit rates are kept in 32 bits, the encoder's
// bit rates and key-frame counts change nothing.
TEST_F(ShareTrackFeedback, RateReports)
{
    FeedbackTrack* t = MakeFeedback();
    // The third rate has a bit set above the 32 that are kept: 4294967296 + 300000 goes in and
    // 300000 comes out, in the member as well as in the log.
    EXPECT_EQ(t->OnNotifySourceBitrateInfo(100000, 2000000, (1ul << 32) | 300000ul), ZEQ_S_OK);
    EXPECT_EQ(t->MinBw(), 100000u);
    EXPECT_EQ(t->MaxBw(), 2000000u);
    EXPECT_EQ(t->MaxSubscribeBw(), 300000u);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::OnNotifySourceBitrateInfo, dwMinBw=100000,dwMaxBw=2000000,"
                        "dwMaxSubscribeBw=300000",
                        t));
    // Drops the line of the source report, so that the empty log checked at the end speaks for the
    // two encoder reports alone.
    capture.Clear();
    EXPECT_EQ(t->OnNotifyVideoEncoderBitrateInfo(500, 400), ZEQ_S_OK);
    EXPECT_EQ(t->OnNotifyIDRInfo(3, 2, 0), ZEQ_S_OK);
    EXPECT_EQ(t->InstantBitrate(), 0u);
    EXPECT_EQ(t->IDRRequests(), 0u);
    EXPECT_TRUE(capture.Lines().empty());
}

// Each observer, in the order they came, gets the 200-byte record of the
// engine's stream table.
TEST_F(ShareTrackFeedback, StreamBandwidthReachesTheObserversInOrder)
{
    FeedbackTrack* t = MakeObserved();
    uint8_t vids[2] = {4, 5};
    // Zeroed, so the second stream has no ids and a null pVIDs; it must pass through like the
    // first.
    kodo::tagStreamInfo streams[2]{};
    streams[0].uDID = 1;
    streams[0].pVIDs = vids;
    streams[0].uVIDCount = 2;
    streams[0].uStreamValue = 11;
    streams[0].uStreamValue2 = 12;
    streams[0].uReserved3 = 13;
    streams[0].uBandwidth = 300000;
    streams[1].uDID = 2;
    streams[1].uBandwidth = 900000;
    EXPECT_EQ(t->OnNotifyStreamBandwidthChanged(2, streams), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::OnNotifyStreamBandwidthChanged, uNumStreams = 2", t));
    EXPECT_EQ(Observed(), (std::vector<std::string>{"a:bandwidth(2)", "b:bandwidth(2)"}));
    for (RecordingLocalVideoObserver* observer : {&first, &second}) {
        // Exactly one record each, asserted before it is indexed.
        ASSERT_EQ(observer->records.size(), 1u);
        const zeq::ZeqStreamBandwidthInfo& info = observer->records[0];
        EXPECT_EQ(info.uTrackLabel, t->Label());
        EXPECT_EQ(info.uNumStreams, 2u);
        EXPECT_EQ(info.stStreams[0].uDID, 1);
        EXPECT_EQ(info.stStreams[0].uStreamValue, 11u);
        EXPECT_EQ(info.stStreams[0].uStreamValue2, 12u);
        EXPECT_EQ(info.stStreams[0].uVIDCount, 2);
        // Compares addresses: the record passes on the pointer from the stream table and does not
        // copy the ids. An observer that keeps the record can read them only as long as the
        // engine's array lives.
        EXPECT_EQ(info.stStreams[0].pVIDs, vids);
        EXPECT_EQ(info.stStreams[0].uBandwidth, 300000u);
        EXPECT_EQ(info.stStreams[1].uBandwidth, 900000u);
        // Entries beyond uNumStreams are zero, not leftovers.
        EXPECT_EQ(info.stStreams[2].uBandwidth, 0u);
    }
}

// The reports the stand-in's source channel raises reach the track on its
// notification thread.
TEST_F(ShareTrackFeedback, ReportsOfTheStandInChannel)
{
    InitLibrary();
    FeedbackTrack* t = MakeObserved();
    // The recording engine goes in before Start, so the track starts its capture on the double.
    t->SwapCaptureEngine(&engine);
    // The track has to be running for the RGB report below, since the switch is stored as an
    // option of the processing object and has nowhere to go after Stop.
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    const void* source = t->SourceChannel();
    kodo::testing::SourceNotification n;
    n.what = kodo::testing::SourceNotify::ChannelError;
    n.a = 0x46034109u;
    n.b = 640;
    ASSERT_TRUE(kodo::testing::RaiseSourceNotification(source, n));
    // Reset before each report, so that no field of the previous one travels along.
    n = {};
    n.what = kodo::testing::SourceNotify::CaptureParameterChanged;
    n.capability = kodo::VyrCameraCapability{1, {}, 960, 540, 1.0f, 15.0f};
    ASSERT_TRUE(kodo::testing::RaiseSourceNotification(source, n));
    n = {};
    n.what = kodo::testing::SourceNotify::AV1RGBEncoding;
    n.a = 1;
    ASSERT_TRUE(kodo::testing::RaiseSourceNotification(source, n));
    n = {};
    n.what = kodo::testing::SourceNotify::ParameterChanged;
    n.a = kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE;
    n.b = (180u << 16) | 320u;
    ASSERT_TRUE(kodo::testing::RaiseSourceNotification(source, n));
    // The reports are handled on another thread. Without this wait the checks below could run
    // before the track has seen them.
    kodo::testing::WaitForSourceNotifications(source);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::OnVideoSourceChannelError Screen share capture size too small, "
                        "error code: 640,[ScreenShare]",
                        t));
    EXPECT_EQ(t->DownSampleMaxHeight(), 540);
    const auto processings = kodo::testing::VideoProcessings();
    ASSERT_EQ(processings.size(), 1u);
    // The switch arrives as a one-byte option, 1 for on, taken from the n.a of the report.
    const auto option = processings[0].options.find(kodo::kVyrProcessingOptionAV1RGB);
    ASSERT_NE(option, processings[0].options.end());
    EXPECT_EQ(option->second, std::vector<uint8_t>{1});
    // The entries follow the order in which the reports were raised, the error first and the size
    // last; the capability and the RGB switch between them add none. The size is packed as before:
    // 180 * 65536 + 320 reads as 320x180.
    EXPECT_EQ(Observed(),
              (std::vector<std::string>{"a:error()", "b:error()", "a:resolution(320x180)", "b:resolution(320x180)"}))
        << "the capture-size error reaches the observers as the capture's error";
    // Without the processing object the switch reaches nothing.
    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->OnNotifyAV1RGBEncoding(false), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

} // namespace
