#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "corekit/device_model_testing.h"
#include "fakes/FakeVideoEngine.h"
#include "fakes/RecordingCameraEngine.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackOptions = zeqtest::ShareTrackTest;

const std::string kPrefix = "CZeqLocalScreenShareTrackNew::SetOption(";

std::vector<uint8_t> Bytes(int32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// One row per option that ends as one source-channel parameter.
struct ParamCase {
    const char* name;
    zeq::ZeqTrackOption option;
    std::vector<uint8_t> value; // the bytes given (their count is the size)
    ZEQRESULT withoutChannel;   // the answer before the channel exists
    int32_t param;              // -1: none is set
    int64_t paramValue;
    std::vector<uint8_t> paramData;
    bool refusalReturned;
    std::string failureText;                      // the refusal's line after the prefix, "" when none
    std::function<bool(ShareTrackHarness*)> kept; // what the track keeps afterwards
};

const std::vector<ParamCase> kParamCases = {
    {"ZeqTrackOption_EnableAV1",
     zeq::ZeqTrackOption_EnableAV1,
     {1},
     ZEQ_S_OK,
     0x33,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1, ulValue, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->EnableAV1(); }},
    {"ZeqTrackOption_DisableAV1Encode",
     zeq::ZeqTrackOption_DisableAV1Encode,
     {1},
     ZEQ_S_OK,
     0x40,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DISABLE_AV1_ENCODE, ulValue, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->DisableAV1Encode(); }},
    {"ZeqTrackOption_DisableAV1EncodeInNormalShare",
     zeq::ZeqTrackOption_DisableAV1EncodeInNormalShare,
     {1},
     ZEQ_S_OK,
     0x34,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_DISABLE_AV1_ENCODE_IN_NORMAL_SHARE, ulValue, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->DisableAV1EncodeInNormalShare(); }},
    {"ZeqTrackOption_EnableAV1RGBEncoding",
     zeq::ZeqTrackOption_EnableAV1RGBEncoding,
     {1},
     ZEQ_S_OK,
     0x10015,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1_RGB_ENCODING, ulValue, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->AV1RGBEncoding(); }},
    {"ZeqTrackOption_MaxPayloadSize",
     zeq::ZeqTrackOption_MaxPayloadSize,
     Bytes(1200),
     ZEQ_E_POINTER,
     0x13,
     1200,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_MAX_PAYLOAD_SIZE, uMaxPayloadSize, NULL, 0) return ",
     [](ShareTrackHarness*) { return true; }},
    // The channel's refusals of these reach the caller.
    {"ZeqTrackOption_SetNewShareDpcStatus", zeq::ZeqTrackOption_SetNewShareDpcStatus, Bytes(3), ZEQ_E_NOTINIT, 0x10017,
     0, Bytes(3), true, "", [](ShareTrackHarness*) { return true; }},
    {"ZeqTrackOption_EnableAutoContentTypeDetect",
     zeq::ZeqTrackOption_EnableAutoContentTypeDetect,
     {1},
     ZEQ_E_POINTER,
     0x24,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_CONTENT_DETECT, lEnableAutoContentTypeDetect, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->AutoContentTypeDetect(); }},
    {"ZeqTrackOption_UsingAIContentDetect",
     zeq::ZeqTrackOption_UsingAIContentDetect,
     {1},
     ZEQ_E_POINTER,
     0x38,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_CONTENT_DETECT_BY_AI, lUsingAIContentDetect, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->AIContentDetect(); }},
    {"ZeqTrackOption_UsingAIOCR",
     zeq::ZeqTrackOption_UsingAIOCR,
     {1},
     ZEQ_E_POINTER,
     0x41,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_OCR_BY_AI, lUsingAIOCR, NULL, 0) return ",
     [](ShareTrackHarness* t) { return t->AIOCR(); }},
    {"ZeqTrackOption_TemporalLayerNum", zeq::ZeqTrackOption_TemporalLayerNum, Bytes(2), ZEQ_S_OK, 0x26, 0, Bytes(2),
     true, "", [](ShareTrackHarness* t) { return t->TemporalLayerNum() == 2; }},
    {"ZeqTrackOption_AV1_ENCODER_SPEED", zeq::ZeqTrackOption_AV1_ENCODER_SPEED, Bytes(6), ZEQ_S_OK, 0x28, 0, Bytes(6),
     true, "", [](ShareTrackHarness* t) { return t->AV1EncoderSpeed() == 6; }},
    {"ZeqTrackOption_EnableHighFidelityHfpsShare",
     zeq::ZeqTrackOption_EnableHighFidelityHfpsShare,
     {1},
     ZEQ_S_OK,
     0x37,
     1,
     {},
     true,
     ", m_pVideoSourceChannel->SetParams(VYR_HIGH_FIDELITY_HFPS, lEnableHighFidelityHfps, NULL, 0) return ",
     [](ShareTrackHarness*) { return true; }},
};

