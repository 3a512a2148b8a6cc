// Pictures pushed into an external-input video track leave as RFC 6184
// packets through the sending session's transport, which hands each to a
// second video session; its remote video track decodes them and its
// external renderer gets pictures close to what was pushed.
#include <gtest/gtest.h>

#include "RemoteVideoTrackSupport.h"
#include "VideoFrameInputSupport.h"

namespace zeqtest {
namespace {

// Runs a sender and a receiver in one process: PushRaw feeds the sending track, the transport's
// onRTP hook passes each packet to the receiving session, and the renderer keeps what the remote
// track decodes. SetUp and TearDown build and dismantle the receiving half around the base
// fixture's sending half. The test runs the whole path once per packet size and matches pictures
// by position, timestamp and luma quality.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr uint32_t kFrames = 20;
// H.264 is lossy, so the luma is held to a minimum signal-to-noise ratio instead of being compared
// byte for byte.
constexpr double kMinPsnr = 30.0;

class RemoteVideoLoopback : public VideoFrameInputTest {
protected:
    void SetUp() override
    {
        VideoFrameInputTest::SetUp();
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &receiver), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        ASSERT_EQ(receiver->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateRemoteVideoTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(receiver->AddTrack(remote), ZEQ_S_OK);
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        ASSERT_EQ(remote->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
        ASSERT_EQ(remote->Start(false), ZEQ_S_OK);
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            // The receiver works on a copy, so the sender's buffer is left as it was.
            std::vector<uint8_t> packet(data, data + size);
            (void)receiver->ReceiveRTPPacket(remote, packet.data(), size, false);
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture and uses receiver and remote, so it has to go before they
        // are released.
        transport.onRTP = nullptr;
        // GoogleTest calls TearDown even when an ASSERT stopped SetUp halfway, so either pointer
        // may still be null.
        if (remote) {
            (void)remote->Stop();
            (void)remote->RemoveExternalRenderer(&renderer);
        }
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{receiver, remote})
            if (object)
                object->Release();
        // The test calls SetUp again on this same object; without the reset, a SetUp that failed
        // early would leave stale pointers for the next TearDown to release twice.
        receiver = nullptr;
        remote = nullptr;
        VideoFrameInputTest::TearDown();
    }

    zeq::IZeqMediaSession* receiver = nullptr;
    zeq::IZeqRemoteVideoTrack* remote = nullptr;
    RecordingVideoRenderer renderer{0};
};

// The pictures come at the rate of their layer (12 frames/s at 320x180),
// so that each of them is encoded.
constexpr uint32_t kSpacingMs = 84;

TEST_F(RemoteVideoLoopback, PushedPicturesComeOutOfTheRemoteTrack)
{
    for (const uint32_t packetSize : {1200u, 300u}) {
        SCOPED_TRACE(packetSize);
        // GoogleTest has already run SetUp once, so each pass first dismantles the previous setup;
        // the last one is left to the framework's own TearDown.
        TearDown();
        SetUp();
        SetMaxPacketSize(packetSize);
        GoLive();
        // The renderer is a member and survives the rebuild, so the second pass starts with the
        // first pass's pictures in it; this count marks where the new ones begin.
        const size_t before = renderer.Pictures().size();
        std::vector<std::vector<uint8_t>> pushed;
        for (uint32_t i = 0; i < kFrames; ++i) {
            pushed.push_back(MovingI420(kWidth, kHeight, i));
            // 1000 / 12 is 83.3 ms, so a spacing of 84 stays just under the layer's rate; the
            // timestamps run 1000, 1084, up to 2596 for the twentieth picture.
            ASSERT_EQ(PushRaw(1, kWidth, kHeight, pushed.back(), 1000 + kSpacingMs * i), ZEQ_S_OK);
        }
        kodo::testing::WaitForListenChannels();
        const std::vector<RecordingVideoRenderer::Picture> all = renderer.Pictures();
        const std::vector<RecordingVideoRenderer::Picture> pictures(all.begin() + static_cast<long>(before), all.end());
        ASSERT_EQ(pictures.size(), kFrames);
        for (uint32_t i = 0; i < kFrames; ++i) {
            // The size is asserted before the luma is read, since the comparison walks kWidth by
            // kHeight samples.
            ASSERT_EQ(pictures[i].width, static_cast<uint32_t>(kWidth));
            ASSERT_EQ(pictures[i].height, static_cast<uint32_t>(kHeight));
            EXPECT_EQ(pictures[i].timestamp, 1000 + kSpacingMs * i);
            EXPECT_GT(LumaPsnr(pushed[i].data(), pictures[i].luma.data(), kWidth, kHeight, kWidth), kMinPsnr)
                << "picture " << i;
        }
    }
}

} // namespace
} // namespace zeqtest
