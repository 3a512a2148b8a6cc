// The sharing track with real audio: the first engine's shared-audio
// capture records the computer's audio, encodes it in the sharing channel
// and sends it through the track's transport in an audio-slide session whose
// transport feeds a session of the second engine, whose remote audio track
// plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "AudioRendererSupport.h"
#include "fakes/FakeMediaProcessing.h"
#include "zeq/IZeqAudioVolumeController.h"
#include "zeq/IZeqMediaSyncBox.h"

namespace {

namespace tt = tavaudioengine::testing;
using tavaudioengine::SignalSource;
using zeqtest::Magnitude;
using zeqtest::Rms;
using zeqtest::StrongestFrequency;

// The default pitch of the captured computer audio. The microphone's signal has another pitch, so
// the frequency found at the far end tells which of the two sources was sent.
constexpr double kSharedToneHz = tavaudioengine::kDefaultSystemAudioToneHz;
constexpr ZEQRESULT kSyncNotReady = static_cast<ZEQRESULT>(0x46004128);
// The level of a tone of amplitude 0.25 that plays at half its level at least.
const double kAudibleTone = 0.25 * 32767.0 / std::sqrt(2.0) * 0.5;

// Adds the sharing track to the base fixture's two engines. The track sits in its own session,
// slide, whose packets go through slideTransport straight into the receiver session, and remote
// turns them into the samples that TakePlayed hands out. The base's own transport carries the
// microphone's side, so packets of the two sources are counted apart.
class LocalAudioSharingTrackLoopback : public zeqtest::AudioLoopbackTest {
protected:
    void SetUp() override
    {
        AudioLoopbackTest::SetUp();
        ASSERT_EQ(senderEngine->CreateLocalAudioSharingTrack(&sharing), ZEQ_S_OK);
        slide = Make(zeq::ZeqSessionType_AudioSlide);
        slideTransport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        };
        ASSERT_EQ(slide->SetTransport(&slideTransport), ZEQ_S_OK);
        ASSERT_EQ(slide->AddTrack(sharing), ZEQ_S_OK);
        // The manager's engine comes as a weak pointer. Locking it keeps the sender's engine alive
        // for the test's direct questions until TearDown lets it go.
        capturing = CTavAudioEngineWrapperManager::CreateInstance(kSenderCall)->GetAudioEngine().lock();
        ASSERT_TRUE(capturing);
    }
    // The order matters: stop the track, take it out of the session, give back the reference, drop
    // the hold on the engine, and then let the base tear down. The null check covers a SetUp that
    // failed before the track was made.
    void TearDown() override
    {
        if (sharing) {
            (void)sharing->Stop();
            (void)slide->RemoveTrack(sharing);
            sharing->Release();
        }
        capturing.reset();
        AudioLoopbackTest::TearDown();
    }

