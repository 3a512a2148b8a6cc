// The external screen-capture engine under several application threads:
// one pushes frames while others stop, start and resize the engine, and the
// engine's owner waits for a stopping thread or calls back into the engine
// from inside a frame. A call that never returns fails the case through the
// watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "ZeqDkExternalScreenCaptureEngine.h"
#include "corekit/trace.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::Torture;
using zeqtest::TortureCall;

constexpr int32_t kBgra = 11;
constexpr int32_t kW = 8;
constexpr int32_t kH = 4;
constexpr uint32_t kBytes = kW * kH * 4;

// An owner whose reaction to a frame a case chooses.
class CallbackOwner : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample*) override
    {
        frames.fetch_add(1);
        if (onFrame)
            onFrame();
        return ZEQ_S_OK;
    }
    std::function<void()> onFrame;
    std::atomic<int> frames{0};
};

class ScreenCaptureExternalThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        corekit::set_external_trace_mask(1);
        engine = zeq::ZeqCreateScreenExternalCaptureEngine(&owner);
        ASSERT_NE(engine, nullptr);
        void* view = nullptr;
        ASSERT_EQ(engine->QueryInterface(zeq::IID_IZeqExternalInputter, &view), ZEQ_S_OK);
        inputter = static_cast<zeq::IZeqExternalInputter*>(view);
        pixels.assign(kBytes, 0x5a);
        ASSERT_EQ(engine->Start(), ZEQ_S_OK);
    }
    void TearDown() override
    {
        inputter->Release();
        engine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    ZEQRESULT Push()
    {
        zeq::_tagVideoRawFormat raw{kBgra, kW, kH, 15.0f, 77, {}};
        return inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), kBytes);
    }

    CallbackOwner owner;
    zeq::IZeqScreenCaptureEngine* engine = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
    std::vector<uint8_t> pixels;
};

// The owner, inside a frame, waits until another thread's Stop has
// returned: Stop must not wait for the frame.
TEST_F(ScreenCaptureExternalThreads, StopReturnsWhileTheOwnerWaitsForIt)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inFrame = false;
    bool stopped = false;
    owner.onFrame = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        inFrame = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopped; });
    };
    Torture torture({});
    torture.Watched("InputMediaData beside Stop", [&] {
        std::thread stopper([&] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return inFrame; });
            }
            EXPECT_EQ(engine->Stop(), ZEQ_S_OK);
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
            changed.notify_all();
        });
        EXPECT_EQ(Push(), ZEQ_S_OK);
        stopper.join();
    });
    EXPECT_EQ(Push(), ZEQ_E_FAIL) << "no frame after Stop";
}

// Two threads set different sizes; a reader sees one of them whole.
TEST_F(ScreenCaptureExternalThreads, TheMaxFrameSizeIsSetAsOnePair)
{
    std::atomic<bool> stop{false};
    std::atomic<int> settings[2] = {{0}, {0}};
    std::vector<std::thread> setters;
    for (uint32_t t = 0; t < 2; ++t)
        setters.emplace_back([&, t] {
            while (!stop.load()) {
                (void)engine->SetCaptureMaxFrameSize(t ? 1920 : 1280, t ? 1080 : 720);
                settings[t].fetch_add(1);
            }
        });
    int torn = 0;
    // Reads until both setters have each set their size many times.
    while (settings[0].load() < 200000 || settings[1].load() < 200000) {
        uint32_t width = 0;
        uint32_t height = 0;
        (void)engine->GetCaptureMaxFrameSize(width, height);
        const bool whole = (width == 0 && height == 0) || (width == 1920 && height == 1080) ||
                           (width == 1280 && height == 720);
        torn += whole ? 0 : 1;
    }
    stop.store(true);
    for (std::thread& setter : setters)
        setter.join();
    EXPECT_EQ(torn, 0);
}

// Frames, Stop/Start, resizing and deliverer changes on application threads
// while the owner calls back into the engine from every frame.
TEST_F(ScreenCaptureExternalThreads, ControlCallsWhileFramesArrive)
{
    owner.onFrame = [this] {
        uint32_t width = 0;
        uint32_t height = 0;
        (void)engine->GetCaptureMaxFrameSize(width, height);
        (void)engine->SetCaptureFps(5 + owner.frames.load() % 3);
    };
    Torture torture({
        {"InputMediaData", [this](uint32_t) { (void)Push(); }},
        {"Stop/Start", [this](uint32_t) {
             (void)engine->Stop();
             (void)engine->Start();
         }},
        {"SetCaptureMaxFrameSize", [this](uint32_t round) {
             (void)engine->SetCaptureMaxFrameSize(640 + round % 2 * 640, 360 + round % 2 * 360);
         }},
        {"InputMediaData again", [this](uint32_t) { (void)Push(); }},
    });
    torture.Run(4);
    EXPECT_GT(owner.frames.load(), 0);
}

// The last ZeqUninit takes the process-wide sample allocator away, and the
// next ZeqInit makes a new one, while an application thread pushes frames:
// each frame works on the allocator it found, or is refused.
TEST_F(ScreenCaptureExternalThreads, FramesWhileTheLibraryStopsAndStarts)
{
    constexpr int kCycles = 40;
    std::atomic<bool> done{false};
    std::thread pusher([&] {
        while (!done.load())
            (void)Push();
    });
    Torture({}).Watched("ZeqUninit and ZeqInit while frames arrive", [&] {
        for (int i = 0; i < kCycles; ++i) {
            EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
            EXPECT_EQ(ZeqInit(0), ZEQ_S_OK);
        }
    });
    done.store(true);
    pusher.join();
}

} // namespace
