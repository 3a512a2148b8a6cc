// The camera track's option queries: refusals, defaults and where each
// answer comes from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackEffectsSupport.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeqtest::TestCameraTrack;
using Bytes = std::vector<uint8_t>;

struct SizedOption {
    int32_t option;
    const char* name;
    uint32_t size;
};

const SizedOption kSized[] = {{14, "ZeqTrackOption_VideoEncodeConfiguraion", 16},
                              {17, "ZeqTrackOption_VideoEncodeMaxCapability", 80},
                              {18, "ZeqTrackOption_VideoMultiStreamSubscribe", 488},
                              {20, "ZeqTrackOption_EnableHardwareVideoCapencoder", 1},
                              {25, "ZeqTrackOption_VideoStabilization", 1},
                              {28, "ZeqTrackOption_LandscapeForce", 1},
                              {29, "ZeqTrackOption_EnableCVO", 1},
                              {35, "ZeqTrackOption_EnableAdapFpsAdj", 1},
                              {42, "ZeqTrackOption_GetCaptureFormat", 32},
                              {48, "ZeqTrackOption_VideoZoomFactor", 4},
                              {50, "ZeqTrackOption_VideoFlashMode", 4},
                              {51, "ZeqTrackOption_VideoTorchMode", 4},
                              {54, "ZeqTrackOption_VideoExposureDuration", 24},
                              {55, "ZeqTrackOption_VideoExposureTargetBias", 12},
                              {56, "ZeqTrackOption_VideoExposureISO", 12},
                              {58, "ZeqTrackOption_VideoBoostingMode", 4},
                              {64, "ZeqTrackOption_EnableAdjustContrast", 1},
                              {65, "ZeqTrackOption_CameraStatus", 1},
                              {66, "ZeqTrackOption_CameraShutter", 8},
                              {67, "ZeqTrackOption_CameraRetried", 1},
                              {68, "ZeqTrackOption_CameraType", 4},
                              {69, "ZeqTrackOption_CaptureFailCount", 4},
                              {88, "ZeqTrackOption_CaptureStartAsync", 1},
                              {89, "ZeqTrackOption_SendingData", 1},
                              {92, "ZeqTrackOption_DynamicPerf", 4},
                              {94, "ZeqTrackOption_Bandwidth", 12},
                              {194, "ZeqTrackOption_VideoRotation", 4},
                              {195, "ZeqTrackOption_VideoResizeMethod", 4}};

class CameraTrackQueries : public zeqtest::CameraTrackEffectsTest {
protected:
    TestCameraTrack* MakeBare()
    {
        auto* t = new TestCameraTrack();
        t->AddRef();
        tracks.push_back(t);
        return t;
    }
    // The answer to a query into a buffer of `size` bytes first set to 0xEE.
    static ZEQRESULT Query(TestCameraTrack* t, int32_t option, uint32_t size, Bytes& out)
    {
        out.assign(size, 0xEE);
        return t->GetOption(static_cast<zeq::ZeqTrackOption>(option), out.data(), size);
    }
    static std::string Line(const char* name, const std::string& text, const void* t)
    {
        return zeqtest::ThisLine(std::string("CZeqLocalVideoTrack::GetOption(") + name + ")" + text, t);
    }
};

TEST_F(CameraTrackQueries, SizeThenPointerAreRefusedWithTheRequiredSize)
{
    TestCameraTrack* track = MakeCamera();
    for (const SizedOption& o : kSized) {
        Bytes out(o.size + 1, 0xEE);
        EXPECT_EQ(track->GetOption(static_cast<zeq::ZeqTrackOption>(o.option), nullptr, o.size + 1), ZEQ_E_INVALIDARG)
            << o.name;
        EXPECT_TRUE(capture.Has(Line(o.name, ", Invalid argument, uSize = " + std::to_string(o.size), track)))
            << o.name;
        EXPECT_EQ(
            track->GetOption(static_cast<zeq::ZeqTrackOption>(o.option), out.data(), o.size + 1), ZEQ_E_INVALIDARG);
        EXPECT_EQ(out, Bytes(o.size + 1, 0xEE)) << o.name << ": nothing written";
        const bool subscription = o.option == 18;
        EXPECT_EQ(track->GetOption(static_cast<zeq::ZeqTrackOption>(o.option), nullptr, o.size),
                  subscription ? ZEQ_E_POINTER : ZEQ_E_INVALIDARG)
            << o.name;
        EXPECT_TRUE(capture.Has(Line(
            o.name, subscription ? ", Invalid pointer, pValue = NULL" : ", Invalid argument, pValue = NULL", track)))
            << o.name;
    }
    for (int32_t option : {197, 198}) {
        EXPECT_EQ(track->GetOption(static_cast<zeq::ZeqTrackOption>(option), nullptr, 64), ZEQ_E_INVALIDARG);
    }
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, nullptr, 64), ZEQ_E_INVALIDARG);
    char text[8];
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, text, 0), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("ZeqTrackOption_MetricCommon", ", Invalid argument, uSize = 0", track)));
}

