// The preview track's object, the choice of camera and capture format, and
// the engine factory that makes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PreviewTrackSupport.h"
#include "ZeqKodoHook.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::Camera;
using zeqtest::Capability;
using zeqtest::PreviewTrackTest;

// Init gives this answer when no camera is listed. The engine factory hands the same value on
// unchanged, so the direct init test and the factory test share it.
constexpr ZEQRESULT kNoCamera = static_cast<ZEQRESULT>(0x46024103);

// ---- camera choice ----

struct ChoiceCase {
    // Becomes the test's name suffix, so it must be unique within the suite and hold nothing but
    // letters, digits and underscores.
    const char* name;
    std::vector<int32_t> positions; // one camera "cam-<i>" each
    const char* selected;
};

// Adding the parameter interface to the common fixture lets the TEST_P cases use the same helpers
// as the plain TEST_F tests.
class PreviewCameraChoice : public PreviewTrackTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PreviewCameraChoice, PositionTwoWinsElseTheFirstAndOneReferenceIsKept)
{
    std::vector<kodo::testing::CameraSpec> cameras;
    // Ids follow the list order, and the cameras all offer the same 640x360 capability, so the
    // position alone can decide. With positions {0, 2} the second camera, "cam-1", is chosen; with
    // {2, 2} the first match wins and "cam-0" is chosen.
    for (size_t i = 0; i < GetParam().positions.size(); ++i)
        cameras.push_back(Camera("cam-" + std::to_string(i), {Capability(640, 360)}, GetParam().positions[i]));
    // The cameras must be plugged before Make, because the choice under test is made while the
    // track initialises.
    zeqtest::PlugCameras(cameras);
    zeq::CZeqVideoPreviewTrack* t = Make(4);
    EXPECT_EQ(Selected(t), GetParam().selected);
    zeq::IZeqMediaDevice* device = nullptr;
    ASSERT_EQ(t->GetCaptureDevice(&device), ZEQ_S_OK);
    ASSERT_NE(device, nullptr);
    // GetCaptureDevice gives the caller a reference of its own. Releasing it returns the count
    // that remains, which must be the track's single one.
    EXPECT_EQ(device->Release(), 1u) << "the track holds exactly one reference";
    // The library's camera object and the engine camera device of the one
    // selected camera are all that is left of the walk.
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 2);
    // An enumerator still alive here would mean that the walk over the cameras kept a reference it
    // no longer needs.
    EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), 0);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewCameraChoice,
                         ::testing::Values(ChoiceCase{"SecondAtTwo", {0, 2}, "cam-1"},
                                           ChoiceCase{"FirstAtTwo", {2, 2}, "cam-0"},
                                           ChoiceCase{"NoneAtTwo", {0, 1, 3}, "cam-0"},
                                           ChoiceCase{"One", {5}, "cam-0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTrackTest, InitLinesCarryTheCallIdFromBeforeAndAfter)
{
    zeq::CZeqVideoPreviewTrack* t = Make(31);
    // The begin line is written before the new call id is stored, so it still shows 0; the end
    // line shows the 31 given to init.
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::init begin", t, 0)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::init end", t, 31)));
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::searchForDefaultCaptureSize, iWidth=640,iHeight=360,"
                                 "fFrameRate=30,eRawType=1",
                                 t)));
    zeq::ZeqTrackRole role{};
    EXPECT_EQ(t->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Preview);
    zeq::ZeqTrackType type{};
    EXPECT_EQ(t->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Video);
}

TEST_F(PreviewTrackTest, InitWithoutCamerasAnswersNoCamera)
{
    zeqtest::PlugCameras({});
    // The second argument is the result expected from init. The track object stays usable after
    // the failure, so its state can be read below.
    zeq::CZeqVideoPreviewTrack* t = Make(0, kNoCamera);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::init, Can't enumerate any devices", t)));
    EXPECT_EQ(Selected(t), "");
}

