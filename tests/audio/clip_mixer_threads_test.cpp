// The clip mixer while the audio engine's processing thread mixes and the
// application's thread adds clips: Mix, Waiting and Replace clips arrive,
// end, preempt each other and leave the map while blocks are mixed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "corekit/trace.h"
#include "fakes/ClipMixerTestSupport.h"

namespace {

using zeq::CZeqMediaDataPlaybackManager;
using zeqtest::AddClip;
using zeqtest::RawFormat;

constexpr auto kRemote = static_cast<zeq::ZeqMediaExternalProcessingLocation>(5);

TEST(ClipMixerThreads, ClipsComeAndGoWhileBlocksAreMixed)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::set_external_trace_mask(0);
    CZeqMediaDataPlaybackManager mixer(kRemote);
    std::atomic<bool> bAdding{true};
    std::atomic<int> mixed{0};

    std::thread engine([&] {
        zeq::_tagAudioRawFormat format = RawFormat(48000, 2, 16);
        std::vector<int16_t> block(2 * 480);
        // Until the adder is done and every clip has played out.
        while (bAdding.load() || mixer.GetStreamCount() != 0) {
            std::fill(block.begin(), block.end(), int16_t{0});
            const ZEQRESULT result =
                mixer.OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, reinterpret_cast<uint8_t*>(block.data()),
                                        static_cast<uint32_t>(block.size() * sizeof(int16_t)), nullptr, 0);
            ASSERT_TRUE(result == ZEQ_S_OK || result == ZEQ_S_FALSE);
            if (result == ZEQ_S_OK)
                ++mixed;
            std::this_thread::yield();
        }
    });

    const std::vector<int16_t> shortClip(240, 500);
    const std::vector<float> floatClip(160, 0.25f);
    for (int i = 0; i < 300; ++i) {
        const zeq::_tagInputMediaDataConfig config{1 + i % 2, 1, i % 3};
        const ZEQRESULT result =
            i % 2 ? AddClip(mixer, shortClip, 48000, 1, &config) : AddClip(mixer, floatClip, 16000, 1, &config);
        ASSERT_EQ(result, ZEQ_S_OK);
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    bAdding = false;
    engine.join();

    EXPECT_GT(mixed.load(), 0);
    EXPECT_EQ(mixer.GetStreamCount(), 0u);
    EXPECT_GE(mixer.GetMaxMixStreams(), 4u);
    EXPECT_EQ(mixer.GetMaxMixStreams() % 4, 0u);
    EXPECT_EQ(mixer.GenerateHandle(), 301u);
}

TEST(ClipMixerThreads, MixerGoesWithClipsStillPlaying)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::set_external_trace_mask(0);
    auto mixer = std::make_unique<CZeqMediaDataPlaybackManager>(kRemote);
    const zeq::_tagInputMediaDataConfig endless{0, 1, 2};
    ASSERT_EQ(AddClip(*mixer, std::vector<int16_t>(480, 100), 48000, 1, &endless), ZEQ_S_OK);
    std::atomic<bool> bRun{true};
    std::thread adder([&] {
        while (bRun.load()) {
            const zeq::_tagInputMediaDataConfig once{1, 1, 1};
            ASSERT_EQ(AddClip(*mixer, std::vector<int16_t>(96, 7), 44100, 1, &once), ZEQ_S_OK);
            std::this_thread::yield();
        }
    });
    zeq::_tagAudioRawFormat format = RawFormat(48000, 1, 16);
    std::vector<int16_t> block(480);
    for (int i = 0; i < 200; ++i) {
        std::fill(block.begin(), block.end(), int16_t{0});
        ASSERT_EQ(
            mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, reinterpret_cast<uint8_t*>(block.data()),
                                     static_cast<uint32_t>(block.size() * sizeof(int16_t)), nullptr, 0),
            ZEQ_S_OK);
        // The endless Mix clip (100) is in every block. The short clips
        // beside it (7 each), resampled from 44.1 kHz by a band-limited
        // filter, ring below zero by a little of their level at their edges.
        ASSERT_GE(block[0], 90);
    }
    bRun = false;
    adder.join();
    mixer.reset();
}

} // namespace
