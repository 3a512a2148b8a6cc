// The volume controllers of two engines with real audio: the capture
// controller of the sending engine scales and silences what the far end of
// a loopback plays, the playback controller of the receiving engine what its
// device plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "ProcessDefaults.h"
#include "StandInSessions.h"
#include "ZeqMediaEngine.h"
#include "fakes/RtpTestSupport.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioVolumeController.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeq::IZeqAudioVolumeController;

// One application volume and one system volume are kept per direction. The test drives the capture
// side through the first and the playback side through the second, so both kinds are covered.
constexpr auto kApp = zeq::ZeqAudioVolumeCtrlType_Application;
constexpr auto kSystem = zeq::ZeqAudioVolumeCtrlType_System;

// Joins two engines in one process: the sender's transport hands each packet straight to the
// receiving session, and the receiver's engine records what its device would play. Threads and
// audio pacing are manual, so sound moves on when AdvanceAudio is called and a measured level does
// not depend on machine speed.
class AudioVolumeControllerLoopback : public zeqtest::StandInFixture {
protected:
    static constexpr uint32_t kSenderCall = 17;
    static constexpr uint32_t kReceiverCall = 18;

    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Manual);
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        // The signal is a 440 Hz tone with a quarter of full amplitude. The full-level check in
        // the test is worked out from this 0.25, so the two must change together.
        ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
        StandInFixture::SetUp();
        // The loop runs over the addresses of the two members, so the assignment fills the
        // fixture's own pointers, and comparing the address picks the call number.
        for (auto** engine : {&senderEngine, &receiverEngine}) {
            *engine = new zeq::CZeqMediaEngine(false, engine == &senderEngine ? kSenderCall : kReceiverCall);
            (*engine)->AddRef();
        }
        ASSERT_EQ(senderEngine->CreateLocalAudioTrack(&microphone), ZEQ_S_OK);
        ASSERT_EQ(receiverEngine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(senderEngine->CreateAudioVolumeController(&capture, zeq::ZeqDeviceIn), ZEQ_S_OK);
        ASSERT_EQ(receiverEngine->CreateAudioVolumeController(&playback, zeq::ZeqDeviceOut), ZEQ_S_OK);
        sender = Make(zeq::ZeqSessionType_Audio);
        receiver = Make(zeq::ZeqSessionType_Audio);
        ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
        ASSERT_EQ(receiver->AddTrack(remote), ZEQ_S_OK);
        // The handler is in place before the transport is given to the sender and before the
        // tracks start, so the first packet already finds its way to the receiver.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(sender->AddTrack(microphone), ZEQ_S_OK);
        // The same call number as the receiving engine's is used here, because the audio to
        // measure is what that call plays.
        played = CTavAudioEngineWrapperManager::CreateInstance(kReceiverCall)->GetAudioEngine().lock();
        ASSERT_TRUE(played);
        // PCMU has the static RTP payload type 0 and a clock of 8000 Hz. Both sessions get the
        // same map, so what one sends the other can decode.
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
        for (zeq::CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMU);
        codec->AddRef();
        ASSERT_EQ(microphone->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // A controller is still null when an assertion in SetUp ended it early; GoogleTest runs
        // TearDown in that case too.
        for (IZeqAudioVolumeController* controller : {capture, playback})
            if (controller)
                controller->Release();
        if (microphone) {
            (void)microphone->Stop();
            (void)sender->RemoveTrack(microphone);
            microphone->Release();
        }
        if (remote) {
            (void)remote->Stop();
            (void)receiver->RemoveTrack(remote);
            remote->Release();
        }
        // The shared hold on the receiver's audio engine is dropped before the media engines are
        // released, so the fixture does not keep it alive past them.
        played.reset();
        for (zeq::CZeqMediaEngine* engine : {senderEngine, receiverEngine})
            if (engine)
                engine->Release();
        StandInFixture::TearDown();
        tavaudioengine::ResetCaptureSignal();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Worker);
        corekit::set_external_trace_mask(m_iPreviousMask);
        tt::ResetVolumeControls();
    }
    // The level of what the far end played over `milliseconds`, past the
    // part that was still in the jitter buffer when the window started.
    double PlayedLevel(uint32_t milliseconds = 800)
    {
        // The first take clears out what was played before the window. Time then advances in steps
        // of 20 ms, so the default 800 takes 40 steps, and a length that is no multiple of 20 is
        // rounded up.
        tavaudioengine::WavAudio audio;
        EXPECT_EQ(tavaudioengine::TakePlayedAudio(*played, audio), 0);
        for (uint32_t done = 0; done < milliseconds; done += 20)
            (void)tt::AdvanceAudio(20);
        EXPECT_EQ(tavaudioengine::TakePlayedAudio(*played, audio), 0);
        // The first half of the samples is skipped, and the root mean square is taken over the
        // rest. With no samples the count is 0 and the result is 0.0 instead of a division by
        // zero.
        const size_t skip = audio.samples.size() / 2;
        double sum = 0.0;
        for (size_t i = skip; i < audio.samples.size(); ++i)
            sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
        const size_t count = audio.samples.size() - skip;
        return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    }

    zeq::CZeqMediaEngine* senderEngine = nullptr;
    zeq::CZeqMediaEngine* receiverEngine = nullptr;
    zeq::IZeqLocalAudioTrack* microphone = nullptr;
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    IZeqAudioVolumeController* capture = nullptr;
    IZeqAudioVolumeController* playback = nullptr;
    zeq::CZeqMediaSession* sender = nullptr;
    zeq::CZeqMediaSession* receiver = nullptr;
    std::shared_ptr<ITavAudioEngine> played;
    zeqtest::CapturingTransport transport;

