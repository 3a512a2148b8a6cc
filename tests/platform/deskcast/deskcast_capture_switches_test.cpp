// What the framework stand-in's capturers make of the windows and processes
// left out, the transparent windows, the thread count and the switches it
// cannot act on, seen pixel by pixel in the frames a capturer hands its
// sink.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "ScreenCaptureTestSupport.h"
#include "zeq/ZeqResult.h"

namespace {

using zeq::CZeqDkModule;
using zeqtest::DeskcastControl;

// Colours are whole 32-bit samples with alpha in the top byte, and the tests compare them for
// equality, so a pixel has to match in alpha too.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBackground = 0xFF9E9E9Eu;
constexpr uint32_t kEditorColour = 0xFF3366CCu; // window 0x1001, from (100, 100)
// The fixture opens its red window under this process id, so leaving the process out takes the red
// window from the captured portion.
constexpr uint32_t kTerminal = 103;             // its window is on the other display

// Keeps the pixels of the last frame; the notices, told on the capture
// thread, are dropped.
class PixelSink : public zeq::IShareCaptureEngineSink {
public:
    void OnCaptureDisplaySizeChanged(zeq::TAVSize&) override {}
    void OnCapturedWindowChanged(long*, uint32_t) override {}
    void OnCaptureStatusChanged(zeq::SHARE_CAPTURE_ENGINE_STATUS) override {}
    // Copies the frame instead of keeping the pointer, so a test can read the pixels after this
    // callback has returned, whatever becomes of the frame's memory.
    void OnCaptureData(zeq::IShareFrame* frame, zeq::TAVRect&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frame->GetSize(&m_iWidth, &m_iHeight);
        // Rows are taken as packed, 4 bytes a sample with no padding: a 200 x 150 frame gives
        // 30000 samples and a copy of 120000 bytes. The vector has to be sized before the copy
        // writes into it.
        m_pixels.resize(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight));
        std::memcpy(m_pixels.data(), frame->GetData(), m_pixels.size() * sizeof(uint32_t));
    }
    void OnError(int32_t) override {}
    void OnCapturePositionChanged(int32_t, int32_t, int32_t, int32_t) override {}
    void OnCaptureEvent(zeq::ZeqShareCaptureEvent, int32_t, void*) override {}
    void OnSharedWindowAddedByCapturer(long) override {}
    void OnSharedWindowRemovedByCapturer(long) override {}

    // Returns a copy made under the lock, so a later frame cannot change what the caller holds.
    std::vector<uint32_t> Pixels()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pixels;
    }
    // Samples lie row after row: in a frame 200 wide, (110, 110) is index 110 * 200 + 110 = 22110.
    // An index past the end, or a call before the first frame, throws out_of_range; an x past the
    // width lands in the next row instead.
    uint32_t At(int32_t x, int32_t y)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pixels.at(static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(x));
    }

private:
    // Guards the pixels and both sizes, which the capture thread writes and the test thread reads.
    std::mutex m_mutex;
    std::vector<uint32_t> m_pixels;
    int32_t m_iWidth = 0, m_iHeight = 0;
};

