// The framework stand-in's frames through the screen-capture engine: its
// share targets, scaling, whole frames, capture clock, duplicate check, frame roads
// and statistics by manual steps, and its own capture thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "Eventually.h"
#include "ProcessDefaults.h"
#include "ScreenCaptureTestSupport.h"
#include "ShareFrameFormat.h"
#include "ZeqKodoHook.h"
#include "corekit/trace.h"
#include "deskcast/testing.h"
#include "fakes/ShareDeliveryFakes.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::DeliveryLog;
using zeqtest::LoggingVideoDeliverer;
using zeqtest::SeenSample;

constexpr uint32_t kEditor = 0xFF3366CCu;
constexpr uint32_t kBrowser = 0xFF22AA44u;
constexpr uint32_t kTerminal = 0xFF202020u;
constexpr uint32_t kBackground = 40606u;

// Reads the four bytes at (y * width + x) * 4, so rows must lie packed with no padding: (190, 80)
// in a frame 200 wide is byte (80 * 200 + 190) * 4 = 64760. Nothing here checks the range, so a
// caller first makes sure that the frame exists and has the expected size.
uint32_t PixelAt(const SeenSample& seen, int64_t x, int64_t y)
{
    uint32_t pixel = 0;
    // memcpy rather than a pointer cast, because a byte buffer promises neither the alignment nor
    // the type of a uint32_t. The result is in host byte order, which is the form the colour
    // constants are compared in.
    std::memcpy(&pixel, seen.bytes.data() + (y * seen.width + x) * 4, sizeof pixel);
    return pixel;
}

// An engine over the loaded framework stand-in, with a logging owner.
class ScreenCaptureFrames : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        // Must be set before the first frame: PixelAt reads the bytes kept with each logged
        // sample.
        m_log.keepBytes = true;
        m_pEngine = zeq::ZeqCreateScreenCaptureEngine(&m_owner);
        m_manual = zeqtest::DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
        m_road = zeqtest::DeskcastControl<deskcast::testing::SetFrameRoadFn>("DeskcastTesting_SetFrameRoad");
        m_capture = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
        ASSERT_NE(m_manual, nullptr);
        ASSERT_NE(m_road, nullptr);
        ASSERT_NE(m_capture, nullptr);
    }
    // Runs even when an ASSERT ended SetUp early, so every pointer may still be null here. The
    // engine goes first, while m_owner and m_log, which it delivers to, are still alive.
    void TearDown() override
    {
        if (m_pEngine)
            m_pEngine->Release();
        m_pEngine = nullptr;
        // Neither this switch nor the road below names a capturer, so a value left behind could
        // reach the next case.
        if (m_manual)
            m_manual(0);
        if (m_road)
            static_cast<void>(m_road(0));
    }

    // One manual frame of the live capturer.
    void Step()
    {
        // Looked up afresh at each step, because a Stop ends the capturer and a pointer kept from
        // an earlier row would dangle. A failing ASSERT here leaves this helper but not the test,
        // which is why cases check the number of frames before they index them.
        zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
        ASSERT_NE(capturer, nullptr);
        // The frame is delivered before this call returns, so a case can read the log straight
        // after Step without waiting.
        ASSERT_EQ(m_capture(capturer, 0), 0);
    }
    // Returns a copy filtered to the owner's samples, so appended deliverers logging to the same
    // m_log don't change the counts.
    std::vector<SeenSample> Owners() const { return m_log.SeenBy("owner"); }

    // Declared before m_owner, whose initialiser takes a reference to it; members are destroyed in
    // reverse, so the log also outlives the owner.
    DeliveryLog m_log;
    zeqtest::LoggingShareOwner m_owner{m_log};
    zeq::IZeqScreenCaptureEngine* m_pEngine = nullptr;
    deskcast::testing::SetManualFramesFn m_manual = nullptr;
    deskcast::testing::SetFrameRoadFn m_road = nullptr;
    deskcast::testing::CaptureFrameFn m_capture = nullptr;
};