private:
    int m_iPreviousMask = 0;
};

TEST_F(AudioVolumeControllerLoopback, VolumesAndMutesActOnTheAudio)
{
    const double full = PlayedLevel();
    // A sine has an RMS of its amplitude divided by the square root of two: 0.25 * 32767 / 1.414
    // is about 5792, and half of that, about 2896, is the least accepted. Without this check a
    // silent loopback would make the ratios below meaningless.
    ASSERT_GT(full, 0.25 * 32767.0 / std::sqrt(2.0) * 0.5) << "the tone plays at full volume";
    struct Step {
        const char* name;
        std::function<ZEQRESULT()> change;
        double ratio;  // of the full level
    };
    // The steps build on each other and their order matters. Unmuting returns to 0.5 because the
    // volume of 32767 out of 65535 outlives the mute. Capture goes back to full before the
    // playback steps, otherwise a quarter of the playback volume would measure as an eighth.
    const Step steps[] = {
        {"capture at half volume", [&] { return capture->SetVolume(32767, kApp); }, 0.5},
        {"capture muted", [&] { return capture->Mute(kApp); }, 0.0},
        {"capture unmuted", [&] { return capture->UnMute(kApp); }, 0.5},
        {"capture back to full", [&] { return capture->SetVolume(65535, kApp); }, 1.0},
        {"playback system volume at a quarter", [&] { return playback->SetVolume(16384, kSystem); }, 0.25},
        {"playback muted", [&] { return playback->Mute(kSystem); }, 0.0},
        {"playback unmuted", [&] { return playback->UnMute(kSystem); }, 0.25},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.change(), ZEQ_S_OK);
        const double level = PlayedLevel();
        // Silence needs a bound of its own, since a tolerance relative to a ratio of 0 would be 0.
        // For the others it is a tenth of the ratio, so 0.5 accepts 0.45 to 0.55.
        if (step.ratio == 0.0)
            EXPECT_LT(level, full * 0.01);
        else
            EXPECT_NEAR(level / full, step.ratio, step.ratio * 0.1);
    }
}

} // namespace