TEST_F(CameraTrackQueries, AConstructedTrackAnswersItsDefaults)
{
    TestCameraTrack* track = MakeBare();
    struct Row {
        int32_t option;
        Bytes expected;
    };
    const Row rows[] = {
        {195, {1, 0, 0, 0}}, {66, Bytes(8, 0xFF)}, {67, {0}},          {69, {0, 0, 0, 0}}, {89, {1}},         {88, {0}},
        {65, {0}},           {94, Bytes(12, 0)},   {42, Bytes(32, 0)}, {58, {0, 0, 0, 0}}, {68, {0, 0, 0, 0}}};
    for (const Row& row : rows) {
        Bytes out;
        EXPECT_EQ(Query(track, row.option, static_cast<uint32_t>(row.expected.size()), out), ZEQ_S_OK) << row.option;
        EXPECT_EQ(out, row.expected) << row.option;
    }
    char text[32];
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text), ZEQ_E_POINTER);
    for (int32_t option : {17, 18, 92}) {
        Bytes out;
        const uint32_t size = option == 17 ? 80 : option == 18 ? 488 : 4;
        EXPECT_EQ(Query(track, option, size, out), ZEQ_E_POINTER) << option;
        EXPECT_EQ(out, Bytes(size, 0xEE));
    }
    Bytes hardware;
    EXPECT_EQ(Query(track, 20, 1, hardware), ZEQ_E_POINTER);
    EXPECT_EQ(hardware, Bytes{0}) << "the stored flag stays in the caller's byte";
    EXPECT_TRUE(capture.Has(Line(
        "ZeqTrackOption_EnableHardwareVideoCapencoder", ", Invalid pointer, m_pVideoSourceChannel = NULL", track)));
}

TEST_F(CameraTrackQueries, AnswersFollowTheTrackAndTheEngine)
{
    TestCameraTrack* track = MakeCamera();
    EXPECT_EQ(track->OnNotifySourceBitrateInfo(100, 5000, 6000), 0);
    Bytes out;
    EXPECT_EQ(Query(track, 94, 12, out), ZEQ_S_OK);
    uint32_t words[3];
    std::memcpy(words, out.data(), sizeof words);
    EXPECT_EQ(words[0], 5000u);
    EXPECT_EQ(words[1], 100u);
    EXPECT_EQ(words[2], 6000u);

    EXPECT_EQ(Query(track, 14, 16, out), ZEQ_S_OK);
    zeq::_tagVideoEncodeConfiguration config{};
    std::memcpy(&config, out.data(), sizeof config);
    EXPECT_EQ(config.iMaxWidth, 1280u) << "as Init set it";

    track->SetState(zeq::ZeqTrackState_Live);
    EXPECT_EQ(Query(track, 65, 1, out), ZEQ_S_OK);
    EXPECT_EQ(out, Bytes{1});
    track->SetState(zeq::ZeqTrackState_Error);
    EXPECT_EQ(Query(track, 65, 1, out), ZEQ_S_OK);
    EXPECT_EQ(out, Bytes{0});
    track->SetState(zeq::ZeqTrackState_Stopped);

    EXPECT_EQ(Query(track, 20, 1, out), ZEQ_S_OK);
    EXPECT_EQ(out, Bytes{0}) << "the channel's hardware parameter as Init set it";
    EXPECT_EQ(Query(track, 92, 4, out), ZEQ_S_OK);
    EXPECT_EQ(out, (Bytes{2, 0, 0, 0})) << "the channel's own level";
    char metrics[256] = {};
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, metrics, sizeof metrics), ZEQ_S_OK);
    EXPECT_NE(metrics[0], 0);

    EXPECT_EQ(Query(track, 17, 80, out), ZEQ_S_OK);
    zeq::_tagVideoEncoderCapability capability{};
    std::memcpy(&capability, out.data(), sizeof capability);
    EXPECT_EQ(capability.ProfileLevelID, 0x42e01fu);
    EXPECT_EQ(capability.uMaxWidth, 1280u);
    EXPECT_EQ(capability.nNumVids, 1u);
    EXPECT_EQ(capability.bMAvatar, 0xEE) << "not written for the capability";
    EXPECT_EQ(capability.uTier, 0xEE);
    EXPECT_EQ(capability.maxDecodeRate, 0xEEEEEEEEEEEEEEEEull);

    // Without a camera the camera values are not written; nor is the
    // rotation the processor does not answer, nor the portrait texts
    // without an effect.
    for (const auto& row : {std::pair<int32_t, uint32_t>{48, 4},
                            {50, 4},
                            {51, 4},
                            {54, 24},
                            {55, 12},
                            {56, 12},
                            {194, 4},
                            {197, 64},
                            {198, 4}}) {
        EXPECT_EQ(Query(track, row.first, row.second, out), ZEQ_S_OK) << row.first;
        EXPECT_EQ(out, Bytes(row.second, 0xEE)) << row.first;
    }
}