// A desktop capturer of the top-left 200 x 150 of the screen, with a red
// window of the terminal's process at (20, 20)-(120, 120) in front of the
// editor's window.
class DeskcastCapture : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Has to come before the lookups below, which find their functions in the loaded
        // framework.
        ASSERT_EQ(CZeqDkModule::SetContentSharingPickerSink(nullptr), 0); // loads the framework
        auto reset = DeskcastControl<deskcast::testing::ResetSceneFn>("DeskcastTesting_ResetScene");
        auto open = DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
        m_capture = DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
        ASSERT_TRUE(reset && open && m_capture);
        reset();
        // The rectangle holds edges, not a width and height: 20 to 120 makes the window 100 x 100.
        m_red = open(kTerminal, "Secret", zeq::TAVRect{20, 20, 120, 120}, kRed);
        NewCapturer();
    }
    // A capturer in place of the one there is; it counts frames from 1.
    void NewCapturer()
    {
        // The old capturer goes first, and its exclusions, transparent windows and thread count go
        // with it, so a test that calls this again has to set them again. An ASSERT in here leaves
        // this helper alone, not the calling test.
        if (m_capturer) {
            ASSERT_EQ(CZeqDkModule::DestroyShareCaptureEngine(m_capturer), 0);
        }
        m_capturer = CZeqDkModule::CreateShareCaptureEngine(zeq::ZeqShareTypeDesktop);
        ASSERT_NE(m_capturer, nullptr);
        ASSERT_EQ(m_capturer->SetSink(&m_sink), 0);
        // The portion starts at the screen's origin, so a point in the frame has the same
        // coordinates as on the desktop, and the sample points of the tests can be read as desktop
        // points.
        zeq::TAVRect portion{0, 0, 200, 150};
        ASSERT_EQ(m_capturer->SelectSharedPortion(&portion), 0);
    }
    void TearDown() override
    {
        // Runs after a failed SetUp as well, when there may be no capturer. It is destroyed here,
        // before the fixture's members, because it was given the address of m_sink.
        if (m_capturer) {
            EXPECT_EQ(CZeqDkModule::DestroyShareCaptureEngine(m_capturer), 0);
        }
    }
    // The tests read the sink straight after this call, so they count on the frame having been
    // delivered by the time it returns.
    void Frame() { ASSERT_EQ(m_capture(m_capturer, 1), 0); }
    // The control hands out window ids as 64-bit integers while the capturer takes pointers; the
    // step through intptr_t gives the id the width of a pointer.
    void* Red() const { return reinterpret_cast<void*>(static_cast<intptr_t>(m_red)); }

    PixelSink m_sink;
    zeq::IShareCaptureEngine* m_capturer = nullptr;
    deskcast::testing::CaptureFrameFn m_capture = nullptr;
    int64_t m_red = 0;
};

// Shows (1) or hides (0) a window of the synthetic desktop.
int32_t Show(void* window, int visible)
{
    // Looked up on each call, so no address is kept that a reload of the framework would make
    // stale. A missing control gives -1, which the callers' checks for 0 report.
    auto show = DeskcastControl<deskcast::testing::SetWindowVisibleFn>("DeskcastTesting_SetWindowVisible");
    return show ? show(static_cast<int64_t>(reinterpret_cast<intptr_t>(window)), visible) : -1;
}

// Each channel halfway, rounded down.
uint32_t Half(uint32_t a, uint32_t b)
{
    // Works on one byte at a time, so a sum of up to 510 cannot carry into the next channel. Red
    // over the background: (255 + 158) / 2 = 206 for red and (0 + 158) / 2 = 79 for green and
    // blue, which makes 0xFFCE4F4F; alpha stays 0xFF.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu)) / 2) << shift;
    return out;
}

// The rows share one capturer, so each row that changes something also undoes it, and the frame
// after the undo shows that the next row starts from an opaque red window.
TEST_F(DeskcastCapture, ExcludedWindowsAndProcessesShowWhatLiesBeneath)
{
    struct Row {
        const char* name;
        std::function<int32_t(zeq::IShareCaptureEngine*, void*)> set, unset;
        // The first point is inside the red window but left of the editor's, the second where red
        // covers the editor's, so the pair tells background from the window beneath.
        uint32_t overBackground, overEditor; // at (30, 100) and (110, 110), off the tickers
    };
    const Row rows[] = {
        {"shared", nullptr, nullptr, kRed, kRed},
        {"window left out", [](auto* c, void* w) { return c->AddUnSharedWindow(w); },
         [](auto* c, void* w) { return c->RemoveUnSharedWindow(w); }, kBackground, kEditorColour},
        {"process left out", [](auto* c, void*) { return c->AddUnSharedProcess(kTerminal); },
         [](auto* c, void*) { return c->RemoveUnSharedProcess(kTerminal); }, kBackground, kEditorColour},
        {"transparent", [](auto* c, void* w) { return c->AddTransparentWindow(w); },
         [](auto* c, void* w) { return c->RemoveTransparentWindow(w); }, Half(kRed, kBackground),
         Half(kRed, kEditorColour)},
        {"hidden", [](auto*, void* w) { return Show(w, 0); }, [](auto*, void* w) { return Show(w, 1); }, kBackground,
         kEditorColour},
        {"display affinity excluded", [](auto*, void* w) { return CZeqDkModule::SetWindowDisplayAffinity(w, true); },
         [](auto*, void* w) { return CZeqDkModule::SetWindowDisplayAffinity(w, false); }, kBackground, kEditorColour},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row has empty functions: it is the baseline, with red seen at both points.
        if (row.set) {
            ASSERT_EQ(row.set(m_capturer, Red()), 0);
        }
        Frame();
        EXPECT_EQ(m_sink.At(30, 100), row.overBackground);
        EXPECT_EQ(m_sink.At(110, 110), row.overEditor);
        // This point is beyond the red window's edge at 120 and inside the editor's window, so it
        // has to look the same in all rows.
        EXPECT_EQ(m_sink.At(190, 140), kEditorColour) << "the rest of the frame is untouched";
        if (!row.unset)
            continue;
        ASSERT_EQ(row.unset(m_capturer, Red()), 0);
        Frame();
        EXPECT_EQ(m_sink.At(30, 100), kRed) << "back once the call is undone";
    }
}

