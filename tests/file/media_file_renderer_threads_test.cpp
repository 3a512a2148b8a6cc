// The file renderer with media pushed from two threads while its render
// thread "f-render" pulls and the application changes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "ProcessDefaults.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

// Counts its calls, and the calls that came after it was unregistered.
class CountingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void*, uint8_t* buffer, uint32_t& length) override
    {
        ++calls;
        if (gone)
            ++late;
        std::memset(buffer, 0x11, length);
        return ZEQ_S_OK;
    }
    std::atomic<bool> gone{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
};

class MediaFileRendererThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        std::string target = dir.File("mixed.raw");
        ASSERT_EQ(renderer->SetTargetFile(&target[0], static_cast<int>(target.size())), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (renderer)
            renderer->Release();
        if (engine)
            engine->Release();
    }
    zeqtest::TempDir dir;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaFileRenderer* renderer = nullptr;
};

TEST_F(MediaFileRendererThreads, PushPullAndChangesAtOnce)
{
    zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(48000, 2);
    ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &audio, sizeof(audio)), ZEQ_S_OK);
    CountingAnswerer answerer;
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    std::atomic<bool> done{false};
    std::thread video([&] {
        std::vector<uint8_t> frame(384, 0x22);
        zeq::_tagVideoRawFormat format = zeqtest::VideoFormat(zeq::ZeqI420, 16, 16, 30.0f);
        while (!done) {
            const ZEQRESULT result =
                renderer->RenderMediaData(0, zeq::ZeqMediaFormatVideoRaw, &format, frame.data(), 384);
            EXPECT_TRUE(result == ZEQ_S_OK) << result;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread sound([&] {
        std::vector<uint8_t> block(1920, 0x33);
        zeq::_tagAudioRawFormat format = zeqtest::AudioFormat(48000, 2);
        while (!done) {
            EXPECT_EQ(renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &format, block.data(), 1920), ZEQ_S_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 20; ++i) {
        bool dump = i % 2 == 0;
        ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_DumpWithFormat, &dump, 1), ZEQ_S_OK);
        zeq::_tagAudioRawFormat next = i % 3 ? zeqtest::AudioFormat(16000, 1) : zeqtest::AudioFormat(48000, 2);
        ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &next, sizeof(next)), ZEQ_S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(zeqtest::Eventually([&] { return answerer.calls.load() > 0; }));
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    answerer.gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(answerer.late.load(), 0) << "no call after UnregisterRequestAnswerer returned";
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    answerer.gone = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The last Release while both threads still push would free the object
    // under them; the application stops pushing first.
    done = true;
    video.join();
    sound.join();
    EXPECT_EQ(renderer->Release(), 0u);
    renderer = nullptr;
}

} // namespace
