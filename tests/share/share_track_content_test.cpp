#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "corekit/testing.h"
#include "fakes/ShareEngineObserver.h"
#include "kodo/VyrShareSourceParams.h"
#include "trackvault/testing.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace {

using zeqtest::RecordingCaptureEventObserver;
using zeqtest::ShareTrackHarness;

const std::string kMilestone = "[CheckPoint][ScreenShare]";
constexpr uint64_t kStartMs = 500000;
constexpr int32_t kContentTypeParam = 0x10009;
constexpr int32_t kPreferredParam = 0x10019;
constexpr int32_t kSourceTypeParam = 0x10005;

// A share with the recording channel and capture engine, two capture-event
// observers of the application and the test clock; the clock moves one
// second per report so that a refreshed change point shows.
class ShareTrackContent : public zeqtest::ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        SetNow(kStartMs);
    }
    void TearDown() override
    {
        corekit::testing::ClearMockTime();
        ShareTrackTest::TearDown();
    }
    void SetNow(uint64_t ms)
    {
        nowMs = ms;
        corekit::testing::SetMockTime(ms * 1000);
    }
    ShareTrackHarness* MakeDetecting(bool middle)
    {
        ShareTrackHarness* t = MakeWired();
        t->AddCaptureEventObserverGroup();
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first)), ZEQ_S_OK);
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&second)), ZEQ_S_OK);
        t->SetAutoContentMiddleState(middle);
        uint8_t on = 1;
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &on, 1), ZEQ_S_OK);
        engine.Clear();
        channel.Clear();
        return t;
    }
    // A detection report through the channel's sink, a second later than
    // the last one.
    int32_t Report(ShareTrackHarness* t, int32_t type, uint64_t detectedAtMs = 0, int32_t method = 1)
    {
        SetNow(nowMs + 1000);
        kodo::IVyrVideoSourceChannelNotifySink* sink = t;
        return sink->OnVideoContentTypeChanged(type, detectedAtMs ? detectedAtMs : nowMs, method);
    }
    // The content types of event 104 each observer heard, which must agree.
    std::vector<int32_t> ContentEvents()
    {
        std::vector<int32_t> types;
        for (const auto& e : first.Events())
            if (e.event == 104)
                types.push_back(e.value);
        std::vector<int32_t> others;
        for (const auto& e : second.Events())
            if (e.event == 104)
                others.push_back(e.value);
        EXPECT_EQ(types, others);
        return types;
    }
    std::vector<int64_t> ValuesOf(int32_t param)
    {
        std::vector<int64_t> values;
        for (const auto& p : channel.Params())
            if (p.id == param)
                values.push_back(p.value);
        return values;
    }
    std::vector<uint32_t> SourceTypesSent()
    {
        std::vector<uint32_t> types;
        for (const auto& p : channel.Params()) {
            if (p.id != kSourceTypeParam || p.data.size() != 4)
                continue;
            uint32_t type = 0;
            std::memcpy(&type, p.data.data(), 4);
            types.push_back(type);
        }
        return types;
    }

    RecordingCaptureEventObserver first;
    RecordingCaptureEventObserver second;
    uint64_t nowMs = 0;
};

// ---- the middle state ----

struct MiddleStep {
    int32_t reported;
    int32_t state;
    zeq::ZeqContentType applied;
    uint32_t sourceType;
    int32_t captureMode;
    std::vector<int32_t> events; // event 104 values this report raised
    bool refreshed;
};

