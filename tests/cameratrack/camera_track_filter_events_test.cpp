// What the processor, the filters and the source channel report to the
// camera track: observer notifications while live, engine parameters, and
// the camera's BGRA pictures while a chained portrait filter is active.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "ZeqVideoGestureEffect.h"
#include "ZeqVideoPortraitEffect.h"
#include "fakes/RecordingLocalVideoObserver.h"

namespace {

using zeqtest::RecordingLocalVideoObserver;
using zeqtest::TestCameraTrack;

constexpr uint32_t kRawI420 = 1;
constexpr uint32_t kRawBGRA = 11;

class CameraTrackFilterEvents : public zeqtest::CameraTrackEffectsTest {
protected:
    void Observe(TestCameraTrack* t)
    {
        // The order of registration is the order the tests expect in the journal, a before b. A
        // failed assertion here ends this helper but not the calling test.
        ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&first)), ZEQ_S_OK);
        ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&second)), ZEQ_S_OK);
    }
    std::vector<std::string> Calls()
    {
        // Copied under the journal's own mutex, since the observers may be writing to it from
        // another thread.
        std::lock_guard<std::mutex> lock(journal.mutex);
        return journal.calls;
    }
    // How often the camera was given option 9 since the journal began.
    int BgraWrites() const
    {
        int writes = 0;
        // Matches the option and not its value, so switching BGRA on and switching it off both
        // count. The journal starts with the fixture, so a test interested in one step compares
        // two readings.
        for (const std::string& call : calls.Calls())
            writes += call.rfind("kodo::IVyrVideoCapEngine::SetOption(9,", 0) == 0 ? 1 : 0;
        return writes;
    }
    // The portrait effect's mode, through its parameter record.
    static void SetMode(zeq::IZeqVideoEffect* effect, int32_t mode)
    {
        zeq::ZeqPortraitEffectParam param{};
        param.iMode = mode;
        int size = static_cast<int>(sizeof param);
        EXPECT_EQ(effect->SetEffectParam(static_cast<zeq::ZeqVideoEffectType>(3), &param, &size), ZEQ_S_OK);
    }

    // Stands before the two observers because members are built in order of declaration and both
    // are built with it.
    RecordingLocalVideoObserver::Journal journal;
    RecordingLocalVideoObserver first{"a", journal};
    RecordingLocalVideoObserver second{"b", journal};
    corekit::testing::CallJournal calls;
};

// ---- observers ----

enum class Report { Output, FilterGesture, PortraitGesture, Brb };

struct ObserverCase {
    std::string name;
    Report report;
    std::string call;
};

std::ostream& operator<<(std::ostream& os, const ObserverCase& c) { return os << c.name; }

class CameraTrackFilterEventsObservers : public CameraTrackFilterEvents,
                                         public ::testing::WithParamInterface<ObserverCase> {};

// Raises the same report twice, stopped and then live, so that the track's state is the one
// difference between an empty journal and a filled one.
TEST_P(CameraTrackFilterEventsObservers, ReachEveryObserverOnlyWhileLive)
{
    const ObserverCase& c = GetParam();
    TestCameraTrack* track = MakeCamera();
    Observe(track);
    ASSERT_NE(AttachCamera(track, false), nullptr);
    zeq::IZeqVideoEffect* gesture = MakeEffect(8);
    zeq::IZeqVideoEffect* portrait = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(gesture), ZEQ_S_OK);
    ASSERT_EQ(track->AddEffect(portrait), ZEQ_S_OK);
    kodo::IVyrGestureFilter* gestureFilter = dynamic_cast<zeq::CZeqVideoGestureEffect*>(gesture)->GetFitler();
    ASSERT_NE(gestureFilter, nullptr);
    const void* portraitFilter = FilterOf(portrait);

    auto raise = [&]() {
        switch (c.report) {
        case Report::Output:
            EXPECT_TRUE(kodo::testing::RaiseProcessingOutputChanged(
                Processing().processing, kodo::tagVyrVideoSizeInfo{640, 480, 320, 180, 0, 0}));
            break;
        case Report::FilterGesture:
            EXPECT_EQ(kodo::testing::RaiseGesture(gestureFilter, 4), 0);
            break;
        case Report::PortraitGesture:
            EXPECT_EQ(kodo::testing::RaisePortraitGesture(portraitFilter, 4), 0);
            break;
        case Report::Brb:
            EXPECT_EQ(kodo::testing::RaisePortraitBrb(portraitFilter, true), 0);
            break;
        }
    };
    raise();
    EXPECT_TRUE(Calls().empty()) << "a stopped track tells nobody";
    track->SetState(zeq::ZeqTrackState_Live);
    raise();
    // Exactly one entry per observer also shows that the report raised while stopped was dropped,
    // not saved up for later.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:" + c.call, "b:" + c.call}));
    track->SetState(zeq::ZeqTrackState_Stopped);
    gestureFilter->Release();
}