// A window's display affinity is the window's, not the framework's: an
// excluded window stays out of the captures of a framework loaded again.
TEST_F(DeskcastCapture, AnExcludedWindowStaysOutOnceTheFrameworkIsLoadedAgain)
{
    void* editor = reinterpret_cast<void*>(0x1001);
    ASSERT_EQ(CZeqDkModule::SetWindowDisplayAffinity(editor, true), 0);
    Frame();
    EXPECT_EQ(m_sink.At(190, 140), kBackground);
    // The capturer comes from the framework that is about to be unloaded, so it has to go first.
    // Clearing the pointer keeps NewCapturer and TearDown from destroying it a second time.
    ASSERT_EQ(CZeqDkModule::DestroyShareCaptureEngine(m_capturer), 0);
    m_capturer = nullptr;

    CZeqDkModule::Fini();
    // With RTLD_NOLOAD, dlopen loads nothing and returns a handle only if the library is still in
    // the process. Such a handle adds a reference, which dlclose gives back; after that the
    // pointer is just compared with null.
    void* loaded = dlopen(CZeqDkModule::GetModuleFileName().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (loaded)
        dlclose(loaded);
    ASSERT_EQ(loaded, nullptr) << "the framework is unloaded";
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(editor), 0) << "nothing to ask without the framework";

    ASSERT_EQ(CZeqDkModule::SetContentSharingPickerSink(nullptr), 0); // loads the framework again
    // The earlier address pointed into the unloaded library, so the control has to be looked up
    // again before Frame can be used.
    m_capture = DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
    ASSERT_NE(m_capture, nullptr);
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(editor), 1);
    NewCapturer();
    Frame();
    EXPECT_EQ(m_sink.At(190, 140), kBackground) << "still left out";
    // Works on the capturer that already exists: its next frame shows the window again.
    ASSERT_EQ(CZeqDkModule::SetWindowDisplayAffinity(editor, false), 0);
    Frame();
    EXPECT_EQ(m_sink.At(190, 140), kEditorColour);
}

// A window that no capture may show is not shown by a capturer of that
// window alone either: its frames hold the background only.
TEST_F(DeskcastCapture, AWindowCapturerShowsNoHiddenOrExcludedWindow)
{
    // Set up by hand, because NewCapturer makes a desktop capturer and selects a portion.
    ASSERT_EQ(CZeqDkModule::DestroyShareCaptureEngine(m_capturer), 0);
    m_capturer = CZeqDkModule::CreateShareCaptureEngine(zeq::ZeqShareTypeWindow);
    ASSERT_NE(m_capturer, nullptr);
    ASSERT_EQ(m_capturer->SetSink(&m_sink), 0);
    ASSERT_EQ(m_capturer->AddSharedWindow(Red()), 0);
    // Reads the sink anew on each call, so it counts exact red samples in the latest frame.
    const auto redSamples = [&] {
        const std::vector<uint32_t> pixels = m_sink.Pixels();
        return std::count(pixels.begin(), pixels.end(), kRed);
    };
    Frame();
    // 10000 samples less the 2048 of the ticker leave 7952 in plain red.
    EXPECT_EQ(redSamples(), 100 * 100 - 64 * 32) << "the whole window but its ticker";
    ASSERT_EQ(CZeqDkModule::SetWindowDisplayAffinity(Red(), true), 0);
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(Red()), 1);
    Frame();
    EXPECT_EQ(redSamples(), 0);
    // The exclusion is lifted before the window is hidden, so hiding is the one reason left for
    // the red to be missing.
    ASSERT_EQ(CZeqDkModule::SetWindowDisplayAffinity(Red(), false), 0);
    ASSERT_EQ(Show(Red(), 0), 0);
    Frame();
    EXPECT_EQ(redSamples(), 0);
    EXPECT_EQ(m_sink.At(50, 50), kBackground);
}

