// The external-input track with real audio: a tone pushed as float buffers
// into the track of one engine is played by the remote audio track of a
// second engine, and the application's CSI travels as the packets' CSRC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AudioLoopbackSupport.h"
#include "LocalAudioExternalTrackSupport.h"

namespace {

using zeqtest::StrongestFrequency;

constexpr uint32_t kCsi = 0x00C0FFEE;

class LocalAudioExternalTrackLoopback : public zeqtest::AudioLoopbackTest {
protected:
    void SetUp() override
    {
        zeqtest::AudioLoopbackTest::SetUp();
        (void)sender->RemoveTrack(microphone);
        // The external track takes the microphone's place in the sender's session, so the tone is
        // the only audio this side sends. The pointer is cleared because its reference has just
        // been given up.
        microphone->Release();
        microphone = nullptr;
        ASSERT_EQ(senderEngine->CreateLocalAudioExternalTrack(&external, true), ZEQ_S_OK);
        ASSERT_EQ(sender->AddTrack(external), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The track is still null when SetUp failed before creating it. Otherwise it leaves the
        // session and is released before the base class tears down the sender it was added to.
        if (external) {
            (void)external->Stop();
            (void)sender->RemoveTrack(external);
            external->Release();
        }
        zeqtest::AudioLoopbackTest::TearDown();
    }
    void StartCall()
    {
        // Both sessions get the same map, PCMU as payload type 0 with an 8000 Hz clock, so the
        // receiver reads the packets as the sender labels them.
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
        for (zeq::CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMU);
        codec->AddRef();
        ASSERT_EQ(external->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(external->Start(true), ZEQ_S_OK);
        ASSERT_EQ(external->GetExternalInputter(&inputter), ZEQ_S_OK);
        (void)TakePlayed();
    }
    // Two 10 ms float buffers of the tone per 20 ms of the paced devices.
    void PushTone(uint32_t milliseconds)
    {
        auto format = zeqtest::RawFormat(32, 1, 48000, kCsi);
        std::vector<float> buffer(480);
        // Each round covers 20 ms, so 1000 ms makes 50 rounds, 100 buffers and 48000 samples. A
        // length that is not a multiple of 20 is rounded up.
        for (uint32_t done = 0; done < milliseconds; done += 20) {
            for (int half = 0; half < 2; ++half) {
                for (float& sample : buffer) {
                    // The floats are on the 16-bit scale, with a peak of 8000 rather than 1.0. The
                    // phase comes from the running sample count, so the sine goes on without a
                    // break from one buffer to the next.
                    sample = static_cast<float>(8000.0 * std::sin(2.0 * M_PI * 440.0 * m_uSample / 48000.0));
                    ++m_uSample;
                }
                // The count already includes this buffer, hence the 10 ms taken off: after the
                // first 480 samples, 480 / 48 - 10 = 0 gives 50000, and the second buffer gets
                // 50010.
                const int64_t timestamp = 50000 + static_cast<int64_t>(m_uSample / 48 - 10);
                ASSERT_EQ(inputter->InputMediaData(timestamp, zeq::ZeqMediaFormatAudioRaw, &format,
                                                   reinterpret_cast<uint8_t*>(buffer.data()),
                                                   static_cast<uint32_t>(buffer.size() * sizeof(float))),
                          ZEQ_S_OK);
            }
            (void)tavaudioengine::testing::AdvanceAudio(20);
        }
    }

    zeq::IZeqLocalAudioTrack* external = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;

private:
    uint64_t m_uSample = 0;

protected:
    void ReleaseInputter()
    {
        // A second call does nothing, because the pointer is cleared after the release.
        if (inputter)
            inputter->Release();
        inputter = nullptr;
    }
};

TEST_F(LocalAudioExternalTrackLoopback, APushedToneIsHeardAtTheFarEndWithTheApplicationsCsi)
{
    StartCall();
    PushTone(1000);
    ReleaseInputter();
    std::vector<int16_t> played = TakePlayed();
    // The first 0.3 s of playback is dropped so that the start of the call does not blur the
    // frequency estimate.
    const auto skip = static_cast<size_t>(playback->GetSampleRate() * 0.3);
    ASSERT_GT(played.size(), skip);
    played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(skip));
    EXPECT_NEAR(StrongestFrequency(played, playback->GetSampleRate(), 300.0, 600.0), 440.0, 3.0);
    ASSERT_FALSE(transport.rtp.empty());
    for (const auto& packet : transport.rtp) {
        // 12 bytes of fixed RTP header and 4 of one CSRC. The low four bits of the first byte
        // count the CSRCs, and the entry itself is in network byte order at bytes 12 to 15.
        ASSERT_GE(packet.size(), 16u);
        ASSERT_EQ(packet[0] & 0x0F, 1) << "one CSRC";
        const uint32_t csrc =
            (uint32_t{packet[12]} << 24) | (uint32_t{packet[13]} << 16) | (uint32_t{packet[14]} << 8) | packet[15];
        EXPECT_EQ(csrc, kCsi);
    }
}

TEST_F(LocalAudioExternalTrackLoopback, TheFactoryMakesANewTrackPerCall)
{
    EXPECT_EQ(senderEngine->CreateLocalAudioExternalTrack(nullptr, true), ZEQ_E_INVALIDARG);
    zeq::IZeqLocalAudioTrack* second = nullptr;
    ASSERT_EQ(senderEngine->CreateLocalAudioExternalTrack(&second, false), ZEQ_S_OK);
    EXPECT_NE(second, external);
    second->Release();
}

} // namespace
