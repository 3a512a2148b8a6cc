#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackOptionSupport.h"
#include "CaseTable.h"
#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/source_param_testing.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/vyrclient.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::BytesOf;
using zeqtest::StatefulCameraTrack;
using zeqtest::ThisLine;
using Bytes = std::vector<uint8_t>;
using Members = CZeqLocalVideoTrack::OptionMembers;

std::string OptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return zeqtest::CameraOptionLine(name, rest, track);
}

// Reports the processor listed last, which right after Make is that track's own, or an empty
// report when there is none. It returns a copy, so a report taken before a call can be compared
// with one taken after it.
kodo::testing::VideoProcessingReport Processor()
{
    const auto all = kodo::testing::VideoProcessings();
    return all.empty() ? kodo::testing::VideoProcessingReport{} : all.back();
}

// One option row: what it is given, what receives it, what the track keeps
// and what it answers, with the objects it needs and without them.
struct OptionCase {
    const char* name;
    zeq::ZeqTrackOption option;
    // The name as it is spelled in the trace lines; Run needs it to build the line a refused size
    // must leave.
    const char* optionName;
    // Its length doubles as the size the option requires, since Run derives the refused size and
    // the expected message from it. A row must therefore give the full value, not a shortened one.
    Bytes value;
    int32_t instanceOption; // -1: the capture instance is not given it
    int32_t processorParam; // -1: the processor is not given it
    int32_t channelParam;   // -1: the channel is not given it
    // Looked at only when channelParam is not -1, as is channelData. A switch travels in the
    // number and leaves the data empty.
    int64_t channelValue;
    Bytes channelData;
    ZEQRESULT withObjects;
    ZEQRESULT without;            // before Init, no camera attached
    // A plain function pointer, so the lambdas in the rows can't capture anything. It is applied
    // to the full track and to the uninitialised one, and so must hold for both; a row whose flag
    // differs between the two uses null and leaves the matter to a test of its own.
    bool (*kept)(const Members&); // null: nothing kept
    std::string line;             // a level-2 line of the call with the objects; empty for none
};