TEST_F(ShareTrackContent, MiddleStateFollowsItsTable)
{
    // From the reset state every first report is handled as text; the next
    // one confirms; a report equal to the last detected one in a confirmed
    // state does nothing at all. 0 and 7 count as text.
    const std::vector<std::pair<const char*, std::vector<MiddleStep>>> sequences = {
        {"video confirmed, then back to text",
         {
             {2, 1, zeq::ZeqContentType_Text, 3, 5, {}, true},
             {2, 2, zeq::ZeqContentType_Video, 6, 5, {2}, true},
             {2, 2, zeq::ZeqContentType_Video, 6, 5, {}, false},
             {1, 1, zeq::ZeqContentType_Text, 3, 1, {1}, true},
             {1, 0, zeq::ZeqContentType_Text, 3, 1, {}, true},
             {0, 0, zeq::ZeqContentType_Text, 3, 1, {}, false},
             {2, 1, zeq::ZeqContentType_Text, 3, 5, {}, true},
             {7, 0, zeq::ZeqContentType_Text, 3, 1, {}, true},
         }},
        {"text first",
         {
             {1, 1, zeq::ZeqContentType_Text, 3, 1, {}, true},
             {2, 2, zeq::ZeqContentType_Video, 6, 5, {2}, true},
             {0, 1, zeq::ZeqContentType_Text, 3, 1, {1}, true},
             {2, 2, zeq::ZeqContentType_Video, 6, 5, {2}, true},
         }},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        ShareTrackHarness* t = MakeDetecting(true);
        EXPECT_EQ(t->DetectionState(), 3);
        size_t heard = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("report " + std::to_string(i + 1));
            const MiddleStep& s = steps[i];
            const uint64_t before = t->ContentChangePoint();
            EXPECT_EQ(Report(t, s.reported), 0);
            EXPECT_EQ(t->DetectionState(), s.state);
            EXPECT_EQ(t->ContentType(), s.applied);
            EXPECT_EQ(t->GetSourceType(), s.sourceType);
            EXPECT_EQ(t->CaptureModeKept(), s.captureMode);
            const std::vector<int32_t> events = ContentEvents();
            EXPECT_EQ(std::vector<int32_t>(events.begin() + static_cast<long>(heard), events.end()), s.events);
            heard = events.size();
            EXPECT_EQ(t->ContentChangePoint(), s.refreshed ? nowMs : before);
        }
        // Detection was told only through its own parameter, never the
        // applied type.
        EXPECT_TRUE(ValuesOf(kContentTypeParam).empty());
        (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first));
        (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&second));
        Drop(t);
        first.Clear();
        second.Clear();
    }
}

TEST_F(ShareTrackContent, EnablingDetectionAgainResetsTheMiddleState)
{
    ShareTrackHarness* t = MakeDetecting(true);
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(t->DetectionState(), 2);
    uint8_t on = 1;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &on, 1), ZEQ_S_OK);
    EXPECT_EQ(t->DetectionState(), 3);
    // Video again after the reset passes through the middle state: text.
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(t->DetectionState(), 1);
    EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Text);
    EXPECT_EQ(ContentEvents(), (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedByMiddleState state = 1, former "
                        "state = 3, last detected = 2, detected = 2,[ScreenShare]",
                        t));
}

TEST_F(ShareTrackContent, ReportsWhileDetectionIsOffChangeNothing)
{
    for (bool middle : {false, true}) {
        SCOPED_TRACE(middle ? "middle state" : "no middle state");
        ShareTrackHarness* t = MakeWired();
        t->AddCaptureEventObserverGroup();
        EXPECT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first)), ZEQ_S_OK);
        t->SetAutoContentMiddleState(middle);
        engine.Clear();
        channel.Clear();
        EXPECT_EQ(Report(t, 2), 0);
        EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Text);
        EXPECT_EQ(t->DetectionState(), 3);
        EXPECT_EQ(t->ContentChangePoint(), 0u);
        EXPECT_FALSE(t->OverVideoPipeline());
        EXPECT_TRUE(engine.Calls().empty());
        EXPECT_TRUE(channel.Calls().empty());
        EXPECT_TRUE(first.Events().empty());
        (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first));
        Drop(t);
    }
}

// ---- without the middle state ----

