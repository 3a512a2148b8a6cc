// The volume controllers of two engines with real audio: the capture
// controller of the sending engine scales and silences what the far end of
// a loopback plays, the playback controller of the receiving engine what its
// device plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "zeq/IZeqAudioVolumeController.h"

namespace {

using zeq::IZeqAudioVolumeController;

constexpr auto kApp = zeq::ZeqAudioVolumeCtrlType_Application;
constexpr auto kSystem = zeq::ZeqAudioVolumeCtrlType_System;

class AudioVolumeControllerLoopback : public zeqtest::AudioLoopbackTest {
protected:
    void SetUp() override
    {
        AudioLoopbackTest::SetUp();
        ASSERT_EQ(senderEngine->CreateAudioVolumeController(&capture, zeq::ZeqDeviceIn), ZEQ_S_OK);
        ASSERT_EQ(receiverEngine->CreateAudioVolumeController(&playing, zeq::ZeqDeviceOut), ZEQ_S_OK);
        Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
    }
    void TearDown() override
    {
        for (IZeqAudioVolumeController* controller : {capture, playing})
            if (controller)
                controller->Release();
        AudioLoopbackTest::TearDown();
        tavaudioengine::testing::ResetVolumeControls();
    }
    // The level of what the far end played over `milliseconds`, past the
    // part that was still in the jitter buffer when the window started.
    double PlayedLevel(uint32_t milliseconds = 800)
    {
        (void)TakePlayed();
        Run(milliseconds);
        const std::vector<int16_t> played = TakePlayed();
        return zeqtest::Rms(
            std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(played.size() / 2), played.end()));
    }

    IZeqAudioVolumeController* capture = nullptr;
    IZeqAudioVolumeController* playing = nullptr;
};

TEST_F(AudioVolumeControllerLoopback, VolumesAndMutesActOnTheAudio)
{
    const double full = PlayedLevel();
    ASSERT_GT(full, 0.25 * 32767.0 / std::sqrt(2.0) * 0.5) << "the tone plays at full volume";
    struct Step {
        const char* name;
        std::function<ZEQRESULT()> change;
        double ratio; // of the full level
    };
    const Step steps[] = {
        {"capture at half volume", [&] { return capture->SetVolume(32767, kApp); }, 0.5},
        {"capture muted", [&] { return capture->Mute(kApp); }, 0.0},
        {"capture unmuted", [&] { return capture->UnMute(kApp); }, 0.5},
        {"capture back to full", [&] { return capture->SetVolume(65535, kApp); }, 1.0},
        {"playback system volume at a quarter", [&] { return playing->SetVolume(16384, kSystem); }, 0.25},
        {"playback muted", [&] { return playing->Mute(kSystem); }, 0.0},
        {"playback unmuted", [&] { return playing->UnMute(kSystem); }, 0.25},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.change(), ZEQ_S_OK);
        const double level = PlayedLevel();
        if (step.ratio == 0.0)
            EXPECT_LT(level, full * 0.01);
        else
            EXPECT_NEAR(level / full, step.ratio, step.ratio * 0.1);
    }
}

} // namespace
