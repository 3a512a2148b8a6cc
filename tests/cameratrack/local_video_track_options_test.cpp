#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "CameraTrackOptionSupport.h"
#include "CaseTable.h"
#include "CameraTrackOptionSupport.h"
#include "LocalVideoTrackSupport.h"
#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqVideoTrackImp.h"
#include "fakes/CameraOwnerFakes.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::ThisLine;
using Bytes = std::vector<uint8_t>;

constexpr ZEQRESULT kInvalidArg = ZEQ_E_INVALIDARG;

using zeqtest::BytesOf;

std::string OptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return zeqtest::CameraOptionLine(name, rest, track);
}

// The processor the stand-in made last, and what it keeps.
kodo::testing::VideoProcessingReport Processor()
{
    const auto all = kodo::testing::VideoProcessings();
    return all.empty() ? kodo::testing::VideoProcessingReport{} : all.back();
}

class CameraTrackOptions : public zeqtest::LocalVideoTrackTest {
protected:
    // A track with a source channel and, unless `processor` is false, a
    // video processor (its creation then fails, which leaves the channel).
    CZeqLocalVideoTrack* MakeWith(bool processor)
    {
        if (processor)
            return Make();
        CZeqLocalVideoTrack* track = Make(false);
        hook->processingNull = true;
        EXPECT_EQ(track->Init(kCallId), ZEQ_E_POINTER);
        hook->processingNull = false;
        return track;
    }
};

// ---- the size-then-pointer rule over the index ----

struct SizeCase {
    const char* name;
    zeq::ZeqTrackOption option;
    uint32_t size;
    ZEQRESULT nullResult;
};

class CameraTrackOptionSizes : public CameraTrackOptions, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CameraTrackOptionSizes, AWrongSizeOrANullValueIsRefusedBeforeAnythingHappens)
{
    const SizeCase& c = GetParam();
    CZeqLocalVideoTrack* track = Make();
    const auto channelBefore = Channel();
    const auto processorBefore = Processor();
    const auto membersBefore = track->ReadOptionMembers();
    Bytes value(600, 0);
    const std::string sizeLine = OptionLine(c.name, ", Invalid argument, uSize = " + std::to_string(c.size), track);
    const std::string pointerLine = OptionLine(
        c.name,
        c.nullResult == ZEQ_E_POINTER ? ", Invalid pointer, pValue = NULL" : ", Invalid argument, pValue = NULL",
        track);

    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, value.data(), c.size + 1), kInvalidArg);
    EXPECT_EQ(zeqtest::CountLines(capture, sizeLine), 1);
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, nullptr, c.size + 1), kInvalidArg);
    EXPECT_EQ(zeqtest::CountLines(capture, sizeLine), 1);
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, value.data(), c.size - 1), kInvalidArg);
    EXPECT_EQ(zeqtest::CountLines(capture, sizeLine), 1);
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, nullptr, c.size), c.nullResult);
    EXPECT_EQ(zeqtest::CountLines(capture, pointerLine), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);

    const auto channelAfter = Channel();
    EXPECT_EQ(channelAfter.params.size(), channelBefore.params.size());
    EXPECT_EQ(channelAfter.configWrites, channelBefore.configWrites);
    EXPECT_EQ(Processor().options, processorBefore.options);
    const auto membersAfter = track->ReadOptionMembers();
    EXPECT_TRUE(zeqtest::SameMembers(membersAfter, membersBefore));
}