TEST_F(ShareTrackContent, DetectedTypeIsAppliedAtOnceInItsOrder)
{
    ShareTrackHarness* t = MakeDetecting(false);
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Video);
    EXPECT_TRUE(t->OverVideoPipeline());
    EXPECT_EQ(t->DetectionState(), 3) << "this variant leaves the state alone";
    EXPECT_EQ(ContentEvents(), (std::vector<int32_t>{2}));
    EXPECT_EQ(t->ContentChangePoint(), nowMs);
    // The capture engine: content type, capture mode, then the limits the
    // new pipeline asks for.
    const auto calls = engine.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetShareContentType(2)");
    EXPECT_EQ(calls[1], "SetCaptureMode(5)");
    // The encoder: the pipeline's source type (PrepareForStart), the source
    // type of the report, no content type parameter.
    EXPECT_EQ(SourceTypesSent(), (std::vector<uint32_t>{6, 6}));
    EXPECT_TRUE(ValuesOf(kContentTypeParam).empty());
    EXPECT_TRUE(
        HasLine("CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState type = 2,[ScreenShare]", t));

    // The applied type reported again: no refresh, no statistics.
    const uint64_t changed = t->ContentChangePoint();
    engine.Clear();
    channel.Clear();
    EXPECT_EQ(Report(t, 2, nowMs - 700), 0);
    EXPECT_EQ(t->ContentChangePoint(), changed);
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_TRUE(channel.Calls().empty());

    // Back to text: mode 1, source type 3.
    EXPECT_EQ(Report(t, 0), 0);
    EXPECT_EQ(t->ContentType(), zeq::ZeqContentType_Text);
    EXPECT_EQ(t->GetSourceType(), 3u);
    EXPECT_EQ(engine.CallsOf("SetCaptureMode"), (std::vector<std::string>{"SetCaptureMode(1)"}));
    EXPECT_EQ(SourceTypesSent(), (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(ContentEvents(), (std::vector<int32_t>{2, 1}));
}

TEST_F(ShareTrackContent, DelayStatisticsKeepTheLargestAndSnapshotIntoTheStatistics)
{
    ShareTrackHarness* t = MakeDetecting(false);
    zeq::_tagScreenShareStatistics s{};
    auto snapshot = [&] {
        kodo::IVyrVideoSourceChannelNotifySink* sink = t;
        EXPECT_EQ(sink->OnMqeInfoUpdate(nullptr), 0);
        EXPECT_EQ(t->GetStatisticsOthers(s), ZEQ_S_OK);
    };
    // A detection time 5 ms after the report (the engine's clock ahead of
    // ours) wraps to a large delay, as unsigned 32-bit arithmetic does.
    kodo::IVyrVideoSourceChannelNotifySink* sink = t;
    SetNow(nowMs + 1000);
    EXPECT_EQ(sink->OnVideoContentTypeChanged(2, nowMs - 300, 1), 0);
    SetNow(nowMs + 1000);
    EXPECT_EQ(sink->OnVideoContentTypeChanged(1, nowMs + 5, 1), 0);
    snapshot();
    EXPECT_EQ(s.uContentDetectDelayMax, 0xFFFFFFFBu);
    EXPECT_EQ(s.uDetectedContentType, 1);
    EXPECT_EQ(s.uDetectionMethod, 1);
    // The snapshot reset the three: the next one is empty.
    snapshot();
    EXPECT_EQ(s.uContentDetectDelayMax, 0u);
    EXPECT_EQ(s.uDetectedContentType, 0);
    EXPECT_EQ(s.uDetectionMethod, 0);
    // One delay after the reset is kept whatever it is.
    SetNow(nowMs + 1000);
    EXPECT_EQ(sink->OnVideoContentTypeChanged(2, nowMs - 40, 6), 0);
    snapshot();
    EXPECT_EQ(s.uContentDetectDelayMax, 40u);
    EXPECT_EQ(s.uDetectedContentType, 2);
    EXPECT_EQ(s.uDetectionMethod, 6);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState delay = 40, type = 2, "
                        "method = 6,[ScreenShare]",
                        t));
}

TEST_F(ShareTrackContent, DelayRowsKeepOnlyALargerOrEqualDelay)
{
    struct Row {
        const char* name;
        uint64_t firstBefore, secondBefore;
        int32_t secondMethod;
        uint32_t kept;
        uint8_t keptMethod;
    };
    const std::vector<Row> rows = {
        {"larger replaces", 100, 200, 2, 200, 2},
        {"equal replaces", 100, 100, 2, 100, 2},
        {"smaller stays", 200, 100, 2, 200, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ShareTrackHarness* t = MakeDetecting(false);
        kodo::IVyrVideoSourceChannelNotifySink* sink = t;
        SetNow(nowMs + 1000);
        EXPECT_EQ(sink->OnVideoContentTypeChanged(2, nowMs - r.firstBefore, 1), 0);
        SetNow(nowMs + 1000);
        EXPECT_EQ(sink->OnVideoContentTypeChanged(1, nowMs - r.secondBefore, r.secondMethod), 0);
        EXPECT_EQ(sink->OnMqeInfoUpdate(nullptr), 0);
        zeq::_tagScreenShareStatistics s{};
        EXPECT_EQ(t->GetStatisticsOthers(s), ZEQ_S_OK);
        EXPECT_EQ(s.uContentDetectDelayMax, r.kept);
        EXPECT_EQ(s.uDetectionMethod, r.keptMethod);
        (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&first));
        (void)t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&second));
        Drop(t);
    }
}

// ---- the application's content type ----