TEST_F(ScreenCaptureFrames, EachShareTargetIsComposedAsItsKindSays)
{
    struct Row {
        const char* name;
        // Each row selects through a callable, since the targets need different engine methods.
        // The x and y below count from the corner of the delivered frame, not of the screen.
        std::function<ZEQRESULT(zeq::IZeqScreenCaptureEngine*)> select;
        int64_t width, height;
        int64_t x, y;
        uint32_t pixel;
    };
    const Row rows[] = {
        {"display 2", [](zeq::IZeqScreenCaptureEngine* e) { return e->SelectSharedDisplay(2ul); }, 1280, 720, 100, 150,
         kTerminal},
        {"a portion",
         [](zeq::IZeqScreenCaptureEngine* e) {
             // The last two numbers are a width and a height, not a right and bottom edge: the
             // frame is 200 by 100, and its point (190, 80) is screen point (230, 140).
             return e->SelectSharedPortion(zeq::_tagRect{40, 60, 200, 100});
         },
         200, 100, 190, 80, kEditor},
        {"an application", [](zeq::IZeqScreenCaptureEngine* e) { return e->AddSharedProcess(102); }, 900, 700, 450, 350,
         kBrowser},
        {"a window alone",
         [](zeq::IZeqScreenCaptureEngine* e) { return e->AddSharedWindow(reinterpret_cast<void*>(0x1001)); }, 800, 600,
         700, 300, kEditor},
        {"a portion beyond the screen",
         [](zeq::IZeqScreenCaptureEngine* e) {
             // An oversized region is cut to the whole desktop, not to one display. The displays
             // are 1920 and 1280 wide, so the right edge is 3200 and 3200 - 3000 leaves 200; the
             // bottom edge is 1080 and 1080 - 600 leaves 480.
             return e->SelectSharedPortion(zeq::_tagRect{3000, 600, 100000, 100000});
         },
         200, 480, 10, 10, kBackground},
    };
    // Set before a target is selected, so that each frame in the log comes from a Step and the
    // exact counts below hold.
    m_manual(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.select(m_pEngine), ZEQ_S_OK);
        Step();
        std::vector<SeenSample> owners = Owners();
        // Fatal, because the next lines index owners[0], which an empty vector doesn't have.
        ASSERT_EQ(owners.size(), 1u);
        EXPECT_EQ(owners[0].width, row.width);
        EXPECT_EQ(owners[0].height, row.height);
        EXPECT_EQ(PixelAt(owners[0], row.x, row.y), row.pixel);
        ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK) << "a new capturer for the next row";
        // Without this the next row would find two samples and look at the old one first.
        m_log.Clear();
    }
}

TEST_F(ScreenCaptureFrames, FramesAreScaledToTheMaximumSize)
{
    m_manual(1);
    // The frame must fit in 960 by 960. The width needs a factor of 960 / 1920 = 0.5 and the
    // height 960 / 1080, about 0.89; the smaller one applies to both sides, which gives 960 by
    // 540.
    ASSERT_EQ(m_pEngine->SetCaptureMaxFrameSize(960, 960), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Step();
    std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].width, 960) << "the aspect ratio kept";
    EXPECT_EQ(owners[0].height, 540);
    // At half scale this is screen point (300, 400), and the next one, (500, 400), is (1000, 800).
    EXPECT_EQ(PixelAt(owners[0], 150, 200), kEditor);
    EXPECT_EQ(PixelAt(owners[0], 500, 400), kBrowser);
    zeq::_tagScreenShareCaptureStatistics stats{};
    ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
    EXPECT_EQ(stats.uCapturedFrames, 1u);
    // The statistics report the size after scaling, not the 1920 by 1080 of the display.
    EXPECT_EQ(stats.iLastFrameWidth, 960);
    EXPECT_EQ(stats.iLastFrameHeight, 540);
}