TEST_F(ShareTrackOptions, ParameterOptionsAsOneTable)
{
    for (const ParamCase& c : kParamCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = kPrefix + c.name + ")";
        const uint32_t size = static_cast<uint32_t>(c.value.size());
        std::vector<uint8_t> value = c.value;

        // The checks name the size the option needs.
        ShareTrackHarness* bare = Make();
        EXPECT_EQ(bare->SetOption(c.option, value.data(), size + 1), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(prefix + ", Invalid argument, uSize = " + std::to_string(size), bare));
        EXPECT_EQ(bare->SetOption(c.option, nullptr, size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(prefix + ", Invalid argument, pValue = NULL", bare));
        // Without a channel.
        EXPECT_EQ(bare->SetOption(c.option, value.data(), size), c.withoutChannel);
        Drop(bare);

        // With the channel: the parameter, then a refusal.
        ShareTrackHarness* t = MakeWired();
        EXPECT_EQ(t->SetOption(c.option, value.data(), size), ZEQ_S_OK);
        const auto params = channel.Params();
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0].id, c.param);
        EXPECT_EQ(params[0].value, c.paramValue);
        EXPECT_EQ(params[0].data, c.paramData);
        EXPECT_TRUE(c.kept(t));
        channel.Clear();
        channel.answer = 55;
        value[0] = static_cast<uint8_t>(value[0] + 1); // a new value, so that every option sends it
        const ZEQRESULT refused = t->SetOption(c.option, value.data(), size);
        EXPECT_EQ(refused, c.refusalReturned ? 55 : ZEQ_S_OK);
        EXPECT_TRUE(c.kept(t)) << "a refused value is not kept";
        if (!c.failureText.empty()) {
            EXPECT_TRUE(HasLine(prefix + c.failureText + "55", t));
        }
        channel.answer = 0;
        channel.Clear();
        engine.Clear();
        Drop(t);
    }
}

TEST_F(ShareTrackOptions, StoredBeforeTheChannel)
{
    ShareTrackHarness* t = Make();
    uint8_t on = 1;
    int32_t speed = 4;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &on, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_EnableAutoContentTypeDetect), Invalid pointer, "
                                  "m_pVideoSourceChannel = NULL",
                        t));
    EXPECT_TRUE(t->AutoContentTypeDetect());
    EXPECT_TRUE(
        capture.Has(ThisLine("[CheckPoint][ScreenShare]" + kPrefix +
                                 "ZeqTrackOption_EnableAutoContentTypeDetect), m_bEnableAutoContentTypeDetect=1",
                             t)));
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AV1_ENCODER_SPEED, &speed, 4), ZEQ_S_OK);
    EXPECT_EQ(t->AV1EncoderSpeed(), 4);
    // Temporal layers are not kept without a channel.
    int32_t layers = 3;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &layers, 4), ZEQ_S_OK);
    EXPECT_EQ(t->TemporalLayerNum(), 0);
    // Then the channel: the same speed is not sent again, the same layer
    // count and 0 set nothing.
    t->PlaceSourceChannel(&channel);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_AV1_ENCODER_SPEED, &speed, 4), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &layers, 4), ZEQ_S_OK);
    EXPECT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &layers, 4), ZEQ_S_OK);
    int32_t none = 0;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_TemporalLayerNum, &none, 4), ZEQ_S_OK);
    EXPECT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(t->TemporalLayerNum(), 3);
    // Detection switched off with the channel: state 3 and the flag 0.
    t->SetAutoDetectionState(1);
    uint8_t off = 0;
    channel.Clear();
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &off, 1), ZEQ_S_OK);
    EXPECT_EQ(t->DetectionState(), 3);
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].value, 0);
}

