// The in-band tone player on the microphone track with real audio: the
// microphone of one engine sends the capture tone over the RTP stack
// stand-in to the remote audio track of a second engine, and a key played
// by the player replaces it after 40 ms of silence.
#include <gtest/gtest.h>

#include <vector>

#include "AudioLoopbackSupport.h"
#include "zeq/IZeqRingTone.h"

namespace {

using zeqtest::Magnitude;
using zeqtest::Rms;

class DtmfInbandLoopback : public zeqtest::AudioLoopbackTest {};

TEST_F(DtmfInbandLoopback, TheFarEndHearsTheKeyAfterFortyMillisecondsOfSilence)
{
    zeq::IZeqRingTone* player = nullptr;
    ASSERT_EQ(senderEngine->CreateRingTone(&player, zeq::EnumRingToneType_InBand), ZEQ_S_OK);
    ASSERT_EQ(microphone->AddMediaExternalProcessing(player), ZEQ_S_OK);
    Codec(zeq::ZeqCodecType_PCMU, 0, 8000);
    ASSERT_EQ(remote->Start(true), ZEQ_S_OK);
    ASSERT_EQ(microphone->Start(true), ZEQ_S_OK);
    Run(600);
    (void)TakePlayed();
    ASSERT_EQ(player->StartDTMF(zeq::ZeqDTMFEvent_9, 0, 300), ZEQ_S_OK);
    Run(600);
    const std::vector<int16_t> played = TakePlayed();
    const auto rate = static_cast<size_t>(playback->GetSampleRate());
    const size_t block = rate / 100;
    ASSERT_GT(played.size(), 50 * block);
    // 10 ms windows: the tone, at least four silent ones, then the key.
    auto window = [&](size_t i) {
        return std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(i * block),
                                    played.begin() + static_cast<std::ptrdiff_t>((i + 1) * block));
    };
    size_t firstSilent = 0;
    while (firstSilent < played.size() / block && Rms(window(firstSilent)) > 50)
        ++firstSilent;
    size_t silent = 0;
    while (firstSilent + silent < played.size() / block && Rms(window(firstSilent + silent)) <= 50)
        ++silent;
    EXPECT_GE(silent, 3u) << "the 40 ms muted before the key (a block may straddle)";
    EXPECT_LE(silent, 5u);
    const size_t keyAt = (firstSilent + silent + 1) * block;
    ASSERT_LT(keyAt + 20 * block, played.size());
    const std::vector<int16_t> key(played.begin() + static_cast<std::ptrdiff_t>(keyAt),
                                   played.begin() + static_cast<std::ptrdiff_t>(keyAt + 20 * block));
    // Key 9: 852 Hz and 1477 Hz in place of the 440 Hz capture tone.
    const double low = Magnitude(key, static_cast<double>(rate), 852);
    const double high = Magnitude(key, static_cast<double>(rate), 1477);
    EXPECT_GT(high, low / 2);
    EXPECT_GT(low, 10 * Magnitude(key, static_cast<double>(rate), 440));
    for (double other : {697.0, 770.0, 941.0, 1209.0, 1336.0, 1633.0})
        EXPECT_LT(Magnitude(key, static_cast<double>(rate), other), low / 5) << other;
    ASSERT_EQ(microphone->RemoveMediaExternalProcessing(player), ZEQ_S_OK);
    player->Release();
}

} // namespace