TEST_F(ScreenCaptureFrames, EveryFrameIsTheWholeCapturedRegionOfItsShare)
{
    // Only each window's ticker, in its top-left corner, changes from one
    // frame to the next; every frame is still the whole display, window or
    // portion.
    struct Row {
        const char* name;
        std::function<ZEQRESULT(zeq::IZeqScreenCaptureEngine*)> select;
        int64_t width, height;
        // Counted from the frame's corner. The display's ticker point is (116, 116), so in the
        // portion that starts at (80, 80) the same point is (36, 36).
        int64_t tickerX, tickerY;
    };
    const Row rows[] = {
        {"the display", [](zeq::IZeqScreenCaptureEngine* e) { return e->SelectSharedDisplay(1ul); }, 1920, 1080, 116,
         116},
        {"a window",
         [](zeq::IZeqScreenCaptureEngine* e) { return e->AddSharedWindow(reinterpret_cast<void*>(0x1002)); }, 900, 700,
         16, 16},
        {"a portion",
         [](zeq::IZeqScreenCaptureEngine* e) {
             return e->SelectSharedPortion(zeq::_tagRect{80, 80, 400, 300});
         },
         400, 300, 36, 36},
    };
    m_manual(1);
    // At least three are needed, because frames 1 and 2 are compared below.
    constexpr size_t kSteps = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.select(m_pEngine), ZEQ_S_OK);
        for (size_t i = 0; i < kSteps; ++i)
            Step();
        std::vector<SeenSample> owners = Owners();
        ASSERT_EQ(owners.size(), kSteps);
        for (size_t i = 0; i < kSteps; ++i) {
            EXPECT_EQ(owners[i].width, row.width) << "frame " << i;
            EXPECT_EQ(owners[i].height, row.height) << "frame " << i;
        }
        // Frames 1 and 2 both follow the share's first picture, so the comparison is between two
        // ordinary successive frames.
        EXPECT_NE(PixelAt(owners[1], row.tickerX, row.tickerY), PixelAt(owners[2], row.tickerX, row.tickerY))
            << "the ticker moved on";
        // The last pixel of the frame: a correct value here needs the unchanged part of the
        // picture to be delivered too.
        EXPECT_EQ(PixelAt(owners[1], row.width - 1, row.height - 1),
                  PixelAt(owners[2], row.width - 1, row.height - 1))
            << "the far corner did not";
        ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK) << "a new capturer for the next row";
        m_log.Clear();
    }
}

TEST_F(ScreenCaptureFrames, AKeyFrameRequestOrASizeChangeKeepsFramesWhole)
{
    m_manual(1);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    // Fetched after the selection, since the option is set on the capturer itself and not through
    // the engine.
    zeq::IShareCaptureEngine* capturer = zeqtest::LiveCapturer();
    ASSERT_NE(capturer, nullptr);
    Step();
    uint8_t on = 1;
    ASSERT_EQ(capturer->SetOption(3, &on, 1), 0);
    Step();
    // Changed in the middle of a share, with no Stop between: the very next frame already has the
    // new size.
    ASSERT_EQ(m_pEngine->SetCaptureMaxFrameSize(640, 640), ZEQ_S_OK);
    Step();
    Step();
    std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 4u);
    // Two frames before the size change and two after it. Fitting 1920 by 1080 into 640 by 640
    // takes a factor of 1/3, hence 640 by 360.
    const int64_t widths[] = {1920, 1920, 640, 640};
    const int64_t heights[] = {1080, 1080, 360, 360};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(owners[i].width, widths[i]) << "frame " << i;
        EXPECT_EQ(owners[i].height, heights[i]) << "frame " << i;
    }
}

TEST_F(ScreenCaptureFrames, FramesAreStampedByTheCaptureClock)
{
    auto setClock = zeqtest::DeskcastControl<deskcast::testing::SetCaptureClockFn>("DeskcastTesting_SetCaptureClock");
    auto clock = zeqtest::DeskcastControl<deskcast::testing::CaptureClockFn>("DeskcastTesting_CaptureClock");
    ASSERT_NE(setClock, nullptr);
    ASSERT_NE(clock, nullptr);
    m_manual(1);
    ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{0, 0, 320, 240}), ZEQ_S_OK);
    // The clock standing where a test puts it: one stamp per setting,
    // whatever the capture rate.
    const int64_t stands[] = {1000, 1033, 2033, 2034};
    for (int64_t ms : stands) {
        setClock(ms);
        Step();
    }
    // The clock running: each stamp lies between the readings around it.
    setClock(-1);
    // Read right before and after the step. The bounds below are inclusive because all three
    // readings may fall on the same tick.
    const uint32_t before = clock();
    Step();
    const uint32_t after = clock();
    std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(owners[i].timestamp, static_cast<uint64_t>(stands[i])) << "frame " << i;
    EXPECT_GE(owners[4].timestamp, before);
    EXPECT_LE(owners[4].timestamp, after);
}

