// The microphone track of one engine sends over the RTP stack stand-in into
// a session of a second engine, whose remote audio track plays it: what the
// second engine's playback device played holds the capture tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AudioLoopbackSupport.h"

namespace {

using zeqtest::Rms;
using RemoteAudioTrackLoopback = zeqtest::AudioLoopbackTest;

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Codec(c.codec, c.payloadType, c.clock);
        ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
        ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
        (void)TakePlayed();
        Run(1000);
        const std::vector<int16_t> played = TakePlayed();
        ASSERT_GE(played.size(), static_cast<size_t>(rate * 0.9));
        // The buffer's delay and the decoder's start lie in the first part.
        const std::vector<int16_t> settled(played.begin() + static_cast<std::ptrdiff_t>(rate * 0.3), played.end());
        EXPECT_NEAR(zeqtest::StrongestFrequency(settled, rate, 400.0, 480.0), 440.0, 3.0);
        EXPECT_GT(Rms(settled), 0.25 * 32767.0 / std::sqrt(2.0) * 0.5);
        EXPECT_GE(remote->GetChannelId(), 0);

        ASSERT_EQ(remote->Stop(), ZEQ_S_OK);
        EXPECT_EQ(remote->GetChannelId(), -1);
        Run(200);
        EXPECT_EQ(Rms(TakePlayed()), 0.0) << "nothing plays the stream any more";
        ASSERT_EQ(microphone->Stop(), ZEQ_S_OK);
        transport.rtp.clear();
    }
}

} // namespace
