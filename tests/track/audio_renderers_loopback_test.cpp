// The renderer, processing, clip and pulled-playback faces with real audio:
// a microphone track of one engine sends the capture tone over the RTP
// stack stand-in to the remote audio track of a second engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "AudioRendererSupport.h"
#include "fakes/FakeMediaProcessing.h"
#include "zeq/IZeqRemoteAudioMixTrack.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::CollectingRenderer;
using zeqtest::Magnitude;
using zeqtest::Rms;
using zeqtest::StrongestFrequency;

class AudioRenderersLoopback : public zeqtest::AudioLoopbackTest {
protected:
    // The remote track starts before the microphone, so the receiving side is up before the first
    // packet is sent. Taking the played samples at the end drops anything from before the call, so
    // a test's next TakePlayed holds only call audio.
    void StartCall()
    {
        Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
        (void)TakePlayed();
    }
    // What the far end played after the buffer's start.
    std::vector<int16_t> Settled(const std::vector<int16_t>& played, double seconds) const
    {
        // One sample per frame is assumed, so the skip is rate times seconds: at 16000 Hz, 0.3 s
        // drops 4800 samples.
        const auto skip = static_cast<size_t>(static_cast<double>(playback->GetSampleRate()) * seconds);
        // A recording no longer than the skip gives an empty vector instead of an iterator past
        // the end; callers that go on to measure should check for that.
        return played.size() > skip
                   ? std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(skip), played.end())
                   : std::vector<int16_t>();
    }
    static std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
    {
        // Halving the byte count drops an odd last byte, and memcpy avoids reading the byte buffer
        // through a misaligned int16_t pointer. A 640 byte pull becomes 320 samples.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
};

TEST_F(AudioRenderersLoopback, ASilencingProcessingObjectAtLocationTwoSilencesTheFarEnd)
{
    zeqtest::FakeMediaProcessing silence;
    silence.fill = 0;
    // The object itself carries its location; the add call below takes nothing but the pointer.
    silence.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(2));
    ASSERT_EQ(microphone->AddMediaExternalProcessing(&silence), ZEQ_S_OK);
    StartCall();
    Run(1000);
    const std::vector<int16_t> played = Settled(TakePlayed(), 0.3);
    ASSERT_FALSE(played.empty());
    // One call per 10 ms block would make 100 calls in this run, so the bound leaves some room for
    // start-up.
    EXPECT_GT(silence.calls, 90);
    // The object is shown audio at the playback rate, whatever rate the codec was set to.
    EXPECT_EQ(silence.lastFormat.iSampleRate, playback->GetSampleRate());
    EXPECT_LT(Rms(played), 10.0);
    ASSERT_EQ(microphone->RemoveMediaExternalProcessing(&silence), ZEQ_S_OK);
    // The silenced second was already taken above, so the next samples date from after the
    // removal. Skipping their first 0.2 s leaves out silence that was still on its way.
    Run(600);
    EXPECT_NEAR(StrongestFrequency(Settled(TakePlayed(), 0.2), playback->GetSampleRate(), 400.0, 480.0), 440.0, 3.0)
        << "the tone again once the object is gone";
}

TEST_F(AudioRenderersLoopback, AClipPushedIntoTheMicrophoneIsHeardWithTheTone)
{
    constexpr int kClipRate = 16000;
    // Two seconds of clip against a one second run, so the clip cannot end inside the measured
    // stretch.
    std::vector<int16_t> clip(kClipRate * 2);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / kClipRate));
    zeq::_tagAudioRawFormat format{1, 1, kClipRate, 16, 0, 0, 0, 0};
    const zeq::_tagInputMediaDataConfig mix{1, 0, 2};
    StartCall();
    zeq::IZeqExternalInputter* inputter = nullptr;
    // QueryInterface hands out a reference, which the Release below gives back; the clip must go
    // on playing without it.
    ASSERT_EQ(microphone->QueryInterface(zeq::IID_IZeqExternalInputter, reinterpret_cast<void**>(&inputter)), ZEQ_S_OK);
    ASSERT_EQ(
        inputter->InputMediaDataEx(0, zeq::ZeqMediaFormatAudioRaw, &format, reinterpret_cast<uint8_t*>(clip.data()),
                                   static_cast<uint32_t>(clip.size() * 2), &mix),
        ZEQ_S_OK);
    inputter->Release();
    Run(1000);
    const std::vector<int16_t> played = Settled(TakePlayed(), 0.3);
    ASSERT_FALSE(played.empty());
    const double rate = playback->GetSampleRate();
    // 700 Hz lies between the 440 Hz tone and the 1000 Hz clip and belongs to neither, so it
    // measures the noise floor. Comparing against it keeps the checks free of absolute levels.
    const double absent = Magnitude(played, rate, 700.0);
    EXPECT_GT(Magnitude(played, rate, 440.0), 20.0 * absent);
    EXPECT_GT(Magnitude(played, rate, 1000.0), 20.0 * absent);
}