// Holds the camera that Run attaches and the routine itself. The two suites below are aliases of
// this class, so a change to Run changes what both tables check.
class CameraOptionTable : public zeqtest::CameraTrackSendTest, public ::testing::WithParamInterface<OptionCase> {
protected:
    void SetUp() override
    {
        zeqtest::CameraTrackSendTest::SetUp();
        camera = zeqtest::CameraDevice(0);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override
    {
        // The base class goes first, so the camera is still held while the tracks are taken down.
        // The null check covers a SetUp that stopped at its assertion.
        zeqtest::CameraTrackSendTest::TearDown();
        if (camera)
            camera->Release();
    }
    zeq::CCaptureInstance* Attach(CZeqLocalVideoTrack* track)
    {
        // The track is passed as its capture sink, the interface under which the assistant knows
        // it. The cast picks that base class explicitly.
        return zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
            static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera);
    }
    // Three tracks are used, one per stage, so that nothing an earlier stage stored can make a
    // later one pass. Besides looking for the value where the row puts it, the routine counts
    // entries, which catches a value that also went somewhere the row doesn't mention.
    void Run()
    {
        const OptionCase& c = GetParam();
        // With everything the option can reach.
        CZeqLocalVideoTrack* track = Make();
        zeq::CCaptureInstance* instance = Attach(track);
        ASSERT_NE(instance, nullptr);
        // Taken after Make and Attach, because setting up the track may itself store parameters.
        // Only what SetOption adds is to be counted.
        const auto channelBefore = Channel();
        const auto processorBefore = Processor();
        // SetOption takes a non-const pointer and the row is const, so the call works on a copy
        // and c.value stays available for the comparisons.
        Bytes value = c.value;
        capture.Clear();
        EXPECT_EQ(track->SetOption(c.option, value.data(), static_cast<uint32_t>(value.size())), c.withObjects);
        if (!c.line.empty()) {
            EXPECT_TRUE(capture.Has(ThisLine(c.line, track))) << c.line;
        }
        if (c.instanceOption >= 0) {
            const auto kept = instance->GetOption(static_cast<kodo::VyrCapEngineOption>(c.instanceOption));
            ASSERT_TRUE(kept.has_value());
            // The stored buffer may be longer than the value, and uSize says how much of it is
            // meaningful; comparing the whole buffer would fail on the tail.
            EXPECT_EQ(Bytes(kept->value.begin(), kept->value.begin() + kept->uSize), c.value);
        }
        // An absolute count, unlike the two differences below: the instance is expected to hold
        // nothing before the call, so it ends with one entry or none.
        EXPECT_EQ(instance->StoredOptionIds().size(), c.instanceOption >= 0 ? 1u : 0u);
        const auto processor = Processor();
        if (c.processorParam >= 0) {
            ASSERT_EQ(processor.options.count(c.processorParam), 1u);
            EXPECT_EQ(processor.options.at(c.processorParam), c.value);
        }
        // Expects one new entry, not just a changed one. A parameter that Init had already stored
        // would leave the size the same and fail the row, so such an option can't be described by
        // this table as it is.
        EXPECT_EQ(processor.options.size(), processorBefore.options.size() + (c.processorParam >= 0 ? 1 : 0));
        const auto channel = Channel();
        if (c.channelParam >= 0) {
            ASSERT_EQ(channel.params.count(c.channelParam), 1u);
            EXPECT_EQ(channel.params.at(c.channelParam).value, c.channelValue);
            EXPECT_EQ(channel.params.at(c.channelParam).data, c.channelData);
        }
        EXPECT_EQ(channel.params.size(), channelBefore.params.size() + (c.channelParam >= 0 ? 1 : 0));
        if (c.kept) {
            EXPECT_TRUE(c.kept(track->ReadOptionMembers()));
        }
        // A wrong size names the size the option needs and changes nothing.
        CZeqLocalVideoTrack* refused = Make();
        const auto before = refused->ReadOptionMembers();
        // One byte too many, filled with ones. For a switch with the value {1} this sends 2 bytes
        // and expects the message to say uSize = 1; for a strategy it sends 9 and expects 8.
        Bytes longer(value.size() + 1, 1);
        capture.Clear();
        EXPECT_EQ(refused->SetOption(c.option, longer.data(), static_cast<uint32_t>(longer.size())), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Has(
            OptionLine(c.optionName, ", Invalid argument, uSize = " + std::to_string(value.size()), refused)));
        const auto after = refused->ReadOptionMembers();
        // All the option members are compared, not only the one the option sets, so a refusal that
        // has already changed something is noticed.
        EXPECT_TRUE(zeqtest::SameMembers(after, before));
        // Without the objects.
        CZeqLocalVideoTrack* bare = Make(false);
        // No processor, channel or camera here. Most rows expect 0 all the same, and the predicate
        // below then shows that the track has remembered the value by itself.
        EXPECT_EQ(bare->SetOption(c.option, value.data(), static_cast<uint32_t>(value.size())), c.without);
        if (c.kept) {
            EXPECT_TRUE(c.kept(bare->ReadOptionMembers()));
        }
    }

    zeq::IZeqMediaDevice* camera = nullptr;
};

using CameraTrackCaptureOptions = CameraOptionTable;
using CameraTrackCameraControl = CameraOptionTable;

// Both suites run the same body. They are separate so that each has its own table and its own name
// in the test report.
TEST_P(CameraTrackCaptureOptions, EachOptionAsTheTableSays) { Run(); }
TEST_P(CameraTrackCameraControl, EachOptionAsTheTableSays) { Run(); }

// Lays the two 32-bit numbers side by side in the machine's byte order, 8 bytes in all. On a
// little-endian machine Strategy(3, 9) gives 03 00 00 00 09 00 00 00.
Bytes Strategy(uint32_t id, uint32_t value)
{
    Bytes bytes = BytesOf(id);
    const Bytes v = BytesOf(value);
    bytes.insert(bytes.end(), v.begin(), v.end());
    return bytes;
}

