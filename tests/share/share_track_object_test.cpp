#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackObject = zeqtest::ShareTrackTest;

TEST_F(ShareTrackObject, FreshTrackHoldsItsDefaults)
{
    ShareTrackHarness* t = Make();
    ShareTrackHarness::Defaults expected{};
    expected.contentType = zeq::ZeqContentType_Text;
    expected.fps = 5;
    expected.fpsMax = 5;
    expected.normalShareMaxFps = 5;
    expected.display = 0xFFFFFFFFul;
    expected.screenCodecMode = 1;
    expected.catchMag = true;
    expected.av1Speed = -1;
    expected.detectionState = 3;
    expected.simulcast = false;
    expected.sendingData = true;
    expected.videoQuality = 4;
    EXPECT_TRUE(t->ReadDefaults() == expected);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Init);
    EXPECT_EQ(t->CaptureEngine(), nullptr);
    EXPECT_EQ(t->SourceChannel(), nullptr);
    EXPECT_EQ(t->Engine(), nullptr);
}

TEST_F(ShareTrackObject, ConstantAnswersFollowThePipeline)
{
    ShareTrackHarness* t = Make();
    EXPECT_EQ(t->GetSourceType(), 3u);
    EXPECT_EQ(t->GetExternalCodecType(), 100u);
    EXPECT_EQ(t->GetVideoTrackType(), 3u);
    t->SetOverVideoPipeline(true);
    EXPECT_EQ(t->GetSourceType(), 6u);
    EXPECT_EQ(t->GetVideoTrackType(), 3u);
}

// Built and let go without Init: both UnInit rounds find nothing, and the
// lines come in their order, the layer's own constructor and destructor
// with its own tags. A kept share configuration is freed with the track.
TEST_F(ShareTrackObject, ConstructionAndDestructionLinesInOrder)
{
    ShareTrackHarness* t = Make();
    t->KeepShareEngineConfig(static_cast<zeq::ZeqShareConfigOption>(7), "kept until the track goes");
    const void* self = t;
    Drop(t);
    const std::vector<std::string> expected = {
        ThisLine("CZeqLocalVideoTrackBase::CZeqLocalVideoTrackBase begin,[Video][camera]", self),
        ThisLine("CZeqLocalVideoTrackBase::CZeqLocalVideoTrackBase end,[Video][camera]", self),
        ThisLine("CZeqLocalScreenShareTrackNew::CZeqLocalScreenShareTrackNew begin,[ScreenShare]", self),
        ThisLine("CZeqLocalScreenShareTrackNew::CZeqLocalScreenShareTrackNew end,[ScreenShare]", self),
        ThisLine("CZeqLocalScreenShareTrackNew::~CZeqLocalScreenShareTrackNew begin, [cid=0]", self),
        ThisLine("CZeqLocalScreenShareTrackNew::Uninit begin [cid=0]", self),
        ThisLine("CZeqLocalVideoTrackBase::Uninit begin,[ScreenShare][share]", self),
        // A track never made ready has no channel to stop.
        ThisLine("CZeqLocalVideoTrackBase::Stop begin, m_eState=1,[ScreenShare][share]", self),
        ThisLine("CZeqLocalVideoTrackBase::Stop, Invalid pointer, m_pVideoSourceChannel = NULL", self),
        ThisLine("CZeqLocalVideoTrackBase::Uninit end,[ScreenShare][share]", self),
        ThisLine("CZeqLocalScreenShareTrackNew::~CZeqLocalScreenShareTrackNew end,[ScreenShare]", self),
        // Nothing is left for the send layer's own destructor.
        ThisLine("CZeqLocalVideoTrackBase::~CZeqLocalVideoTrackBase begin [cid=0],[Video][camera]", self),
        ThisLine("CZeqLocalVideoTrackBase::~CZeqLocalVideoTrackBase end,[Video][camera]", self),
    };
    std::vector<std::string> seen;
    for (const auto& line : capture.Lines())
        if (line.text.rfind("CZeqLocalVideoTrackBase::", 0) == 0 ||
            line.text.rfind("CZeqLocalScreenShareTrackNew::", 0) == 0)
            seen.push_back(line.text);
    EXPECT_EQ(seen, expected);
}