TEST_F(ShareTrackOptions, EncodeConfigurationReachesTheEncodeControl)
{
    ShareTrackHarness* t = MakeWired();
    t->SetSourceSize(1920, 1080);
    zeq::_tagVideoEncodeConfiguration config{1280, 720, 2, 29.9f};
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, 16), ZEQ_S_OK);
    EXPECT_EQ(t->DownSampleMaxHeight(), 720);
    EXPECT_EQ(t->FpsMax(), 29);
    const auto params = channel.Params();
    std::vector<int32_t> ids;
    for (const auto& p : params)
        ids.push_back(p.id);
    // The height, then the encode control's source information.
    EXPECT_EQ(ids, (std::vector<int32_t>{0x10002, 29, 0x10002, 7}));
    zeq::_tagShareSourceInfoQuery source{};
    ASSERT_EQ(params.back().data.size(), sizeof source);
    std::memcpy(&source, params.back().data.data(), sizeof source);
    EXPECT_EQ(source.sourceType, 3u);
    EXPECT_EQ(source.width, 1920);
    EXPECT_EQ(source.height, 1080);
    EXPECT_EQ(source.fps, 29.0f);
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_VideoEncodeConfiguraion), video encode configuration changed to: "
                                  "maxWidth=1280,maxHeight=720,maxFPS=29.9,spacialLayer=2,[ScreenShare]",
                        t));
    // The same height is not sent again.
    channel.Clear();
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, 16), ZEQ_S_OK);
    EXPECT_TRUE(channel.Params().empty());
    // Without a channel.
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, 16), ZEQ_E_POINTER);
}

TEST_F(ShareTrackOptions, EncoderCapabilityThroughTheLayer)
{
    ShareTrackHarness* t = MakeWired();
    t->SetSourceSize(1920, 1080);
    channel.sourceInfo = {0, 1920, 1080, 5.0f};
    zeq::_tagVideoEncoderCapability capability{};
    capability.MaxFS = 8160;
    capability.uMaxWidth = 1920;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 0x14);
    EXPECT_EQ(channel.Params()[0].data.size(), 80u);
    EXPECT_EQ(t->EncodeMaxCapability().MaxFS, 8160u);
    EXPECT_EQ(engine.Calls().size(), 2u); // the limits after the layer accepted it
    engine.Clear();
    channel.answer = 9;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), 9);
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 79), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_VideoEncodeMaxCapability), Invalid argument, uSize = 80", t));
}

TEST_F(ShareTrackOptions, StreamSubscription)
{
    ShareTrackHarness* t = MakeWired();
    zeq::_tagVideoSubscribeMultiStream streams{};
    for (uint32_t bad : {0u, 5u}) {
        SCOPED_TRACE(bad);
        streams.uNumbStreams = bad;
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &streams, 488), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(kPrefix +
                                "ZeqTrackOption_VideoMultiStreamSubscribe) Invalid arguments, "
                                "pVideoSubscribeMulStr->uNumbStreams = " +
                                std::to_string(bad) + ",[ScreenShare][share]",
                            t));
    }
    EXPECT_TRUE(channel.Params().empty());
    EXPECT_TRUE(engine.Calls().empty());
    // Two streams, no simulcast: only the first is sent, the count stays.
    streams.uNumbStreams = 2;
    streams.stStreams[0].MaxFS = 3600;
    streams.stStreams[0].uEngineFeedback = 9;
    streams.stStreams[1].MaxFS = 900;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &streams, 488), ZEQ_S_OK);
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 0x16);
    zeq::_tagVideoSubscribeMultiStream sent{};
    ASSERT_EQ(channel.Params()[0].data.size(), sizeof sent);
    std::memcpy(&sent, channel.Params()[0].data.data(), sizeof sent);
    EXPECT_EQ(sent.uNumbStreams, 2u);
    EXPECT_EQ(sent.stStreams[0].MaxFS, 3600u);
    EXPECT_EQ(sent.stStreams[0].uEngineFeedback, 0);
    EXPECT_EQ(sent.stStreams[1].MaxFS, 0u);
    EXPECT_EQ(t->SavedSubscription().uNumbStreams, 1u);
    // The answer bytes come back into the application's record.
    EXPECT_EQ(streams.stStreams[0].uEngineFeedback, 0);
    // Without a channel.
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &streams, 488), ZEQ_E_POINTER);
}