// The three numbers after the value are the capture instance's option, the processor's parameter
// and the channel's parameter. Disable90P, for example, has -1, -1, 32 and then 1: only the
// channel is given something, parameter 32 with the value 1 and no data. Where a target refuses,
// the row has -1 for it if nothing is stored there, as with EnableCVO's channel, but keeps the
// number if the value is recorded despite the refusal, as with LandscapeForce's processor.
// Stabilization is the row that answers ZEQ_S_FALSE without the objects.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackCaptureOptions,
    ::testing::Values(
        OptionCase{"TimestampAdjustment",
                   zeq::ZeqTrackOption_VideoFrameTimestampAdjustment,
                   "ZeqTrackOption_VideoFrameTimestampAdjustment",
                   {1},
                   0,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.bVideoFrameTimestampAdjustment; },
                   ""},
        OptionCase{"Stabilization",
                   zeq::ZeqTrackOption_VideoStabilization,
                   "ZeqTrackOption_VideoStabilization",
                   {1},
                   -1,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   ZEQ_S_FALSE,
                   [](const Members& m) { return m.bEnableVideoStabilization; },
                   ""},
        OptionCase{"LandscapeForce",
                   zeq::ZeqTrackOption_LandscapeForce,
                   "ZeqTrackOption_LandscapeForce",
                   {1},
                   -1,
                   1,
                   -1,
                   0,
                   {},
                   kodo::VYR_E_NOTIMPL,
                   0,
                   nullptr, // CameraTrackCaptureRules: what a refusal leaves
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_LandscapeForce) = 1"},
        OptionCase{"EnableCVO",
                   zeq::ZeqTrackOption_EnableCVO,
                   "ZeqTrackOption_EnableCVO",
                   {1},
                   2,
                   -1,
                   -1, // refused: the engine writes no orientation
                   0,
                   {},
                   kodo::VYR_E_NOTIMPL,
                   0,
                   nullptr, // CameraTrackCaptureRules: what a refusal leaves
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableCVO) = 1"},
        OptionCase{"UpdateCapParam",
                   zeq::ZeqTrackOption_EnableUpdateCapParam,
                   "ZeqTrackOption_EnableUpdateCapParam",
                   {0},
                   4,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return !m.bEnableUpdateCapParam; },
                   ""},
        OptionCase{"SelfPreviewMirror",
                   zeq::ZeqTrackOption_EnableSelfPreviewHorizontalMirror,
                   "ZeqTrackOption_EnableSelfPreviewHorizontalMirror",
                   {1},
                   5,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.bEnableSelfPreviewHorizontalMirror; },
                   ""},
        OptionCase{"Disable90P",
                   zeq::ZeqTrackOption_Disable90P,
                   "ZeqTrackOption_Disable90P",
                   {1},
                   -1,
                   -1,
                   32,
                   1,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Enable1080P",
                   zeq::ZeqTrackOption_Enable1080P,
                   "ZeqTrackOption_Enable1080P",
                   {1},
                   -1,
                   -1,
                   34,
                   1,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Enable4KP",
                   zeq::ZeqTrackOption_Enable4KP,
                   "ZeqTrackOption_Enable4KP",
                   {1},
                   -1,
                   -1,
                   57,
                   1,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.bEnable4KP; },
                   ""},
        OptionCase{"AdapFpsAdj",
                   zeq::ZeqTrackOption_EnableAdapFpsAdj,
                   "ZeqTrackOption_EnableAdapFpsAdj",
                   {1},
                   -1,
                   -1,
                   -1, // refused: no adaptive frame-rate adjustment
                   0,
                   {},
                   kodo::VYR_E_NOTIMPL,
                   0,
                   nullptr,
                   ""},
        OptionCase{"VideoStrategy",
                   zeq::ZeqTrackOption_VideoStrategy,
                   "ZeqTrackOption_VideoStrategy",
                   Strategy(3, 9),
                   -1,
                   -1,
                   -1,
                   0,
                   {},
                   kodo::VYR_E_NOTIMPL,
                   0,
                   nullptr,
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoStrategy) Id=3, value=9"},
        OptionCase{"ProcessingStrategy",
                   zeq::ZeqTrackOption_VideoProcessingStrategy,
                   "ZeqTrackOption_VideoProcessingStrategy",
                   Strategy(3, 9),
                   -1,
                   6,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) Id=3, value=9"},
        OptionCase{"LanczosTune",
                   zeq::ZeqTrackOption_VideoProcessingStrategy,
                   "ZeqTrackOption_VideoProcessingStrategy",
                   Strategy(8, 2),
                   -1,
                   6,
                   -1, // refused: scaling is by nearest sample
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"CaptureFailCount",
                   zeq::ZeqTrackOption_CaptureFailCount,
                   "ZeqTrackOption_CaptureFailCount",
                   BytesOf<int32_t>(5),
                   -1,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.iCaptureFailCount == 5; },
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CaptureFailCount), count = 5"},
        OptionCase{"CaptureStartAsync",
                   zeq::ZeqTrackOption_CaptureStartAsync,
                   "ZeqTrackOption_CaptureStartAsync",
                   {1},
                   -1,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.bAsyncStartCamera; },
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CaptureStartAsync), m_bAsyncStartCamera=1"}),
    CaseName<OptionCase>);

