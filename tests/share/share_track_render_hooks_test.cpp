// Local renderers of a share: render windows and external renderers get
// the captured picture from the capture engine while the share captures,
// and their minimum interval reaches the capture engine and the
// processing object.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Eventually.h"
#include "ShareSourceSupport.h"
#include "corekit/testing.h"
#include "kodo/testing.h"
#include "fakes/FakeExternalRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::CameraShareHarness;
using ShareTrackRenderHooks = zeqtest::CameraShareTest;

// An application renderer that counts, from the capture thread, the
// pictures it is given.
class SharePictureCounter : public zeqtest::FakeExternalRenderer {
public:
    SharePictureCounter() : FakeExternalRenderer(0) {}
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override { return Count(); }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override { return Count(); }
    std::atomic<int> pictures{0};

private:
    ZEQRESULT Count()
    {
        pictures.fetch_add(1);
        return ZEQ_S_OK;
    }
};

uint64_t FramesOf(const void* window)
{
    for (const kodo::testing::RendererReport& r : kodo::testing::LiveRenderers())
        if (r.window == window)
            return r.framesTotal;
    return 0;
}

TEST_F(ShareTrackRenderHooks, RenderersAddedDuringCaptureGetTheCapturedPicture)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    CameraShareHarness* t = MakeCameraShare();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ASSERT_EQ(t->CaptureEngine()->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(t->Start(false), ZEQ_S_OK);
    SharePictureCounter external;
    void* const window = reinterpret_cast<void*>(0x5151);
    void* const witness = reinterpret_cast<void*>(0x5252);
    ASSERT_EQ(t->AddExternalRenderer(&external, nullptr), ZEQ_S_OK);
    ASSERT_EQ(t->AddRenderWindow(window), ZEQ_S_OK);
    ASSERT_EQ(t->AddRenderWindow(witness), ZEQ_S_OK);
    // The engine hands each picture to its renderers in the order they came.
    EXPECT_TRUE(zeqtest::Eventually([&] { return FramesOf(witness) >= 2; }));
    EXPECT_GE(external.pictures.load(), 1);
    EXPECT_GE(FramesOf(window), 1u);

    ASSERT_EQ(t->RemoveExternalRenderer(&external), ZEQ_S_OK);
    const int externalFrames = external.pictures.load();
    const uint64_t seen = FramesOf(witness);
    EXPECT_TRUE(zeqtest::Eventually([&] { return FramesOf(witness) >= seen + 2; }));
    EXPECT_EQ(external.pictures.load(), externalFrames) << "a removed renderer gets nothing more";
    ASSERT_EQ(t->RemoveRenderWindow(window), ZEQ_S_OK);
    ASSERT_EQ(t->RemoveRenderWindow(witness), ZEQ_S_OK);
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
    Drop(t);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

TEST_F(ShareTrackRenderHooks, HooksReachTheCaptureEngineAndTheProcessingObject)
{
    CameraShareHarness* t = MakeCameraShareWired();
    kodo::IVyrVideoDeliverer* const render = reinterpret_cast<kodo::IVyrVideoDeliverer*>(0x77);
    EXPECT_EQ(t->appendVideoRender(render), ZEQ_S_OK);
    EXPECT_EQ(t->ConfigVideoRenderMinInterval(render, 250), ZEQ_S_OK);
    EXPECT_TRUE(
        HasLine("CZeqLocalScreenShareTrackNew::ConfigVideoRenderMinInterval, render = 0x77, interval = 250", t));
    EXPECT_EQ(t->removeVideoRender(render), ZEQ_S_OK);
    EXPECT_EQ(engine.Calls(),
              (std::vector<std::string>{"AppendVideoDeliverer", "ConfigVideoDeliverInterval", "RemoveVideoDeliverer"}));

    // With a processing object its provider hears of the interval too.
    kodo::IVyrVideoProcessing* processor = nullptr;
    ASSERT_EQ(hook->KodoVyrCreateVideoProcessing(1, nullptr, &processor, 0), 0);
    t->PlaceVideoProcessor(processor);
    processor->Release();
    corekit::testing::CallJournal journal;
    EXPECT_EQ(t->ConfigVideoRenderMinInterval(render, 40), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"kodo::IVyrVideoProcessing::QueryInterface(IVyrVideoProvider)",
                                                         "kodo::IVyrVideoProvider::ConfigVideoDeliverInterval(" +
                                                             kodo::testing::PointerText(render) + ",40)"}));
    t->DropVideoProcessor();

    // Without a capture engine the hooks do nothing and answer 0.
    CameraShareHarness* bare = MakeCameraShare();
    EXPECT_EQ(bare->appendVideoRender(render), ZEQ_S_OK);
    EXPECT_EQ(bare->ConfigVideoRenderMinInterval(render, 40), ZEQ_S_OK);
    EXPECT_EQ(bare->removeVideoRender(render), ZEQ_S_OK);
}

} // namespace