INSTANTIATE_TEST_SUITE_P(
    Index, CameraTrackOptionSizes,
    ::testing::Values(
        SizeCase{"ZeqTrackOption_EnableFaceDetect", zeq::ZeqTrackOption_EnableFaceDetect, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_EnableLipDetect", zeq::ZeqTrackOption_EnableLipDetect, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_CircularRender", zeq::ZeqTrackOption_CircularRender, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_BlurringRender", zeq::ZeqTrackOption_BlurringRender, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_EllipseRender", zeq::ZeqTrackOption_EllipseRender, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_RoundRectRender", zeq::ZeqTrackOption_RoundRectRender, 8, kInvalidArg},
        SizeCase{
            "ZeqTrackOption_VideoEncodeConfiguraion", zeq::ZeqTrackOption_VideoEncodeConfiguraion, 16, kInvalidArg},
        SizeCase{"ZeqTrackOption_VideoEncodeLayerType", zeq::ZeqTrackOption_VideoEncodeLayerType, 4, kInvalidArg},
        SizeCase{
            "ZeqTrackOption_VideoEncoderCabacSupport", zeq::ZeqTrackOption_VideoEncoderCabacSupport, 1, kInvalidArg},
        SizeCase{
            "ZeqTrackOption_VideoEncodeMaxCapability", zeq::ZeqTrackOption_VideoEncodeMaxCapability, 80, kInvalidArg},
        SizeCase{"ZeqTrackOption_VideoMultiStreamSubscribe", zeq::ZeqTrackOption_VideoMultiStreamSubscribe, 488,
                 ZEQ_E_POINTER},
        SizeCase{"ZeqTrackOption_VideoEncodeIdrPeriod", zeq::ZeqTrackOption_VideoEncodeIdrPeriod, 4, kInvalidArg},
        SizeCase{"ZeqTrackOption_EnableHardwareVideoCapencoder", zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, 1,
                 kInvalidArg},
        SizeCase{"ZeqTrackOption_EnableAV1", zeq::ZeqTrackOption_EnableAV1, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_EnableSimulcastAVC", zeq::ZeqTrackOption_EnableSimulcastAVC, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_ForceEnableDataCallback", zeq::ZeqTrackOption_ForceEnableDataCallback, 1, kInvalidArg},
        SizeCase{"ZeqTrackOption_VideoRotation", zeq::ZeqTrackOption_VideoRotation, 4, kInvalidArg},
        SizeCase{"ZeqTrackOption_VideoResizeMethod", zeq::ZeqTrackOption_VideoResizeMethod, 4, kInvalidArg},
        SizeCase{"ZeqTrackOption_SetImmersiveOverlapPos", zeq::ZeqTrackOption_SetImmersiveOverlapPos, 28, kInvalidArg},
        SizeCase{"ZeqTrackOption_SetImmersiveShareEn", zeq::ZeqTrackOption_SetImmersiveShareEn, 4, kInvalidArg}),
    CaseName<SizeCase>);

// Options 43 and 46 read one byte: they need a value and at least one byte;
// 38, 39 and 196 take anything; 47 any size.
TEST_F(CameraTrackOptions, TheExceptionsOfTheSizeRule)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t byte = 1;
    for (const auto& [option, name] :
         {std::pair{zeq::ZeqTrackOption_VideoProcessorParam7, "ZeqTrackOption_VideoProcessorParam7"},
          std::pair{zeq::ZeqTrackOption_VideoProcessorParam8, "ZeqTrackOption_VideoProcessorParam8"}}) {
        SCOPED_TRACE(name);
        capture.Clear();
        EXPECT_EQ(track->SetOption(option, &byte, 0), kInvalidArg);
        EXPECT_TRUE(capture.Has(OptionLine(name, ", Invalid argument, uSize = 1", track)));
        capture.Clear();
        EXPECT_EQ(track->SetOption(option, nullptr, 0), kInvalidArg);
        EXPECT_TRUE(capture.Has(OptionLine(name, ", Invalid argument, pValue = NULL", track)));
        EXPECT_EQ(track->SetOption(option, nullptr, 1), kInvalidArg);
        EXPECT_EQ(track->SetOption(option, &byte, 7), ZEQ_S_OK);
    }
    EXPECT_EQ(Processor().options.at(8), Bytes{1});
    for (zeq::ZeqTrackOption option :
         {zeq::ZeqTrackOption_Reserved38, zeq::ZeqTrackOption_Reserved39, zeq::ZeqTrackOption_Reserved196}) {
        capture.Clear();
        EXPECT_EQ(track->SetOption(option, nullptr, 0), ZEQ_S_OK);
        EXPECT_EQ(track->SetOption(option, nullptr, 12345), ZEQ_S_OK);
        EXPECT_EQ(track->SetOption(option, &byte, 3), ZEQ_S_OK);
        EXPECT_TRUE(capture.Lines().empty());
    }
    Bytes bytes{1, 2, 3, 4, 5};
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoProcessorParam23, bytes.data(), 5), ZEQ_S_OK);
    EXPECT_EQ(Processor().options.at(23), bytes);
}

