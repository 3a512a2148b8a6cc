// Refusal rows of the camera track: the capture engine keeps the deliverer
// the track takes off it, the video engine keeps the source channel the
// track deletes, the channel keeps the track as its sink.
#include <gtest/gtest.h>

#include "kodo/filter_testing.h"
#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqVideoEffect.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::refusal::Refuse;
using zeqtest::refusal::VideoEngineCallsWhatItHolds;
using zeqtest::refusal::Way;
using zeqtest::reentry::CameraTrackCase;
using zeqtest::reentry::VideoSendCall;

constexpr const char* kRemoveDeliverer = "kodo::IVyrVideoCapEngine::RemoveVideoDeliverer";
constexpr const char* kRemoveBehindProcessor = "kodo::IVyrVideoProvider::RemoveDeliverer";
constexpr const char* kDeleteChannel = "kodo::IVyrEngine::DeleteVideoSourceChannel";

// A started camera track of a video call; `giveBack` gives it back one way
// with the engine refusing what `refuse` names, then the engine calls what
// it still holds, before and after the application's last Release (which
// gives the track back itself with `byRelease`).
// With `sharedCamera` a second camera track keeps the camera open.
template <class GiveBack>
void RunCamera(std::initializer_list<const char*> refuse, GiveBack&& giveBack, bool byRelease = false,
               bool sharedCamera = false)
{
    VideoSendCall call(nullptr);
    {
        CameraTrackCase other(call);
        if (sharedCamera) {
            ASSERT_NE(other.track, nullptr);
            ASSERT_EQ(other.track->Start(true), ZEQ_S_OK);
        }
        CameraTrackCase camera(call);
        ASSERT_NE(camera.track, nullptr);
        ASSERT_EQ(camera.track->Start(true), ZEQ_S_OK);
        EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
        zeqtest::refusal::EndSendTrack(call.session, camera.track, refuse, giveBack, byRelease);
        if (other.track) {
            EXPECT_EQ(call.session->RemoveTrack(other.track), ZEQ_S_OK);
            other.track->Release();
        }
    }
}

// The camera another track still uses stays open and keeps what it was
// refused (a camera closed at the Stop goes with what it holds): the
// track's owner at the camera takes the processor off, and the track once
// more. The camera answers a deliverer it does not have as it answers a
// refusal, so the track cannot tell them apart and Stop answers 0; what the
// camera keeps must reach no track once the track is gone.
ZEQ_REFUSAL_ROW({"camera", Way::Stop, nullptr, [] {
                     RunCamera(
                         {kRemoveDeliverer, kRemoveDeliverer},
                         [](zeq::IZeqLocalVideoTrack* track) { EXPECT_EQ(track->Stop(), ZEQ_S_OK); }, false, true);
                 }});

ZEQ_REFUSAL_ROW({"camera", Way::UnInit, nullptr, [] {
                     RunCamera({kDeleteChannel}, [](zeq::IZeqLocalVideoTrack* track) {
                         EXPECT_NE(track->UnInit(), ZEQ_S_OK) << "the engine keeps the source channel";
                     });
                 }});

// The last Release stops and uninitialises the track itself.
ZEQ_REFUSAL_ROW({"camera", Way::LastRelease, nullptr, [] {
                     RunCamera(
                         {kRemoveDeliverer, kDeleteChannel}, [](zeq::IZeqLocalVideoTrack*) {}, true);
                 }});

// A portrait effect sits at the camera in front of the processor; taking it
// off puts the processor back, which the camera refuses to give up. And the
// processor keeps a renderer's deliverer it was asked to give up.
ZEQ_REFUSAL_ROW({"camera", Way::Remove, nullptr, [] {
                     RunCamera({}, [](zeq::IZeqLocalVideoTrack* track) {
                         zeqtest::refusal::RendererRemovalRefused(track, kRemoveBehindProcessor, [] {
                             EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
                         });
                         zeq::IZeqVideoEffect* effect = nullptr;
                         ASSERT_EQ(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(3), &effect), ZEQ_S_OK);
                         kodo::testing::WaitForMLEngineCallbacks();
                         ASSERT_EQ(track->AddEffect(effect), ZEQ_S_OK);
                         EXPECT_EQ(kodo::testing::StepFrames(nullptr, 1), 1u);
                         Refuse(kRemoveDeliverer);
                         EXPECT_NE(track->RemoveEffect(effect), ZEQ_S_OK) << "the camera keeps the portrait filter";
                         zeqtest::refusal::ExpectRefusalsReached();
                         VideoEngineCallsWhatItHolds();
                         effect->Release();
                         VideoEngineCallsWhatItHolds();
                     });
                 }});

} // namespace
