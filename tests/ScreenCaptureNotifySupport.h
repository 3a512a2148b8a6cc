/*
 * Records what a capture engine tells its observer and lets a test decide when that happens.
 * RaiseNotice makes the framework's capturer send a notice to its sink; the engine's callbacks
 * then wait in the queue of the callback thread until RunCallbacks runs it, and the recorder keeps
 * each one as a line of text. A test therefore goes from DesktopCapturer to RaiseNotice, then
 * RunCallbacks, then a look at the recorder. The callback thread's mode is set by name and not per
 * engine, so the fixture sets it before the engine exists and puts it back after releasing the
 * engine.
 */
#pragma once
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScreenCaptureTestSupport.h"
#include "TraceLines.h"
#include "corekit/testing.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"

namespace zeqtest {

constexpr const char* kShareCallbackThread = "zeq_share_capturer_cb";

// What an observer of a capture engine was told, one text per call
// ("status 6", "event 3 data 5", "error 0x46004001", "size 4x3",
// "position 1,2,3,4", "windows 2: 4097 4098", "windows null 0"), with the
// thread of each call.
class ScreenCaptureEventRecorder : public zeq::IZeqScreenCaptureEngineEventObserver {
public:
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier* notifier,
                                     zeq::ZeqExternalCapturerStatus status) override
    {
        return Record(notifier, "status " + std::to_string(static_cast<int>(status)));
    }
    ZEQRESULT OnCapturedWindowChanged(zeq::IZeqMediaEventNotifier* notifier, int64_t* windows, uint32_t count) override
    {
        // A null array is told apart from an empty one: "windows null 0" against "windows 0:". The
        // loop tests the pointer as well, so a null array with a count above 0 is not read.
        std::string text = windows ? "windows " + std::to_string(count) + ":" : "windows null " + std::to_string(count);
        for (uint32_t i = 0; windows && i < count; ++i)
            text += " " + std::to_string(windows[i]);
        return Record(notifier, text);
    }
    ZEQRESULT OnCaptureDisplaySizeChanged(zeq::IZeqMediaEventNotifier* notifier, zeq::_tagSize& size) override
    {
        return Record(notifier, "size " + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    ZEQRESULT OnError(zeq::IZeqMediaEventNotifier* notifier, ZEQRESULT code) override
    {
        std::ostringstream text;
        text << "error 0x" << std::hex << static_cast<uint32_t>(code);
        return Record(notifier, text.str());
    }
    ZEQRESULT OnCapturePositionChanged(zeq::IZeqMediaEventNotifier* notifier, int32_t x, int32_t y, int32_t width,
                                       int32_t height) override
    {
        return Record(notifier, "position " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) +
                                  "," + std::to_string(height));
    }
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier* notifier, zeq::ZeqShareCaptureEvent event, int32_t data,
                             void*) override
    {
        return Record(notifier, "event " + std::to_string(static_cast<int>(event)) + " data " + std::to_string(data));
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Entry i belongs to entry i of Calls(), as Record adds both under one lock. The two copies
    // are taken separately, so compare them when no callback can run in between.
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    bool Saw(const std::string& text) const
    {
        auto calls = Calls();
        // Compares whole texts: "event 3 data 5" is not found in "event 3 data 50".
        return std::find(calls.begin(), calls.end(), text) != calls.end();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_threads.clear();
    }
    // The engine every call named.
    zeq::IZeqScreenCaptureEngine* engine = nullptr;
    // Once set it stays set, even through Clear(), so a single call from a wrong notifier still
    // shows at the end of the test.
    bool wrongEngine = false;

private:
    ZEQRESULT Record(zeq::IZeqMediaEventNotifier* from, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null `engine` turns the check off.
        if (engine && from != static_cast<zeq::IZeqMediaEventNotifier*>(engine))
            wrongEngine = true;
        m_calls.push_back(text);
        m_threads.push_back(std::this_thread::get_id());
        return ZEQ_E_FAIL; // ignored by the engine
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::thread::id> m_threads;
};

// Makes the capturer tell its sink one notice; 0 once the sink is back.
inline int RaiseNotice(zeq::IShareCaptureEngine* capturer, const deskcast::testing::NoticeRequest& request,
                       bool onCaptureThread = false)
{
    auto fn = DeskcastControl<deskcast::testing::RaiseNoticeFn>("DeskcastTesting_RaiseNotice");
    // -2 means that the framework is not loaded or lacks this control, so the capturer was not
    // asked.
    return fn ? fn(capturer, &request, onCaptureThread ? 1 : 0) : -2;
}

inline deskcast::testing::NoticeRequest Notice(int kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    return deskcast::testing::NoticeRequest{kind, a, b, c, d, nullptr, nullptr, 0};
}

enum NoticeKind { kStatus = 0, kError = 1, kEvent = 2, kDisplaySize = 3, kPosition = 4, kWindows = 5 };

// An engine whose callback thread runs only when the test says so, with
// one observer registered.
class ScreenCaptureNotifyTest : public ScreenCaptureEngineTest {
protected:
    void SetUp() override
    {
        corekit::testing::SetSingletonThreadMode(kShareCallbackThread, CallbackThreadMode());
        ScreenCaptureEngineTest::SetUp();
        // Set before registering, so that the very first callback is already checked.
        m_observer.engine = m_pEngine;
        ASSERT_EQ(m_pEngine->AddObserver(&m_observer), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The base releases the engine here while the observer still exists. The flag is read
        // afterwards, so that callbacks during the release count too.
        ScreenCaptureEngineTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kShareCallbackThread, corekit::testing::Thread0Mode::Worker);
        EXPECT_FALSE(m_observer.wrongEngine);
    }
    virtual corekit::testing::Thread0Mode CallbackThreadMode() const { return corekit::testing::Thread0Mode::Manual; }

    // A desktop capturer, with the engine's own event 5 already told.
    zeq::IShareCaptureEngine* DesktopCapturer()
    {
        EXPECT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
        // Runs the queued event before clearing; if cleared first, it would turn up later among
        // the calls the test looks at.
        static_cast<void>(corekit::testing::RunSingletonThreadQueue(kShareCallbackThread));
        m_observer.Clear();
        return LiveCapturer();
    }
    int RunCallbacks() { return corekit::testing::RunSingletonThreadQueue(kShareCallbackThread); }
    std::string Share(const std::string& text) { return ThisLine(text + ",[ScreenShare]", Impl()); }

    ScreenCaptureEventRecorder m_observer;
};

} // namespace zeqtest