TEST_F(ScreenCaptureFrames, TheDuplicateCheckSkipsFramesWithoutAChange)
{
    m_manual(1);
    for (bool check : {false, true}) {
        SCOPED_TRACE(check);
        // Set before the selection, so that it holds from the share's first frame.
        ASSERT_EQ(m_pEngine->EnableCaptureCheckDup(check), ZEQ_S_OK);
        // Only background: nothing changes from one frame to the next.
        ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{0, 0, 64, 64}), ZEQ_S_OK);
        Step();
        Step();
        Step();
        zeq::_tagScreenShareCaptureStatistics stats{};
        ASSERT_EQ(m_pEngine->GetShareCapturerStatistics(stats), ZEQ_S_OK);
        // With the check on, the first frame has no predecessor and is delivered, and the other
        // two are skipped and not counted. The second pass expects 1 and not 4, so the count must
        // also start again after Stop.
        EXPECT_EQ(stats.uCapturedFrames, check ? 1u : 3u);
        EXPECT_EQ(Owners().size(), check ? 1u : 3u) << "without the check an unchanged frame is still whole";
        ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
        m_log.Clear();
    }
}

// A hook whose pixel-buffer wrapping records the image and hands out a
// sample of the allocator.
class PixelBufferHook : public zeq::CZeqKodoHook {
public:
    int32_t KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample) override
    {
        // Kept just to compare addresses later; the hook never reads through these pointers.
        images.push_back(pixelBuffer);
        *sample = zeq::GetVyrVideoSample(zeq::SHARE_FRAME_FORMAT_BGRA, 16, 16, 64, 1);
        // A failed allocation is reported as an error, never as success with a null sample.
        return *sample ? 0 : -1;
    }
    std::vector<void*> images;
};

TEST_F(ScreenCaptureFrames, TheCopyAndNativeImageRoads)
{
    m_manual(1);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    // An unknown road is refused with -1, and the share goes on to use the road set next.
    ASSERT_EQ(m_road(3), -1);
    ASSERT_EQ(m_road(1), 0);
    Step();
    std::vector<SeenSample> owners = Owners();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].width, 1920);
    EXPECT_EQ(PixelAt(owners[0], 300, 400), kEditor) << "copied from the capturer's own memory";

    ASSERT_EQ(m_road(2), 0);
    Step();
    // The step itself still succeeds; the count stays at the one frame from the copy road.
    EXPECT_EQ(Owners().size(), 1u) << "the stand-in video engine wraps no native image";
    auto* hook = new PixelBufferHook;
    // Installed in the middle of the share, so the same capturer shows both outcomes: no frame
    // without the wrapping, then one per step with it.
    zeq::setKodoHook(hook);
    Step();
    Step();
    ASSERT_EQ(hook->images.size(), 2u);
    EXPECT_NE(hook->images[0], nullptr);
    EXPECT_NE(hook->images[0], hook->images[1]) << "one image per frame";
    // One from the copy road and two wrapped ones.
    EXPECT_EQ(Owners().size(), 3u);
    // The hook's samples are 16 wide and the display is 1920, so the width tells whose sample
    // arrived.
    EXPECT_EQ(Owners().back().width, 16) << "the whole wrapped image";
}

