/*
 * Pushes moving pictures through a live track and checks that one key-frame event changes the next
 * encoded picture and not the one after it. The encoder's last access unit and key-frame counter
 * are read back, and the unit goes to a decoder that has seen no earlier picture, so a frame that
 * leans on its predecessors could not pass.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VideoFrameInputSupport.h"
#include "zeq/ZeqTrackEventRecords.h"

namespace {

using ExternalTrackKeyFrame = zeqtest::VideoFrameInputTest;

// A key-frame request on a live track makes the next pushed picture an IDR
// that a fresh decoder takes on its own.
TEST_F(ExternalTrackKeyFrame, NextPushedFrameIsAnIdrThatDecodesAlone)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    constexpr uint32_t kW = 64;
    constexpr uint32_t kH = 36;
    GoLive();
    for (uint32_t i = 0; i < 5; ++i) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, i);
        ASSERT_EQ(PushRaw(1, kW, kH, picture, 33 * i), ZEQ_S_OK);
    }
    EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().key) << "the encoder's own period is longer";
    // Taken after the five warm-up pictures, so that key frames from the start of the stream do
    // not count as an answer to the request.
    const uint64_t keyFramesBefore = kodo::testing::SourceEncoderCounts().keyFrames;

    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = true;
    // Width sits in the high half and height in the low one: 64 and 36 give 0x00400024.
    request.uResolutionIndex = (kW << 16) | kH;
    ASSERT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, sizeof request), ZEQ_S_OK);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 5);
    ASSERT_EQ(PushRaw(1, kW, kH, picture, 33 * 5), ZEQ_S_OK);
    const auto unit = kodo::testing::LastEncodedAccessUnit();
    EXPECT_TRUE(unit.key);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().keyFrames, keyFramesBefore + 1);

    std::vector<uint8_t> bytes = unit.bytes;
    zeqtest::H264Decoder decoder;
    uint8_t* planes[3];
    int width = 0;
    int height = 0;
    int stride = 0;
    ASSERT_TRUE(decoder.Decode(bytes, planes, width, height, stride));
    EXPECT_EQ(width, int(kW));
    EXPECT_EQ(height, int(kH));
    EXPECT_GT(zeqtest::LumaPsnr(picture.data(), planes[0], kW, kH, size_t(stride)), 30.0);

    // The request is taken once: the picture after it is no IDR again.
    picture = zeqtest::MovingI420(kW, kH, 6);
    ASSERT_EQ(PushRaw(1, kW, kH, picture, 33 * 6), ZEQ_S_OK);
    EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().key);
}

} // namespace
