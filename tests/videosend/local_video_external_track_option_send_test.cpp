#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VideoFrameInputSupport.h"
#include "kodo/testing.h"

namespace {

using ExternalTrackSendOptions = zeqtest::VideoFrameInputTest;

constexpr uint32_t kSide = 64;

// With sending switched off both forms answer 0x46000001 before any other
// check, without a line.
TEST_F(ExternalTrackSendOptions, SendingSwitchedOffComesFirst)
{
    uint8_t off = 0;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    capture.Clear();
    EXPECT_EQ(inputter->InputMediaData(nullptr), ZEQ_S_FALSE);
    EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, nullptr, nullptr, 0), ZEQ_S_FALSE);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kSide, kSide, 0);
    EXPECT_EQ(PushRaw(1, kSide, kSide, picture), ZEQ_S_FALSE);
    EXPECT_TRUE(capture.Lines().empty());
}

// Switching sending off while live stops the packets; switching it on
// starts them again, with a key frame.
TEST_F(ExternalTrackSendOptions, SendingOffAndOnWhileLive)
{
    GoLive();
    uint64_t ms = 0;
    auto push = [&](uint32_t frame) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kSide, kSide, frame);
        return PushRaw(1, kSide, kSide, picture, ms += 33);
    };
    ASSERT_EQ(push(0), ZEQ_S_OK);
    const size_t packets = transport.rtp.size();
    ASSERT_GT(packets, 0u);
    uint8_t off = 0;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    EXPECT_EQ(push(1), ZEQ_S_FALSE);
    EXPECT_EQ(transport.rtp.size(), packets);
    uint8_t on = 1;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &on, 1), ZEQ_S_OK);
    ASSERT_EQ(push(2), ZEQ_S_OK);
    EXPECT_GT(transport.rtp.size(), packets);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().keyFrames, 2u);
}

// An IDR period of 10 makes every tenth pushed frame a key frame.
TEST_F(ExternalTrackSendOptions, IdrPeriodReachesTheEncoder)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    GoLive();
    uint32_t period = 10;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &period, sizeof period), ZEQ_S_OK);
    std::vector<uint32_t> keys;
    for (uint32_t frame = 0; frame < 30; ++frame) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kSide, kSide, frame);
        ASSERT_EQ(PushRaw(1, kSide, kSide, picture, frame * 33), ZEQ_S_OK);
        if (kodo::testing::LastEncodedAccessUnit().key)
            keys.push_back(frame);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 10, 20}));
}

// The session sets the payload size when it adds the track, and the
// channel's metrics tell what was encoded.
TEST_F(ExternalTrackSendOptions, PayloadSizeFromTheSessionAndMetrics)
{
    GoLive();
    const auto channels = kodo::testing::SourceChannels();
    ASSERT_FALSE(channels.empty());
    ASSERT_EQ(channels.back().params.count(19), 1u);
    EXPECT_GT(channels.back().params.at(19).value, 0);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kSide, kSide, frame);
        ASSERT_EQ(PushRaw(1, kSide, kSide, picture, frame * 33), ZEQ_S_OK);
    }
    char text[128] = {};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text), ZEQ_S_OK);
    const std::string metrics = text;
    EXPECT_EQ(metrics.rfind("frames encoded=3,dropped=0,key=1,bytes=", 0), 0u) << metrics;
    EXPECT_NE(metrics.find(",size=64x64"), std::string::npos) << metrics;
    uint32_t level = 0;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_DynamicPerf, &level, sizeof level), ZEQ_S_OK);
    EXPECT_EQ(level, 2u);
}

} // namespace