// An appended deliverer that stops the engine from inside its call.
class StoppingDeliverer : public LoggingVideoDeliverer {
public:
    // Takes no reference of its own to the engine, so the fixture must keep it alive while frames
    // can arrive.
    StoppingDeliverer(DeliveryLog& log, zeq::IZeqScreenCaptureEngine* engine)
        : LoggingVideoDeliverer(log, "stopping"), m_pEngine(engine)
    {}
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        const int32_t result = LoggingVideoDeliverer::DeliverImage(sample);
        // The flag is raised before Stop is called, so a further or nested delivery is logged but
        // doesn't stop the engine twice.
        if (!m_bStopped.exchange(true))
            stopResult = m_pEngine->Stop();
        return result;
    }
    // Atomic because the capture thread may write it while the test polls it. The starting -1
    // keeps a delivery that never came from looking like a successful Stop.
    std::atomic<ZEQRESULT> stopResult{-1};

private:
    zeq::IZeqScreenCaptureEngine* m_pEngine;
    std::atomic<bool> m_bStopped{false};
};

TEST_F(ScreenCaptureFrames, AManualFrameMayStopTheShareFromItsCallback)
{
    m_manual(1);
    auto* stopping = new StoppingDeliverer(m_log, m_pEngine);
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(stopping), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    Step();
    EXPECT_EQ(stopping->stopResult.load(), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::LiveCapturers(), 0) << "the capturer went once its frame was back";
    // Appended deliverers are called before the owner, so the engine was already stopped when this
    // frame reached the owner.
    EXPECT_EQ(m_log.Count("owner"), 1u);
    // Taken off the engine first, then the test gives up its own reference.
    ASSERT_EQ(m_pEngine->RemoveVideoDeliverer(stopping), ZEQ_S_OK);
    stopping->Release();
}

// An appended deliverer that stops the engine and drops the last reference
// to it from inside its call, as an owner ending the share there would.
class ReleasingDeliverer : public LoggingVideoDeliverer {
public:
    ReleasingDeliverer(DeliveryLog& log, zeq::IZeqScreenCaptureEngine* engine)
        : LoggingVideoDeliverer(log, "releasing"), m_pEngine(engine)
    {}
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        const int32_t result = LoggingVideoDeliverer::DeliverImage(sample);
        // Emptying the member first means a later delivery can't touch an engine whose reference
        // is already given up.
        if (zeq::IZeqScreenCaptureEngine* engine = std::exchange(m_pEngine, nullptr)) {
            // Stop has to come before Release, after which this pointer may no longer be used.
            stopResult = engine->Stop();
            leftAfterRelease = engine->Release();
        }
        return result;
    }
    // Plain fields suffice, as the case reads them after a manual Step has returned.
    ZEQRESULT stopResult = -1;
    // Starts at a count the case doesn't expect, so a Release that never ran shows up.
    uint32_t leftAfterRelease = 99;

private:
    zeq::IZeqScreenCaptureEngine* m_pEngine;
};

TEST_F(ScreenCaptureFrames, TheLastReleaseInsideAFrameEndsTheEngineOnceTheFrameIsDelivered)
{
    m_manual(1);
    auto* releasing = new ReleasingDeliverer(m_log, m_pEngine);
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(releasing), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    // Also keeps TearDown from releasing the engine a second time.
    m_pEngine = nullptr; // the deliverer holds the only reference now
    Step();
    EXPECT_EQ(releasing->stopResult, ZEQ_S_OK);
    EXPECT_EQ(releasing->leftAfterRelease, 1u) << "the frame in flight holds the engine";
    EXPECT_EQ(m_log.Count("owner"), 1u) << "the frame still reached the owner";
    EXPECT_EQ(zeqtest::LiveCapturers(), 0);
    // There is no RemoveVideoDeliverer here, because the engine is gone. A count of 0 shows that
    // the test's reference was the last one; had the engine kept its own, 1 would be left. The
    // fields are read above, before this call.
    EXPECT_EQ(releasing->Release(), 0u) << "the engine went after the frame and let go of its deliverer";
}

using ScreenCaptureFramesThreads = ScreenCaptureFrames;

