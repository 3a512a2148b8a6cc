#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Eventually.h"
#include "ProcessDefaults.h"
#include "StillImageSupport.h"
#include "VideoFrameInputSupport.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "kodo/IVyrImageDecoder.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/image_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

// ---- the engine's decoder on its own ----

class VideoImageDecoder : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096), kodo::VYR_OK);
        ASSERT_EQ(KodoVyrCreateImageDecoder(&decoder, 0, 0), kodo::VYR_OK);
        ASSERT_NE(decoder, nullptr);
    }
    void TearDown() override
    {
        if (sample)
            sample->Release();
        decoder->Release();
        allocator->Release();
        EXPECT_EQ(kodo::testing::LiveImageDecoders(), 0);
    }
    // A BGRA sample of the size, its bytes all `fill`.
    void MakeSample(int64_t width, int64_t height, uint32_t rawType = 12, uint8_t fill = 0xEE)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = rawType;
        format.iWidth = width;
        format.iHeight = height;
        ASSERT_EQ(allocator->GetVideoSample(format, &sample, 0), kodo::VYR_OK);
        ASSERT_EQ(sample->SetFormat(format), kodo::VYR_OK);
        uint64_t length = 0;
        ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
        ASSERT_EQ(sample->GetDataLength(&length), kodo::VYR_OK);
        std::memset(data, fill, length);
        bytes = length;
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(data, data + bytes); }

    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    kodo::IVyrImageDecoder* decoder = nullptr;
    kodo::IVyrVideoSample* sample = nullptr;
    uint8_t* data = nullptr;
    size_t bytes = 0;
};

TEST_F(VideoImageDecoder, WritesThePngAsBlueGreenRedAlpha)
{
    constexpr uint32_t kW = 3;
    constexpr uint32_t kH = 2;
    std::vector<uint8_t> rgba(kW * kH * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 11 + 1);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // opaque, so that no colour is premultiplied
    const std::vector<uint8_t> png = zeqtest::PngOf(rgba, kW, kH);
    ASSERT_FALSE(png.empty());
    MakeSample(kW, kH);
    for (uint32_t rawType : {19u, 22u}) {
        std::memset(data, 0, bytes);
        ASSERT_EQ(decoder->Decode(rawType, png.data(), static_cast<uint32_t>(png.size()), sample), kodo::VYR_OK);
        uint64_t stride = 0;
        ASSERT_EQ(sample->GetPlaneStride(0, &stride), kodo::VYR_OK);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const uint8_t* px = data + y * stride + x * 4;
                const uint8_t* in = rgba.data() + (y * kW + x) * 4;
                EXPECT_EQ(px[0], in[2]);
                EXPECT_EQ(px[1], in[1]);
                EXPECT_EQ(px[2], in[0]);
                EXPECT_EQ(px[3], in[3]);
            }
    }
}

// What the decoder refuses leaves the sample as it was.
TEST_F(VideoImageDecoder, RefusalsLeaveTheSampleAlone)
{
    const std::vector<uint8_t> png = zeqtest::PngOf(zeqtest::SolidRgba(4, 4, 10, 20, 30), 4, 4);
    ASSERT_FALSE(png.empty());
    std::vector<uint8_t> notPng(png);
    notPng[1] = 'Q';
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        int64_t width;
        int64_t height;
        uint32_t sampleRawType;
    };
    const Case cases[] = {
        {"not PNG", &notPng, 4, 4, 12},   {"cut off", &truncated, 4, 4, 12},   {"wider sample", &png, 6, 4, 12},
        {"lower sample", &png, 4, 2, 12}, {"sample not BGRA", &png, 4, 4, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (sample)
            sample->Release();
        sample = nullptr;
        MakeSample(c.width, c.height, c.sampleRawType);
        const std::vector<uint8_t> before = Bytes();
        EXPECT_NE(decoder->Decode(19, c.bytes->data(), static_cast<uint32_t>(c.bytes->size()), sample), kodo::VYR_OK);
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_NE(decoder->Decode(19, nullptr, 10, sample), kodo::VYR_OK);
    EXPECT_NE(decoder->Decode(19, png.data(), static_cast<uint32_t>(png.size()), nullptr), kodo::VYR_OK);
}

TEST_F(VideoImageDecoder, CreationFailsWhenTheTestSaysSo)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    kodo::testing::FailNextImageDecoderCreations(1);
    kodo::IVyrImageDecoder* other = reinterpret_cast<kodo::IVyrImageDecoder*>(this);
    EXPECT_NE(KodoVyrCreateImageDecoder(&other, 0, 0), kodo::VYR_OK);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(KodoVyrCreateImageDecoder(&other, 0, 0), kodo::VYR_OK);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(kodo::testing::LiveImageDecoders(), 2);
    other->Release();
}

// ---- still images pushed into an external-input track ----

using VideoStillInput = zeqtest::VideoFrameInputTest;

constexpr uint32_t kSide = 32;