// Gestures from the gesture filter and from the portrait filter end in the same observer call, so
// both rows expect gesture().
INSTANTIATE_TEST_SUITE_P(CameraTrackFilterEvents, CameraTrackFilterEventsObservers,
                         ::testing::Values(ObserverCase{"ProcessingOutput", Report::Output, "output()"},
                                           ObserverCase{"GestureFilter", Report::FilterGesture, "gesture()"},
                                           ObserverCase{"PortraitGesture", Report::PortraitGesture, "gesture()"},
                                           ObserverCase{"BeRightBack", Report::Brb, "brb()"}),
                         [](const ::testing::TestParamInfo<ObserverCase>& info) { return info.param.name; });

// The observers see what the sinks were given.
class ValueObserver : public RecordingLocalVideoObserver {
public:
    using RecordingLocalVideoObserver::RecordingLocalVideoObserver;
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo* info) override
    {
        // Copies the record, since the pointer need not stay valid after the call. The overrides
        // in this class do not call the base, so they write nothing to the shared journal.
        output = *info;
        return ZEQ_S_OK;
    }
    ZEQRESULT OnGestureDetectionResult(int32_t value) override
    {
        gestures.push_back(value);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnBrbResult(bool value) override
    {
        brb.push_back(value);
        return ZEQ_S_OK;
    }
    kodo::tagVyrVideoSizeInfo output{};
    std::vector<int32_t> gestures;
    std::vector<bool> brb;
};

