// Pictures of the preview: the camera's 640x480 pictures cut to 16:9 reach
// every kind of renderer, and a preview runs beside a shared camera.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "PreviewTrackSupport.h"
#include "ZeqCameraAssistant.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/VideoSampleId.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqVideoRender.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::Camera;
using zeqtest::Capability;
using zeqtest::PreviewTrackTest;

// An application renderer that keeps the size of every picture it gets.
class SizeRecordingRenderer : public zeqtest::FakeExternalRenderer {
public:
    SizeRecordingRenderer() : FakeExternalRenderer(0) {}
    // Runs for every package delivered. One without a video sample is answered with ZEQ_S_OK and
    // not counted, so the list holds pictures only.
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
    {
        void* view = nullptr;
        if (package->QueryInterface(zeqtest::VideoSampleId(), &view) != ZEQ_S_OK ||
            !view)
            return ZEQ_S_OK;
        auto* sample = static_cast<kodo::IVyrVideoSample*>(view);
        kodo::video_frame_struct_ format{};
        (void)sample->GetFormat(&format);
        // Gives back the reference that QueryInterface handed out. The format is already copied,
        // so the sample is no longer needed.
        sample->Release();
        // Pictures are delivered on the engine's side while the test reads the list through Sizes,
        // so both take the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sizes.push_back({format.iWidth, format.iHeight});
        return ZEQ_S_OK;
    }
    std::vector<std::pair<int64_t, int64_t>> Sizes()
    {
        // Returns a copy made under the lock; a reference would let the caller read while a
        // picture is being added.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sizes;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int64_t, int64_t>> m_sizes;
};

// Used for their addresses alone, as two distinct window handles.
int s_windows[2];

// A window-less renderer is matched by its flag and the window argument is ignored. The result
// points into the caller's vector and is valid only as long as that lives; null means no match.
const kodo::testing::RendererReport* Find(const std::vector<kodo::testing::RendererReport>& all, const void* window,
                                          bool windowLess)
{
    for (const kodo::testing::RendererReport& r : all) {
        if (r.windowLess == windowLess && (windowLess || r.window == window))
            return &r;
    }
    return nullptr;
}

// The parameter tells whether the renderers are added before Start (true) or to a running track
// (false). Both ways have to end in the same pictures.
class PreviewPictures : public PreviewTrackTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        PreviewTrackTest::SetUp();
        zeqtest::PlugCameras({Camera("cam", {Capability(640, 480)}, 2)});
    }
    void TearDown() override
    {
        // Null when the test ended before the renderer was created.
        if (render)
            render->Release();
        PreviewTrackTest::TearDown();
    }
    // A failed assertion here leaves this helper but not the test, which goes on with the
    // renderers added so far.
    void AddRenderers(zeq::CZeqVideoPreviewTrack* t)
    {
        ASSERT_EQ(t->AddRenderWindow(&s_windows[0]), ZEQ_S_OK);
        bool on = true;
        ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateVideoRender(&s_windows[1], &render), ZEQ_S_OK);
        ASSERT_EQ(t->AddExternalRenderer(render, nullptr), ZEQ_S_OK);
        ASSERT_EQ(t->AddExternalRenderer(&application, nullptr), ZEQ_S_OK);
    }
    // The three engine renderers: the window, the window-less one and the
    // stand-alone renderer's.
    static std::vector<kodo::testing::RendererReport> EngineRenderers()
    {
        // Kept in a named vector because Find returns pointers into it. The order is fixed as
        // window, window-less, stand-alone, and the test's indices 0 and 1 depend on it. A missing
        // renderer leaves a blank report in its place, so the others do not move up.
        const auto all = kodo::testing::LiveRenderers();
        std::vector<kodo::testing::RendererReport> found;
        for (const auto* r :
             {Find(all, &s_windows[0], false), Find(all, nullptr, true), Find(all, &s_windows[1], false)})
            found.push_back(r ? *r : kodo::testing::RendererReport{});
        return found;
    }

    zeq::IZeqVideoRender* render = nullptr;
    SizeRecordingRenderer application;
};

