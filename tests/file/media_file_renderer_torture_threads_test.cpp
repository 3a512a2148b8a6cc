// The file renderer driven from several application threads while its
// render thread "f-render" pulls into a real file, with answerers and sinks
// that call back into it or let it go from their calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileRenderer;
using zeqtest::Torture;

// Fills what it is asked for, then runs `then` inside the call.
class CallingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    explicit CallingAnswerer(std::function<void()> then = {}) : m_then(std::move(then)) {}
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void*, uint8_t* buffer, uint32_t& length) override
    {
        std::memset(buffer, 0x11, length);
        ++calls;
        if (m_then)
            m_then();
        return ZEQ_S_OK;
    }
    std::atomic<int> calls{0};

private:
    std::function<void()> m_then;
};

class CountingSink final : public zeq::IZeqMediaFileRenderSink {
public:
    ZEQRESULT OnRenderData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        ++calls;
        return ZEQ_S_OK;
    }
    std::atomic<int> calls{0};
};

class MediaFileRendererTortureThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK); }
    void TearDown() override
    {
        if (engine)
            engine->Release();
    }
    // A renderer writing 10 ms blocks of 8 kHz mono into a file of its own;
    // the caller owns the reference.
    IZeqMediaFileRenderer* MakeRenderer()
    {
        IZeqMediaFileRenderer* made = nullptr;
        EXPECT_EQ(engine->CreateMediaFileRenderer(&made), ZEQ_S_OK);
        if (!made)
            return nullptr;
        std::string target = dir.File("pulled" + std::to_string(m_files++) + ".raw");
        EXPECT_EQ(made->SetTargetFile(&target[0], static_cast<int>(target.size())), ZEQ_S_OK);
        zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(8000, 1);
        EXPECT_EQ(made->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &audio, sizeof(audio)), ZEQ_S_OK);
        return made;
    }

    zeqtest::TempDir dir;
    zeq::IZeqMediaEngine* engine = nullptr;
    std::atomic<int> m_files{0};
};

TEST_F(MediaFileRendererTortureThreads, ControlCallsWhilePullsCallBackIntoTheRenderer)
{
    IZeqMediaFileRenderer* renderer = MakeRenderer();
    ASSERT_NE(renderer, nullptr);
    CountingSink sink;
    // Every fourth pull unregisters itself from inside its call; the others
    // change the renderer's options there.
    std::atomic<uint32_t> pulls{0};
    CallingAnswerer answerer([&] {
        const uint32_t pull = pulls.fetch_add(1);
        if (pull % 4 == 0) {
            static_cast<void>(renderer->UnregisterRequestAnswerer());
            return;
        }
        bool save = pull % 2 == 1;
        static_cast<void>(renderer->SetConfig(zeq::ZeqMediaFileConfig_SaveToFile, &save, 1));
    });
    Torture torture({
        {"RegisterRequestAnswerer", [&](uint32_t) { static_cast<void>(renderer->RegisterRequestAnswerer(&answerer)); }},
        {"UnregisterRequestAnswerer", [&](uint32_t) { static_cast<void>(renderer->UnregisterRequestAnswerer()); }},
        {"SetRenderSink",
         [&](uint32_t round) { static_cast<void>(renderer->SetRenderSink(round % 2 ? nullptr : &sink)); }},
        {"SetConfig",
         [&](uint32_t round) {
             zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(round % 2 ? 16000 : 8000, 1);
             static_cast<void>(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &audio, sizeof(audio)));
             bool dump = round % 3 == 0;
             static_cast<void>(renderer->SetConfig(zeq::ZeqMediaFileConfig_DumpWithFormat, &dump, 1));
         }},
        {"RenderMediaData",
         [&](uint32_t round) {
             std::vector<uint8_t> block(320, static_cast<uint8_t>(round));
             zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(16000, 1);
             static_cast<void>(renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &audio, block.data(),
                                                         static_cast<uint32_t>(block.size())));
         }},
    });
    torture.Run(4);
    torture.Watched("UnregisterRequestAnswerer", [&] { static_cast<void>(renderer->UnregisterRequestAnswerer()); });
    torture.Watched("Release", [&] { EXPECT_EQ(renderer->Release(), 0u); });
    EXPECT_GT(torture.CallsMade(), 0u);
}

