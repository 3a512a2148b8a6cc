// Re-entry rows of the application's external renderer as the camera and
// preview tracks feed it with the pictures they capture, on the camera's
// capture thread. The external-input video track shows what is pushed in
// its windows and window-less renderer only and gives an external renderer
// nothing, so it has no row here.
#include <gtest/gtest.h>

#include "fakes/FakeExternalRenderer.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqVideoPreviewTrack.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::ActOnSendTrack;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::HeldSendTrack;
using zeqtest::reentry::VideoSendCall;

// Takes the action inside the first picture it is given.
class ActingPictureRenderer : public zeqtest::FakeExternalRenderer {
public:
    ActingPictureRenderer(Action action, HeldSendTrack& held) : FakeExternalRenderer(0), m_acting(action), m_held(held)
    {}
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage*) override { return Rendered(); }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        return Rendered();
    }
    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }
    bool preview = false;

private:
    ZEQRESULT Rendered()
    {
        m_acting.Deliver([this](Action action) {
            auto removeSelf = [this] {
                EXPECT_EQ(static_cast<zeq::IZeqVideoTrack*>(m_held.Get())->RemoveExternalRenderer(this), ZEQ_S_OK);
            };
            zeqtest::reentry::ActOnVideoTrack(preview, action, m_held, removeSelf);
        });
        return ZEQ_S_OK;
    }
    ActingCallback m_acting;
    HeldSendTrack& m_held;
};

// The renderer the action left on a track is taken off it.
void TakeOff(HeldSendTrack& held, ActingPictureRenderer& renderer, Action action)
{
    auto* still = static_cast<zeq::IZeqVideoTrack*>(held.Get());
    if (!still)
        return;
    if (action != Action::RemoveSelf)
        (void)still->RemoveExternalRenderer(&renderer);
    (void)still->Stop();
}

zeq::_tagVideoRawFormat I420()
{
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    return format;
}

void RunCamera(Action action)
{
    VideoSendCall call(nullptr);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    HeldSendTrack held(call.session, camera.track);
    ActingPictureRenderer renderer(action, held);
    zeq::_tagVideoRawFormat format = I420();
    ASSERT_EQ(camera.track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    EXPECT_EQ(camera.track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(CameraTrackCase::StepUntilActed(renderer.probe()));
    TakeOff(held, renderer, action);
}

// A preview track of the engine on the stand-in's first camera, at its
// smallest pictures; it is bound to no session.
void RunPreview(Action action)
{
    VideoSendCall call(nullptr);
    kodo::testing::SetManualPacing(nullptr, true);
    zeq::IZeqVideoPreviewTrack* track = nullptr;
    ASSERT_EQ(call.engine->CreateVideoPreviewTrack(&track), ZEQ_S_OK);
    HeldSendTrack held(nullptr, track);
    zeq::IZeqMediaDevice* const device = zeqtest::CameraDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(track->SetCaptureDevice(device), ZEQ_S_OK);
    device->Release();
    zeq::_tagVideoRawFormat capture = I420();
    capture.iWidth = 320;
    capture.iHeight = 180;
    capture.fFrameRate = 5.0f;
    EXPECT_EQ(track->SetCaptureFormat(&capture), ZEQ_S_OK);
    ActingPictureRenderer renderer(action, held);
    renderer.preview = true;
    zeq::_tagVideoRawFormat format = I420();
    ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    EXPECT_EQ(track->Start(true), ZEQ_S_OK);
    EXPECT_TRUE(CameraTrackCase::StepUntilActed(renderer.probe()));
    TakeOff(held, renderer, action);
    kodo::testing::SetManualPacing(nullptr, false);
}

const std::vector<Action> kRendererActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "camera track", kRendererActions, "", RunCamera});
ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "preview track", kRendererActions, "", RunPreview});

} // namespace