// At a width of 640, 16:9 gives 640 * 9 / 16 = 360 lines, so 120 of the camera's 480 are cut. The
// engine itself must still run at 640x480, which shows that the cut happens behind it.
TEST_P(PreviewPictures, EveryRendererGets640x360CutFrom640x480AndNothingAfterStop)
{
    const bool before = GetParam();
    zeq::CZeqVideoPreviewTrack* t = Make();
    if (before)
        AddRenderers(t);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    if (!before)
        AddRenderers(t);
    EXPECT_EQ(Engine().format.iWidth, 640);
    EXPECT_EQ(Engine().format.iHeight, 480);
    ASSERT_EQ(kodo::testing::StepFrames(nullptr, 3), 3u);
    for (const kodo::testing::RendererReport& r : EngineRenderers()) {
        EXPECT_NE(r.renderer, nullptr);
        EXPECT_EQ(r.frames, 3u);
        EXPECT_EQ(r.lastWidth, 640);
        EXPECT_EQ(r.lastHeight, 360);
    }
    EXPECT_EQ(application.Sizes(), (std::vector<std::pair<int64_t, int64_t>>(3, {640, 360})));

    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    // Zero frames stepped: after Stop no engine is left to deliver any, so the totals below must
    // stay at three.
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 0u);
    const auto after = EngineRenderers();
    EXPECT_GE(after[0].clears, 1) << "the window is cleared";
    EXPECT_GE(after[0].redraws, 1);
    EXPECT_GE(after[1].clears, 1) << "the window-less renderer is cleared";
    EXPECT_EQ(application.Sizes().size(), 3u);
    for (const kodo::testing::RendererReport& r : after)
        EXPECT_EQ(r.framesTotal, 3u);

    // A second Start attaches them all again.
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    // One more picture after the restart takes the totals from three to four, which proves that
    // each renderer was attached again, and only once.
    ASSERT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
    EXPECT_EQ(application.Sizes().size(), 4u);
    for (const kodo::testing::RendererReport& r : EngineRenderers())
        EXPECT_EQ(r.framesTotal, 4u);
    // Both external renderers are taken off the track before the fixture releases or destroys
    // them.
    ASSERT_EQ(t->RemoveExternalRenderer(&application), ZEQ_S_OK);
    ASSERT_EQ(t->RemoveExternalRenderer(render), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(AddedBeforeOrAfterStart, PreviewPictures, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Before") : std::string("After"); });

// A preview opens an engine of its own: beside a shared camera on the same
// camera both get pictures, each from its own engine.
TEST_F(PreviewTrackTest, PreviewAndSharedCameraRunTogetherOnOneCamera)
{
    // One camera, two engines. The shared capture instance is started first, so its engine is at
    // index 0 and the preview's at index 1.
    zeqtest::PlugCameras({Camera("cam", {Capability(640, 480)}, 2)});
    zeq::IZeqMediaDevice* device = zeqtest::CameraDevice(0);
    ASSERT_NE(device, nullptr);
    zeqtest::RecordingOwner owner;
    zeqtest::RecordingDeliverer shared;
    zeq::CZeqCameraAssistant* assistant = zeq::CZeqCameraAssistant::Instance();
    zeq::CCaptureInstance* instance = assistant->AttachCaptureInstance(&owner, device);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->AppendVideoDeliverer(&shared), ZEQ_S_OK);
    ASSERT_EQ(instance->Start(true), ZEQ_S_OK);

    zeq::CZeqVideoPreviewTrack* t = Make();
    SizeRecordingRenderer preview;
    ASSERT_EQ(t->AddExternalRenderer(&preview, nullptr), ZEQ_S_OK);
    ASSERT_EQ(t->Start(true), ZEQ_S_OK);
    const auto engines = kodo::testing::CaptureEngines();
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_EQ(engines[0].cameraName, "cam");
    EXPECT_EQ(engines[1].cameraName, "cam");
    EXPECT_TRUE(engines[0].capturing);
    EXPECT_TRUE(engines[1].capturing);
    // The engines are stepped by different counts, 2 and 3, so a picture that reached the wrong
    // receiver would change a total.
    EXPECT_EQ(kodo::testing::StepFrames(engines[0].engine, 2), 2u);
    EXPECT_EQ(kodo::testing::StepFrames(engines[1].engine, 3), 3u);
    EXPECT_EQ(shared.Frames(), 2u);
    ASSERT_EQ(preview.Sizes().size(), 3u);
    // The preview gets the cut 360 lines while the shared camera keeps its full 480, so the cut
    // belongs to the preview's own chain.
    EXPECT_EQ(preview.Sizes()[0], (std::pair<int64_t, int64_t>{640, 360}));
    EXPECT_EQ(shared.Pictures().at(0).height, 480);

    ASSERT_EQ(t->Stop(), ZEQ_S_OK);
    // The renderer is a local object and the track outlives this function, so it has to be removed
    // before the end.
    ASSERT_EQ(t->RemoveExternalRenderer(&preview), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(engines[0].engine, 1), 1u) << "the shared camera goes on";
    // The instance is stopped, then detached, and the test's device reference goes last.
    EXPECT_EQ(instance->Stop(), ZEQ_S_OK);
    EXPECT_EQ(assistant->DetachCaptureInstance(instance), ZEQ_S_OK);
    device->Release();
}

} // namespace