// A hook whose engine-enumerator factory fails from the given call on
// (the first call makes the library's camera list, the second is the
// track's search for the engine device).
class PreviewKodoHook : public zeqtest::ExternalTrackKodoHook {
public:
    int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator) override
    {
        // The kind is recorded before the failure check, so a refused call counts too. With
        // failFrom = 2 the first call leaves one entry and passes on to the base hook; the second
        // makes it two entries and is refused, as is each later call.
        kinds.push_back(kind);
        if (failFrom > 0 && static_cast<int>(kinds.size()) >= failFrom) {
            *enumerator = nullptr;
            // A refusal gives both signs of failure, a negative answer and a null enumerator.
            return -6;
        }
        return zeqtest::ExternalTrackKodoHook::KodoVyrCreateEnumVideoCapDevice(kind, enumerator);
    }
    // Zero, the default, turns the failure off. Other values count calls from one.
    int failFrom = 0;
    std::vector<int32_t> kinds;
};

// The three middle fields are copied into the hook. The expected result also decides the expected
// state: ZEQ_S_OK means stopped, and a failure means the error state.
struct InitFailureCase {
    const char* name;
    int enumeratorFailFrom;
    int32_t processingAnswer;
    bool processingNull;
    ZEQRESULT result;
    const char* line;
};

class PreviewInitFailure : public PreviewTrackTest, public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(PreviewInitFailure, EachFailingStepGivesStateFiveAndItsLine)
{
    auto* hook = new PreviewKodoHook();
    hook->failFrom = GetParam().enumeratorFailFrom;
    hook->processingAnswer = GetParam().processingAnswer;
    hook->processingNull = GetParam().processingNull;
    // The hook has to be in place before Make, since init makes the calls it counts and answers.
    // The test goes on reading the hook through its own pointer afterwards, so the hook must
    // outlive those checks.
    zeq::setKodoHook(hook);
    zeq::CZeqVideoPreviewTrack* t = Make(0, GetParam().result);
    EXPECT_EQ(State(t), GetParam().result == ZEQ_S_OK ? zeq::ZeqTrackState_Stopped : zeq::ZeqTrackState_Error);
    EXPECT_TRUE(capture.Has(Line(GetParam().line, t))) << GetParam().line;
    // A failed init may stop before the second listing or the processing object, so the recorded
    // arguments are checked just for the case that completes every step.
    if (GetParam().result == ZEQ_S_OK) {
        // This must be an ASSERT, because the next line reads the second entry.
        ASSERT_EQ(hook->kinds.size(), 2u);
        EXPECT_EQ(hook->kinds[1], 0) << "the engine devices are listed with kind 0";
        EXPECT_EQ(hook->processingKind, 7);
        EXPECT_EQ(hook->processingReserved, nullptr);
        EXPECT_EQ(hook->processingValue, 0u);
    }
}