// The first nine rows end in the capture instance and have no predicate, as the track's members
// are not where these values are looked for. Their bytes are compared as they are, so the patterns
// for Focus and Exposure need not make sense to a camera. The last four go to the processor or the
// channel. AdjustContrast shows a difference worth keeping in mind: the processor refuses it, yet
// the flag stays set, while a refused LandscapeForce reads back off.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackCameraControl,
    ::testing::Values(
        OptionCase{"Zoom",
                   zeq::ZeqTrackOption_VideoZoomFactor,
                   "ZeqTrackOption_VideoZoomFactor",
                   BytesOf(2.5f),
                   14,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Focus",
                   zeq::ZeqTrackOption_VideoFocusPoint,
                   "ZeqTrackOption_VideoFocusPoint",
                   Bytes{1, 2, 3, 4, 5, 6, 7, 8},
                   15,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Flash",
                   zeq::ZeqTrackOption_VideoFlashMode,
                   "ZeqTrackOption_VideoFlashMode",
                   BytesOf<int32_t>(2),
                   16,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Torch",
                   zeq::ZeqTrackOption_VideoTorchMode,
                   "ZeqTrackOption_VideoTorchMode",
                   BytesOf<int32_t>(1),
                   17,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"Exposure",
                   zeq::ZeqTrackOption_VideoCustomeExposureDurationISO,
                   "ZeqTrackOption_VideoCustomeExposureDurationISO",
                   Bytes(16, 7),
                   18,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"ExposureBias",
                   zeq::ZeqTrackOption_VideoAutoExposureTargetBias,
                   "ZeqTrackOption_VideoAutoExposureTargetBias",
                   BytesOf(-0.5f),
                   19,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"EnableUIOrientation",
                   zeq::ZeqTrackOption_EnableUIOrientation,
                   "ZeqTrackOption_EnableUIOrientation",
                   {1},
                   24,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"UIOrientation",
                   zeq::ZeqTrackOption_UIOrientation,
                   "ZeqTrackOption_UIOrientation",
                   BytesOf<int32_t>(3),
                   25,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"DeviceMotion",
                   zeq::ZeqTrackOption_DeviceMotion,
                   "ZeqTrackOption_DeviceMotion",
                   BytesOf<int32_t>(4),
                   26,
                   -1,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   nullptr,
                   ""},
        OptionCase{"BoostingMode",
                   zeq::ZeqTrackOption_VideoBoostingMode,
                   "ZeqTrackOption_VideoBoostingMode",
                   BytesOf<uint32_t>(2),
                   -1,
                   25,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.uVideoBoostingMode == 2; },
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoBoostingMode) mode = 2"},
        OptionCase{"DisableDenoise",
                   zeq::ZeqTrackOption_DisableDenoise,
                   "ZeqTrackOption_DisableDenoise",
                   {1},
                   -1,
                   -1,
                   53,
                   1,
                   {},
                   0,
                   0,
                   nullptr,
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DisableDenoise) = 1"},
        OptionCase{"CscUseExternalVp",
                   zeq::ZeqTrackOption_EnableCscUseExternalVp,
                   "ZeqTrackOption_EnableCscUseExternalVp",
                   {1},
                   -1,
                   33,
                   -1,
                   0,
                   {},
                   0,
                   0,
                   [](const Members& m) { return m.bEnableCscUseExternalVp; },
                   ""},
        OptionCase{"AdjustContrast",
                   zeq::ZeqTrackOption_EnableAdjustContrast,
                   "ZeqTrackOption_EnableAdjustContrast",
                   {1},
                   -1,
                   34,
                   -1,
                   0,
                   {},
                   kodo::VYR_E_NOTIMPL,
                   0,
                   [](const Members& m) { return m.bEnableAdjustContrast; },
                   "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAdjustContrast), m_bEnableAdjustContrast = 1"}),
    CaseName<OptionCase>);