// Option 7 caps how many windows may be left out at once. A window already on the list takes no
// second place, and a limit of 0 lifts the cap, which lets the second window in.
TEST_F(DeskcastCapture, TheMostExcludedWindowsAreHeldToTheLimit)
{
    int32_t most = 1;
    ASSERT_EQ(m_capturer->SetOption(7, &most, 4), 0);
    ASSERT_EQ(m_capturer->AddUnSharedWindow(Red()), 0);
    EXPECT_EQ(m_capturer->AddUnSharedWindow(Red()), 0) << "already excluded";
    EXPECT_EQ(m_capturer->AddUnSharedWindow(reinterpret_cast<void*>(0x1001)), ZEQ_E_FAIL);
    Frame();
    EXPECT_EQ(m_sink.At(110, 110), kEditorColour) << "the refused exclusion was not kept";
    int32_t none = 0, negative = -1;
    EXPECT_EQ(m_capturer->SetOption(7, &none, 4), 0);
    ASSERT_EQ(m_capturer->AddUnSharedWindow(reinterpret_cast<void*>(0x1001)), 0);
    // A limit below the present count is refused rather than met by dropping a window: the last
    // frame shows the background at (110, 110), so both windows are still out.
    EXPECT_EQ(m_capturer->SetOption(7, &most, 4), ZEQ_E_FAIL) << "two are excluded already";
    EXPECT_EQ(m_capturer->SetOption(7, &negative, 4), ZEQ_E_INVALIDARG);
    Frame();
    EXPECT_EQ(m_sink.At(110, 110), kBackground);
}