// Lets its renderer go from its first pull; the test is told through the
// promise, after which the answerer is not touched by the renderer.
class ReleasingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void*, uint8_t*, uint32_t& length) override
    {
        length = 0;
        if (!taken.exchange(true)) {
            IZeqMediaFileRenderer* const last = renderer;
            std::promise<void>* const told = released;
            last->Release();
            told->set_value();
        }
        return ZEQ_S_OK;
    }
    std::atomic<bool> taken{false};
    IZeqMediaFileRenderer* renderer = nullptr;
    std::promise<void>* released = nullptr;
};

TEST_F(MediaFileRendererTortureThreads, TheLastReleaseFromAPullOnTheRenderThread)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    const int threads = corekit::testing::LiveTaskThreadCount();
    std::promise<void> released;
    ReleasingAnswerer answerer;
    answerer.released = &released;
    answerer.renderer = MakeRenderer();
    ASSERT_NE(answerer.renderer, nullptr);
    CountingSink sink;
    ASSERT_EQ(answerer.renderer->SetRenderSink(&sink), ZEQ_S_OK);
    ASSERT_EQ(answerer.renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    // The answerer holds the last reference now.
    Torture torture({});
    torture.Watched("release from the pull", [&] { released.get_future().wait(); });
    ASSERT_TRUE(zeqtest::Eventually([&] { return corekit::testing::LiveTaskThreadCount() == threads; }));
    EXPECT_TRUE(capture.Contains("CZeqMediaFileRenderer::Uninit end"));
    EXPECT_FALSE(capture.Contains("CZeqMediaFileRenderer::Uninit, failed to join the thread"));
}

TEST_F(MediaFileRendererTortureThreads, RenderersReleasedWhilePullingAndPushing)
{
    const int threads = corekit::testing::LiveTaskThreadCount();
    IZeqMediaFileRenderer* shared = MakeRenderer();
    ASSERT_NE(shared, nullptr);
    CallingAnswerer answerer;
    Torture torture({
        {"ReleaseWhilePulling",
         [&](uint32_t) {
             IZeqMediaFileRenderer* made = MakeRenderer();
             if (!made)
                 return;
             static_cast<void>(made->RegisterRequestAnswerer(&answerer));
             // A pull in flight holds the renderer until it returns, and
             // the renderer goes then, on its own render thread.
             EXPECT_LE(made->Release(), 1u);
         }},
        {"RegisterUnregisterShared",
         [&](uint32_t) {
             static_cast<void>(shared->RegisterRequestAnswerer(&answerer));
             static_cast<void>(shared->UnregisterRequestAnswerer());
         }},
        {"PushShared",
         [&](uint32_t round) {
             std::vector<uint8_t> block(160, static_cast<uint8_t>(round));
             zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(8000, 1);
             static_cast<void>(shared->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &audio, block.data(),
                                                       static_cast<uint32_t>(block.size())));
         }},
    });
    torture.Run(3);
    torture.Watched("Release", [&] {
        // Every thread took the answerer off after it put it on; taking it
        // off once more waits for the render thread, so no pull holds the
        // renderer now.
        EXPECT_EQ(shared->UnregisterRequestAnswerer(), ZEQ_S_OK);
        EXPECT_EQ(shared->Release(), 0u);
    });
    // Each renderer released while it pulled is gone with its render thread.
    EXPECT_TRUE(zeqtest::Eventually([&] { return corekit::testing::LiveTaskThreadCount() == threads; }));
}

} // namespace