// For cases in which the outcome depends on more than one object or on the track's state, and for
// tests that need an injected channel failure.
class CameraTrackCaptureRules : public zeqtest::CameraTrackSendTest {
protected:
    void TearDown() override
    {
        kodo::testing::FailSourceParam(0, 0);
        zeqtest::CameraTrackSendTest::TearDown();
    }
};

// The channel's failure wins over the capture instance's answer, with its
// line; the flag stays as it was.
TEST_F(CameraTrackCaptureRules, AFailingChannelDecidesTheCVOResult)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::testing::FailSourceParam(31, kodo::VYR_E_FAIL);
    uint8_t on = 1;
    capture.Clear();
    // Without the injection this option answers VYR_E_NOTIMPL, as its table row shows. Getting
    // VYR_E_FAIL instead proves that the result comes from the channel.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableCVO, &on, 1), kodo::VYR_E_FAIL);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_EnableCVO",
                                       ", m_pVideoSourceChannel->SetParams(VYR_ENABLE_CVO, ulValue, NULL, 0) return " +
                                           std::to_string(kodo::VYR_E_FAIL),
                                       track)));
    EXPECT_FALSE(track->ReadOptionMembers().bEnableCVO);
}

// The stand-in's processor does not force landscape: the refusal is the
// answer and the flag stays off. Without a processor the flag waits for the
// camera start.
TEST_F(CameraTrackCaptureRules, ARefusedLandscapeForceReadsBackOff)
{
    uint8_t on = 1;
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_LandscapeForce, &on, 1), kodo::VYR_E_NOTIMPL);
    EXPECT_FALSE(track->ReadOptionMembers().bLandscapeForce);
    // Make(false) leaves out Init, so there is no processor to refuse. The same call that just
    // ended with the flag off now succeeds and leaves it on.
    CZeqLocalVideoTrack* bare = Make(false);
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_LandscapeForce, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(bare->ReadOptionMembers().bLandscapeForce);
}

TEST_F(CameraTrackCaptureRules, TheProcessingStrategyPrefersTheProcessorsAnswer)
{
    CZeqLocalVideoTrack* track = Make();
    // Id 8 is the one strategy here that concerns two receivers: the processor, through its
    // parameter 6, and the channel, through parameter 71.
    Bytes lanczos = Strategy(8, 1);
    // The channel is made to fail while the processor accepts, so ZEQ_S_OK can only be the
    // processor's answer. The failure is left in force on purpose, because the next track needs
    // it.
    kodo::testing::FailSourceParam(71, kodo::VYR_E_FAIL);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoProcessingStrategy, lanczos.data(), 8), ZEQ_S_OK);
    // No processor: the channel's answer, and the line.
    CZeqLocalVideoTrack* noProcessor = Make(false);
    // Init ends with ZEQ_E_POINTER when the factory yields no processor, but the channel exists by
    // then: the SetOption below returns the failure injected into it. This gives a track with a
    // channel and no processor. The switch is turned back at once so that later tracks get theirs.
    hook->processingNull = true;
    EXPECT_EQ(noProcessor->Init(kCallId), ZEQ_E_POINTER);
    hook->processingNull = false;
    capture.Clear();
    EXPECT_EQ(noProcessor->SetOption(zeq::ZeqTrackOption_VideoProcessingStrategy, lanczos.data(), 8), kodo::VYR_E_FAIL);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) does not "
                                     "succeed, no VideoProcessor",
                                     noProcessor)));
    // Another Id without a processor: 0, one line, no channel call.
    kodo::testing::FailSourceParam(0, 0);
    // Id 3 is meant for the processor alone. With the failure cleared, a stray channel call would
    // succeed quietly, so the test counts the channel's parameters before and after.
    Bytes other = Strategy(3, 1);
    const auto params = Channel().params;
    capture.Clear();
    EXPECT_EQ(noProcessor->SetOption(zeq::ZeqTrackOption_VideoProcessingStrategy, other.data(), 8), ZEQ_S_OK);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(Channel().params.size(), params.size());
    // Without a channel either: the LanczosTune line.
    CZeqLocalVideoTrack* bare = Make(false);
    capture.Clear();
    // With neither object present the call still answers ZEQ_S_OK, so the trace line is the only
    // sign that the value went nowhere.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoProcessingStrategy, lanczos.data(), 8), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoProcessingStrategy) for "
                                     "EnableLanczosTune does not succeed, no VideoSourceChannel",
                                     bare)));
}