TEST_F(DeskcastCapture, SwitchesTheDesktopCannotActOnAreRefused)
{
    // The rows' lambdas hold references to these values, and the last argument of SetOption is the
    // value's size: 1 byte for the on/off options, 4 for the content type.
    uint8_t on = 1, off = 0;
    int32_t video = 2, unknownType = 3;
    struct Row {
        const char* name;
        std::function<int32_t(zeq::IShareCaptureEngine*)> call;
        int32_t result;
    };
    // The rows run in order on one capturer, and the checks after the loop read what they leave
    // behind. For options 2 and 6, turning on is refused while turning off, which asks for nothing
    // new, is accepted.
    const Row rows[] = {
        {"default mode", [](auto* c) { return c->SetCaptureMode(10); }, 0},
        {"another mode", [](auto* c) { return c->SetCaptureMode(5); }, ZEQ_E_NOTIMPL},
        {"duplicate check", [&](auto* c) { return c->SetOption(1, &on, 1); }, 0},
        {"duplicate check of 4 bytes", [&](auto* c) { return c->SetOption(1, &video, 4); }, ZEQ_E_INVALIDARG},
        {"window content on", [&](auto* c) { return c->SetOption(2, &on, 1); }, ZEQ_E_NOTIMPL},
        {"window content off", [&](auto* c) { return c->SetOption(2, &off, 1); }, 0},
        {"menu bar left out", [&](auto* c) { return c->SetOption(4, &on, 1); }, ZEQ_E_NOTIMPL},
        {"animations off", [&](auto* c) { return c->SetOption(5, &on, 1); }, ZEQ_E_NOTIMPL},
        {"magnifier exceptions caught", [&](auto* c) { return c->SetOption(6, &on, 1); }, ZEQ_E_NOTIMPL},
        {"magnifier exceptions not caught", [&](auto* c) { return c->SetOption(6, &off, 1); }, 0},
        {"content type", [&](auto* c) { return c->SetOption(8, &video, 4); }, 0},
        {"unknown content type", [&](auto* c) { return c->SetOption(8, &unknownType, 4); }, ZEQ_E_INVALIDARG},
        {"unknown option", [&](auto* c) { return c->SetOption(99, &on, 1); }, ZEQ_E_NOTIMPL},
        {"annotation window", [](auto* c) { return c->AddTesqaAnnotationWindow(reinterpret_cast<void*>(0x1001)); },
         ZEQ_E_NOTIMPL},
        {"annotation class", [](auto* c) { return c->AddTesqaAnnotationWindowByClassName("Pen"); }, ZEQ_E_NOTIMPL},
        {"annotation process", [](auto* c) { return c->RemoveTesqaAnnotationProcess(101); }, ZEQ_E_NOTIMPL},
        {"transparent class", [](auto* c) { return c->AddTransparentWindowByClassName("Tip"); }, ZEQ_E_NOTIMPL},
        {"display by name", [](auto* c) { return c->SelectSharedDisplay("Display 2"); }, 0},
        {"unknown display name", [](auto* c) { return c->SelectSharedDisplay("HDMI-1"); }, ZEQ_E_INVALIDARG},
        {"unknown display id", [](auto* c) { return c->SelectSharedDisplay(7u); }, ZEQ_E_INVALIDARG},
        {"no display id", [](auto* c) { return c->SelectSharedDisplay(0xFFFFFFFFu); }, ZEQ_E_INVALIDARG},
        {"too many threads", [](auto* c) { return c->SetCaptureThreadCount(65); }, ZEQ_E_INVALIDARG},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(m_capturer), row.result) << row.name;
    EXPECT_EQ(zeqtest::CapturerSetting(m_capturer, "mode"), 10) << "the refused mode was not kept";
    EXPECT_EQ(zeqtest::CapturerSetting(m_capturer, "option2"), 0);
    EXPECT_EQ(zeqtest::CapturerSetting(m_capturer, "option6"), 0);
    EXPECT_TRUE(zeqtest::CapturerWasTold(m_capturer, "SetOption(4,1)")) << "refused calls are still journalled";
    EXPECT_TRUE(m_capturer->IsDisplayShared(2)) << "the display named \"Display 2\", kept over the unknown ids";
}

// Frames painted by several workers: the same pixels as by one.
class DeskcastCaptureThreads : public DeskcastCapture {};

TEST_F(DeskcastCaptureThreads, SeveralWorkersPaintTheSameFrameAsOne)
{
    // A transparent window makes the workers blend samples as well as copy them.
    ASSERT_EQ(m_capturer->AddTransparentWindow(Red()), 0);
    ASSERT_EQ(m_capturer->SetCaptureThreadCount(1), 0);
    Frame();
    EXPECT_EQ(zeqtest::CapturerSetting(m_capturer, "workers"), 1);
    const std::vector<uint32_t> alone = m_sink.Pixels();
    // Rules out that the comparisons below hold merely because both frames are empty.
    ASSERT_EQ(alone.size(), 200u * 150u);
    // Neither count divides the 150 rows evenly.
    for (uint32_t count : {4u, 7u}) {
        // Every frame differs in its ticker: a new capturer paints the
        // same first frame again.
        ASSERT_NO_FATAL_FAILURE(NewCapturer());
        ASSERT_EQ(m_capturer->AddTransparentWindow(Red()), 0);
        ASSERT_EQ(m_capturer->SetCaptureThreadCount(count), 0);
        Frame();
        EXPECT_EQ(zeqtest::CapturerSetting(m_capturer, "workers"), count);
        // Comparing inside EXPECT_TRUE keeps the pixel vectors out of the failure message.
        EXPECT_TRUE(m_sink.Pixels() == alone) << count << " workers";
    }
}

} // namespace