// Values the camera does not handle reach the video layer as they are; one
// no layer handles is refused without a line.
TEST_F(CameraTrackOptions, OtherValuesReachTheVideoLayerUnchanged)
{
    CZeqLocalVideoTrack* track = Make();
    CZeqLocalVideoTrack* twin = Make();
    uint8_t on[8] = {1};
    for (zeq::ZeqTrackOption option :
         {zeq::ZeqTrackOption_VideoWindowLessRender, zeq::ZeqTrackOption_AdaptiveAspectRatio,
          zeq::ZeqTrackOption_RenderScalingMode, static_cast<zeq::ZeqTrackOption>(27),
          zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight, zeq::ZeqTrackOption_EnableAutoContentTypeDetect,
          static_cast<zeq::ZeqTrackOption>(-3)}) {
        SCOPED_TRACE(static_cast<int>(option));
        for (uint32_t size : {0u, 1u, 4u}) {
            const ZEQRESULT layer = twin->zeq::CZeqVideoTrack<zeq::IZeqLocalVideoTrack>::SetOption(option, on, size);
            EXPECT_EQ(track->SetOption(option, on, size), layer);
        }
    }
    capture.Clear();
    EXPECT_EQ(track->SetOption(static_cast<zeq::ZeqTrackOption>(27), on, 1), kInvalidArg);
    EXPECT_TRUE(capture.Lines().empty());
    // The layer's adaptive-aspect switch reaches the processor.
    uint8_t aspect = 0;
    auto* processor =
        static_cast<kodo::IVyrVideoProcessing*>(const_cast<void*>(kodo::testing::VideoProcessings()[0].processing));
    EXPECT_EQ(processor->GetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, &aspect, 1), kodo::VYR_OK);
    EXPECT_EQ(aspect, 1);
}

// ---- the group of detection, effect, processor and channel options ----

struct GroupCase {
    const char* name;
    zeq::ZeqTrackOption option;
    Bytes value;
    bool processor;
    int32_t processorParam; // -1: the processor is not called
    int32_t channelParam;   // -1: the channel is not called
    int64_t channelValue;
    Bytes channelData;
    ZEQRESULT result;
    std::string line; // the level-2 line, without the object mark; empty for none
    // The members after the call.
    bool faceDetect;
    bool lipDetect;
    bool forceDataCallback;
    bool param7;
    uint32_t resizeMethod;
};

class CameraTrackOptionGroup : public CameraTrackOptions, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CameraTrackOptionGroup, EachOptionAsTheTableSays)
{
    const GroupCase& c = GetParam();
    CZeqLocalVideoTrack* track = MakeWith(c.processor);
    const auto channelBefore = Channel();
    const auto processorsBefore = kodo::testing::VideoProcessings();
    Bytes value = c.value;
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, value.data(), static_cast<uint32_t>(value.size())), c.result);
    if (!c.line.empty()) {
        EXPECT_TRUE(capture.Has(ThisLine(c.line, track))) << c.line;
    }
    if (c.processor) {
        const auto options = Processor().options;
        if (c.processorParam >= 0) {
            ASSERT_EQ(options.count(c.processorParam), 1u);
            EXPECT_EQ(options.at(c.processorParam), c.value);
        }
        EXPECT_EQ(options.size(), processorsBefore.back().options.size() + (c.processorParam >= 0 ? 1 : 0));
    } else {
        EXPECT_EQ(kodo::testing::VideoProcessings().size(), processorsBefore.size());
    }
    const auto channel = Channel();
    if (c.channelParam >= 0) {
        ASSERT_EQ(channel.params.count(c.channelParam), 1u);
        EXPECT_EQ(channel.params.at(c.channelParam).value, c.channelValue);
        EXPECT_EQ(channel.params.at(c.channelParam).data, c.channelData);
    }
    EXPECT_EQ(channel.params.size(), channelBefore.params.size() + (c.channelParam >= 0 ? 1 : 0));
    const auto members = track->ReadOptionMembers();
    EXPECT_EQ(members.bEnableFaceDetect, c.faceDetect);
    EXPECT_EQ(members.bEnableLipDetect, c.lipDetect);
    EXPECT_EQ(members.bForceEnableDataCallback, c.forceDataCallback);
    EXPECT_EQ(members.bVideoProcessorParam7, c.param7);
    EXPECT_EQ(members.uVideoResizeMethod, c.resizeMethod);
}

const Bytes kOverlap = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

