// The file renderer with media pushed from two threads while its render
// thread "f-render" pulls and the application changes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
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
            // The bytes written, or 0 for a dump record.
            EXPECT_TRUE(result == 384 || result == ZEQ_S_OK) << result;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread sound([&] {
        std::vector<uint8_t> block(1920, 0x33);
        zeq::_tagAudioRawFormat format = zeqtest::AudioFormat(48000, 2);
        while (!done) {
            const ZEQRESULT result =
                renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &format, block.data(), 1920);
            EXPECT_TRUE(result == 1920 || result == ZEQ_S_OK) << result;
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
    // under them; the application stops pushing first. A pull in flight on
    // the render thread holds the renderer too: taking the answerer off
    // waits for the render thread, so no pull runs or follows after it.
    done = true;
    video.join();
    sound.join();
    ASSERT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
    EXPECT_EQ(renderer->Release(), 0u);
    renderer = nullptr;
}

// Stays inside its first call until the test lets it go.
class HoldingAnswerer final : public zeq::IZeqExternalRenderAnswerer {
public:
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void*, uint8_t* buffer, uint32_t& length) override
    {
        std::memset(buffer, 0x11, length);
        if (!m_entered.exchange(true)) {
            inside.set_value();
            m_leave.wait();
        }
        return ZEQ_S_OK;
    }
    void Leave() { m_letGo.set_value(); }
    std::promise<void> inside;

private:
    std::atomic<bool> m_entered{false};
    std::promise<void> m_letGo;
    std::shared_future<void> m_leave{m_letGo.get_future().share()};
};

// The application's last Release while a pull is inside the answerer: the
// pull holds the renderer, which goes on the render thread once the pull
// returns, without waiting for itself.
TEST_F(MediaFileRendererThreads, TheLastReleaseDuringAPullEndsTheRendererWhenThePullReturns)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    const int threads = corekit::testing::LiveTaskThreadCount();
    zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(16000, 1);
    ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &audio, sizeof(audio)), ZEQ_S_OK);
    HoldingAnswerer answerer;
    ASSERT_EQ(renderer->RegisterRequestAnswerer(&answerer), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched("the first pull", [&] { answerer.inside.get_future().wait(); });
    EXPECT_EQ(std::exchange(renderer, nullptr)->Release(), 1u) << "the pull in flight holds the renderer";
    EXPECT_FALSE(capture.Contains("CZeqMediaFileRenderer::Uninit begin"));
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
    answerer.Leave();
    ASSERT_TRUE(zeqtest::Eventually([&] { return capture.Contains("CZeqMediaFileRenderer::Uninit end"); }));
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads - 1);
    EXPECT_FALSE(capture.Contains("CZeqMediaFileRenderer::Uninit, failed to join the thread"));
}

// A sink and an answerer that, in their first call, wait for another thread
// that gives the renderer a new audio format (a new pull buffer and format
// copy), then write into what they were given.
class WaitingCallee final : public zeq::IZeqMediaFileRenderSink, public zeq::IZeqExternalRenderAnswerer {
public:
    ZEQRESULT OnRenderData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t* data, uint32_t length) override
    {
        Wait();
        if (data && length)
            lastByte = data[length - 1];
        return ZEQ_S_OK;
    }
    ZEQRESULT OnRequestData(int64_t&, zeq::ZeqMediaFormatType&, void* format, uint8_t* buffer,
                            uint32_t& length) override
    {
        Wait();
        std::memset(buffer, 0x44, length);
        std::memset(format, 0, sizeof(zeq::_tagAudioRawFormat));
        static_cast<zeq::_tagAudioRawFormat*>(format)->eRawType = 1;
        return ZEQ_S_OK;
    }
    std::function<ZEQRESULT()> change;
    std::atomic<bool> done{false};
    std::atomic<ZEQRESULT> answer{ZEQ_E_FAIL};
    std::atomic<int> lastByte{-1};

private:
    void Wait()
    {
        if (m_waited.exchange(true))
            return;
        std::thread([this] { answer = change(); }).join();
        done = true;
    }
    std::atomic<bool> m_waited{false};
};

// The sink and the answerer are the application's: they may wait for a
// thread that calls the renderer, so the renderer holds no lock of its own
// across their calls.
TEST_F(MediaFileRendererThreads, ACalleeWaitsForAThreadThatChangesTheRenderer)
{
    zeq::_tagAudioRawFormat audio = zeqtest::AudioFormat(16000, 1);
    zeq::_tagAudioRawFormat larger = zeqtest::AudioFormat(48000, 2);
    const std::vector<const char*> roads = {"pushed to the sink", "pulled into the sink", "asked of the answerer"};
    for (const std::string road : roads) {
        SCOPED_TRACE(road);
        ASSERT_EQ(renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &audio, sizeof(audio)), ZEQ_S_OK);
        WaitingCallee callee;
        callee.change = [&] {
            return renderer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &larger, sizeof(larger));
        };
        CountingAnswerer quiet;
        const bool sink = road != "asked of the answerer";
        if (sink) {
            ASSERT_EQ(renderer->SetRenderSink(&callee), ZEQ_S_OK);
        }
        zeqtest::Torture watch({});
        watch.Watched(road, [&] {
            if (road == "pushed to the sink") {
                std::vector<uint8_t> block(320, 0x22);
                EXPECT_EQ(
                    renderer->RenderMediaData(0, zeq::ZeqMediaFormatAudioRaw, &audio, block.data(), 320), ZEQ_S_OK);
            } else {
                ASSERT_EQ(renderer->RegisterRequestAnswerer(sink ? static_cast<zeq::IZeqExternalRenderAnswerer*>(&quiet)
                                                                 : &callee),
                          ZEQ_S_OK);
            }
            ASSERT_TRUE(zeqtest::Eventually([&] { return callee.done.load(); }));
            if (road != "pushed to the sink") {
                EXPECT_EQ(renderer->UnregisterRequestAnswerer(), ZEQ_S_OK);
            }
            EXPECT_EQ(renderer->SetRenderSink(nullptr), ZEQ_S_OK);
        });
        EXPECT_EQ(callee.answer.load(), ZEQ_S_OK);
    }
}

} // namespace