// ProcessingRefused gets the error -9, while ProcessingMissing gets the success answer 0 with no
// object. Both must end in the same result and line, so init has to look at the pointer as well as
// the answer. EngineDeviceListRefused fails from call 2 on, which lets the library's own camera
// list succeed first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewInitFailure,
    ::testing::Values(
        InitFailureCase{"AllSteps", 0, 0, false, ZEQ_S_OK, "CZeqVideoPreviewTrack::init end [cid=0]"},
        InitFailureCase{"EngineDeviceListRefused", 2, 0, false, ZEQ_E_POINTER,
                        "CZeqVideoPreviewTrack::searchForVyrCaptureDevice fail. KodoVyrCreateEnumVideoCapDevice error"},
        InitFailureCase{"ProcessingRefused", 0, -9, false, ZEQ_E_FAIL,
                        "CZeqVideoPreviewTrack::init fail, create video cropper fail"},
        InitFailureCase{"ProcessingMissing", 0, 0, true, ZEQ_E_FAIL,
                        "CZeqVideoPreviewTrack::init fail, create video cropper fail"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTrackTest, QueryInterfaceAnswersThePreviewViewAndUnknownOnly)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    void* view = nullptr;
    // A null out pointer is answered differently by interface: the preview view gives
    // ZEQ_E_INVALIDARG here, while an interface the track lacks gives ZEQ_E_POINTER further down.
    EXPECT_EQ(t->QueryInterface(zeq::IID_IZeqVideoPreviewTrack, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(t->QueryInterface(zeq::IID_IZeqVideoPreviewTrack, &view), ZEQ_S_OK);
    // The result travels as a void pointer, so it must be the address of exactly this interface's
    // part of the object; the cast makes that adjustment for the comparison.
    EXPECT_EQ(view, static_cast<zeq::IZeqVideoPreviewTrack*>(t));
    // A successful query adds one reference. Dropping it must leave the one the test already had.
    EXPECT_EQ(t->Release(), 1u);
    // Starting from a non-null value makes the null check after the refused query meaningful: the
    // track itself has to clear the pointer.
    view = t;
    EXPECT_EQ(t->QueryInterface(zeq::IID_IZeqRTPPackObject, &view), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(t->QueryInterface(zeq::IID_IZeqRTPPackObject, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(t->QueryInterface(zeq::IID_IZeqUnknown, &view), ZEQ_S_OK);
    EXPECT_EQ(t->Release(), 1u);
}

TEST_F(PreviewTrackTest, StatisticsEffectsAndAudioOperationsAreNotImplemented)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    // The record is never looked at: any storage will do.
    alignas(16) static unsigned char storage[4096];
    auto& statistics = *reinterpret_cast<zeq::_tagVideoStatistics*>(storage);
    EXPECT_EQ(t->GetStatistics(statistics, false), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->GetStatisticsOthers(statistics), ZEQ_E_NOTIMPL);
    // Null is not answered as a bad pointer here, because the call is refused as not implemented
    // whatever its argument.
    EXPECT_EQ(t->AddEffect(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->RemoveEffect(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->CreateTrackvaultEntity(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->StartCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->StopPlaybackEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(t->MandatoryStartOrStopAudioUnit(true), ZEQ_E_NOTIMPL);
}

// ---- default capture size ----

struct SizeCase {
    const char* name;
    // The quality level given to the track before the second camera is selected. Minus one is a
    // valid case and skips the search by level.
    int32_t level;
    std::vector<kodo::VyrCameraCapability> caps;
    int32_t width;
    int32_t height;
    float frameRate;
};

class PreviewDefaultSize : public PreviewTrackTest, public ::testing::WithParamInterface<SizeCase> {};

// The search runs at init and again when another camera is selected; the
// second camera carries the case's capabilities.
TEST_P(PreviewDefaultSize, SmallestCoveringCapabilityOfTheFirstLevelThatHasOne)
{
    // The first camera stands at position 2, so init selects it. Its only size, 320x180, is no
    // case's expected result, so a format left over from init cannot pass for the outcome of the
    // second search.
    zeqtest::PlugCameras({Camera("first", {Capability(320, 180)}, 2), Camera("second", GetParam().caps)});
    zeq::CZeqVideoPreviewTrack* t = Make();
    // The option is handed over as an 8-byte integer. Widening the level to a signed 64-bit value
    // first keeps a negative level negative.
    int64_t level = GetParam().level;
    // The level must be set before the camera changes, because the search that the change starts
    // reads it.
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoQuality, &level, 8), ZEQ_S_OK);
    zeq::IZeqMediaDevice* second = zeqtest::CameraDevice(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(t->SetCaptureDevice(second), ZEQ_S_OK);
    // CameraDevice gave the test a reference, which it must return; the track's selection does not
    // depend on it.
    second->Release();
    const zeq::_tagVideoRawFormat format = Format(t);
    EXPECT_EQ(format.eRawType, 1);
    EXPECT_EQ(format.iWidth, GetParam().width);
    EXPECT_EQ(format.iHeight, GetParam().height);
    EXPECT_EQ(format.fFrameRate, GetParam().frameRate);
    EXPECT_EQ(format.uReserved1, 0u);
}

// Size is compared by width plus height. In the first case 1280x720 gives 2000, 640x480 gives 1120
// and 640x360 gives 1000, so the last is taken. 700x400 and 640x460 both give 1100, and the
// earlier one stays. The chosen frame rate is the capability's upper bound, such as 24 from the
// range 5 to 24. When no level finds a match, capability 0 is taken whatever its size.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewDefaultSize,
    ::testing::Values(
        SizeCase{"Level2Picks640x360",
                 2,
                 {Capability(1280, 720), Capability(640, 480), Capability(640, 360, 5.0f, 24.0f)},
                 640,
                 360,
                 24.0f},
        SizeCase{"Level2Over640x480And960x540",
                 2,
                 {Capability(960, 540), Capability(640, 480, 1.0f, 15.0f)},
                 640,
                 480,
                 15.0f},
        SizeCase{
            "EqualSumsKeepTheFirst", 2, {Capability(700, 400, 5.0f, 20.0f), Capability(640, 460)}, 700, 400, 20.0f},
        SizeCase{"Largest320x240FoundAtLevel1",
                 2,
                 {Capability(160, 120), Capability(320, 240, 5.0f, 15.0f)},
                 320,
                 240,
                 15.0f},
        SizeCase{
            "Level3StartsAtLevel2", 3, {Capability(1280, 720), Capability(640, 360, 5.0f, 25.0f)}, 640, 360, 25.0f},
        SizeCase{"Level4", 4, {Capability(1920, 1080), Capability(1280, 720, 5.0f, 25.0f)}, 1280, 720, 25.0f},
        SizeCase{"NegativeLevelTakesCapability0",
                 -1,
                 {Capability(1280, 720, 5.0f, 29.0f), Capability(640, 360)},
                 1280,
                 720,
                 29.0f},
        SizeCase{"NothingQualifiesTakesCapability0",
                 2,
                 {Capability(100, 50, 5.0f, 12.0f), Capability(120, 60)},
                 100,
                 50,
                 12.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- capture format ----

// A number as the trace writes it.
std::string G(double v)
{
    char text[32];
    // The %g form drops trailing zeros, giving "25" and "25.5", where std::to_string would write
    // "25.000000" and never match the line.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

zeq::_tagVideoRawFormat RawFormat(int32_t width, int32_t height, float rate, int32_t rawType = 1)
{
    zeq::_tagVideoRawFormat format{};
    format.eRawType = rawType;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = rate;
    // A non-zero pattern lets the byte comparison show that an accepted format is stored whole,
    // reserved field included.
    format.uReserved1 = 0x1122334455667788ull;
    return format;
}

struct FormatCase {
    const char* name;
    zeq::_tagVideoRawFormat format;
    ZEQRESULT result;
};

class PreviewCaptureFormat : public PreviewTrackTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PreviewCaptureFormat, OnlyAFormatACapabilityOffersIsTaken)
{
    zeqtest::PlugCameras({Camera("cam", {Capability(640, 480, 10.0f, 25.0f), Capability(640, 360)}, 2)});
    zeq::CZeqVideoPreviewTrack* t = Make();
    // The default chosen at init is saved, because a refused format must leave it untouched.
    const zeq::_tagVideoRawFormat before = Format(t);
    zeq::_tagVideoRawFormat format = GetParam().format;
    EXPECT_EQ(t->SetCaptureFormat(&format), GetParam().result);
    const zeq::_tagVideoRawFormat after = Format(t);
    const zeq::_tagVideoRawFormat& expected = GetParam().result == ZEQ_S_OK ? format : before;
    // Comparing the raw bytes covers the reserved fields too, not just size and rate.
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    // The fields come from the requested format, not the stored one, since the refusal line
    // reports what was asked for.
    const std::string fields = "iWidth=" + std::to_string(format.iWidth) +
                               ",iHeight=" + std::to_string(format.iHeight) + ",fFrameRate=" + G(format.fFrameRate) +
                               ",eRawType=" + std::to_string(format.eRawType);
    // The text must match the trace letter for letter, so keep its spelling.
    const std::string line = GetParam().result == ZEQ_S_OK
                                 ? "CZeqVideoPreviewTrack::SetCaptureFormat, " + fields
                                 : "CZeqVideoPreviewTrack::SetCaptureFormat,set capture format fail because foramt is "
                                   "invalid, " +
                                       fields;
    EXPECT_TRUE(capture.Has(Line(line, t))) << line;
}

// Both ends of the rate range are included: for 640x480 at 10 to 25, the rates 10 and 25 pass
// while 9 and 25.5 fail. Size and raw type must match exactly, so 800x480 fails although its rate
// of 20 lies in the range.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewCaptureFormat,
                         ::testing::Values(FormatCase{"RateOnTheHighestBound", RawFormat(640, 480, 25.0f), ZEQ_S_OK},
                                           FormatCase{"RateOnTheLowestBound", RawFormat(640, 480, 10.0f), ZEQ_S_OK},
                                           FormatCase{"SecondCapability", RawFormat(640, 360, 30.0f), ZEQ_S_OK},
                                           FormatCase{"RateAboveTheBound", RawFormat(640, 480, 25.5f), ZEQ_E_FAIL},
                                           FormatCase{"RateBelowTheBound", RawFormat(640, 480, 9.0f), ZEQ_E_FAIL},
                                           FormatCase{"WidthNoCapabilityHas", RawFormat(800, 480, 20.0f), ZEQ_E_FAIL},
                                           FormatCase{"OtherRawType", RawFormat(640, 480, 20.0f, 11), ZEQ_E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTrackTest, CaptureFormatIsRefusedWhileLiveOrNull)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    EXPECT_EQ(t->SetCaptureFormat(nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::SetCaptureFormat, Invalid pointer, pFormat = NULL", t)));
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // The width differs from the 640 chosen at init, so the last check would notice if the live
    // track took this format.
    zeq::_tagVideoRawFormat format = RawFormat(320, 180, 30.0f);
    EXPECT_EQ(t->SetCaptureFormat(&format), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(
        Line("CZeqVideoPreviewTrack::SetCaptureFormat, Not expected track state, m_eState: 3, not expected: 3", t)));
    EXPECT_EQ(Format(t).iWidth, 640);
}

// ---- capture device ----

enum class DeviceStep { Null, Live, Same, Other, Unlisted };

struct DeviceCase {
    const char* name;
    DeviceStep step;
    ZEQRESULT result;
    const char* selected; // afterwards
    bool formatReset;     // the format is the new camera's default size
    // A text that ends in a space is the start of a line whose rest varies; it is searched for as
    // a part, and the others must match the whole line.
    const char* line;     // a line the call writes
};

class PreviewCaptureDevice : public PreviewTrackTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(PreviewCaptureDevice, CameraChangesOnlyWhenAllowedAndFound)
{
    // "front" is selected at init because of its position. For "usb" the default search picks
    // 640x480 (sum 1120) over 1280x720 (sum 2000), at its upper rate of 20.
    zeqtest::PlugCameras({Camera("front", {Capability(640, 360), Capability(320, 180)}, 2),
                          Camera("usb", {Capability(1280, 720), Capability(640, 480, 5.0f, 20.0f)})});
    zeq::CZeqVideoPreviewTrack* t = Make();
    // This is neither camera's default, so a kept format and a reset one can be told apart.
    zeq::_tagVideoRawFormat chosen = RawFormat(320, 180, 15.0f);
    std::memset(chosen.uReserved2, 0xAB, sizeof chosen.uReserved2);
    ASSERT_EQ(t->SetCaptureFormat(&chosen), ZEQ_S_OK);
    // The device is fetched before "usb" is unplugged below, so the Unlisted case holds a valid
    // object for a camera the engine no longer lists.
    zeq::IZeqMediaDevice* device = zeqtest::CameraDevice(GetParam().step == DeviceStep::Same ? 0 : 1);
    ASSERT_NE(device, nullptr);
    if (GetParam().step == DeviceStep::Live) {
        ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    }
    if (GetParam().step == DeviceStep::Unlisted) {
        ASSERT_EQ(kodo::testing::RemoveCamera("usb"), 0);
    }
    // Start and SetCaptureFormat have already written lines; clearing them ties the line check to
    // the SetCaptureDevice call.
    capture.Clear();
    EXPECT_EQ(t->SetCaptureDevice(GetParam().step == DeviceStep::Null ? nullptr : device), GetParam().result);
    EXPECT_EQ(Selected(t), GetParam().selected);
    const zeq::_tagVideoRawFormat format = Format(t);
    if (GetParam().formatReset) {
        EXPECT_EQ(format.iWidth, 640);
        EXPECT_EQ(format.iHeight, 480);
        EXPECT_EQ(format.fFrameRate, 20.0f);
        EXPECT_EQ(format.uReserved1, 0u);
        EXPECT_EQ(format.uReserved2[0], 0xAB) << "the last 8 bytes are kept";
    } else {
        EXPECT_EQ(std::memcmp(&format, &chosen, sizeof format), 0);
    }
    const std::string line = GetParam().line;
    EXPECT_TRUE(line.back() == ' ' ? capture.Contains(line) : capture.Has(Line(line, t))) << line;
    device->Release();
    if (GetParam().step == DeviceStep::Unlisted) {
        // The engine device still belongs to the old camera: the track starts on it.
        ASSERT_EQ(t->Start(true), ZEQ_S_OK);
        EXPECT_EQ(Engine().cameraName, "front");
    }
}

// Selecting the current camera again succeeds but does not run the default size search, so the
// application's chosen format survives. A failed change leaves both camera and format as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewCaptureDevice,
    ::testing::Values(
        DeviceCase{"Null", DeviceStep::Null, ZEQ_E_POINTER, "front", false,
                   "CZeqVideoPreviewTrack::SetCaptureDevice, Invalid pointer, pDevice = NULL"},
        DeviceCase{"Live", DeviceStep::Live, ZEQ_E_FAIL, "front", false,
                   "CZeqVideoPreviewTrack::SetCaptureDevice, Not expected track state, m_eState: 3, not expected: 3"},
        DeviceCase{"AlreadySelected", DeviceStep::Same, ZEQ_S_OK, "front", false,
                   "CZeqVideoPreviewTrack::SetCaptureDevice begin, new device = "},
        DeviceCase{
            "OtherCamera", DeviceStep::Other, ZEQ_S_OK, "usb", true, "CZeqVideoPreviewTrack::SetCaptureDevice end"},
        DeviceCase{"CameraTheEngineDoesNotList", DeviceStep::Unlisted, ZEQ_E_POINTER, "front", false,
                   "CZeqVideoPreviewTrack::SetCaptureDevice, Invalid pointer, pVyrCapDevice = NULL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTrackTest, GetCaptureDeviceNeedsAnOutPointer)
{
    zeq::CZeqVideoPreviewTrack* t = Make();
    EXPECT_EQ(t->GetCaptureDevice(nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoPreviewTrack::GetCaptureDevice, Invalid pointer, ppDevice = NULL", t)));
}

// ---- the engine's factory ----

class PreviewFactory : public PreviewTrackTest {
protected:
    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        // The 9 is the call id, which the tracks made by this engine show in their init and
        // destructor lines.
        ASSERT_EQ(ZeqCreateMediaEngineEx(engine.out(), true, 9, false), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The engine is released before the base fixture is torn down; left to the member's
        // destructor, it would go after that.
        engine.reset();
        PreviewTrackTest::TearDown();
    }
    zeqtest::ZeqRef<zeq::IZeqMediaEngine> engine;
};

TEST_F(PreviewFactory, EveryRequestMakesANewTrackInitialisedWithTheCallId)
{
    zeqtest::ZeqRef<zeq::IZeqVideoPreviewTrack> first, second;
    ASSERT_EQ(engine->CreateVideoPreviewTrack(first.out()), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateVideoPreviewTrack(second.out()), ZEQ_S_OK);
    EXPECT_NE(first.get(), second.get());
    // The factory leaves exactly one reference, which belongs to the caller.
    EXPECT_EQ(first->GetRefCount(), 1u);
    auto* track = static_cast<zeq::CZeqVideoPreviewTrack*>(first.get());
    EXPECT_TRUE(capture.Has(CidLine("CZeqVideoPreviewTrack::init end", track, 9)));
    zeq::ZeqTrackState state{};
    EXPECT_EQ(first->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(engine->CreateVideoPreviewTrack(nullptr), ZEQ_E_POINTER);
}

TEST_F(PreviewFactory, InitFailureIsReturnedAndTheTrackIsGone)
{
    // The cameras go away after the engine was made, so the failure comes from the new track's
    // init and not from the engine.
    zeqtest::PlugCameras({});
    zeq::IZeqVideoPreviewTrack* track = nullptr;
    EXPECT_EQ(engine->CreateVideoPreviewTrack(&track), kNoCamera);
    EXPECT_EQ(track, nullptr);
    // With no pointer handed back, the track's address is unknown and the line is searched for by
    // its text. The destructor's end line proves that the failed track was released and not
    // leaked.
    EXPECT_TRUE(capture.Contains("CZeqVideoPreviewTrack::~CZeqVideoPreviewTrack end [cid=9]"));
}

} // namespace
