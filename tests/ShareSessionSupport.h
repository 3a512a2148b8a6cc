#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineSessionSupport.h"
#include "ProcessDefaults.h"
#include "ScreenCaptureTestSupport.h"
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

namespace zeqtest {

constexpr int32_t kShareSessionWidth = 320;
constexpr int32_t kShareSessionHeight = 180;
constexpr uint32_t kShareSessionMaxPacket = 600;

// A share track bound to a screen-share session whose transport keeps
// every packet, capturing a 320 x 180 part of the generated desktop frame
// by frame.
class ShareSessionTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenEngineSession(zeq::ZeqSessionType_ScreenShare, &transport, engine, session));
        uint32_t packet = kShareSessionMaxPacket;
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_MaxPacketSize, &packet, sizeof packet), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateLocalScreenShareTrack(&track), ZEQ_S_OK);
        manual = DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
        capture = DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
        setClock = DeskcastControl<deskcast::testing::SetCaptureClockFn>("DeskcastTesting_SetCaptureClock");
        ASSERT_NE(manual, nullptr);
        ASSERT_NE(capture, nullptr);
        ASSERT_NE(setClock, nullptr);
        manual(1);
        setClock(clockMs);
        ASSERT_NO_FATAL_FAILURE(BindTrack());
    }
    // Adds the track to the session and shares the portion; a test that
    // gives the track options before it has a capture engine, or shares
    // something else, binds it its own way.
    virtual void BindTrack()
    {
        ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
        zeq::_tagRect portion{0, 0, kShareSessionWidth, kShareSessionHeight};
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &portion, sizeof portion), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (track)
            (void)track->Stop();
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, track, engine})
            if (object)
                object->Release();
        if (manual)
            manual(0);
        if (setClock)
            setClock(-1);
        kodo::testing::ResetSourceEncoderCounts();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // The track's source channel, made to encode one layer (by default of
    // the shared portion's size at 25 frames/s, which every desktop frame
    // fits); null when the track has no channel or the channel refuses.
    kodo::IVyrVideoSourceChannel* EncodeOneLayer(uint32_t width = kShareSessionWidth,
                                                 uint32_t height = kShareSessionHeight, float fps = 25.0f,
                                                 uint32_t bitrate = 500000)
    {
        const std::vector<kodo::testing::SourceChannelReport> channels = kodo::testing::SourceChannels();
        if (channels.size() != 1)
            return nullptr;
        auto* channel = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(channels[0].channel));
        kodo::st_VyrSourceConfigParams config = channels[0].config;
        config.uNumLayers = 1;
        config.stLayers[0].uWidth = width;
        config.stLayers[0].uHeight = height;
        config.stLayers[0].fMaxFrameRate = fps;
        config.stLayers[0].uBitrate = bitrate;
        return channel->SetConfigParams(&config) == kodo::VYR_OK ? channel : nullptr;
    }
    // One frame of the desktop through the track, 40 ms of the capture
    // clock after the one before; delivered even when nothing changed.
    void Step()
    {
        zeq::IShareCaptureEngine* capturer = LiveCapturer();
        ASSERT_NE(capturer, nullptr);
        clockMs += 40;
        setClock(clockMs);
        uint8_t whole = 1;
        ASSERT_EQ(capturer->SetOption(3, &whole, 1), 0);
        ASSERT_EQ(capture(capturer, 0), 0);
    }

    CapturingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalScreenShareTrack* track = nullptr;
    deskcast::testing::SetManualFramesFn manual = nullptr;
    deskcast::testing::CaptureFrameFn capture = nullptr;
    deskcast::testing::SetCaptureClockFn setClock = nullptr;
    int64_t clockMs = 1000;
};

} // namespace zeqtest