Bytes RoundRect()
{
    Bytes bytes(8, 0);
    bytes[0] = 1;
    const float radius = 2.5f;
    std::memcpy(bytes.data() + 4, &radius, sizeof radius);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackOptionGroup,
    ::testing::Values(
        GroupCase{"FaceDetect",
                  zeq::ZeqTrackOption_EnableFaceDetect,
                  {1},
                  true,
                  10,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableFaceDetect) enable face detect = 1",
                  true,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"FaceDetectKeptWithoutProcessor",
                  zeq::ZeqTrackOption_EnableFaceDetect,
                  {1},
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableFaceDetect) enable face detect = 1",
                  true,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"LipDetect",
                  zeq::ZeqTrackOption_EnableLipDetect,
                  {1},
                  true,
                  13,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableLipDetect) enable lip detect = 1",
                  false,
                  true,
                  false,
                  false,
                  1},
        GroupCase{"LipDetectKeptWithoutProcessor",
                  zeq::ZeqTrackOption_EnableLipDetect,
                  {1},
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableLipDetect) enable lip detect = 1",
                  false,
                  true,
                  false,
                  false,
                  1},
        GroupCase{"CircularRender",
                  zeq::ZeqTrackOption_CircularRender,
                  {1},
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CircularRender) enable circular render = 1",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"BlurringRender",
                  zeq::ZeqTrackOption_BlurringRender,
                  {0},
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_BlurringRender) enable blurring render = 0",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"EllipseRender",
                  zeq::ZeqTrackOption_EllipseRender,
                  {1},
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EllipseRender) enable ellipse render = 1",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"RoundRectRender",
                  zeq::ZeqTrackOption_RoundRectRender,
                  RoundRect(),
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_RoundRectRender) enable round rect render = 1, "
                  "radius = 2.5",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"Param7",
                  zeq::ZeqTrackOption_VideoProcessorParam7,
                  {1},
                  true,
                  7,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  true,
                  1},
        GroupCase{"Param7DroppedWithoutProcessor",
                  zeq::ZeqTrackOption_VideoProcessorParam7,
                  {1},
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"Param8",
                  zeq::ZeqTrackOption_VideoProcessorParam8,
                  {1},
                  true,
                  8,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"Param8DroppedWithoutProcessor",
                  zeq::ZeqTrackOption_VideoProcessorParam8,
                  {1},
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"Param23",
                  zeq::ZeqTrackOption_VideoProcessorParam23,
                  {9, 8, 7},
                  true,
                  23,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"Param23WithoutProcessor",
                  zeq::ZeqTrackOption_VideoProcessorParam23,
                  {9, 8, 7},
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"ForceDataCallback",
                  zeq::ZeqTrackOption_ForceEnableDataCallback,
                  {1},
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_ForceEnableDataCallback) = 1",
                  false,
                  false,
                  true,
                  false,
                  1},
        GroupCase{"Rotation",
                  zeq::ZeqTrackOption_VideoRotation,
                  BytesOf<int32_t>(90),
                  true,
                  16,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoRotation) rotation = 90",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"RotationDroppedWithoutProcessor",
                  zeq::ZeqTrackOption_VideoRotation,
                  BytesOf<int32_t>(90),
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoRotation) rotation = 90",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"ResizeMethod",
                  zeq::ZeqTrackOption_VideoResizeMethod,
                  BytesOf<uint32_t>(3),
                  true,
                  17,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoResizeMethod) method = 3",
                  false,
                  false,
                  false,
                  false,
                  3},
        GroupCase{"ResizeMethodKeptWithoutProcessor",
                  zeq::ZeqTrackOption_VideoResizeMethod,
                  BytesOf<uint32_t>(3),
                  false,
                  -1,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoResizeMethod) method = 3",
                  false,
                  false,
                  false,
                  false,
                  3},
        // The engine has no immersive sharing: its refusal is the answer.
        GroupCase{"ImmersiveOverlapPos",
                  zeq::ZeqTrackOption_SetImmersiveOverlapPos,
                  kOverlap,
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  kodo::VYR_E_NOTIMPL,
                  "",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"ImmersiveShareEn",
                  zeq::ZeqTrackOption_SetImmersiveShareEn,
                  BytesOf<int32_t>(5),
                  true,
                  -1,
                  -1,
                  0,
                  {},
                  kodo::VYR_E_NOTIMPL,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SetImmersiveShareEn), enbale = 1",
                  false,
                  false,
                  false,
                  false,
                  1},
        GroupCase{"ImmersiveShareOff",
                  zeq::ZeqTrackOption_SetImmersiveShareEn,
                  BytesOf<int32_t>(0),
                  false,
                  -1,
                  0x10014,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SetImmersiveShareEn), enbale = 0",
                  false,
                  false,
                  false,
                  false,
                  1}),
    CaseName<GroupCase>);

