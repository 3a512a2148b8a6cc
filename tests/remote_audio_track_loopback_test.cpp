// The microphone track of one engine sends over the RTP stack stand-in into
// a session of a second engine, whose remote audio track plays it: what the
// second engine's playback device played holds the capture tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AudioSignalChecks.h"
#include "LocalAudioTrackSupport.h"
#include "StandInSessions.h"
#include "ZeqMediaEngine.h"
#include "fakes/RtpTestSupport.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"

namespace {

namespace tt = tavaudioengine::testing;
using zeq::CZeqMediaSession;

// Sends a generated tone from one engine's microphone track through a captured transport into a
// second engine's remote track, then examines what that engine's playback device played. The
// fixture drives audio by hand: Codec prepares both sessions and the microphone, Run advances
// time, and TakePlayed fetches the samples. Rms measures their loudness and answers 0 for an empty
// vector, so silence and no samples at all read the same. SetUp changes settings shared by the
// whole process, which TearDown has to put back.
double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class RemoteAudioTrackLoopback : public zeqtest::StandInFixture {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr uint32_t kSenderCall = 7;
    static constexpr uint32_t kReceiverCall = 8;

    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        // With manual pacing audio moves only when Run advances it, so the amount played does not
        // depend on the speed of the machine.
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        ASSERT_EQ(tavaudioengine::SetCaptureTone(440.0, 0.25), 0);
        StandInFixture::SetUp();
        senderEngine = new zeq::CZeqMediaEngine(false, kSenderCall);
        senderEngine->AddRef();
        receiverEngine = new zeq::CZeqMediaEngine(false, kReceiverCall);
        receiverEngine->AddRef();
        ASSERT_EQ(senderEngine->CreateLocalAudioTrack(&microphone), ZEQ_S_OK);
        ASSERT_EQ(receiverEngine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
        sender = Make(zeq::ZeqSessionType_Audio);
        receiver = Make(zeq::ZeqSessionType_Audio);
        ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
        ASSERT_EQ(receiver->AddTrack(remote), ZEQ_S_OK);
        // This closes the loop: a packet the sender hands to the transport goes straight into the
        // receiving session, addressed to the remote track. The lambda uses the fixture's members
        // at call time, so they must still be valid while the sender can send.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(sender->AddTrack(microphone), ZEQ_S_OK);
        // The receiver's call number selects the playback engine. The lock yields a null pointer
        // if that engine is already gone, hence the assertion after it.
        playback = CTavAudioEngineWrapperManager::CreateInstance(kReceiverCall)->GetAudioEngine().lock();
        ASSERT_TRUE(playback);
    }
    void TearDown() override
    {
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
        // The test's own share of the playback engine is dropped before the media engines are
        // released, so that it does not outlive them here.
        playback.reset();
        // TearDown also runs when an assertion ended SetUp early, and an engine may then still be
        // null.
        for (zeq::CZeqMediaEngine* engine : {senderEngine, receiverEngine})
            if (engine)
                engine->Release();
        StandInFixture::TearDown();
        tavaudioengine::ResetCaptureSignal();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    void Codec(zeq::ZeqCodecType type, uint8_t payloadType, uint32_t clock)
    {
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), payloadType, clock};
        // Both sessions get the same mapping, so the payload type the sender writes means the same
        // codec and clock to the receiver.
        for (CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new zeqtest::TypedCodec(type);
        // The test holds its own reference only across SetCodec and gives it back right after.
        codec->AddRef();
        ASSERT_EQ(microphone->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    // Capture and playback run side by side, a packet at a time.
    void Run(uint32_t milliseconds)
    {
        // Time moves in whole steps of 20 ms, so a length is rounded up: 1000 gives 50 steps,
        // while 50 would give 3 steps, or 60 ms.
        for (uint32_t done = 0; done < milliseconds; done += 20)
            (void)tt::AdvanceAudio(20);
    }
    std::vector<int16_t> TakePlayed()
    {
        tavaudioengine::WavAudio played;
        EXPECT_EQ(tavaudioengine::TakePlayedAudio(*playback, played), 0);
        return played.samples;
    }

    zeq::CZeqMediaEngine* senderEngine = nullptr;
    zeq::CZeqMediaEngine* receiverEngine = nullptr;
    zeq::IZeqLocalAudioTrack* microphone = nullptr;
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    CZeqMediaSession* sender = nullptr;
    CZeqMediaSession* receiver = nullptr;
    std::shared_ptr<ITavAudioEngine> playback;
    zeqtest::CapturingTransport transport;

private:
    int m_iPreviousMask = 0;
};

TEST_F(RemoteAudioTrackLoopback, TheRemoteTrackPlaysTheCaptureToneAndStopBringsSilence)
{
    const struct {
        const char* name;
        zeq::ZeqCodecType codec;
        uint8_t payloadType;
        uint32_t clock;
    } cases[] = {{"u-law", zeq::ZeqCodecType_PCMU, 0, 8000},
                 {"A-law", zeq::ZeqCodecType_PCMA, 8, 8000},
                 {"Opus", zeq::ZeqCodecType_OPUS, 111, 48000}};
    const double rate = static_cast<double>(playback->GetSampleRate());
    // The same two tracks serve all three codecs, so the later rounds also check that a stopped
    // track can be given another codec and started again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Codec(c.codec, c.payloadType, c.clock);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
        (void)TakePlayed();
        Run(1000);
        const std::vector<int16_t> played = TakePlayed();
        // One second should give about as many samples as the rate. At 48000 Hz at least 43200 are
        // required, which also keeps the cut of the first 14400 below inside the vector.
        ASSERT_GE(played.size(), static_cast<size_t>(rate * 0.9));
        // The buffer's delay and the decoder's start lie in the first part.
        const std::vector<int16_t> settled(played.begin() + static_cast<std::ptrdiff_t>(rate * 0.3), played.end());
        EXPECT_NEAR(zeqtest::StrongestFrequency(settled, rate, 400.0, 480.0), 440.0, 3.0);
        // A sine of amplitude 0.25 has an RMS of 0.25 * 32767 / sqrt(2), about 5793. Half of that,
        // about 2896, is the floor, which leaves room for codec loss.
        EXPECT_GT(Rms(settled), 0.25 * 32767.0 / std::sqrt(2.0) * 0.5);
        EXPECT_GE(remote->GetChannelId(), 0);

        // The remote track stops first while the microphone keeps sending, so the silence that
        // follows comes from the remote track's Stop and not from a missing source.
        ASSERT_EQ(remote->Stop(), ZEQ_S_OK);
        EXPECT_EQ(remote->GetChannelId(), -1);
        Run(200);
        EXPECT_EQ(Rms(TakePlayed()), 0.0) << "nothing plays the stream any more";
        ASSERT_EQ(microphone->Stop(), ZEQ_S_OK);
        // Captured packets are dropped so that the next codec's round starts with an empty record.
        transport.rtp.clear();
    }
}

} // namespace
