// The file capturer driven from several application threads while
// "f-capture" reads a real file, and its end-of-stream observers call back
// into it on that thread: no call may wait for good.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "ZeqMediaFileCapturer.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaFileCapturer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaFileCapturer;
using zeqtest::Torture;
using zeqtest::TortureCall;

class MediaFileCapturerTortureThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK); }
    void TearDown() override
    {
        if (engine)
            engine->Release();
        // A capturer let go while its capture thread still ticks goes when
        // that tick returns, and lets go of its inputter then.
        EXPECT_TRUE(zeqtest::Eventually([&] { return inputter.GetRefCount() == 0u; }));
        EXPECT_TRUE(zeqtest::Eventually([&] { return other.GetRefCount() == 0u; }));
    }
    // A capturer of 10 ms PCM blocks from `blocks` blocks of a file that
    // does not loop, so that its end comes every few ticks; the caller owns
    // the reference.
    IZeqMediaFileCapturer* MakeCapturer(int blocks)
    {
        IZeqMediaFileCapturer* made = nullptr;
        EXPECT_EQ(engine->CreateMediaFileCapturer(&made), ZEQ_S_OK);
        if (!made)
            return nullptr;
        zeq::_tagAudioRawFormat format = zeqtest::AudioFormat(8000, 1);
        EXPECT_EQ(made->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format)), ZEQ_S_OK);
        bool loop = false;
        EXPECT_EQ(made->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1), ZEQ_S_OK);
        const std::string path = dir.File("blocks" + std::to_string(blocks) + ".pcm");
        const auto bytes = static_cast<size_t>(zeq::CZeqMediaFileCapturer::calcAudioFrameSize(format, 10));
        EXPECT_TRUE(zeqtest::WriteBytes(path, zeqtest::NumberedFrames(bytes, blocks)));
        EXPECT_EQ(made->SetCaptureFile(path.c_str(), static_cast<int>(path.size())), ZEQ_S_OK);
        EXPECT_EQ(made->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
        return made;
    }

    zeqtest::TempDir dir;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeqtest::RecordingInputter inputter;
    zeqtest::RecordingInputter other;
};

// At the end of the file: runs `then` on the capture thread.
class EndObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    explicit EndObserver(std::function<void()> then) : m_then(std::move(then)) {}
    void OnEndOfStream(zeq::IZeqMediaEventNotifier*) override { m_then(); }

private:
    std::function<void()> m_then;
};

// The application stops the capturer (itself, or through a new frame rate)
// while an end-of-stream observer stops it on the capture thread.
struct StopRace {
    const char* name;
    std::function<void(IZeqMediaFileCapturer&)> applicationCall;
};

class MediaFileCapturerStopRaceThreads : public MediaFileCapturerTortureThreads,
                                         public ::testing::WithParamInterface<StopRace> {};

TEST_P(MediaFileCapturerStopRaceThreads, AnObserverStopsWhileTheApplicationWaitsForTheCaptureThread)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    IZeqMediaFileCapturer* capturer = MakeCapturer(3);
    ASSERT_NE(capturer, nullptr);
    std::promise<void> entered;
    std::atomic<bool> first{true};
    EndObserver observer([&] {
        if (!first.exchange(false))
            return;
        entered.set_value();
        // The application's call is under way (its begin line is written
        // inside the control lock) before this one starts.
        EXPECT_TRUE(zeqtest::Eventually([&] { return capture.Contains("CZeqMediaFileCapturer::Stop begin"); }));
        static_cast<void>(capturer->Stop());
    });
    ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    entered.get_future().wait();
    Torture torture({});
    torture.Watched(GetParam().name, [&] { GetParam().applicationCall(*capturer); });
    torture.Watched("Release", [&] { capturer->Release(); });
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationCalls, MediaFileCapturerStopRaceThreads,
    ::testing::Values(StopRace{"Stop", [](IZeqMediaFileCapturer& c) { EXPECT_EQ(c.Stop(), ZEQ_S_OK); }},
                      StopRace{"SetFps", [](IZeqMediaFileCapturer& c) {
                                   uint32_t fps = 50;
                                   EXPECT_EQ(c.SetConfig(zeq::ZeqMediaFileConfig_SetFPS, &fps, sizeof(fps)), ZEQ_S_OK);
                               }}),
    [](const ::testing::TestParamInfo<StopRace>& info) { return std::string(info.param.name); });