TEST_F(ShareTrackContent, TheOptionTellsTheEncoderOnlyOfANewType)
{
    ShareTrackHarness* t = MakeDetecting(false);
    int32_t text = zeq::ZeqContentType_Text;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareContentType, &text, 4), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());
    EXPECT_TRUE(ContentEvents().empty());
    int32_t video = zeq::ZeqContentType_Video;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_SetShareContentType, &video, 4), ZEQ_S_OK);
    EXPECT_EQ(ValuesOf(kContentTypeParam), (std::vector<int64_t>{2}));
    EXPECT_EQ(ContentEvents(), (std::vector<int32_t>{2}));
    // The option does not switch the pipeline or the capture mode.
    EXPECT_FALSE(t->OverVideoPipeline());
    EXPECT_TRUE(engine.CallsOf("SetCaptureMode").empty());
}

// ---- the capture policy ----

TEST_F(ShareTrackContent, CapturePolicyPicksTheModeOfTheType)
{
    struct Row {
        const char* name;
        bool newerMacOS;
        zeq::ZeqContentType type;
        int32_t keptBefore;
        int32_t mode;
        bool told;
    };
    const std::vector<Row> rows = {
        {"text", false, zeq::ZeqContentType_Text, 0, 1, true},
        {"video", false, zeq::ZeqContentType_Video, 0, 5, true},
        {"no type counts as video", false, zeq::ZeqContentType_Unknown, 1, 5, true},
        {"video, mode already kept", false, zeq::ZeqContentType_Video, 5, 5, false},
        {"text on the newer system", true, zeq::ZeqContentType_Text, 1, 9, true},
        {"video on the newer system", true, zeq::ZeqContentType_Video, 0, 9, true},
        {"newer system, mode kept", true, zeq::ZeqContentType_Video, 9, 9, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.newerMacOS)
            corekit::testing::SetMacOSVersion(13, 1);
        else
            corekit::testing::ClearMacOSVersion();
        ShareTrackHarness* t = MakeWired();
        t->SetCaptureMode(static_cast<zeq::ZeqScreenCaptureMode>(r.keptBefore));
        engine.Clear();
        t->SwitchCapturerPolicy(r.type);
        EXPECT_EQ(t->CaptureModeKept(), r.mode);
        EXPECT_EQ(engine.CallsOf("SetCaptureMode"),
                  r.told ? std::vector<std::string>{"SetCaptureMode(" + std::to_string(r.mode) + ")"}
                         : std::vector<std::string>{});
        Drop(t);
    }
    corekit::testing::ClearMacOSVersion();
}

TEST_F(ShareTrackContent, NewerSystemTellsTheModeOnceAcrossDetections)
{
    corekit::testing::SetMacOSVersion(14, 0);
    ShareTrackHarness* t = MakeDetecting(false);
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(Report(t, 1), 0);
    EXPECT_EQ(Report(t, 2), 0);
    EXPECT_EQ(engine.CallsOf("SetCaptureMode"), (std::vector<std::string>{"SetCaptureMode(9)"}));
    corekit::testing::ClearMacOSVersion();
}

// ---- the pipeline switch ----

