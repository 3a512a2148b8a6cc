// Refused attachments and kept deliverers of the local video tracks: a
// renderer whose deliverer the engine refused to take is answered as a
// failure and not kept (a later add works), and a deliverer the camera
// refused to give up stays the capture instance's, so that the camera's
// next removal takes it off.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "kodo/filter_testing.h"
#include "refusal/RefusalPreview.h"
#include "refusal/RefusalSupport.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqVideoEffect.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::refusal::Refuse;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::VideoSendCall;

constexpr const char* kAppendBehindProcessor = "kodo::IVyrVideoProvider::AppendDeliverer";

// The engine refuses the renderer's deliverer: the add answers the refusal,
// the renderer gets no picture and is not the track's (its removal finds
// nothing); the next add works.
template <class Track>
void AddRefusedThenAgain(Track* track)
{
    zeqtest::FakeExternalRenderer renderer(0);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    Refuse(kAppendBehindProcessor);
    EXPECT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_E_FAIL) << "the engine refused the deliverer";
    zeqtest::refusal::ExpectRefusalsReached();
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    EXPECT_EQ(renderer.rendered, 0);
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_E_INVALIDARG) << "the track kept no renderer";
    ASSERT_EQ(track->AddExternalRenderer(&renderer, &format), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    EXPECT_GT(renderer.rendered, 0) << "the second add feeds the renderer";
    EXPECT_EQ(track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

struct AddCase {
    const char* kind;
    std::function<void()> run;
};

void PreviewAdd()
{
    VideoSendCall call(nullptr);
    zeq::IZeqVideoPreviewTrack* track = zeqtest::refusal::StartedPreview(call.engine);
    ASSERT_NE(track, nullptr);
    AddRefusedThenAgain(track);
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    track->Release();
    kodo::testing::SetManualPacing(nullptr, false);
}

void CameraAdd()
{
    VideoSendCall call(nullptr);
    CameraTrackCase camera(call);
    ASSERT_NE(camera.track, nullptr);
    ASSERT_EQ(camera.track->Start(true), ZEQ_S_OK);
    AddRefusedThenAgain(camera.track);
    EXPECT_EQ(camera.track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(call.session->RemoveTrack(camera.track), ZEQ_S_OK);
    camera.track->Release();
}

class RendererAddRefused : public ::testing::TestWithParam<AddCase> {};

TEST_P(RendererAddRefused, AnswersTheRefusalKeepsNothingAndAddsLater)
{
    GetParam().run();
    corekit::testing::ClearRefusals();
}

INSTANTIATE_TEST_SUITE_P(Refusal, RendererAddRefused,
                         ::testing::Values(AddCase{"preview", PreviewAdd}, AddCase{"camera", CameraAdd}),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.kind); });

// What the first live camera holds.
std::size_t CameraDeliverers()
{
    for (const kodo::testing::CaptureEngineReport& engine : kodo::testing::CaptureEngines())
        return engine.deliverers.size();
    return 0;
}

// A portrait effect taken off a running camera track whose camera refuses
// to give up the effect's filter: the capture instance keeps the filter, so
// the track's Stop takes it off the camera, which a second track keeps open.
TEST(RefusalCaptureInstance, KeepsADelivererTheCameraRefusedToGiveUp)
{
    VideoSendCall call(nullptr);
    CameraTrackCase other(call);
    ASSERT_NE(other.track, nullptr);
    ASSERT_EQ(other.track->Start(true), ZEQ_S_OK);
    const std::size_t othersOnly = CameraDeliverers();
    {
        CameraTrackCase camera(call);
        ASSERT_NE(camera.track, nullptr);
        ASSERT_EQ(camera.track->Start(true), ZEQ_S_OK);
        zeq::IZeqVideoEffect* effect = nullptr;
        ASSERT_EQ(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(3), &effect), ZEQ_S_OK);
        kodo::testing::WaitForMLEngineCallbacks();
        ASSERT_EQ(camera.track->AddEffect(effect), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
        Refuse("kodo::IVyrVideoCapEngine::RemoveVideoDeliverer");
        EXPECT_NE(camera.track->RemoveEffect(effect), ZEQ_S_OK) << "the camera keeps the portrait filter";
        zeqtest::refusal::ExpectRefusalsReached();
        EXPECT_EQ(camera.track->Stop(), ZEQ_S_OK);
        EXPECT_EQ(CameraDeliverers(), othersOnly) << "the Stop took the kept filter off the camera";
        EXPECT_EQ(call.session->RemoveTrack(camera.track), ZEQ_S_OK);
        camera.track->Release();
        effect->Release();
    }
    EXPECT_EQ(call.session->RemoveTrack(other.track), ZEQ_S_OK);
    other.track->Release();
}

} // namespace