    // Both sessions get the same payload type map, so that the receiver can decode what the sender
    // labels. An ASSERT here returns from this helper alone; the calling test runs on with the
    // failure recorded.
    void SharingCodec(zeq::ZeqCodecType type, uint8_t payloadType, uint32_t clock)
    {
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), payloadType, clock};
        for (zeq::CZeqMediaSession* s : {slide, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new zeqtest::TypedCodec(type);
        codec->AddRef();
        ASSERT_EQ(sharing->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    // The far end starts first, so that it is already running when the first packet arrives. What
    // it played up to then is thrown away.
    void StartSharing()
    {
        SharingCodec(zeq::ZeqCodecType_OPUS, 111, 48000);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(sharing->Start(false), ZEQ_S_OK);
        (void)TakePlayed();
    }
    // What the far end played over `milliseconds`, past the part the jitter
    // buffer and the decoder's start take.
    std::vector<int16_t> PlayedFor(uint32_t milliseconds)
    {
        (void)TakePlayed();
        Run(milliseconds);
        const std::vector<int16_t> played = TakePlayed();
        // Drops the first 0.3 seconds: at 48000 Hz that is 48000 * 3 / 10 = 14400 samples, leaving
        // about 33600 of a 1000 ms run. A recording no longer than that gives an empty vector, so
        // callers check the size before they look for a tone.
        const auto skip = static_cast<size_t>(playback->GetSampleRate() * 3 / 10);
        return played.size() > skip
                   ? std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(skip), played.end())
                   : std::vector<int16_t>();
    }
    double Rate() const { return static_cast<double>(playback->GetSampleRate()); }

    // A counted reference that TearDown releases; it stays null if the engine could not make the
    // track.
    zeq::IZeqLocalAudioTrack* sharing = nullptr;
    zeq::CZeqMediaSession* slide = nullptr;
    zeqtest::CapturingTransport slideTransport;
    std::shared_ptr<ITavAudioEngine> capturing;
};

TEST_F(LocalAudioSharingTrackLoopback, TheFarEndPlaysTheSharedAudioAndStopEndsThePackets)
{
    // The same track runs through both rows, so the second row also shows that it can change codec
    // and start again after a stop.
    const struct {
        const char* name;
        zeq::ZeqCodecType codec;
        uint8_t payloadType;
        uint32_t clock;
    } cases[] = {{"Opus", zeq::ZeqCodecType_OPUS, 111, 48000}, {"u-law", zeq::ZeqCodecType_PCMU, 0, 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharingCodec(c.codec, c.payloadType, c.clock);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(sharing->Start(false), ZEQ_S_OK);
        EXPECT_TRUE(tt::SharingCaptureRunning(capturing.get()));
        const std::vector<int16_t> played = PlayedFor(1000);
        // About 0.7 seconds remain of the 1000 ms after the skipped start; asking for 0.6 leaves
        // room for timing.
        ASSERT_GE(played.size(), static_cast<size_t>(Rate() * 0.6));
        EXPECT_NEAR(StrongestFrequency(played, Rate(), 300.0, 1200.0), kSharedToneHz, 3.0)
            << "the computer's audio, not the microphone's tone";
        // The bound is 0.25 * 32767 / sqrt(2) * 0.5, about 2896, so noise or near silence with the
        // right strongest frequency does not pass.
        EXPECT_GT(Rms(played), kAudibleTone);
        EXPECT_TRUE(slideTransport.rtp.size() > 40u);
        EXPECT_TRUE(transport.rtp.empty()) << "the microphone sends nothing";

        ASSERT_EQ(sharing->Stop(), ZEQ_S_OK);
        EXPECT_FALSE(tt::SharingCaptureRunning(capturing.get()));
        // Counted after Stop has returned, so a packet sent while stopping is allowed and one sent
        // later is not.
        const size_t sent = slideTransport.rtp.size();
        Run(300);
        EXPECT_EQ(slideTransport.rtp.size(), sent) << "no packet after the stop";
        ASSERT_EQ(remote->Stop(), ZEQ_S_OK);
        // Emptied so that the next codec's packet count starts from zero.
        slideTransport.rtp.clear();
    }
}

TEST_F(LocalAudioSharingTrackLoopback, PushedSystemAudioIsWhatTheFarEndHears)
{
    constexpr uint32_t kPushRate = 16000;
    // Two seconds of a 700 Hz tone, 32000 samples, which outlasts the 1000 ms that the test plays.
    std::vector<int16_t> pcm(kPushRate * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 700.0 * static_cast<double>(i) / kPushRate));
    tavaudioengine::SetCapturePushed(SignalSource::SystemAudio);
    ASSERT_EQ(tavaudioengine::PushCapturePcm(SignalSource::SystemAudio, pcm.data(), pcm.size(), kPushRate), 0);
    EXPECT_EQ(tavaudioengine::CaptureSignal(), tavaudioengine::CaptureSignalKind::Tone)
        << "the microphone keeps its own signal";
    StartSharing();
    const std::vector<int16_t> played = PlayedFor(1000);
    ASSERT_FALSE(played.empty());
    EXPECT_NEAR(StrongestFrequency(played, Rate(), 300.0, 1200.0), 700.0, 3.0);
    // Of the 32000 samples at most 16000 may be left: one second of running must have used at
    // least one second of pushed audio.
    EXPECT_LE(tavaudioengine::PushedCapturePending(SignalSource::SystemAudio), pcm.size() / 2)
        << "the shared-audio capture took the pushed samples";
}

TEST_F(LocalAudioSharingTrackLoopback, TheSharingMuteSilencesTheSharedAudio)
{
    StartSharing();
    zeq::IZeqAudioVolumeController* share = nullptr;
    ASSERT_EQ(senderEngine->CreateAudioVolumeController(&share, zeq::ZeqDeviceShare), ZEQ_S_OK);
    // The unmuted level is the measure for the two checks below: under 1 percent of it when muted,
    // over half of it when unmuted again. The start that PlayedFor drops also keeps audio buffered
    // before each switch out of the measurement.
    const double full = Rms(PlayedFor(800));
    ASSERT_GT(full, kAudibleTone);
    ASSERT_EQ(share->Mute(zeq::ZeqAudioVolumeCtrlType_Application), ZEQ_S_OK);
    EXPECT_TRUE(tt::SharingMuted(capturing.get()));
    EXPECT_LT(Rms(PlayedFor(800)), full * 0.01);
    ASSERT_EQ(share->UnMute(zeq::ZeqAudioVolumeCtrlType_Application), ZEQ_S_OK);
    EXPECT_GT(Rms(PlayedFor(800)), full * 0.5);
    share->Release();
    tt::ResetVolumeControls();
}

TEST_F(LocalAudioSharingTrackLoopback, TapFiveAndProcessingThreeTakeTheSharedBlocks)
{
    zeqtest::CollectingRenderer renderer(3);
    ASSERT_EQ(sharing->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    zeqtest::FakeMediaProcessing silence;
    // The processing object overwrites each block with zeros, so silence at the far end proves
    // that its result is what gets encoded.
    silence.fill = 0;
    silence.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(3));
    ASSERT_EQ(sharing->AddMediaExternalProcessing(&silence), ZEQ_S_OK);
    StartSharing();
    const std::vector<int16_t> played = PlayedFor(1000);
    ASSERT_FALSE(played.empty());
    EXPECT_LT(Rms(played), 10.0) << "the processing object silenced what is sent";
    // At least 100 calls in 1000 ms means a block every 10 ms or faster on average.
    EXPECT_GE(silence.calls, 100);
    EXPECT_EQ(silence.lastFormat.iSampleRate, capturing->GetSampleRate());
    EXPECT_GE(renderer.Blocks(), 100);
    EXPECT_EQ(renderer.lastFormat.iSampleRate, capturing->GetSampleRate());
    const std::vector<int16_t> tapped = renderer.Samples();
    EXPECT_NEAR(StrongestFrequency(tapped, capturing->GetSampleRate(), 300.0, 1200.0), kSharedToneHz, 3.0)
        << "the tap sees the block as captured";

    ASSERT_EQ(sharing->RemoveMediaExternalProcessing(&silence), ZEQ_S_OK);
    EXPECT_NEAR(StrongestFrequency(PlayedFor(600), Rate(), 300.0, 1200.0), kSharedToneHz, 3.0);
    // The renderer and the processing object are locals and the track runs until TearDown, so both
    // are removed before they go out of scope.
    ASSERT_EQ(sharing->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
}

// The sharing track (priority 1) is the box's source until the remote audio
// track (priority 0) joins; it answers the engine's question for every
// packet from the box's controller all the same.
TEST_F(LocalAudioSharingTrackLoopback, TheEngineAsksTheTimeDifferenceOfEveryPacket)
{
    StartSharing();
    Run(200);
    tt::SharingTimeDiffs before = tt::SharingTimeDiffsOf(capturing.get());
    EXPECT_GT(before.uAsked, 5u);
    EXPECT_EQ(before.answers.size(), 1u);
    EXPECT_EQ(before.iLastAnswer, ZEQ_E_POINTER) << "no box yet";

    corekit::set_external_trace_mask(4);
    corekit::testing::TraceCapture trace;
    const auto sourceLines = [&] {
        std::vector<std::string> told;
        // Keeps the lines that start with the prefix and takes the one character two places after
        // the first equals sign: "bSyncSource = 1" gives "1".
        for (const auto& line : trace.Lines())
            if (line.text.rfind("CZeqLocalAudioSharingTrack::SetSyncSource, bSyncSource = ", 0) == 0)
                told.push_back(line.text.substr(line.text.find('=') + 2, 1));
        return told;
    };
    zeq::IZeqMediaSyncBox* box = nullptr;
    ASSERT_EQ(senderEngine->CreateMediaSyncBox(&box), ZEQ_S_OK);
    ASSERT_EQ(box->AddTrack(sharing), ZEQ_S_OK);
    EXPECT_EQ(sourceLines(), (std::vector<std::string>{"1"})) << "alone in the box, the source";
    ASSERT_EQ(box->AddTrack(remote), ZEQ_S_OK);
    EXPECT_EQ(sourceLines(), (std::vector<std::string>{"1", "0"})) << "the remote track takes over";
    corekit::set_external_trace_mask(1);

    Run(200);
    const tt::SharingTimeDiffs joined = tt::SharingTimeDiffsOf(capturing.get());
    EXPECT_EQ(joined.iLastAnswer, kSyncNotReady) << "no common timestamp yet";
    // The count is looked up before at(), which would throw if this answer had never been given.
    EXPECT_GT(joined.answers.count(kSyncNotReady) ? joined.answers.at(kSyncNotReady) : 0u, 5u);

    // The last timestamp asked about becomes the common one, sent as the remote track's playback
    // event. Later packets then lie after it, and the track can answer with a difference.
    uint32_t common = joined.uLastTimestamp;
    ASSERT_EQ(remote->SendEvent(zeq::ZeqTrackEvent_AudioPlaybackTimestamp, &common, sizeof common), ZEQ_S_OK);
    Run(100);
    const tt::SharingTimeDiffs synced = tt::SharingTimeDiffsOf(capturing.get());
    EXPECT_EQ(synced.iLastAnswer, ZEQ_S_OK);
    EXPECT_GT(synced.answers.count(ZEQ_S_OK) ? synced.answers.at(ZEQ_S_OK) : 0u, 2u);
    EXPECT_GT(synced.uLastTimestamp, common);

    ASSERT_EQ(box->RemoveTrack(sharing), ZEQ_S_OK);
    Run(100);
    EXPECT_EQ(tt::SharingTimeDiffsOf(capturing.get()).iLastAnswer, ZEQ_E_POINTER) << "out of the box again";
    ASSERT_EQ(box->RemoveTrack(remote), ZEQ_S_OK);
    box->Release();
}

} // namespace