TEST_F(ShareTrackContent, PipelineSwitchAfterATextDownStepStartsLowWithoutAV1)
{
    struct Row {
        const char* name;
        bool sync, av1, alreadyDisabled, refuse;
        bool disabledAfter;
        bool level2;
        bool failLine;
    };
    const std::vector<Row> rows = {
        {"no text down step", false, true, false, false, false, false, false},
        {"after a text down step", true, true, false, false, true, true, false},
        {"AV1 not enabled", true, false, false, false, false, true, false},
        {"AV1 already disabled", true, true, true, false, true, true, false},
        {"the engine refuses", true, true, false, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ShareTrackHarness* t = MakeWired();
        t->SetSyncTextDpcToVideo(r.sync);
        t->SetEnableAV1(r.av1);
        t->SetAV1Flags(r.alreadyDisabled, false, false);
        channel.Clear();
        engine.Clear();
        capture.Clear();
        channel.answer = r.refuse ? -1 : 0;
        t->UpdateShareOverVideoPipeline(true);
        channel.answer = 0;
        EXPECT_TRUE(t->OverVideoPipeline());
        EXPECT_EQ(t->DisableAV1Set(), r.disabledAfter);
        EXPECT_EQ(ValuesOf(kodo::VYR_VIDEO_DYNAMIC_PERF), r.level2 ? std::vector<int64_t>{2} : std::vector<int64_t>{});
        EXPECT_EQ(HasLine("m_syncTextDpcToVideo disable AV1 fail !,[ScreenShare]", t), r.failLine);
        EXPECT_EQ(t->SyncTextDpcToVideo(), r.sync) << "the flag stays";
        // PrepareForStart hands the new source type; the limits follow.
        EXPECT_EQ(SourceTypesSent(), (std::vector<uint32_t>{6}));
        EXPECT_FALSE(engine.CallsOf("SetCaptureFps").empty());
        // The same pipeline again: nothing.
        channel.Clear();
        engine.Clear();
        t->UpdateShareOverVideoPipeline(true);
        EXPECT_TRUE(channel.Calls().empty());
        EXPECT_TRUE(engine.Calls().empty());
        Drop(t);
    }
}

// ---- the presenter overlay's hint ----

TEST_F(ShareTrackContent, PreferredTypeFollowsToggleAndDetection)
{
    enum class Toggle { None, On, Off };
    struct Row {
        Toggle toggle;
        uint64_t overlay;
        bool detect;
        bool passed;
        int32_t type;
    };
    const std::vector<Row> rows = {
        {Toggle::None, 1, false, true, 2}, {Toggle::On, 1, false, true, 2},  {Toggle::Off, 1, false, false, 2},
        {Toggle::Off, 1, true, true, 2},   {Toggle::Off, 0, false, true, 0}, {Toggle::None, 0, false, true, 0},
        {Toggle::On, 0, true, true, 0},    {Toggle::None, 7, true, true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("toggle " + std::to_string(static_cast<int>(r.toggle)) + ", overlay " + std::to_string(r.overlay) +
                     ", detection " + std::to_string(r.detect));
        if (r.toggle == Toggle::None)
            zeqStore::testing::RemoveFeatureToggle(118);
        else
            zeqStore::testing::SetFeatureToggle(118, corekit::ConfigData(r.toggle == Toggle::On));
        ShareTrackHarness* t = MakeWired();
        t->SetAutoContentTypeDetect(r.detect);
        capture.Clear();
        t->PresenterOverlayChanged(corekit::ConfigData(r.overlay));
        EXPECT_EQ(ValuesOf(kPreferredParam), r.passed ? std::vector<int64_t>{r.type} : std::vector<int64_t>{});
        const std::string passed = kMilestone + "CZeqLocalScreenShareTrackNew::_UpdateZeqContentTypePreferred type = " +
                                   std::to_string(r.type);
        const std::string ignored = "CZeqLocalScreenShareTrackNew::_UpdateZeqContentTypePreferred ignored, "
                                    "m_bEnableAutoContentTypeDetect = 0, type = 2,[ScreenShare]";
        EXPECT_EQ(capture.Has(ThisLine(passed, t)), r.passed);
        EXPECT_EQ(HasLine(ignored, t), !r.passed);
        EXPECT_TRUE(capture.Has(ThisLine(
            kMilestone +
                "CZeqLocalScreenShareTrackNew::OnPresenterOverlayStateConfig, value = " + std::to_string(r.overlay),
            t)));
        channel.Clear();
        Drop(t);
    }
    zeqStore::testing::RemoveFeatureToggle(118);
}

TEST_F(ShareTrackContent, OverlayValueThatIsNoNumberCountsAsOff)
{
    ShareTrackHarness* t = MakeWired();
    t->PresenterOverlayChanged(corekit::ConfigData("on"));
    t->PresenterOverlayChanged(corekit::ConfigData("3"));
    t->PresenterOverlayChanged(corekit::ConfigData());
    EXPECT_EQ(ValuesOf(kPreferredParam), (std::vector<int64_t>{0, 2, 0}));
}

TEST_F(ShareTrackContent, OverlayStateReachesTheTrackThroughTheStore)
{
    ShareTrackHarness* t = Make();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->InitZeqConfig(7, zeq::ZeqSessionType_ScreenShare, static_cast<zeq::ZeqDirection>(1)), ZEQ_S_OK);
    zeqStore::testing::SetConfigValue(
        7, zeq::ZeqSessionType_ScreenShare, "PresenterOverlayState", corekit::ConfigData(4));
    // The stand-in channel Init made keeps the hint.
    const auto channels = kodo::testing::SourceChannels();
    ASSERT_EQ(channels.size(), 1u);
    const auto it = channels[0].params.find(kPreferredParam);
    ASSERT_NE(it, channels[0].params.end());
    EXPECT_EQ(it->second.value, 2);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

} // namespace
