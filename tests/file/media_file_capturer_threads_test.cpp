// The file capturer on its real capture thread "f-capture", with the
// application's threads changing it while a 10 ms capture runs.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
using zeqtest::Eventually;
using zeqtest::NumberedFrames;

zeq::_tagAudioRawFormat Pcm(int32_t rate, int32_t channels) { return zeqtest::AudioFormat(rate, channels); }

class MediaFileCapturerThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaFileCapturer(&capturer), ZEQ_S_OK);
        ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (capturer)
            capturer->Release();
        if (engine)
            engine->Release();
        EXPECT_EQ(inputter.GetRefCount(), 0u);
        EXPECT_EQ(other.GetRefCount(), 0u);
    }
    void PlayPcm(const std::string& name, int blocks, bool loop, int32_t rate = 48000, int32_t channels = 2)
    {
        zeq::_tagAudioRawFormat format = Pcm(rate, channels);
        ASSERT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format)), ZEQ_S_OK);
        ASSERT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1), ZEQ_S_OK);
        const std::string path = dir.File(name);
        const auto bytes = static_cast<size_t>(zeq::CZeqMediaFileCapturer::calcAudioFrameSize(format, 10));
        ASSERT_TRUE(zeqtest::WriteBytes(path, NumberedFrames(bytes, blocks)));
        ASSERT_EQ(capturer->SetCaptureFile(path.c_str(), static_cast<int>(path.size())), ZEQ_S_OK);
    }

    zeqtest::TempDir dir;
    zeq::IZeqMediaEngine* engine = nullptr;
    IZeqMediaFileCapturer* capturer = nullptr;
    zeqtest::RecordingInputter inputter;
    zeqtest::RecordingInputter other;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(MediaFileCapturerThreads, FramesAndTheEndAreHandedOverOnTheCaptureThread)
{
    zeqtest::LoggingObserver observer("observer", log, logMutex);
    ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
    PlayPcm("five.pcm", 5, false);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(logMutex);
        return !log.empty();
    }));
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    EXPECT_EQ(inputter.FirstBytes(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const zeqtest::InputFrame& frame : inputter.Frames())
        EXPECT_EQ(frame.thread, "f-capture");
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_EQ(log, (std::vector<std::string>{"observer@f-capture"}));
    EXPECT_EQ(capturer->RemoveObserver(&observer), ZEQ_S_OK);
}

TEST_F(MediaFileCapturerThreads, NoFrameAfterStopReturns)
{
    PlayPcm("loop.pcm", 4, true);
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
        const size_t before = inputter.Count();
        ASSERT_TRUE(Eventually([&] { return inputter.Count() >= before + 2; }));
        ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
        const size_t stopped = inputter.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(inputter.Count(), stopped);
    }
    for (const zeqtest::InputFrame& frame : inputter.Frames())
        EXPECT_EQ(frame.data, zeqtest::Filled(1920, frame.data[0]));
}

TEST_F(MediaFileCapturerThreads, FormatsAndInputtersChangeWhileACaptureRuns)
{
    PlayPcm("loop.pcm", 8, true);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; i < 200 && !done; ++i) {
            zeq::_tagAudioRawFormat format = i % 2 ? Pcm(44100, 1) : Pcm(48000, 2);
            EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &format, sizeof(format)), ZEQ_S_OK);
            zeqtest::RecordingInputter* next = i % 3 == 0 ? &other : &inputter;
            EXPECT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, i % 5 == 4 ? nullptr : next), ZEQ_S_OK);
            bool loop = i % 4 != 3;
            EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &loop, 1), ZEQ_S_OK);
            if (i % 40 == 20) {
                // A new pace restarts the capture from this thread.
                uint32_t fps = i % 80 == 20 ? 50 : 100;
                EXPECT_EQ(capturer->SetConfig(zeq::ZeqMediaFileConfig_SetFPS, &fps, sizeof(fps)), ZEQ_S_OK);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    done = true;
    changer.join();
    ASSERT_EQ(capturer->Stop(), ZEQ_S_OK);
    // Each frame is as long as the format handed with it says.
    for (zeqtest::RecordingInputter* which : {&inputter, &other}) {
        for (const zeqtest::InputFrame& frame : which->Frames()) {
            zeq::_tagAudioRawFormat format{};
            ASSERT_EQ(frame.format.size(), sizeof(format));
            std::memcpy(&format, frame.format.data(), sizeof(format));
            EXPECT_EQ(
                static_cast<int64_t>(frame.data.size()), zeq::CZeqMediaFileCapturer::calcAudioFrameSize(format, 10));
        }
    }
    ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, nullptr), ZEQ_S_OK);
    EXPECT_EQ(inputter.GetRefCount(), 0u);
    EXPECT_EQ(other.GetRefCount(), 0u);
}