TEST_F(CameraTrackFilterEvents, SinkResultsAndTheValuesObserversGet)
{
    TestCameraTrack* track = MakeCamera();
    ValueObserver values("v", journal);
    ASSERT_EQ(track->AddObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&values)), ZEQ_S_OK);
    kodo::tagVyrVideoSizeInfo info{1280, 720, 640, 360, 8, 4};
    // The sinks are called directly here to see their results: ZEQ_S_FALSE while stopped, ZEQ_S_OK
    // once live.
    EXPECT_EQ(track->OnProcessingOutputChanged(&info), ZEQ_S_FALSE);
    EXPECT_EQ(track->OnGestureDetectionResult(static_cast<kodo::eGestureType>(6)), ZEQ_S_FALSE);
    EXPECT_EQ(track->OnBrbResult(true), ZEQ_S_FALSE);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnBrbResult begin, brb state = 1", track)));
    track->SetState(zeq::ZeqTrackState_Live);
    EXPECT_EQ(track->OnProcessingOutputChanged(&info), ZEQ_S_OK);
    EXPECT_EQ(std::memcmp(&values.output, &info, sizeof info), 0);
    EXPECT_EQ(track->OnProcessingOutputChanged(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::OnProcessingOutputChanged, Invalid argument, pInfo = NULL", track)));
    EXPECT_EQ(track->OnGestureDetectionResult(static_cast<kodo::eGestureType>(6)), ZEQ_S_OK);
    // The track takes gestures through more than one sink interface. The cast goes in by another
    // one, and the value must reach the same observers.
    EXPECT_EQ(
        static_cast<kodo::IVyrFerunFilterSink*>(track)->OnGestureDetectionResult(static_cast<kodo::eGestureType>(6)),
        ZEQ_S_OK);
    // Two entries for three calls, since the one made while stopped is not passed on. In the same
    // way brb holds just the false sent after the track went live.
    EXPECT_EQ(values.gestures, (std::vector<int32_t>{6, 6}));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnGestureDetectionResult begin, gesture = 6", track)));
    EXPECT_EQ(track->OnBrbResult(false), ZEQ_S_OK);
    EXPECT_EQ(values.brb, std::vector<bool>{false});
    track->SetState(zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(track->RemoveObserver(static_cast<zeq::IZeqLocalVideoTrackObserver*>(&values)), ZEQ_S_OK);
}

TEST_F(CameraTrackFilterEvents, EffectParameterChangeNeedsARecordOnly)
{
    TestCameraTrack* track = MakeCamera();
    int record = 0;
    // This must run before the null call, which logs a line with the same method name and would
    // spoil the check that nothing is logged.
    track->OnEffectParamChange(static_cast<zeq::ZeqVideoEffectType>(3), &record, 4);
    EXPECT_FALSE(capture.Contains("OnEffectParamChange"));
    track->OnEffectParamChange(static_cast<zeq::ZeqVideoEffectType>(3), nullptr, 4);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::OnEffectParamChange, Invalid argument, pParam = NULL", track)));
}

TEST_F(CameraTrackFilterEvents, AGestureFilterAddedBeforeTheStartReportsToTheObservers)
{
    TestCameraTrack* track = MakeCamera();
    Observe(track);
    zeq::IZeqVideoEffect* gesture = MakeEffect(8);
    ASSERT_EQ(track->AddEffect(gesture), ZEQ_S_OK);
    kodo::IVyrGestureFilter* filter = dynamic_cast<zeq::CZeqVideoGestureEffect*>(gesture)->GetFitler();
    ASSERT_NE(filter, nullptr);
    // Start makes the track live and connects the filter kept since AddEffect, with no SetState or
    // AttachCamera by the test.
    ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::RaiseGesture(filter, 4), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:gesture()", "b:gesture()"}));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    filter->Release();
}

// ---- engine parameters ----

TEST_F(CameraTrackFilterEvents, DenoiseAndSceneReportsBecomeParameters)
{
    TestCameraTrack* track = MakeCamera();
    for (bool use : {true, false}) {
        kodo::testing::SourceNotification early;
        early.what = kodo::testing::SourceNotify::EarlyDenoise;
        early.a = use ? 1 : 0;
        ASSERT_TRUE(kodo::testing::RaiseSourceNotification(Channel().channel, early));
        // The notification is handled apart from the call that raises it, so reading the option
        // without this wait could show the old value.
        kodo::testing::WaitForSourceNotifications(Channel().channel);
        // The flag is inverted on its way: use = true sends 1 and ends as option 27 = 0, while use
        // = false ends as 1.
        EXPECT_EQ(ProcessingOption(27), std::vector<uint8_t>{static_cast<uint8_t>(use ? 0 : 1)}) << use;
    }
    const void* processing = Processing().processing;
    ASSERT_TRUE(kodo::testing::RaiseProcessingDisableDenoise(processing, true));
    EXPECT_EQ(Channel().params[53].value, 1);
    EXPECT_TRUE(Channel().params[53].data.empty());
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::DisableDenoise, bDisable = 1", track)));
    // The encoder does not denoise: asking it to is refused and 1 stays.
    ASSERT_TRUE(kodo::testing::RaiseProcessingDisableDenoise(processing, false));
    EXPECT_EQ(Channel().params[53].value, 1);
    ASSERT_TRUE(kodo::testing::RaiseProcessingSceneChange(processing, 0x01020304));
    // The scene travels as data, not in value. Its bytes lie in memory order, lowest first on a
    // little-endian machine: 0x01020304 becomes 4, 3, 2, 1.
    const auto scene = Channel().params[66];
    EXPECT_EQ(scene.value, 0);
    EXPECT_EQ(scene.data, (std::vector<uint8_t>{4, 3, 2, 1}));
}

// ---- BGRA pictures ----

TEST_F(CameraTrackFilterEvents, ActivityOfAChainedFilterSwitchesTheCameraToBgra)
{
    TestCameraTrack* track = MakeCamera();
    zeq::CCaptureInstance* instance = AttachCamera(track);
    ASSERT_NE(instance, nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    EXPECT_TRUE(CameraOption(9).empty()) << "no activity reported yet";
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    ASSERT_FALSE(encoder.Pictures().empty());
    EXPECT_EQ(encoder.Pictures().back().rawType, kRawI420);

    EXPECT_EQ(track->OnEffectsStatusChanged(true), ZEQ_S_OK);
    EXPECT_EQ(CameraOption(9), std::vector<uint8_t>{1});
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::OnEffectsStatusChanged, SetOption ENABLE_BGRA=1", track)));
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(encoder.Pictures().back().rawType, kRawBGRA) << "the filter and processor work on BGRA";
    // The count includes the write just made, so an equal count afterwards means the repeated
    // status caused no further write.
    const int writes = BgraWrites();
    EXPECT_EQ(track->OnEffectsStatusChanged(true), ZEQ_S_OK);
    EXPECT_EQ(BgraWrites(), writes) << "the same status twice changes nothing";

    // Nothing has reported the filter as inactive; taking the effect off is enough to bring the
    // camera back from BGRA.
    ASSERT_EQ(track->RemoveEffect(effect), ZEQ_S_OK);
    EXPECT_EQ(CameraOption(9), std::vector<uint8_t>{0});
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(encoder.Pictures().back().rawType, kRawI420);
}

TEST_F(CameraTrackFilterEvents, ActivityWithoutAnEffectIsKeptForTheNextEffect)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    // The status is accepted but there is no chained filter to act for, so option 9 is not written
    // until AddEffect brings one.
    EXPECT_EQ(track->OnEffectsStatusChanged(true), ZEQ_S_OK);
    EXPECT_EQ(BgraWrites(), 0);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    EXPECT_EQ(CameraOption(9), std::vector<uint8_t>{1});
}

TEST_F(CameraTrackFilterEvents, TheFilterReportsItsActivityFromThePictureThread)
{
    TestCameraTrack* track = MakeCamera();
    ASSERT_NE(AttachCamera(track), nullptr);
    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_TRUE(CameraOption(9).empty()) << "mode none changes no picture";
    SetMode(effect, zeq::ZeqPortraitMode_Blur);
    // The filter reports while a picture passes through it, so this step triggers the switch to
    // BGRA and the next step is the first one checked for the new format.
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(CameraOption(9), std::vector<uint8_t>{1});
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(encoder.Pictures().back().rawType, kRawBGRA);
    // The effect leaves the filter's mode as it is for "none"; the filter
    // is told directly.
    int32_t none = kodo::kVyrPortraitModeNone;
    auto* filter = static_cast<kodo::IVyrPortraitFilter*>(const_cast<void*>(FilterOf(effect)));
    ASSERT_EQ(filter->SetParam(kodo::kVyrPortraitParamMode, &none, sizeof none), 0);
    // Again a picture has to pass before the filter reports the change and option 9 goes back to
    // 0.
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(CameraOption(9), std::vector<uint8_t>{0});
}

} // namespace