TEST_F(CameraTrackQueries, SubscriptionCopiesWhatTheChannelHolds)
{
    TestCameraTrack* track = MakeCamera();
    auto* channel = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(Channel().channel));
    for (uint32_t count : {0u, 2u, 9u}) {
        zeq::_tagVideoSubscribeMultiStream asked{};
        asked.uNumbStreams = count;
        for (uint32_t k = 0; k < 6; ++k) {
            asked.stStreams[k].MaxFS = 100 + k;
            asked.stStreams[k].nNumVids = k == 1 ? 12 : 2;
            asked.stStreams[k].bMAvatar = 1;
            asked.stStreams[k].uMaxNumRef = 3;
            asked.stStreams[k].uTier = 7;
        }
        int64_t value = 0;
        ASSERT_EQ(channel->SetParams(22, value, &asked, sizeof asked), 0);
        Bytes out;
        ASSERT_EQ(Query(track, 18, 488, out), ZEQ_S_OK) << count;
        zeq::_tagVideoSubscribeMultiStream got;
        std::memcpy(&got, out.data(), sizeof got);
        const uint32_t held = count > 6 ? 6 : count;
        EXPECT_EQ(got.uNumbStreams, held);
        for (uint32_t k = 0; k < 6; ++k) {
            if (k < held) {
                EXPECT_EQ(got.stStreams[k].MaxFS, 100 + k);
                EXPECT_EQ(got.stStreams[k].nNumVids, k == 1 ? 8u : 2u) << "at most eight VIDs";
                EXPECT_EQ(got.stStreams[k].bMAvatar, 1);
                EXPECT_EQ(got.stStreams[k].uMaxNumRef, 3);
                EXPECT_EQ(got.stStreams[k].uTier, 0xEE) << "not copied";
                EXPECT_EQ(got.stStreams[k].uEngineFeedback, 0xEE) << "not copied";
            } else {
                EXPECT_EQ(got.stStreams[k].MaxFS, 0xEEEEEEEEu) << "untouched beyond the count";
            }
        }
    }
}

TEST_F(CameraTrackQueries, CameraValuesAndThePortraitFilter)
{
    TestCameraTrack* track = MakeCamera();
    zeq::CCaptureInstance* instance = AttachCamera(track);
    ASSERT_NE(instance, nullptr);
    uint32_t zoom = 3;
    ASSERT_EQ(instance->SetOption(static_cast<kodo::VyrCapEngineOption>(14), &zoom, sizeof zoom), ZEQ_S_OK);
    Bytes out;
    EXPECT_EQ(Query(track, 48, 4, out), ZEQ_S_OK);
    EXPECT_EQ(out, (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(Query(track, 50, 4, out), ZEQ_S_OK);
    EXPECT_EQ(out, Bytes(4, 0)) << "the camera's own value before any set";

    zeq::IZeqVideoEffect* effect = MakeEffect(3);
    ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
    Bytes version;
    EXPECT_EQ(Query(track, 197, 64, version), ZEQ_S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data())), kodo::testing::PortraitModelVersion());
    EXPECT_TRUE(capture.Has(
        Line("ZeqTrackOption_VBG_MODEL_VERSION", ", model version = " + kodo::testing::PortraitModelVersion(), track)));
    EXPECT_EQ(Query(track, 198, 4, out), ZEQ_S_OK);
    EXPECT_EQ(out, (Bytes{2, 0, 0, 0})) << "the system framework's filter";
}

TEST_F(CameraTrackQueries, OtherOptionsGoToTheVideoLayer)
{
    TestCameraTrack* track = MakeCamera();
    Bytes out;
    EXPECT_EQ(Query(track, zeq::ZeqTrackOption_VideoQuality, 4, out), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Query(track, zeq::ZeqTrackOption_VideoStrategy, 4, out), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Query(track, 49, 8, out), ZEQ_E_INVALIDARG) << "the focus point cannot be read";
    EXPECT_EQ(Query(track, zeq::ZeqTrackOption_Cid, 8, out), ZEQ_S_OK);
    EXPECT_EQ(out, Bytes(8, 0xEE));
    EXPECT_EQ(Query(track, zeq::ZeqTrackOption_RenderScalingMode, 4, out), ZEQ_S_OK);
}

} // namespace
