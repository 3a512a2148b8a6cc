// Refusal rows of the screen-share track: the video engine keeps the source
// channel the track deletes. The track takes itself off the channel as its
// sink first, so a kept channel's reports reach nothing of the track's.
#include <gtest/gtest.h>

#include <cstdint>

#include "ScreenCaptureTestSupport.h"
#include "deskcast/testing.h"
#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace {

using zeqtest::refusal::Way;

constexpr const char* kDeleteChannel = "kodo::IVyrEngine::DeleteVideoSourceChannel";
constexpr const char* kRemoveBehindProcessor = "kodo::IVyrVideoProvider::RemoveDeliverer";

// A started share track of a video call, capturing a part of the generated
// desktop frame by frame; `giveBack` gives it back one way with the engine
// refusing what `refuse` names, and the engine calls what it still holds
// before and after the application's last Release (which gives the track
// back itself with `byRelease`).
template <class GiveBack>
void RunShare(std::initializer_list<const char*> refuse, GiveBack&& giveBack, bool byRelease = false)
{
    zeqtest::reentry::VideoSendCall call(nullptr);
    zeq::IZeqLocalScreenShareTrack* track = nullptr;
    EXPECT_EQ(call.engine->CreateLocalScreenShareTrack(&track), ZEQ_S_OK);
    // The capture framework's controls are there once a share track loaded it.
    const auto manual =
        zeqtest::DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
    const auto capture = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
    EXPECT_NE(manual, nullptr);
    EXPECT_NE(capture, nullptr);
    if (track && manual && capture) {
        manual(1);
        EXPECT_EQ(call.session->AddTrack(track), ZEQ_S_OK);
        zeq::_tagRect portion{0, 0, 320, 180};
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &portion, sizeof portion), ZEQ_S_OK);
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
        if (zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer()) {
            EXPECT_EQ(capture(capturer, 0), 0);
        }
        zeqtest::refusal::EndSendTrack(call.session, track, refuse, giveBack, byRelease);
        manual(0);
    } else if (track) {
        track->Release();
    }
}

ZEQ_REFUSAL_ROW({"share", Way::UnInit, nullptr, [] {
                     RunShare({kDeleteChannel}, [](zeq::IZeqLocalScreenShareTrack* track) {
                         EXPECT_NE(track->UnInit(), ZEQ_S_OK) << "the engine keeps the source channel";
                     });
                 }});

// The last Release stops and uninitialises the track itself.
ZEQ_REFUSAL_ROW({"share", Way::LastRelease, nullptr, [] {
                     RunShare(
                         {kDeleteChannel}, [](zeq::IZeqLocalScreenShareTrack*) {}, true);
                 }});

// Stop takes the source channel off the processing object, which refuses
// to give it up, and gives the capturer back to the capture framework,
// which refuses to withdraw its sink: the framework destroys the capturer
// with the sink it kept, and the processing object goes with the channel
// it kept, so nothing of the track's is called afterwards.
ZEQ_REFUSAL_ROW({"share", Way::Stop, nullptr, [] {
                     RunShare({kRemoveBehindProcessor}, [](zeq::IZeqLocalScreenShareTrack* track) {
                         const auto refuseWithdrawals =
                             zeqtest::DeskcastControl<deskcast::testing::RefuseNextSinkWithdrawalsFn>(
                                 "DeskcastTesting_RefuseNextSinkWithdrawals");
                         ASSERT_NE(refuseWithdrawals, nullptr);
                         (void)refuseWithdrawals(1, zeqtest::refusal::kRefused);
                         EXPECT_EQ(track->Stop(), ZEQ_S_OK);
                         EXPECT_EQ(refuseWithdrawals(0, 0), 0) << "Stop asked the capturer to withdraw its sink";
                         EXPECT_EQ(zeqtest::LiveCapturers(), 0) << "the framework let the capturer go";
                     });
                 }});

// The track's renderers are appended to the library's own screen-capture
// engine, which no sibling engine stands behind; what reaches an engine is
// the RTP channel's data hook, and the channel refuses to let it go.
ZEQ_REFUSAL_ROW({"share", Way::Remove, nullptr, [] {
                     RunShare({}, [](zeq::IZeqLocalScreenShareTrack* track) {
                         zeqtest::refusal::HookRemovalRefused(track);
                     });
                 }});

} // namespace