TEST_F(CameraTrackCaptureRules, StabilizationAnswersByState)
{
    StatefulCameraTrack* track = MakeStateful();
    uint8_t on = 1;
    uint8_t off = 0;
    // Before any start, switching off is answered with ZEQ_S_OK. Together with the Stabilization
    // row this shows that the answer depends on the track's situation and not just on the value.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoStabilization, &off, 1), ZEQ_S_OK);
    track->ForceState(zeq::ZeqTrackState_Live);
    // While the track is live the value is still remembered, as the next check shows, but the
    // answer is ZEQ_S_FALSE. A caller that tests only for failure won't see the difference.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoStabilization, &on, 1), ZEQ_S_FALSE);
    EXPECT_TRUE(track->ReadOptionMembers().bEnableVideoStabilization);
    // The Live state was forced with nothing started behind it, so it is taken back before the
    // fixture's teardown handles the track.
    track->ForceState(zeq::ZeqTrackState_Stopped);
}

TEST_F(CameraTrackCaptureRules, TheSwitchesWithoutAChannelSayWhy)
{
    CZeqLocalVideoTrack* bare = Make(false);
    uint8_t on = 1;
    Bytes strategy = Strategy(1, 2);
    capture.Clear();
    // Both calls report success although there is no channel to receive anything. The lines
    // checked below are what tells this case from a real success.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_EnableAdapFpsAdj, &on, 1), ZEQ_S_OK);
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoStrategy, strategy.data(), 8), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAdapFpsAdj) does not succeed, no VideoSourceChannel",
        bare)));
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoStrategy) does not succeed, no VideoSourceChannel", bare)));
    // A null value with a size of 1 is refused for the size.
    capture.Clear();
    // The size is tested before the pointer is used: 1 is not 8, so the call returns without
    // reading through the null value.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoStrategy, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_VideoStrategy", ", Invalid argument, uSize = 8", bare)));
}

// A camera value set without a camera attached reaches nothing.
TEST_F(CameraTrackCaptureRules, CameraValuesWithoutACameraAreDropped)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    ASSERT_NE(camera, nullptr);
    CZeqLocalVideoTrack* track = Make();
    zeq::CCaptureInstance* instance = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
        static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera);
    ASSERT_NE(instance, nullptr);
    // Detaching may drop the last reference the assistant holds. This extra one keeps the instance
    // alive so that its stored options can still be examined, and is given back at the end.
    instance->AddRef();
    ASSERT_EQ(zeq::CZeqCameraAssistant::Instance()->DetachCaptureInstance(instance), ZEQ_S_OK);
    float zoom = 3.0f;
    capture.Clear();
    // With a camera attached the same option is stored in the instance as number 14. Here it
    // succeeds, stores nothing there and, unlike the switches without a channel, writes no trace
    // line either.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoZoomFactor, &zoom, 4), ZEQ_S_OK);
    EXPECT_TRUE(instance->StoredOptionIds().empty());
    EXPECT_TRUE(capture.Lines().empty());
    instance->Release();
    camera->Release();
}

// ---- over the stand-in's encoder ----

TEST_F(CameraTrackCaptureRules, Disable90PRemovesTheSmallestLayer)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    // The channel reports its layers asynchronously, and the track's encode configuration follows
    // those reports. Reading it without this wait could return the state from before; the same
    // holds after the option is set.
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(track->ReadEncodeConfiguration().iMaxSpacialLayer, 4u);
    uint8_t on = 1;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_Disable90P, &on, 1), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    // One layer fewer than the 4 before: the switch takes effect on a channel that is already
    // sending, without a restart.
    EXPECT_EQ(track->ReadEncodeConfiguration().iMaxSpacialLayer, 3u);
}

