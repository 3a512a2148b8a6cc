// A share track of a real engine sends the generated desktop as H.264 RTP
// through its screen-share session's transport: one timestamp per frame,
// the marker on each frame's last packet, the share's payload type, no
// packet above the largest size, and pictures that decode at the encoded
// size, the first a key frame.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Eventually.h"
#include "ProcessDefaults.h"
#include "ShareSessionSupport.h"
#include "ShareSourceSupport.h"
#include "ScreenCaptureTestSupport.h"
#include "VideoFrameInputSupport.h"
#include "corekit/trace.h"
#include "deskcast/testing.h"
#include "fakes/RtpTestSupport.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/encoder_testing.h"
#include "kodo/testing.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace {

constexpr int kFrames = 12;
constexpr int32_t kWidth = zeqtest::kShareSessionWidth;
constexpr int32_t kHeight = zeqtest::kShareSessionHeight;
constexpr uint8_t kSessionH264PayloadType = 97; // the session's "H264"
constexpr uint32_t kMaxPacket = zeqtest::kShareSessionMaxPacket;

class ShareTrackSend : public zeqtest::ShareSessionTest {};

// How many of the access units decode; each decoded picture must be
// width x height.
int DecodedPictures(std::vector<std::vector<uint8_t>>& units, int expectedWidth, int expectedHeight)
{
    zeqtest::H264Decoder decoder;
    int pictures = 0;
    for (std::vector<uint8_t>& unit : units) {
        uint8_t* planes[3];
        int width = 0;
        int height = 0;
        int stride = 0;
        if (!decoder.Decode(unit, planes, width, height, stride))
            continue;
        ++pictures;
        EXPECT_EQ(width, expectedWidth);
        EXPECT_EQ(height, expectedHeight);
    }
    return pictures;
}

bool HasIdrSlice(const std::vector<uint8_t>& unit)
{
    for (size_t k = 0; k + 4 < unit.size(); ++k)
        if (unit[k] == 0 && unit[k + 1] == 0 && unit[k + 2] == 0 && unit[k + 3] == 1 && (unit[k + 4] & 0x1F) == 5)
            return true;
    return false;
}

TEST_F(ShareTrackSend, TheDesktopLeavesAsH264Rtp)
{
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    ASSERT_NE(EncodeOneLayer(), nullptr);
    for (int i = 0; i < kFrames; ++i)
        Step();
    const kodo::testing::EncoderCounts counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, static_cast<uint64_t>(kFrames));
    EXPECT_GE(counts.keyFrames, 1u);
    ASSERT_FALSE(transport.rtp.empty());

    zeqtest::H264Depacketizer depacketizer;
    std::set<uint8_t> payloadTypes;
    std::vector<uint32_t> timestamps;
    std::vector<bool> markers;
    for (const std::vector<uint8_t>& bytes : transport.rtp) {
        zeqtest::RtpPacketSeen packet;
        ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
        EXPECT_LE(bytes.size(), kMaxPacket);
        payloadTypes.insert(packet.payloadType);
        timestamps.push_back(packet.timestamp);
        markers.push_back(packet.marker);
        depacketizer.Add(packet);
    }
    EXPECT_EQ(payloadTypes, std::set<uint8_t>{kSessionH264PayloadType});
    // The marker closes each run of one timestamp, and only that.
    for (size_t i = 0; i < timestamps.size(); ++i) {
        const bool last = i + 1 == timestamps.size() || timestamps[i + 1] != timestamps[i];
        EXPECT_EQ(markers[i], last) << "packet " << i;
    }
    EXPECT_EQ(depacketizer.errors, 0);
    ASSERT_EQ(depacketizer.frames.size(), static_cast<size_t>(kFrames));
    const std::set<uint32_t> distinct(depacketizer.timestamps.begin(), depacketizer.timestamps.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kFrames)) << "one timestamp per frame";
    // The desktop's frames are 40 ms apart: 3600 ticks of the 90 kHz clock.
    for (size_t i = 1; i < depacketizer.timestamps.size(); ++i)
        EXPECT_EQ(depacketizer.timestamps[i] - depacketizer.timestamps[i - 1], 3600u) << i;
    EXPECT_TRUE(HasIdrSlice(depacketizer.frames[0])) << "the first frame is a key frame";

    EXPECT_EQ(DecodedPictures(depacketizer.frames, kWidth, kHeight), kFrames);
}

// A camera as the shared source: its frames (the stand-in camera's own
// thread, at the size the share asks of it) leave as the share's H.264
// stream and decode at the camera's size, the first a key frame.
TEST_F(ShareTrackSend, ASharedCameraLeavesAsH264AtItsSize)
{
    constexpr int32_t kCameraWidth = 1920;
    constexpr int32_t kCameraHeight = 1080;
    zeqtest::ScriptedShareSource camera(zeq::ZeqScreenSourceType_Camera, "kodo-camera-1");
    ASSERT_EQ(track->AddScreenSource(&camera), ZEQ_S_OK);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    ASSERT_NE(EncodeOneLayer(kCameraWidth, kCameraHeight, 30.0f, 2000000), nullptr);
    // The camera's frames come on its own thread: the packets are read
    // once the track has stopped it.
    EXPECT_TRUE(zeqtest::Eventually([] { return kodo::testing::SourceEncoderCounts().encoded >= 3; }));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    ASSERT_FALSE(transport.rtp.empty());

    zeqtest::H264Depacketizer depacketizer;
    for (const std::vector<uint8_t>& bytes : transport.rtp) {
        zeqtest::RtpPacketSeen packet;
        ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
        EXPECT_EQ(packet.payloadType, kSessionH264PayloadType);
        depacketizer.Add(packet);
    }
    EXPECT_EQ(depacketizer.errors, 0);
    ASSERT_FALSE(depacketizer.frames.empty());
    EXPECT_TRUE(HasIdrSlice(depacketizer.frames[0])) << "the first frame is a key frame";
    EXPECT_GE(DecodedPictures(depacketizer.frames, kCameraWidth, kCameraHeight), 1);
}

} // namespace