// Counts the calls that came after it was removed.
class GuardedObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    void OnEndOfStream(zeq::IZeqMediaEventNotifier*) override
    {
        ++calls;
        if (removed)
            ++late;
    }
    std::atomic<bool> removed{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
};

TEST_F(MediaFileCapturerThreads, AnObserverRemovedIsCalledNoMore)
{
    PlayPcm("one.pcm", 1, false);
    std::atomic<bool> done{false};
    std::thread runner([&] {
        while (!done) {
            EXPECT_EQ(capturer->Start(), ZEQ_S_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            EXPECT_EQ(capturer->Stop(), ZEQ_S_OK);
        }
    });
    int total = 0;
    for (int i = 0; i < 6; ++i) {
        GuardedObserver observer;
        ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * i));
        ASSERT_EQ(capturer->RemoveObserver(&observer), ZEQ_S_OK);
        observer.removed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(observer.late.load(), 0);
        total += observer.calls.load();
    }
    done = true;
    runner.join();
    EXPECT_GT(total, 0) << "some ends were told while observers were members";
}

TEST_F(MediaFileCapturerThreads, TheLastReleaseWhileCapturing)
{
    PlayPcm("loop.pcm", 4, true);
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    ASSERT_TRUE(Eventually([&] { return inputter.Count() >= 3; }));
    const int threads = corekit::testing::LiveTaskThreadCount();
    // A capture in flight on the capture thread holds the capturer until it
    // returns; the capturer goes then, on that thread, which cannot wait
    // for itself.
    EXPECT_LE(capturer->Release(), 1u);
    capturer = nullptr;
    ASSERT_TRUE(Eventually([&] { return corekit::testing::LiveTaskThreadCount() == threads - 1; }));
    EXPECT_TRUE(Eventually([&] { return inputter.GetRefCount() == 0u; }));
    const size_t released = inputter.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(inputter.Count(), released);
}

// The inputter runs the application's renderers and transports, which may
// wait for another thread that calls the capturer: the capture holds no
// lock of the capturer while it hands a frame over.
// The application's last Release while a frame is inside the inputter: the
// capture holds the capturer, which goes on the capture thread once the
// frame is handed over, and lets go of the inputter then.
TEST_F(MediaFileCapturerThreads, TheLastReleaseDuringAFrameEndsTheCapturerWhenTheFrameIsHandedOver)
{
    PlayPcm("loop.pcm", 4, true);
    std::promise<void> inside;
    std::promise<void> letGo;
    const std::shared_future<void> leave = letGo.get_future().share();
    std::atomic<bool> entered{false};
    inputter.onFrame = [&](const uint8_t*, uint32_t) {
        if (entered.exchange(true))
            return;
        inside.set_value();
        leave.wait();
    };
    const int threads = corekit::testing::LiveTaskThreadCount();
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched("the first frame", [&] { inside.get_future().wait(); });
    EXPECT_EQ(std::exchange(capturer, nullptr)->Release(), 1u) << "the capture in flight holds the capturer";
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
    EXPECT_GT(inputter.GetRefCount(), 0u);
    letGo.set_value();
    ASSERT_TRUE(Eventually([&] { return inputter.GetRefCount() == 0u; }));
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads - 1);
}

