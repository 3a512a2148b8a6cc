// External-input tracks under torture: application threads loop over the
// control calls while others push PCM that the stand-in processes, encodes
// and sends on the pushing thread, and a renderer and a processing object
// call back into their track from every delivery; several threads add and
// remove the same renderer and the same processing object at once. A call
// that never returns fails the case through the watchdog; the sanitizers
// fail it on a race or a freed adapter.
#include <gtest/gtest.h>

#include <vector>

#include "AudioSendTortureSupport.h"
#include "LocalAudioExternalTrackSupport.h"
#include "ZeqLocalAudioExternalTrack.h"

namespace zeqtest {
namespace {

constexpr int32_t kCaptureRenderType = 1;
constexpr int32_t kCaptureProcessingLocation = 1;

class LocalAudioExternalTrackTortureThreads : public AudioSendTorture<zeq::CZeqLocalAudioExternalTrack> {
protected:
    void SetUp() override
    {
        AudioSendTorture::SetUp();
        FillSlots();
    }
    Box MakeBox() override
    {
        auto* made = new zeq::CZeqLocalAudioExternalTrack(engine);
        made->AddRef();
        auto box = std::make_shared<AudioTrackBox<zeq::CZeqLocalAudioExternalTrack>>(
            made, kCaptureRenderType, kCaptureProcessingLocation);
        EXPECT_EQ(made->Init(true), ZEQ_S_OK);
        EXPECT_EQ(made->SetRTPChannel(&channels[0]), ZEQ_S_OK);
        EXPECT_EQ(made->AddExternalRenderer(&box->renderer, nullptr), ZEQ_S_OK);
        (void)made->AddMediaExternalProcessing(&box->processing);
        return box;
    }
    // 10 ms of a tone, mono at 48 kHz, 16 or 8 bits by turns (a format
    // change restarts recording from inside the push).
    void Push(zeq::CZeqLocalAudioExternalTrack& track, uint32_t round)
    {
        const int32_t bits = round % 8 == 7 ? 8 : 16;
        std::vector<uint8_t> bytes(480u * static_cast<uint32_t>(bits / 8));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7u + round);
        auto format = RawFormat(bits);
        (void)track.InputMediaData(int64_t{round} * 10, zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(),
                                   static_cast<uint32_t>(bytes.size()));
    }
    std::vector<TortureCall> Calls()
    {
        auto calls = CommonCalls();
        for (int i = 0; i < 2; ++i)
            calls.push_back({"InputMediaData", [this](uint32_t round) { Push(*Pick(round)->track, round); }});
        return calls;
    }
};

TEST_F(LocalAudioExternalTrackTortureThreads, ControlCallsWhilePushedAudioSendsAndCallbacksCallBack)
{
    Torture torture(Calls());
    torture.Run(5);
    EXPECT_GT(torture.CallsMade(), 0u);
}

} // namespace
} // namespace zeqtest