TEST_F(MediaFileCapturerTortureThreads, ControlCallsWhileObserversStopAndRestartAtEachEnd)
{
    IZeqMediaFileCapturer* capturer = MakeCapturer(3);
    ASSERT_NE(capturer, nullptr);
    std::atomic<uint32_t> ends{0};
    // Every other end restarts the capture, the others only stop it.
    EndObserver restarting([&] {
        static_cast<void>(capturer->Stop());
        if (ends.fetch_add(1) % 2 == 0)
            static_cast<void>(capturer->Start());
    });
    EndObserver counting([] {});
    ASSERT_EQ(capturer->AddObserver(&restarting), ZEQ_S_OK);
    Torture torture({
        {"Start", [&](uint32_t) { static_cast<void>(capturer->Start()); }},
        {"Stop", [&](uint32_t) { static_cast<void>(capturer->Stop()); }},
        {"SetFps",
         [&](uint32_t round) {
             uint32_t fps = round % 2 ? 50 : 100;
             static_cast<void>(capturer->SetConfig(zeq::ZeqMediaFileConfig_SetFPS, &fps, sizeof(fps)));
         }},
        {"PauseResume",
         [&](uint32_t) {
             static_cast<void>(capturer->Pause());
             static_cast<void>(capturer->Resume());
         }},
        {"AddRemoveObserver",
         [&](uint32_t) {
             static_cast<void>(capturer->AddObserver(&counting));
             static_cast<void>(capturer->RemoveObserver(&counting));
         }},
        {"SetGoLoop",
         [&](uint32_t round) {
             bool loop = round % 4 == 3;
             static_cast<void>(capturer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1));
         }},
        {"SetExternalInputter",
         [&](uint32_t round) {
             static_cast<void>(
                 capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, round % 2 ? &other : &inputter));
         }},
        {"CaptureOneFrameData", [&](uint32_t) { static_cast<void>(capturer->CaptureOneFrameData()); }},
    });
    torture.Run(4);
    torture.Watched("Stop", [&] { static_cast<void>(capturer->Stop()); });
    ASSERT_EQ(capturer->RemoveObserver(&restarting), ZEQ_S_OK);
    torture.Watched("Release", [&] { capturer->Release(); });
    EXPECT_GT(torture.CallsMade(), 0u);
}

// Lets its capturer go from the end-of-stream call, touching nothing of
// its own afterwards but the flag.
class ReleasingObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    void OnEndOfStream(zeq::IZeqMediaEventNotifier* notifier) override
    {
        if (!taken.exchange(true))
            notifier->Release();
    }
    std::atomic<bool> taken{false};
};

TEST_F(MediaFileCapturerTortureThreads, CapturersReleasedByTheApplicationAndByTheirObservers)
{
    IZeqMediaFileCapturer* shared = MakeCapturer(2);
    ASSERT_NE(shared, nullptr);
    std::mutex observersMutex;
    std::deque<ReleasingObserver> observers;
    Torture torture({
        {"ReleaseWhileCapturing",
         [&](uint32_t) {
             IZeqMediaFileCapturer* made = MakeCapturer(2);
             if (!made)
                 return;
             static_cast<void>(made->Start());
             made->Release();
         }},
        {"HandTheLastReferenceToTheObserver",
         [&](uint32_t) {
             IZeqMediaFileCapturer* made = MakeCapturer(1);
             if (!made)
                 return;
             ReleasingObserver* observer = nullptr;
             {
                 std::lock_guard<std::mutex> lock(observersMutex);
                 observer = &observers.emplace_back();
             }
             static_cast<void>(made->AddObserver(observer));
             // Without a start there is no end: the test lets it go itself.
             if (made->Start() != ZEQ_S_OK && !observer->taken.exchange(true))
                 made->Release();
         }},
        {"StartStopShared",
         [&](uint32_t) {
             static_cast<void>(shared->Start());
             static_cast<void>(shared->Stop());
         }},
    });
    torture.Run(3);
    torture.Watched("Release", [&] { shared->Release(); });
    std::lock_guard<std::mutex> lock(observersMutex);
    for (ReleasingObserver& observer : observers)
        EXPECT_TRUE(zeqtest::Eventually([&] { return observer.taken.load(); }));
    EXPECT_TRUE(zeqtest::Eventually([&] { return inputter.GetRefCount() == 0u; }));
}

} // namespace
