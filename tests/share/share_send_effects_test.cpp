/*
 * Encodes generated pictures through a share track's source channel, collects the frames in a
 * recording RTP channel and decodes them again, so an option is judged by its effect on the
 * stream. MakeSending builds the engine and channel and starts sending; Send then pushes pictures
 * and returns what came out. Options are set between these steps, or between two Sends on one
 * track to compare before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ShareTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/FakeVideoSample.h"
#include "velo/VELOVideoMediaData.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

// A tight I420 picture of the moving pattern.
class I420Picture : public zeqtest::FakeVideoSample {
public:
    I420Picture(uint32_t width, uint32_t height, uint32_t frame)
        : m_width(width), m_height(height), m_pixels(zeqtest::MovingI420(width, height, frame))
    {
        // The frame number is widened before it is multiplied by 33, so the product is formed in
        // 64 bits.
        format = kodo::video_frame_struct_{1, width, height, 30.0f, uint64_t{frame} * 33, 0, 0, {}};
    }
    // The planes lie back to back. For 160 x 96 the luma takes 15360 bytes, plane 1 starts there
    // and plane 2 a quarter of that further on, at 19200. The pointer leads into the picture's own
    // buffer and is valid only as long as the picture.
    int32_t GetPlaneDataPointer(uint32_t plane, uint8_t** out) override
    {
        const size_t luma = size_t{m_width} * m_height;
        *out = m_pixels.data() + (plane == 0 ? 0 : plane == 1 ? luma : luma + luma / 4);
        return kodo::VYR_OK;
    }
    int32_t GetPlaneStride(uint32_t plane, uint64_t* out) override
    {
        *out = plane == 0 ? m_width : m_width / 2;
        return kodo::VYR_OK;
    }

private:
    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_pixels;
};

// What the RTP channel was given, frame by frame, decoded.
struct SentFrame {
    bool key;
    int width;
    int height;
    size_t bytes;
    std::vector<uint8_t> payload;
};

// profile_idc of the first SPS of an Annex B access unit; 0 without one.
int ProfileOf(const std::vector<uint8_t>& unit)
{
    // Searches for the start code 0 0 1, which also ends the four-byte form, followed by NAL type
    // 7 in the low five bits. The byte after that header is the profile, and the bound i + 4 keeps
    // its read inside the unit.
    for (size_t i = 0; i + 4 < unit.size(); ++i)
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1f) == 7)
            return unit[i + 4];
    return 0;
}

// A share track on the stand-in's own source channel, sending into a
// recording RTP channel; the test hands pictures to the channel as the
// processing object would.
class ShareSendEffects : public zeqtest::ShareTrackTest {
protected:
    // The RTP channel is attached before sending starts, so the first frame already has somewhere
    // to go.
    zeqtest::ShareTrackHarness* MakeSending()
    {
        zeqtest::ShareTrackHarness* t = Make();
        EXPECT_TRUE(t->MakeEngineAndSourceChannel());
        EXPECT_EQ(t->SourceChannel()->SetRTPChannel(&rtp), 0);
        EXPECT_EQ(t->SourceChannel()->StartSend(), 0);
        return t;
    }
    // `decode`: each frame must decode, and gives its size.
    std::vector<SentFrame> Send(zeqtest::ShareTrackHarness* t, uint32_t width, uint32_t height, uint32_t frames,
                                bool decode = true)
    {
        // Drops the frames of an earlier Send, so the result holds this call's alone.
        rtp.sent.clear();
        for (uint32_t frame = 0; frame < frames; ++frame) {
            I420Picture picture(width, height, frame);
            EXPECT_EQ(t->SourceChannel()->DeliverImage(&picture), 0);
        }
        std::vector<SentFrame> sent;
        // One decoder serves the whole run, because predicted frames refer to earlier ones and
        // have to be decoded in the order sent.
        zeqtest::H264Decoder decoder;
        for (auto& record : rtp.sent) {
            uint8_t* planes[3];
            velo::VELOVideoMediaData video;
            std::memcpy(&video, record.bytes, sizeof video);
            // Width and height stay 0 when the caller asks for no decoding.
            SentFrame f{video.bKeyFrame != 0, 0, 0, record.payload.size(), record.payload};
            int stride = 0;
            if (decode) {
                EXPECT_TRUE(decoder.Decode(record.payload, planes, f.width, f.height, stride));
            }
            sent.push_back(f);
        }
        return sent;
    }
    static std::vector<uint32_t> KeyFrames(const std::vector<SentFrame>& sent)
    {
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < sent.size(); ++i)
            if (sent[i].key)
                keys.push_back(static_cast<uint32_t>(i));
        return keys;
    }
    static size_t Bytes(const std::vector<SentFrame>& sent)
    {
        size_t bytes = 0;
        for (const SentFrame& f : sent)
            bytes += f.bytes;
        return bytes;
    }

    zeqtest::FakeRTPChannel rtp;
};

TEST_F(ShareSendEffects, IdrPeriodMakesAKeyFrameEveryThirtyFrames)
{
    zeqtest::ShareTrackHarness* t = MakeSending();
    uint32_t period = 30;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &period, 4), ZEQ_S_OK);
    // Ninety frames are numbered 0 to 89, so a period of 30 gives three key frames; the next would
    // fall on frame 90.
    const auto sent = Send(t, 160, 96, 90);
    ASSERT_EQ(sent.size(), 90u);
    EXPECT_EQ(KeyFrames(sent), (std::vector<uint32_t>{0, 30, 60}));
}

TEST_F(ShareSendEffects, DynamicPerformanceLevelTwoLimitsThePictures)
{
    zeqtest::ShareTrackHarness* t = MakeSending();
    uint32_t level = 2;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 4), ZEQ_S_OK);
    const auto sent = Send(t, 1280, 720, 4);
    ASSERT_EQ(sent.size(), 4u);
    for (const SentFrame& f : sent) {
        EXPECT_LE(f.width, 640);
        EXPECT_LE(f.height, 360);
    }
    EXPECT_EQ(sent[0].width, 640);
    // The level in use is what the engine answers.
    uint32_t read = 0;
    int64_t value = 0;
    // Parameter 37 is the one the option sets, so reading it back shows the level that reached the
    // engine.
    ASSERT_EQ(t->SourceChannel()->GetParams(37, value, &read, sizeof read), 0);
    EXPECT_EQ(read, 2u);
    // Level 4 lets 1280 x 720 through.
    level = 4;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 4), ZEQ_S_OK);
    const auto larger = Send(t, 1280, 720, 1);
    ASSERT_EQ(larger.size(), 1u);
    EXPECT_EQ(larger[0].width, 1280);
}

TEST_F(ShareSendEffects, ALowerCapabilityBitRateSendsFewerBytes)
{
    zeqtest::ShareTrackHarness* t = MakeSending();
    const size_t open = Bytes(Send(t, 320, 192, 60));
    zeq::_tagVideoEncodeCapability capability{};
    capability.MaxBitRate = 40000;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    const size_t held = Bytes(Send(t, 320, 192, 60));
    // The same 60 pictures are sent before and after, and the limited run must need less than half
    // the bytes, which a small variation would not achieve.
    EXPECT_LT(held * 2, open) << held << " of " << open;
    // The largest frame holds the picture too.
    capability.MaxBitRate = 0;
    capability.MaxFS = 60;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    const auto small = Send(t, 320, 192, 1);
    ASSERT_EQ(small.size(), 1u);
    // Counts macroblocks of 16 x 16, rounded up. The full 320 x 192 would be 20 x 12 = 240, so the
    // picture has to shrink; 160 x 96, for example, is 10 x 6 = 60.
    EXPECT_LE(((small[0].width + 15) / 16) * ((small[0].height + 15) / 16), 60);
}

// The stand-in encoder takes CABAC (with the main profile, as the camera
// needs it) and CAVLC alike.
TEST_F(ShareSendEffects, EntropyModes)
{
    zeqtest::ShareTrackHarness* t = MakeSending();
    for (uint8_t cabac : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(cabac));
        ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoEncoderCabacSupport, &cabac, 1), ZEQ_S_OK);
        // The profile is read from an SPS, which comes with a key frame. Without forcing one, the
        // second mode might not show in the frames sent.
        ASSERT_EQ(t->SourceChannel()->ForceKeyFrame(true, 0, 0, 0), 0);
        const auto sent = Send(t, 160, 96, 2, false);
        ASSERT_FALSE(sent.empty());
        ASSERT_TRUE(sent[0].key);
        // 77 is the main profile and 66 the baseline profile, which has no CABAC.
        EXPECT_EQ(ProfileOf(sent[0].payload), cabac ? 77 : 66);
    }
}

} // namespace
