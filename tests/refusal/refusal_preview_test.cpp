// Refusal rows of the preview track: its capture engine keeps the track as
// its sink and the processing object as its deliverer.
#include <gtest/gtest.h>

#include "refusal/RefusalPreview.h"
#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "reentry/ReentryVideoSendSupport.h"
#include "zeq/IZeqVideoPreviewTrack.h"

namespace {

using zeqtest::refusal::Refuse;
using zeqtest::refusal::VideoEngineCallsWhatItHolds;
using zeqtest::refusal::Way;
using zeqtest::reentry::VideoSendCall;

constexpr const char* kRemoveDeliverer = "kodo::IVyrVideoCapEngine::RemoveVideoDeliverer";
constexpr const char* kRemoveBehindProcessor = "kodo::IVyrVideoProvider::RemoveDeliverer";
constexpr const char* kWithdrawSink = "kodo::IVyrVideoCapEngine::SetSink(null)";

// A started preview on the first camera; `giveBack` gives it back with the
// capture engine refusing to let the sink and the deliverer go. A capture
// engine still alive afterwards must not hold what the track let go of.
template <class GiveBack>
void RunPreview(GiveBack&& giveBack, bool byRelease = false)
{
    VideoSendCall call(nullptr);
    zeq::IZeqVideoPreviewTrack* track = zeqtest::refusal::StartedPreview(call.engine);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
    Refuse(kRemoveDeliverer);
    Refuse(kWithdrawSink);
    zeqtest::refusal::GiveBackAndRelease(
        [&] { giveBack(track); }, [&] { track->Release(); }, VideoEngineCallsWhatItHolds, byRelease);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    kodo::testing::SetManualPacing(nullptr, false);
}

// The capture engine is the preview's own: it goes with what it holds once
// the track lets it go, so a refusal leaves nothing registered behind.
ZEQ_REFUSAL_ROW({"preview", Way::Stop, nullptr, [] {
                     RunPreview([](zeq::IZeqVideoPreviewTrack* track) {
                         EXPECT_EQ(track->Stop(), ZEQ_S_OK);
                         EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0) << "nothing holds the refused sink";
                     });
                 }});

ZEQ_REFUSAL_ROW({"preview", Way::UnInit, nullptr, [] {
                     RunPreview([](zeq::IZeqVideoPreviewTrack* track) {
                         EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
                         EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0) << "nothing holds the refused sink";
                     });
                 }});

ZEQ_REFUSAL_ROW({"preview", Way::LastRelease, nullptr, [] { RunPreview([](zeq::IZeqVideoPreviewTrack*) {}, true); }});

// The processing object keeps a renderer's deliverer it was asked to give
// up: the removal answers the refusal and the renderer stays the track's,
// so that the next removal takes it off (the preview's other Remove...
// calls take observers off, which no engine holds).
ZEQ_REFUSAL_ROW({"preview", Way::Remove, nullptr, [] {
                     RunPreview([](zeq::IZeqVideoPreviewTrack* track) {
                         zeqtest::refusal::RendererRemovalRefused(track, kRemoveBehindProcessor, [] {
                             EXPECT_EQ(kodo::testing::StepFrames(nullptr, 2), 2u);
                         });
                     });
                 }});

} // namespace