// The stand-in's own engine object and channel are torn down by UnInit,
// which may run twice; the state ends in 4.
TEST_F(ShareTrackObject, UnInitReleasesEngineObjectsTwiceSafely)
{
    ShareTrackHarness* t = Make();
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    EXPECT_EQ(kodo::testing::LiveEngines(), 1);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 1);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(t->SourceChannel(), nullptr);
    EXPECT_TRUE(HasLine("CZeqLocalVideoTrackBase::UnInitEngineAndSourceChannel, release m_pEngine,"
                        "[ScreenShare][share]",
                        t));
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(t->State(), zeq::ZeqTrackState_Uninitialized);
}

// UnInit stops the capture engine, takes the track off it and lets it go.
TEST_F(ShareTrackObject, UnInitStopsAndReleasesThePlacedCaptureEngine)
{
    ShareTrackHarness* t = MakeWired();
    EXPECT_EQ(engine.refs.load(), 1u);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    // The track's Stop stops the capture, then the engine is stopped again
    // as it goes.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"Stop", "Stop", "RemoveObserver"}));
    EXPECT_EQ(engine.refs.load(), 0u);
    EXPECT_EQ(t->CaptureEngine(), nullptr);
    engine.Clear();
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(engine.Calls().empty());
}

// A made capture engine gets the track's settings: the frame rate and the
// maximum frame size of the quality row show in its getters; the external
// engine is the one with an inputter.
TEST_F(ShareTrackObject, CreatedCaptureEngineTakesTheSettings)
{
    struct Case {
        bool external;
        uint32_t quality;
        uint32_t width, height;
    };
    for (const Case& c : {Case{false, 0, 2880, 1800}, Case{false, 1, 4096, 2160}, Case{true, 2, 5120, 2880},
                          Case{true, 3, 8192, 4320}}) {
        SCOPED_TRACE(c.quality);
        ShareTrackHarness* t = Make();
        t->SetExternalCapturer(c.external);
        t->SetMaxSharingVideoQuality(c.quality);
        t->SetFps(12);
        ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
        zeq::IZeqScreenCaptureEngine* made = t->CaptureEngine();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetCaptureFps(), 12u);
        uint32_t width = 0, height = 0;
        EXPECT_EQ(made->GetCaptureMaxFrameSize(width, height), ZEQ_S_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        void* inputter = nullptr;
        const bool hasInputter = made->QueryInterface(zeq::IID_IZeqExternalInputter, &inputter) == ZEQ_S_OK;
        EXPECT_EQ(hasInputter, c.external);
        if (inputter)
            static_cast<zeq::IZeqExternalInputter*>(inputter)->Release();
        EXPECT_TRUE(HasLine("CZeqLocalScreenShareTrackNew::_CreateScreenCapturer m_bExternalCapturer=" +
                                std::to_string(c.external) + ",[ScreenShare]",
                            t));
        // A second engine replaces the first.
        ASSERT_EQ(t->CreateCapturer(), ZEQ_S_OK);
        EXPECT_NE(t->CaptureEngine(), nullptr);
        Drop(t);
    }
}

TEST_F(ShareTrackObject, ScreenOrCameraRule)
{
    ShareTrackHarness* t = Make();
    EXPECT_TRUE(t->IsScreenCapturer());
    t->SetCameraId("camera-1");
    EXPECT_FALSE(t->IsScreenCapturer());
    // Live, the camera engine decides; there is none.
    t->SetState(zeq::ZeqTrackState_Live);
    EXPECT_TRUE(t->IsScreenCapturer());
    t->SetCameraId("");
    t->SetState(zeq::ZeqTrackState_Stopped);
    EXPECT_TRUE(t->IsScreenCapturer());
}

} // namespace