TEST_F(AudioRenderersLoopback, APullModeRendererPullsTheToneAt16kHzMono)
{
    zeqtest::PullRenderer puller;
    zeq::_tagAudioRawFormat wanted{1, 1, 16000, 16, 0, 0, 0, 0};
    ASSERT_EQ(remote->AddExternalRenderer(&puller, &wanted), ZEQ_S_OK);
    StartCall();
    std::vector<int16_t> pulled;
    std::vector<uint8_t> bytes;
    zeq::_tagAudioRawFormat told{};
    // Each 20 ms step is matched by a pull of 640 bytes, which is 320 mono samples or 20 ms at
    // 16000 Hz. Fifty rounds collect 16000 samples, one second.
    for (int i = 0; i < 50; ++i) {
        Run(20);
        ASSERT_EQ(puller.Pull(640, bytes, &told), ZEQ_S_OK);
        ASSERT_EQ(bytes.size(), 640u);
        const std::vector<int16_t> block = AsSamples(bytes);
        pulled.insert(pulled.end(), block.begin(), block.end());
    }
    EXPECT_EQ(told.iSampleRate, 16000);
    EXPECT_EQ(told.iChannels, 1);
    EXPECT_TRUE(TakePlayed().empty()) << "the device does not play while the platform does";
    // Settled counts in the playback device's rate, so the 0.3 s is cut by hand here: 16000 * 3 /
    // 10 = 4800 samples at the pulled rate.
    const std::vector<int16_t> settled(pulled.begin() + 16000 * 3 / 10, pulled.end());
    EXPECT_NEAR(StrongestFrequency(settled, 16000.0, 400.0, 480.0), 440.0, 3.0);
    // The level check rules out near silence, in which a strongest frequency could still be found.
    EXPECT_GT(Rms(settled), 1000.0);
    ASSERT_EQ(remote->RemoveExternalRenderer(&puller), ZEQ_S_OK);
    Run(200);
    EXPECT_FALSE(TakePlayed().empty()) << "the device plays again";
}

TEST_F(AudioRenderersLoopback, ATypeFiveRendererOfTheMixedPlaybackGetsThePlayedMix)
{
    zeq::IZeqRemoteAudioMixTrack* mixTrack = nullptr;
    ASSERT_EQ(remote->GetPlayMixTrack(&mixTrack), ZEQ_S_OK);
    CollectingRenderer renderer(5);
    ASSERT_EQ(mixTrack->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    StartCall();
    Run(1000);
    const std::vector<int16_t> played = TakePlayed();
    const std::vector<int16_t> mixed = renderer.Samples();
    // The counts match because nothing runs between adding the renderer and the TakePlayed in
    // StartCall, so both recordings begin with the same block.
    EXPECT_EQ(mixed.size(), played.size());
    EXPECT_EQ(renderer.lastFormat.iSampleRate, playback->GetSampleRate());
    const std::vector<int16_t> settled = Settled(mixed, 0.3);
    EXPECT_NEAR(StrongestFrequency(settled, playback->GetSampleRate(), 400.0, 480.0), 440.0, 3.0);
    int32_t db = 0;
    EXPECT_EQ(mixTrack->GetVoiceDBLevel(db), ZEQ_S_OK);
    EXPECT_GT(db, -40);
    // The renderer lives on this stack frame, so it has to be detached before the test returns;
    // the mix track reference from GetPlayMixTrack goes after that.
    ASSERT_EQ(mixTrack->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
    mixTrack->Release();
}

} // namespace