TEST_F(CameraTrackOptions, TheResizeMethodReadsOneUntilSet)
{
    CZeqLocalVideoTrack* track = Make(false);
    EXPECT_EQ(track->ReadOptionMembers().uVideoResizeMethod, 1u);
}

TEST_F(CameraTrackOptions, ImmersiveOptionsWithoutAChannelAnswerNothingDone)
{
    CZeqLocalVideoTrack* track = Make(false);
    Bytes overlap = kOverlap;
    int32_t enable = 1;
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SetImmersiveOverlapPos, overlap.data(), 28), ZEQ_S_FALSE);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SetImmersiveShareEn, &enable, 4), ZEQ_S_FALSE);
    EXPECT_TRUE(capture.Lines().empty());
}

// The processor's own answer comes back, a failure included.
TEST_F(CameraTrackOptions, Param23ReturnsTheProcessorsResult)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoProcessorParam23, nullptr, 4), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoProcessorParam23, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(Processor().options.at(23), Bytes{});
}

// Whatever the value, option 43 switches the camera's option 104 on.
TEST_F(CameraTrackOptions, Param7SwitchesTheCamerasOptionOnWhateverTheValue)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    ASSERT_NE(camera, nullptr);
    for (bool processor : {true, false}) {
        SCOPED_TRACE(processor);
        CZeqLocalVideoTrack* track = MakeWith(processor);
        zeq::CCaptureInstance* instance = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
            static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera);
        ASSERT_NE(instance, nullptr);
        uint8_t value = 0;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoProcessorParam7, &value, 1), ZEQ_S_OK);
        const std::optional<zeq::CCaptureInstance::CaptureOption> kept =
            instance->GetOption(static_cast<kodo::VyrCapEngineOption>(104));
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->uSize, 1u);
        EXPECT_EQ(kept->value[0], 1);
        EXPECT_FALSE(track->ReadOptionMembers().bVideoProcessorParam7);
        Drop(track);
    }
    camera->Release();
}

// The text is checked, not read: channel and camera take the track's own
// call id.
TEST_F(CameraTrackOptions, CidHandsTheTracksCallIdToChannelAndCamera)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    ASSERT_NE(camera, nullptr);
    CZeqLocalVideoTrack* track = Make();
    zeq::CCaptureInstance* instance = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
        static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera);
    ASSERT_NE(instance, nullptr);
    uint64_t identity = 77;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    Bytes text(128, 'c');
    const int cidSets = Channel().cidSets;

    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, text.data(), 0), kInvalidArg);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_Cid", ", Invalid argument, uSize = 0", track)));
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, text.data(), 128), kInvalidArg);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_Cid", ", Invalid argument, uSize = 128", track)));
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, nullptr, 0), kInvalidArg);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_Cid", ", Invalid argument, pValue = NULL", track)));
    EXPECT_EQ(Channel().cidSets, cidSets);
    EXPECT_NE(instance->m_uCallId, 77u);

    for (uint32_t size : {1u, 127u}) {
        capture.Clear();
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, text.data(), size), ZEQ_S_OK);
        EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVIdeoTrack::SetOption(ZeqTrackOption_Cid), pValue = " +
                                             zeqtest::Hex(text.data()) + ", uSize = " + std::to_string(size),
                                         track)));
    }
    EXPECT_EQ(Channel().cidSets, cidSets + 2);
    EXPECT_EQ(Channel().cid, 77u);
    EXPECT_EQ(instance->m_uCallId, 77u);
    // Without a channel the camera still takes it.
    CZeqLocalVideoTrack* bare = Make(false);
    ASSERT_EQ(bare->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    zeq::CCaptureInstance* second = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
        static_cast<kodo::IVyrVideoCapEngineSink*>(bare), camera);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_Cid, text.data(), 3), ZEQ_S_OK);
    EXPECT_EQ(second->m_uCallId, 77u);
    camera->Release();
}

} // namespace