TEST_F(ShareTrackOptions, HardwareEncoderExclusions)
{
    struct Case {
        const char* name;
        const char* model;
        int shareType;
        bool detect;
        zeq::ZeqContentType content;
        uint8_t after;
        const char* line;
    };
    const Case cases[] = {
        {"black-listed machine sharing a window", "20XW ThinkPad X1 Carbon 7th", 4, true, zeq::ZeqContentType_Video, 0,
         ") disableHardWareEncoder : device model in black list,[ScreenShare]"},
        {"black-listed machine sharing a screen", "ThinkPad X1 Carbon", 2, true, zeq::ZeqContentType_Video, 1, ""},
        {"text without detection", "Other", 4, false, zeq::ZeqContentType_Text, 0,
         ") disableHardWareEncoder : for text sharing,[ScreenShare]"},
        {"text with detection", "Other", 4, true, zeq::ZeqContentType_Text, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corekit::testing::SetDeviceModel(c.model);
        engine.shareType = c.shareType;
        ShareTrackHarness* t = MakeWired();
        t->SetAutoContentTypeDetect(c.detect);
        t->SetContentType(c.content);
        uint8_t byte = 1;
        EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &byte, 1), ZEQ_S_OK);
        EXPECT_EQ(byte, c.after);
        if (*c.line) {
            EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_EnableHardwareVideoCapencoder" + c.line, t));
        }
        EXPECT_TRUE(capture.Has(
            ThisLine("[CheckPoint][ScreenShare]" + kPrefix +
                         "ZeqTrackOption_EnableHardwareVideoCapencoder), hardware encode=" + std::to_string(c.after),
                     t)));
        ASSERT_EQ(channel.Params().size(), 1u);
        EXPECT_EQ(channel.Params()[0].id, 30);
        EXPECT_EQ(t->HardwareAccelerator(), false); // the stand-in has no hardware encoder
        Drop(t);
        channel.Clear();
        engine.Clear();
    }
}

// The layer keeps the request only when the engine has a hardware encoder.
class HardwareEncoderHook : public zeq::CZeqKodoHook {
public:
    bool KodoVyrCheckHardwareAcceleratorSupportH264() override { return true; }
};

TEST_F(ShareTrackOptions, HardwareEncoderStoredWhenTheEngineHasOne)
{
    zeq::setKodoHook(new HardwareEncoderHook());
    ShareTrackHarness* t = MakeWired();
    t->SetContentType(zeq::ZeqContentType_Video);
    uint8_t byte = 1;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &byte, 1), ZEQ_S_OK);
    EXPECT_TRUE(t->HardwareAccelerator());
    EXPECT_EQ(channel.Params()[0].value, 1);
    // The layer's checks.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &byte, 2), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder), Invalid "
                        "argument, uSize = 1",
                        t));
    Drop(t);
    zeq::setKodoHook(new zeq::CZeqKodoHook());
}

TEST_F(ShareTrackOptions, LandscapeForceAndOrientation)
{
    ShareTrackHarness* t = MakeWired();
    zeqtest::FakeVideoProcessing processor;
    processor.answer = 21;
    t->PlaceVideoProcessor(&processor);
    uint8_t on = 1;
    // The layer's processing object refuses: the flag stays off, and the
    // channel is told the flag as it stands.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_LandscapeForce, &on, 1), 21);
    EXPECT_FALSE(t->LandscapeForce());
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 0x1d);
    EXPECT_EQ(channel.Params()[0].data, std::vector<uint8_t>{0});
    EXPECT_TRUE(
        HasLine("CZeqLocalVideoTrackBase::SetOption(ZeqTrackOption_LandscapeForce) = 1,[ScreenShare][share]", t));

    zeqtest::RecordingCameraEngine camera;
    t->PlaceCameraEngine(&camera);
    channel.Clear();
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableCVO, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(t->CVO());
    EXPECT_EQ(channel.Params()[0].id, 0x1f);
    EXPECT_EQ(camera.options, (std::vector<std::string>{"SetOption(2,1,1)"}));
    camera.answer = 13;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableCVO, &on, 1), 13);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption_EnableCVO, "
                        "m_pVideoCapEngine->SetOption(VYR_CAPENGINE_OPTION_ENABLE_CVO, (void *)&m_bEnableCVO, "
                        "sizeof(m_bEnableCVO)) return 13",
                        t));
    // The layer's refusal keeps the camera out of it.
    camera.options.clear();
    channel.answer = 8;
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_EnableCVO, &on, 1), 8);
    EXPECT_TRUE(camera.options.empty());
    channel.answer = 0;
    t->DropVideoProcessor();
    EXPECT_EQ(processor.refs, 0u);
}

