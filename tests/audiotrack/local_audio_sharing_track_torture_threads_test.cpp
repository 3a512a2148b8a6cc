// Sharing tracks under torture: application threads loop over the control
// calls while the stand-in captures, encodes and sends the shared audio, and
// a renderer and a processing object call back into their track from every
// delivery; several threads add and remove the same renderer and the same
// processing object at once. A call that never returns fails the case
// through the watchdog; the sanitizers fail it on a race or a freed adapter.
#include <gtest/gtest.h>

#include "AudioSendTortureSupport.h"
#include "LocalAudioSharingTrackSupport.h"
#include "ZeqLocalAudioSharingTrack.h"

namespace zeqtest {
namespace {

constexpr int32_t kSharingRenderType = 3;
constexpr int32_t kSharingProcessingLocation = 3;

class LocalAudioSharingTrackTortureThreads : public AudioSendTorture<zeq::CZeqLocalAudioSharingTrack> {
protected:
    void SetUp() override
    {
        AudioSendTorture::SetUp();
        sink.wrapper = wrapper.get();
        FillSlots();
    }
    Box MakeBox() override
    {
        auto* made = new zeq::CZeqLocalAudioSharingTrack(engine);
        made->AddRef();
        auto box = std::make_shared<AudioTrackBox<zeq::CZeqLocalAudioSharingTrack>>(
            made, kSharingRenderType, kSharingProcessingLocation);
        EXPECT_EQ(made->Init(kCallId), ZEQ_S_OK);
        EXPECT_EQ(made->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        EXPECT_EQ(made->SetRTPChannel(&channels[0]), ZEQ_S_OK);
        EXPECT_EQ(made->AddExternalRenderer(&box->renderer, nullptr), ZEQ_S_OK);
        (void)made->AddMediaExternalProcessing(&box->processing);
        return box;
    }

    SharingStatusSink sink;
};

TEST_F(LocalAudioSharingTrackTortureThreads, ControlCallsWhileSharedAudioSendsAndCallbacksCallBack)
{
    Torture torture(CommonCalls());
    torture.Run(4);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