// The last frame the encoder produced, decoded after those before it: the
// mean of its luma.
double DecodedMeanLuma(zeqtest::H264Decoder& h264)
{
    std::vector<uint8_t> unit = kodo::testing::LastEncodedAccessUnit().bytes;
    uint8_t* planes[3] = {};
    int width = 0;
    int height = 0;
    int stride = 0;
    if (unit.empty() || !h264.Decode(unit, planes, width, height, stride) || !planes[0])
        return -1;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += planes[0][y * stride + x];
    return sum / (double(width) * height);
}

// Both still-image types are decoded into four-byte pictures that are shown
// and encoded; blue and red give the luma of blue and of red, so the
// channel got blue, green, red in that order.
TEST_F(VideoStillInput, StillImagesAreDecodedShownAndEncoded)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    bool on = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    GoLive();
    struct Case {
        int32_t rawType;
        uint8_t r, g, b;
        double luma; // BT.601 limited range
    };
    const Case cases[] = {{19, 0, 0, 255, 16 + 0.098 * 255}, {22, 255, 0, 0, 16 + 0.257 * 255}};
    uint64_t ms = 0;
    zeqtest::H264Decoder h264;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawType);
        std::vector<uint8_t> png = zeqtest::PngOf(zeqtest::SolidRgba(kSide, kSide, c.r, c.g, c.b), kSide, kSide);
        ASSERT_FALSE(png.empty());
        ASSERT_EQ(PushRaw(c.rawType, kSide, kSide, png, ms += 33), ZEQ_S_OK);
        const auto renderers = kodo::testing::LiveRenderers();
        ASSERT_EQ(renderers.size(), 1u);
        EXPECT_EQ(renderers[0].lastRawType, 12u);
        EXPECT_EQ(renderers[0].lastWidth, int64_t(kSide));
        EXPECT_EQ(renderers[0].lastHeight, int64_t(kSide));
        EXPECT_NEAR(DecodedMeanLuma(h264), c.luma, 4.0);
    }
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 2u);
    EXPECT_EQ(kodo::testing::LiveImageDecoders(), 0);
}

// A still image the engine cannot decode, or one the engine has no decoder
// for, is refused: nothing is shown or sent and no decoder stays behind.
TEST_F(VideoStillInput, UndecodableStillImagesAreRefused)
{
    bool on = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    GoLive();
    const std::vector<uint8_t> png = zeqtest::PngOf(zeqtest::SolidRgba(kSide, kSide, 1, 2, 3), kSide, kSide);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t width;
        bool noDecoder;
        const char* line;
    };
    const Case cases[] = {
        {"not PNG", std::vector<uint8_t>(100, 7), kSide, false,
         "CZeqLocalVideoExternalTrack::InputMediaData, Decode fail, ret = -3"},
        {"other size", png, kSide * 2, false, "CZeqLocalVideoExternalTrack::InputMediaData, Decode fail, ret = -3"},
        {"no decoder", png, kSide, true,
         "CZeqLocalVideoExternalTrack::InputMediaData, don't support PNG for this platform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        kodo::testing::FailNextImageDecoderCreations(c.noDecoder ? 1 : 0);
        std::vector<uint8_t> bytes = c.bytes;
        EXPECT_EQ(PushRaw(19, c.width, kSide, bytes), ZEQ_E_FAIL);
        EXPECT_TRUE(capture.Contains(c.line)) << c.line;
        EXPECT_EQ(kodo::testing::LiveImageDecoders(), 0);
    }
    EXPECT_EQ(kodo::testing::LiveRenderers()[0].framesTotal, 0u);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);
    EXPECT_TRUE(transport.rtp.empty());
}

// The first frame after the start of sending is the key frame the start
// asked for: the track hears of one request and one key frame sent.
TEST_F(VideoStillInput, RequestedKeyFrameIsReported)
{
    GoLive();
    auto* concrete = static_cast<zeq::CZeqLocalVideoExternalTrack*>(track);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(64, 64, frame);
        ASSERT_EQ(PushRaw(1, 64, 64, picture, frame * 33), ZEQ_S_OK);
    }
    EXPECT_TRUE(zeqtest::Eventually([&] { return concrete->ReadSendStatistics().dwIDRSentNum == 1; }));
    EXPECT_EQ(concrete->ReadSendStatistics().dwIDRReqNum, 1u);
    EXPECT_EQ(concrete->ReadSendStatistics().dwIDRSentNum, 1u);
}

// After the last ZeqUninit no sample allocator is left: a raw frame is
// refused before anything is allocated; encoded frames need none.
TEST_F(VideoStillInput, NoSampleAllocatorAfterTheLastUninit)
{
    GoLive();
    ASSERT_EQ(ZeqUninit(), ZEQ_S_OK);
    std::vector<uint8_t> picture = zeqtest::MovingI420(64, 64, 0);
    const ZEQRESULT result = PushRaw(1, 64, 64, picture);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    EXPECT_EQ(result, ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqLocalVideoExternalTrack::InputMediaData, Invalid video sample allocator"));
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);
}

} // namespace
