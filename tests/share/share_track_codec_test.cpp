#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "ZeqVideoCodec.h"

namespace {

using zeqtest::ShareTrackHarness;
using ShareTrackCodec = zeqtest::ShareTrackTest;

zeq::IZeqMediaCodec* MakeCodec(zeq::ZeqCodecType type)
{
    static const char kName[] = "codec";
    auto* codec = new zeq::CZeqVideoCodec(zeq::ZeqVideoCodecStruct{type, kName, 5, 96, 90000});
    codec->AddRef();
    return codec;
}

zeq::ZeqCodecType TypeOf(zeq::IZeqMediaCodec* codec)
{
    zeq::ZeqCodecType type{};
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    return type;
}

TEST_F(ShareTrackCodec, SetCodecConfiguresOneLayer)
{
    struct Case {
        zeq::ZeqCodecType type;
        uint32_t layerCodec;
    };
    for (const Case& c :
         {Case{zeq::ZeqCodecType_H264, 0}, Case{zeq::ZeqCodecType_Video1, 1}, Case{zeq::ZeqCodecType_AV1, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ShareTrackHarness* t = MakeWired();
        zeq::IZeqMediaCodec* codec = MakeCodec(c.type);
        EXPECT_EQ(t->SetCodec(codec), ZEQ_S_OK);
        EXPECT_EQ(t->Codec(), codec);
        EXPECT_EQ(channel.Calls(),
                  (std::vector<std::string>{"SetParams(15)", "GetConfigParams", "SetConfigParams", "SetParams(27)"}));
        const auto params = channel.Params();
        EXPECT_EQ(params[0].value, static_cast<int64_t>(c.type));
        EXPECT_EQ(params[1].value, static_cast<int64_t>(c.layerCodec));
        EXPECT_EQ(channel.config.uNumLayers, 1u);
        EXPECT_EQ(channel.config.stLayers[0].uCodecType, c.layerCodec);
        EXPECT_EQ(channel.config.stLayers[0].uWidth, 1280u);
        EXPECT_EQ(channel.config.stLayers[0].uHeight, 720u);
        EXPECT_EQ(channel.config.stLayers[0].fMaxFrameRate, 30.0f);
        EXPECT_EQ(channel.config.stLayers[0].uBitrate, 1400000u);
        EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::SetCodec begin,[ScreenShare][share]", t));
        EXPECT_TRUE(HasLine(
            "CZeqLocalVideoTrackBase::SetCodec end, wCodecType=" + std::to_string(c.type) + ",[ScreenShare][share]",
            t));
        codec->Release();
        Drop(t);
        channel.Clear();
    }
}

TEST_F(ShareTrackCodec, SetCodecFailures)
{
    ShareTrackHarness* bare = Make();
    EXPECT_EQ(bare->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    zeq::IZeqMediaCodec* codec = MakeCodec(zeq::ZeqCodecType_H264);
    // Without a channel the codec is kept all the same.
    EXPECT_EQ(bare->SetCodec(codec), ZEQ_E_POINTER);
    EXPECT_EQ(bare->Codec(), codec);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::SetCodec, Invalid pointer, m_pVideoSourceChannel = NULL", bare));
    // A channel refusing the codec type: returned, nothing configured, and
    // the track holds the codec it had (none here).
    ShareTrackHarness* t = MakeWired();
    channel.answer = 31;
    EXPECT_EQ(t->SetCodec(codec), 31);
    EXPECT_EQ(t->Codec(), nullptr);
    EXPECT_EQ(channel.Calls(), (std::vector<std::string>{"SetParams(15)"}));
    codec->Release();
}

TEST_F(ShareTrackCodec, DefaultCodecAndLayers)
{
    ShareTrackHarness* t = MakeWired();
    EXPECT_EQ(t->CreateDefaultVideoCodec(), ZEQ_S_OK);
    ASSERT_NE(t->Codec(), nullptr);
    EXPECT_EQ(TypeOf(t->Codec()), zeq::ZeqCodecType_H264);
    t->SetFps(12);
    kodo::st_VyrSourceConfigParams config{};
    EXPECT_EQ(t->GetDefaultSourceConfig(config), ZEQ_S_OK);
    EXPECT_EQ(config.uNumLayers, 1u);
    EXPECT_EQ(config.stLayers[0].uCodecType, 0u);
    EXPECT_EQ(config.stLayers[0].uWidth, 1920u);
    EXPECT_EQ(config.stLayers[0].uHeight, 1080u);
    EXPECT_EQ(config.stLayers[0].fMaxFrameRate, 12.0f);
    EXPECT_EQ(config.stLayers[0].uBitrate, 1400000u);
    // The layer form's layers stay behind the count.
    EXPECT_EQ(config.stLayers[3].uWidth, 1280u);
    EXPECT_EQ(config.stLayers[3].uHeight, 720u);
    EXPECT_EQ(config.stLayers[1].uCodecType, 1u);
    EXPECT_EQ(config.stLayers[1].fMaxFrameRate, 12.0f);
    // The layer's own forms.
    kodo::st_VyrSourceConfigParams layerConfig{};
    EXPECT_EQ(t->CZeqLocalVideoTrackBase::GetDefaultSourceConfig(layerConfig), ZEQ_S_OK);
    EXPECT_EQ(layerConfig.uNumLayers, 4u);
    EXPECT_EQ(layerConfig.stLayers[0].uWidth, 160u);
    EXPECT_EQ(layerConfig.stLayers[3].fMaxFrameRate, 30.0f);
    EXPECT_EQ(t->CZeqLocalVideoTrackBase::CreateDefaultVideoCodec(), ZEQ_S_OK);
    EXPECT_EQ(TypeOf(t->Codec()), zeq::ZeqCodecType_Video1);
}

} // namespace
