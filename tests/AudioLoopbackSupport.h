/*
 * Gives audio tests a full path from captured tone to played samples. SetUp builds an engine, a
 * session and a track for each side, and the transport's onRTP callback hands every packet of the
 * sender straight to the receiving session. A test then picks a codec with Codec, starts the
 * tracks itself, moves time on with Run, and fetches the result with TakePlayed to measure it, for
 * instance with Rms. TearDown takes the parts down again and restores the global settings.
 */
#pragma once
// Two engines in loopback: the microphone track of the first sends over the
// RTP stack stand-in into a session of the second, whose remote audio track
// plays it. Capture and playback are paced by hand, the capture is a tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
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

namespace zeqtest {

// Root of the mean square: samples 3 and -4 give a sum of 25, a mean of 12.5 and a result of about
// 3.54. An empty vector gives 0 instead of a division by zero.
inline double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class AudioLoopbackTest : public StandInFixture {
protected:
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr uint32_t kSenderCall = 7;
    static constexpr uint32_t kReceiverCall = 8;

    void SetUp() override
    {
        // The trace mask, thread mode, pacing and tone set here are process-wide, so TearDown has
        // to put them back or they would leak into later tests.
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(1);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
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
        // The callback reads `receiver` and `remote` through the fixture at the time of each
        // packet, so both must stay valid while the sender can still send.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(remote, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(sender->AddTrack(microphone), ZEQ_S_OK);
        // Looked up under the receiver's call number, so the samples taken later are those of the
        // receiving side. The lock turns a weak reference into one the fixture holds.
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
        // Dropped before the engines are released, so that the fixture does not keep the audio
        // engine alive beyond them.
        playback.reset();
        // TearDown runs even after a fatal assertion in SetUp, so an engine may still be null
        // here.
        for (zeq::CZeqMediaEngine* engine : {senderEngine, receiverEngine})
            if (engine)
                engine->Release();
        StandInFixture::TearDown();
        tavaudioengine::ResetCaptureSignal();
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    void Codec(zeq::ZeqCodecType type, uint8_t payloadType, uint32_t clock)
    {
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), payloadType, clock};
        // Both sessions need the same mapping, or the receiver could not tell which codec a
        // payload type means.
        for (zeq::CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new TypedCodec(type);
        // The helper's own reference keeps the codec alive through SetCodec; it is given back
        // below.
        codec->AddRef();
        ASSERT_EQ(microphone->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    // Capture and playback run side by side, a packet at a time.
    void Run(uint32_t milliseconds)
    {
        // Time moves in whole steps of 20, so other lengths are rounded up: Run(50) advances 60
        // milliseconds.
        for (uint32_t done = 0; done < milliseconds; done += 20)
            (void)tavaudioengine::testing::AdvanceAudio(20);
    }
    std::vector<int16_t> TakePlayed()
    {
        tavaudioengine::WavAudio played;
        // EXPECT_EQ, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(tavaudioengine::TakePlayedAudio(*playback, played), 0);
        return played.samples;
    }

    zeq::CZeqMediaEngine* senderEngine = nullptr;
    zeq::CZeqMediaEngine* receiverEngine = nullptr;
    zeq::IZeqLocalAudioTrack* microphone = nullptr;
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    zeq::CZeqMediaSession* sender = nullptr;
    zeq::CZeqMediaSession* receiver = nullptr;
    std::shared_ptr<ITavAudioEngine> playback;
    CapturingTransport transport;

private:
    int m_iPreviousMask = 0;
};

} // namespace zeqtest
