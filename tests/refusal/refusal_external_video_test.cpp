// Refusal rows of the external-input video track: the video engine keeps
// the source channel the track deletes, its processing object keeps the
// channel behind it.
#include <gtest/gtest.h>

#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "reentry/ReentryVideoSendSupport.h"

namespace {

using zeqtest::refusal::Way;
using zeqtest::reentry::VideoSendCall;

constexpr const char* kDeleteChannel = "kodo::IVyrEngine::DeleteVideoSourceChannel";
constexpr const char* kRemoveBehindProcessor = "kodo::IVyrVideoProvider::RemoveDeliverer";
// The source kind with a processing object in front of the encoder.
constexpr auto kProcessed = static_cast<zeq::ZeqSourceType>(5);

// A started external-input track with a processing object, fed one picture;
// `giveBack` gives it back with the engine refusing what `refuse` names.
template <class GiveBack>
void RunExternal(std::initializer_list<const char*> refuse, GiveBack&& giveBack, bool byRelease = false)
{
    VideoSendCall call(nullptr);
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    ASSERT_EQ(call.engine->CreateLocalVideoExternalTrack(&track, kProcessed), ZEQ_S_OK);
    ASSERT_EQ(call.session->AddTrack(track), ZEQ_S_OK);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    zeq::IZeqExternalInputter* inputter = nullptr;
    if (track->GetExternalInputter(&inputter) == ZEQ_S_OK && inputter) {
        (void)zeqtest::reentry::PushRawPicture(inputter, 0);
        inputter->Release();
    }
    zeqtest::refusal::EndSendTrack(call.session, track, refuse, giveBack, byRelease);
}

ZEQ_REFUSAL_ROW({"external video", Way::UnInit, nullptr, [] {
                     RunExternal({kDeleteChannel}, [](zeq::IZeqLocalVideoExternalTrack* track) {
                         EXPECT_NE(track->UnInit(), ZEQ_S_OK) << "the engine keeps the source channel";
                     });
                 }});

ZEQ_REFUSAL_ROW({"external video", Way::LastRelease, nullptr, [] {
                     RunExternal(
                         {kRemoveBehindProcessor, kDeleteChannel}, [](zeq::IZeqLocalVideoExternalTrack*) {}, true);
                 }});

ZEQ_REFUSAL_ROW({"external video", Way::Stop,
                 "the external-input track gives nothing back to an engine at Stop: its source channel, processing "
                 "object and their sinks stay until UnInit",
                 nullptr});

// The track attaches its renderers to no engine (the video layer's hooks
// take nothing); what reaches an engine is the RTP channel's data hook, and
// the channel refuses to let it go.
ZEQ_REFUSAL_ROW({"external video", Way::Remove, nullptr, [] {
                     RunExternal({}, [](zeq::IZeqLocalVideoExternalTrack* track) {
                         zeqtest::refusal::HookRemovalRefused(track);
                     });
                 }});

} // namespace
