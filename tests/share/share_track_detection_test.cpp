// A share of the generated desktop with content detection on: the video
// engine's detector decides text for the text-like desktop and video once
// the whole picture moves, and the share follows it (event 104 to the
// application, source type 6, capture mode 5); with the middle state the
// first decision only puts the share into the middle state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Eventually.h"
#include "ShareSessionSupport.h"
#include "ZeqShareConfigOption.h"
#include "corekit/testing.h"
#include "fakes/ShareEngineObserver.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace {

constexpr int kDesktopTextLike = 1;
constexpr int kDesktopVideoLike = 2;
// Several detection windows of frames.
constexpr int kFramesPerContent = 60;

class ShareTrackDetection : public zeqtest::ShareSessionTest {
protected:
    void SetUp() override
    {
        ShareSessionTest::SetUp();
        content = zeqtest::DeskcastControl<deskcast::testing::SetDesktopContentFn>("DeskcastTesting_SetDesktopContent");
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(track->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer)), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (track)
            (void)track->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer));
        ShareSessionTest::TearDown();
    }
    void Share(bool middleState)
    {
        if (middleState) {
            uint8_t on = 1;
            zeq::ZeqShareTrackOptionData data{
                static_cast<zeq::ZeqShareConfigOption>(zeq::SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE), &on, 1};
            ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SetShareOption, &data, sizeof data), ZEQ_S_OK);
        }
        uint8_t detect = 1;
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &detect, 1), ZEQ_S_OK);
        ASSERT_EQ(content(kDesktopTextLike), 0);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        ASSERT_NE(EncodeOneLayer(), nullptr);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    bool HeardContentType(int32_t type)
    {
        for (const auto& e : observer.Events())
            if (e.event == 104 && e.value == type)
                return true;
        return false;
    }
    // The source type the channel was last given.
    uint32_t ChannelSourceType()
    {
        const auto channels = kodo::testing::SourceChannels();
        if (channels.size() != 1)
            return 0;
        const auto it = channels[0].params.find(0x10005);
        if (it == channels[0].params.end() || it->second.data.size() != 4)
            return 0;
        uint32_t type = 0;
        std::memcpy(&type, it->second.data.data(), 4);
        return type;
    }
    bool Traced(const std::string& fragment) { return trace.Contains(fragment); }

    deskcast::testing::SetDesktopContentFn content = nullptr;
    zeqtest::RecordingCaptureEventObserver observer;
    corekit::testing::TraceCapture trace;
};

TEST_F(ShareTrackDetection, TheShareFollowsTheDesktopFromTextToVideo)
{
    Share(false);
    Frames(kFramesPerContent);
    // Text is what a share starts with: the first decision changes nothing.
    EXPECT_FALSE(HeardContentType(zeq::ZeqContentType_Video));
    EXPECT_NE(ChannelSourceType(), 6u);
    ASSERT_EQ(content(kDesktopVideoLike), 0);
    Frames(kFramesPerContent);
    EXPECT_TRUE(zeqtest::Eventually([&] { return HeardContentType(zeq::ZeqContentType_Video); }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return ChannelSourceType() == 6u; }));
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    // The video capture mode reaches the capturer (which grabs one way
    // only and refuses it).
    EXPECT_TRUE(zeqtest::CapturerWasTold(capturer, "SetCaptureMode(5)"));
    EXPECT_TRUE(Traced("CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState type = 2"));
}

TEST_F(ShareTrackDetection, WithTheMiddleStateTheFirstDecisionIsHeldAsText)
{
    Share(true);
    Frames(kFramesPerContent);
    EXPECT_TRUE(zeqtest::Eventually([&] {
        return Traced("_VideoContentTypeChangedByMiddleState state = 1, former state = 3, last detected = 1, "
                      "detected = 1");
    }));
    ASSERT_EQ(content(kDesktopVideoLike), 0);
    Frames(kFramesPerContent);
    EXPECT_TRUE(zeqtest::Eventually([&] {
        return Traced("_VideoContentTypeChangedByMiddleState state = 2, former state = 1, last detected = 1, "
                      "detected = 2");
    }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return HeardContentType(zeq::ZeqContentType_Video); }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return ChannelSourceType() == 6u; }));
}

} // namespace