TEST_F(MediaFileCapturerThreads, AnInputterWaitsForAThreadThatChangesTheCapturer)
{
    struct Change {
        const char* name;
        std::function<ZEQRESULT()> call;
    };
    zeq::_tagAudioRawFormat larger = Pcm(48000, 2);
    bool noLoop = false;
    const std::vector<Change> changes = {
        {"SetExternalInputter", [&] { return capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &other); }},
        {"SetConfig GoLoop", [&] { return capturer->SetConfig(zeq::ZeqMediaFileConfig_GoLoop, &noLoop, 1); }},
        // Replaces the buffer the inputter is reading.
        {"SetConfig AudioRawFormat",
         [&] { return capturer->SetConfig(zeq::ZeqMediaFileConfig_AudioRawFormat, &larger, sizeof(larger)); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        PlayPcm("loop.pcm", 4, true, 8000, 1);
        std::atomic<bool> waited{false};
        std::atomic<bool> done{false};
        std::atomic<ZEQRESULT> answer{ZEQ_E_FAIL};
        std::atomic<int> sum{0};
        inputter.onFrame = [&](const uint8_t* data, uint32_t length) {
            if (waited.exchange(true))
                return;
            std::thread([&] { answer = change.call(); }).join();
            int total = 0;
            for (uint32_t i = 0; i < length; ++i)
                total += data[i];
            sum = total;
            done = true;
        };
        zeqtest::Torture watch({});
        watch.Watched(change.name, [&] {
            ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
            ASSERT_TRUE(Eventually([&] { return done.load(); }));
            EXPECT_EQ(capturer->Stop(), ZEQ_S_OK);
        });
        inputter.onFrame = nullptr;
        EXPECT_EQ(answer.load(), ZEQ_S_OK);
        // The frame handed over stayed whole while the change ran: the
        // first block, 160 bytes of 1.
        EXPECT_EQ(sum.load(), 160);
        ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
        inputter.Clear();
    }
}

// Lets the capturer go from its own end-of-stream call.
class ReleasingObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    void OnEndOfStream(zeq::IZeqMediaEventNotifier* notifier) override
    {
        std::promise<void>* const told = returned;
        notifier->Release();
        released = true; // the test may end from here on: the observer is not touched again
        if (told)
            told->set_value();
    }
    std::atomic<bool> released{false};
    // Set once the release has returned, when the test gives one.
    std::promise<void>* returned = nullptr;
};

TEST_F(MediaFileCapturerThreads, TheLastReleaseFromAnEndOfStreamCall)
{
    ReleasingObserver observer;
    ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
    PlayPcm("three.pcm", 3, false);
    const int threads = corekit::testing::LiveTaskThreadCount();
    ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
    capturer = nullptr; // the observer holds the last reference now
    ASSERT_TRUE(Eventually([&] { return observer.released.load(); }));
    ASSERT_TRUE(Eventually([&] { return corekit::testing::LiveTaskThreadCount() == threads - 1; }));
    EXPECT_TRUE(Eventually([&] { return inputter.GetRefCount() == 0u; }));
}

// Also when the first event, which raises the thread's priority, was never
// handed over: the capturer still knows its own thread.
TEST_F(MediaFileCapturerThreads, TheLastReleaseOnTheCaptureThreadWaitsForNoThread)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    struct Row {
        const char* name;
        int refusedEvents;
        const char* line;
    };
    const Row rows[] = {
        {"every event handed over", 0, "CZeqMediaFileCapturer::improveThreadPriority"},
        {"the priority event refused", 1,
         "CZeqMediaFileCapturer::Init(): failed to set thread priority event to user thread"},
    };
    std::exchange(capturer, nullptr)->Release();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        capture.Clear();
        const int threads = corekit::testing::LiveTaskThreadCount();
        corekit::testing::FailNextSendEvents(row.refusedEvents);
        ASSERT_EQ(engine->CreateMediaFileCapturer(&capturer), ZEQ_S_OK);
        EXPECT_TRUE(capture.Contains(row.line));
        ASSERT_EQ(capturer->SetExternalInputter(zeq::ZeqMediaType_Audio, &inputter), ZEQ_S_OK);
        std::promise<void> released;
        std::future<void> returned = released.get_future();
        ReleasingObserver observer;
        observer.returned = &released;
        ASSERT_EQ(capturer->AddObserver(&observer), ZEQ_S_OK);
        PlayPcm("three.pcm", 3, false);
        ASSERT_EQ(capturer->Start(), ZEQ_S_OK);
        capturer = nullptr; // the observer holds the last reference now
        ASSERT_EQ(returned.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "watchdog";
        EXPECT_TRUE(capture.Contains("CZeqMediaFileCapturer destructor"));
        EXPECT_FALSE(capture.Contains("CZeqMediaFileCapturer::Uninit, failed to join the thread"));
        EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), threads);
    }
}

} // namespace