TEST_F(ShareTrackOptions, ShareSpcFrameRateTable)
{
    ShareTrackHarness* t = MakeWired();
    channel.answer = 4;
    zeq::_tagShareSpcFpsInfo info{3, nullptr};
    // The channel's refusal is the answer.
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigShareSpcFpsInfo, &info, 16), 4);
    ASSERT_EQ(channel.Params().size(), 1u);
    EXPECT_EQ(channel.Params()[0].id, 0x10011);
    zeq::_tagShareSpcFpsInfo sent{};
    std::memcpy(&sent, channel.Params()[0].data.data(), sizeof sent);
    EXPECT_EQ(sent.count, 3u);
    EXPECT_EQ(sent.entries, nullptr);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_ConfigShareSpcFpsInfo, set channel "
                        "params failed,[ScreenShare]",
                        t));
    // Entries are copied, not lent.
    channel.Clear();
    channel.answer = 0;
    uint8_t entries[40];
    for (int i = 0; i < 40; ++i)
        entries[i] = static_cast<uint8_t>(i);
    info = {2, entries};
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_ConfigShareSpcFpsInfo, &info, 16), ZEQ_S_OK);
    std::memcpy(&sent, channel.Params()[0].data.data(), sizeof sent);
    EXPECT_NE(sent.entries, entries);
    // Without a channel.
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_ConfigShareSpcFpsInfo, &info, 16), ZEQ_E_NOTINIT);
    EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_ConfigShareSpcFpsInfo, "
                        "m_pVideoSourceChannel is null,[ScreenShare]",
                        bare));
}

// Values the share track does not answer are the layers' below.
TEST_F(ShareTrackOptions, OtherValuesGoToTheLayerBelow)
{
    ShareTrackHarness* t = MakeWired();
    uint32_t value = 1;
    EXPECT_EQ(t->SetOption(static_cast<zeq::ZeqTrackOption>(13), &value, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(t->SetOption(static_cast<zeq::ZeqTrackOption>(99999), &value, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(channel.Params().empty());
}

} // namespace

namespace {

// Every value of the share track is answered by it (a refused null value
// writes the share track's line); 20, 28 and 29 are checked by the layer
// below, which the share track calls; 15 is that layer's alone; 13 and
// unknown values are the layers' further below.
TEST_F(ShareTrackOptions, DispatchOfTheShareTrackValues)
{
    const int own[] = {14,  17,  18,  21,  22,  23,  57,  90,  134, 135, 167, 168, 182, 183, 184, 187,
                       188, 189, 86,  136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 149, 150, 151,
                       152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 185, 186, 210};
    const int layer[] = {20, 28, 29, 15};
    ShareTrackHarness* t = MakeWired();
    auto refusedBy = [&](int value, const std::string& prefix) {
        capture.Clear();
        EXPECT_EQ(t->SetOption(static_cast<zeq::ZeqTrackOption>(value), nullptr, 0), ZEQ_E_INVALIDARG);
        return !LinesFrom(prefix).empty();
    };
    EXPECT_EQ(std::size(own) + std::size(layer), 51u);
    for (int value : own) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(refusedBy(value, "CZeqLocalScreenShareTrackNew::SetOption"));
    }
    for (int value : layer) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(refusedBy(value, "CZeqLocalVideoTrackBase::SetOption"));
    }
    for (int value : {13, 99999}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(refusedBy(value, "CZeqLocalScreenShareTrackNew::SetOption"));
        EXPECT_FALSE(refusedBy(value, "CZeqLocalVideoTrackBase::SetOption"));
    }
    // Only landscape forcing reaches the channel, also after the layer refused.
    const auto params = channel.Params();
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].id, 0x1d);
    EXPECT_TRUE(engine.Calls().empty());
}

} // namespace