TEST_F(CameraTrackCaptureRules, A1080pTopLayerNeedsTheSwitch)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    // Asks for a top layer of 1920 by 1080. Until Enable1080P is set the channel keeps to 1280, so
    // the request is accepted with ZEQ_S_OK and yet not met, which only the configuration read
    // back reveals.
    zeq::_tagVideoEncodeConfiguration config{1920, 1080, 4, 30.0f};
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(track->ReadEncodeConfiguration().iMaxWidth, 1280u);
    // A picture is sent before the switch and another after it, both 1920 wide going in. Any
    // difference in the decoded sizes therefore comes from the encoder's setting and not from the
    // input.
    ASSERT_EQ(Picture(channel, 0, 1920, 1080), kodo::VYR_OK);
    uint8_t on = 1;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_Enable1080P, &on, 1), ZEQ_S_OK);
    // The wait must come before the second picture, or that one might still be encoded under the
    // old limit.
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(track->ReadEncodeConfiguration().iMaxWidth, 1920u);
    EXPECT_EQ(track->ReadEncodeConfiguration().iMaxHeight, 1080u);
    ASSERT_EQ(Picture(channel, 1, 1920, 1080), kodo::VYR_OK);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 2u);
    // Decoded in the order sent: the first picture was scaled down to 1280, the second kept its
    // full 1920 by 1080.
    EXPECT_EQ(decoded[0].width, 1280);
    EXPECT_EQ(decoded[1].width, 1920);
    EXPECT_EQ(decoded[1].height, 1080);
}

// The capture engine answers reads from what it holds, with values of its
// own before any set, and refuses a value of the wrong size.
TEST_F(CameraTrackCaptureRules, TheCaptureEngineKeepsItsCameraValues)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    ASSERT_EQ(KodoVyrCreateEnumVideoCapDevice(0, &enumerator), kodo::VYR_OK);
    kodo::IVyrVideoCapDevice* device = nullptr;
    ASSERT_EQ(enumerator->Next(&device), kodo::VYR_OK);
    // The device obtained from Next has its own reference, so the enumerator can go before the
    // device is used. The device is released separately at the end.
    enumerator->Release();
    kodo::video_frame_struct_ format{};
    format.eRawType = 1;
    format.iWidth = 320;
    format.iHeight = 180;
    format.fFrameRate = 15.0f;
    kodo::IVyrVideoCapEngine* engine = nullptr;
    ASSERT_EQ(KodoVyrCreateVideoCapEngine(device, &format, nullptr, &engine), kodo::VYR_OK);
    // Starts at a value the engine is not expected to return, as does torch with its -1. A read
    // that reported success without writing anything would then fail the comparison.
    float zoom = 0;
    EXPECT_EQ(engine->GetOption(static_cast<kodo::VyrCapEngineOption>(14), &zoom, 4), kodo::VYR_OK);
    EXPECT_EQ(zoom, 1.0f);
    int32_t torch = -1;
    EXPECT_EQ(engine->GetOption(static_cast<kodo::VyrCapEngineOption>(17), &torch, 4), kodo::VYR_OK);
    EXPECT_EQ(torch, 0);
    // Left uninitialised because its content is never looked at; only the engine's acceptance of a
    // 24-byte read of option 20 is checked.
    uint8_t exposure[24];
    EXPECT_EQ(engine->GetOption(static_cast<kodo::VyrCapEngineOption>(20), exposure, 24), kodo::VYR_OK);
    zoom = 2.5f;
    EXPECT_EQ(engine->SetOption(static_cast<kodo::VyrCapEngineOption>(14), &zoom, 4), kodo::VYR_OK);
    // Cleared again, so that the 2.5 found below must have come from the engine and not from the
    // variable used to set it.
    zoom = 0;
    EXPECT_EQ(engine->GetOption(static_cast<kodo::VyrCapEngineOption>(14), &zoom, 4), kodo::VYR_OK);
    EXPECT_EQ(zoom, 2.5f);
    uint8_t exposureSet[12] = {};
    // Option 18 takes 16 bytes in the Exposure row and is offered 12; option 2 takes 1 byte in the
    // EnableCVO row and is offered 4. So a value that is too short and one that is too long are
    // both refused.
    EXPECT_EQ(engine->SetOption(static_cast<kodo::VyrCapEngineOption>(18), exposureSet, 12), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(engine->SetOption(static_cast<kodo::VyrCapEngineOption>(2), exposureSet, 4), kodo::VYR_E_INVALIDARG);
    engine->Release();
    device->Release();
}

} // namespace