// Manual frames stay off in the cases from here on, so frames arrive on the capturer's own thread
// after Start and the test has to wait for them.
TEST_F(ScreenCaptureFramesThreads, TheCaptureThreadDeliversWholePicturesStampedByItsClock)
{
    auto* appended = new LoggingVideoDeliverer(m_log, "appended");
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(appended), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureFps(30), ZEQ_S_OK);
    auto clock = zeqtest::DeskcastControl<deskcast::testing::CaptureClockFn>("DeskcastTesting_CaptureClock");
    ASSERT_NE(clock, nullptr);
    // Read before Start, as the reading called stopped is read after Stop, so that every stamp
    // must lie between the two.
    const uint32_t started = clock();
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_log.Count("owner") >= 3; }));
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    const uint32_t stopped = clock();
    const size_t after = m_log.Seen().size();
    std::vector<SeenSample> seen = m_log.Seen();
    // Each frame is logged twice, by the appended deliverer and then by the owner, so three frames
    // at the owner make at least six samples.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0].who, "appended") << "appended deliverers before the owner";
    EXPECT_EQ(seen[1].who, "owner");
    EXPECT_EQ(seen[0].width, 1920);
    EXPECT_EQ(seen[0].height, 1080);
    EXPECT_EQ(PixelAt(seen[0], 300, 400), kEditor) << "the editor's window";
    EXPECT_EQ(PixelAt(seen[0], 1000, 800), kBrowser) << "the browser's window";
    EXPECT_EQ(PixelAt(seen[0], 50, 50), kBackground);
    // Only the tickers changed, and the frame is still the whole display.
    uint64_t previous = started;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].width, 1920) << "sample " << i;
        EXPECT_EQ(seen[i].height, 1080) << "sample " << i;
        // Equal stamps are allowed, since both deliverers log the same frame.
        EXPECT_GE(seen[i].timestamp, previous) << "sample " << i;
        previous = seen[i].timestamp;
    }
    EXPECT_LE(previous, stopped);
    // About three frame intervals at 30 frames a second, long enough for a thread still running to
    // add a sample.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_log.Seen().size(), after) << "nothing after Stop";
    ASSERT_EQ(m_pEngine->RemoveVideoDeliverer(appended), ZEQ_S_OK);
    appended->Release();
}

TEST_F(ScreenCaptureFramesThreads, TheCaptureThreadMayStopTheShareFromItsCallback)
{
    auto* stopping = new StoppingDeliverer(m_log, m_pEngine);
    ASSERT_EQ(m_pEngine->AppendVideoDeliverer(stopping), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{100, 100, 320, 240}), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureFps(30), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::Eventually([&] { return stopping->stopResult.load() == ZEQ_S_OK; }));
    // Polled, because the result is stored while the callback is still running, and the capturer
    // goes later on its own thread.
    EXPECT_TRUE(zeqtest::Eventually([&] { return zeqtest::LiveCapturers() == 0; }));
    // The frame goes on to the owner after the capturer went; the engine
    // must outlive that.
    EXPECT_TRUE(zeqtest::Eventually([&] { return m_log.Count("owner") == 1; }));
    // Checked after the owner has its frame: the Stop let no second frame through.
    EXPECT_EQ(m_log.Count("stopping"), 1u);
    ASSERT_EQ(m_pEngine->RemoveVideoDeliverer(stopping), ZEQ_S_OK);
    stopping->Release();
}

TEST_F(ScreenCaptureFramesThreads, StatisticsMeasureTheCapture)
{
    ASSERT_EQ(m_pEngine->SelectSharedPortion(zeq::_tagRect{100, 100, 320, 240}), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->SetCaptureFps(50), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Start(), ZEQ_S_OK);
    zeq::_tagScreenShareCaptureStatistics stats{};
    // The count is looked at only when the call succeeded. The lambda fills stats by reference, so
    // the checks below use the last reading taken.
    EXPECT_TRUE(zeqtest::Eventually(
        [&] { return m_pEngine->GetShareCapturerStatistics(stats) == ZEQ_S_OK && stats.uCapturedFrames >= 5; }));
    EXPECT_GT(stats.fCaptureFps, 0.0f);
    EXPECT_EQ(stats.iLastFrameWidth, 320);
    EXPECT_EQ(stats.iLastFrameHeight, 240);
    // The calls are made on a running capture, and Stop must still succeed after the pair.
    ASSERT_EQ(m_pEngine->Pause(), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Resume(), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
}

} // namespace
