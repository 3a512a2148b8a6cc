// Pushes on one thread while the application switches the codec (the
// engine stops and restarts recording through the track) and stops the
// track.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LocalAudioExternalTrackSupport.h"

namespace zeqtest {
namespace {

using LocalAudioExternalTrackThreads = LocalAudioExternalTrackTest;

TEST_F(LocalAudioExternalTrackThreads, PushesRunAlongsideCodecSwitchesAndStop)
{
    ASSERT_EQ(external->SetRTPChannel(&channel), ZEQ_S_OK);
    ASSERT_EQ(SetCodec(zeq::ZeqCodecType_OPUS), ZEQ_S_OK);
    ASSERT_EQ(external->Start(false), ZEQ_S_OK);
    std::atomic<int> unexpected{0};
    std::atomic<bool> pushing{true};
    std::thread pusher([&] {
        std::vector<float> buffer(480, 1000.0f);
        auto format = RawFormat(32, 1, 48000, 9);
        for (int i = 0; i < 300; ++i) {
            const ZEQRESULT result = external->InputMediaData(10 * i, zeq::ZeqMediaFormatAudioRaw, &format,
                                                              reinterpret_cast<uint8_t*>(buffer.data()),
                                                              static_cast<uint32_t>(buffer.size() * sizeof(float)));
            if (result != ZEQ_S_OK && result != ZEQ_E_FAIL)
                ++unexpected;
        }
        pushing = false;
    });
    const zeq::ZeqCodecType types[] = {zeq::ZeqCodecType_PCMU, zeq::ZeqCodecType_OPUS};
    for (int i = 0; i < 40 && pushing; ++i) {
        auto* codec = new TypedCodec(types[i % 2]);
        codec->AddRef();
        EXPECT_EQ(external->SwitchCodec(codec), ZEQ_S_OK);
        codec->Release();
    }
    EXPECT_EQ(external->Stop(), ZEQ_S_OK);
    pusher.join();
    EXPECT_EQ(unexpected.load(), 0);
}

} // namespace
} // namespace zeqtest
