// Re-entry rows of the screen-capture engines as callers: their observers,
// told on the shared callback thread or at once on the framework's thread,
// and their owner, which takes every picture; and the window enumerator's
// callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "ScreenCaptureNotifySupport.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqWindowEnumerator.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

constexpr int32_t kBgra = 11;
constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 4;
constexpr int32_t kAtOnceEvent = 4; // told on the framework's thread
constexpr int kMostFrames = 200;

// What the application does to a capture engine from inside a callback of
// it. `engine` is the application's only reference, given up by
// DropLastReference.
struct EngineActions {
    Action action;
    std::atomic<zeq::IZeqScreenCaptureEngine*> engine{nullptr};
    zeq::IZeqScreenCaptureEngineEventObserver* observer = nullptr;

    void Act()
    {
        zeq::IZeqScreenCaptureEngine* const held = engine.load();
        switch (action) {
        case Action::DropLastReference:
            if (zeq::IZeqScreenCaptureEngine* const last = engine.exchange(nullptr))
                last->Release();
            break;
        case Action::Stop:
            (void)held->Stop();
            break;
        case Action::RemoveSelf:
            EXPECT_EQ(held->RemoveObserver(observer), ZEQ_S_OK);
            break;
        case Action::Getter:
            (void)held->GetCaptureFps();
            break;
        case Action::Setter:
            (void)held->SetCaptureFps(5);
            break;
        default:
            ADD_FAILURE() << "not an action of a capture engine";
        }
    }
    // The reference the action left with the test.
    void End()
    {
        if (zeq::IZeqScreenCaptureEngine* const held = engine.exchange(nullptr)) {
            if (observer && action != Action::RemoveSelf)
                (void)held->RemoveObserver(observer);
            held->Release();
        }
    }
};

// Takes the action in its first status report or capture event.
class ActingEngineObserver : public zeqtest::ScreenCaptureEventRecorder {
public:
    explicit ActingEngineObserver(EngineActions& actions) : m_actions(actions) {}
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier*, zeq::ZeqExternalCapturerStatus) override
    {
        return Acted();
    }
    // Only the event the row raises: the engine tells one of its own as its
    // capturer comes.
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier*, zeq::ZeqShareCaptureEvent event, int32_t, void*) override
    {
        return static_cast<int32_t>(event) == kAtOnceEvent ? Acted() : ZEQ_S_OK;
    }
    Probe probe;

private:
    ZEQRESULT Acted()
    {
        zeqtest::reentry::ActOnce(probe, [&] { m_actions.Act(); });
        return ZEQ_S_OK;
    }
    EngineActions& m_actions;
};

// A desktop engine over the framework stand-in, with a real callback
// thread.
class DesktopEngine : public zeqtest::ScreenCaptureNotifyTest {
public:
    void TestBody() override {}
    void Open() { SetUp(); }
    void Close() { TearDown(); }
    // The engine passes to `actions`; the fixture keeps no reference.
    zeq::IShareCaptureEngine* Hand(EngineActions& actions)
    {
        EXPECT_EQ(m_pEngine->RemoveObserver(&m_observer), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
        actions.engine.store(std::exchange(m_pEngine, nullptr));
        return zeqtest::LiveCapturer();
    }

protected:
    corekit::testing::Thread0Mode CallbackThreadMode() const override { return corekit::testing::Thread0Mode::Worker; }
};

enum class Told { OnTheCallbackThread, AtOnce };

void RunEngineObserver(Told told, Action action)
{
    DesktopEngine fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.Open());
    EngineActions actions{action};
    ActingEngineObserver observer(actions);
    actions.observer = &observer;
    zeq::IShareCaptureEngine* const capturer = fixture.Hand(actions);
    ASSERT_NE(capturer, nullptr);
    ASSERT_EQ(actions.engine.load()->AddObserver(&observer), ZEQ_S_OK);
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    const deskcast::testing::NoticeRequest notice =
        told == Told::AtOnce ? zeqtest::Notice(zeqtest::kEvent, kAtOnceEvent, 1) : zeqtest::Notice(zeqtest::kStatus, 1);
    EXPECT_EQ(zeqtest::RaiseNotice(capturer, notice, true), 0);
    EXPECT_TRUE(observer.probe.WaitActedAndReturned());
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    actions.End();
    fixture.Close();
}

const std::vector<Action> kEngineActions = {
    Action::DropLastReference, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};
constexpr const char* kEngineMissing = "UnInit: a capture engine has no UnInit; its teardown is the last Release.";

ZEQ_REENTRY_ROW({"IZeqScreenCaptureEngineEventObserver", "OnCaptureStatusChanged",
                 "screen-capture engine (callback thread)", kEngineActions, kEngineMissing,
                 [](Action action) { RunEngineObserver(Told::OnTheCallbackThread, action); }});
ZEQ_REENTRY_ROW({"IZeqScreenCaptureEngineEventObserver", "OnCaptureEvent", "screen-capture engine (framework thread)",
                 kEngineActions, kEngineMissing, [](Action action) { RunEngineObserver(Told::AtOnce, action); }});

// The owner of an engine, taking the action in its first picture.
class ActingOwner : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    explicit ActingOwner(EngineActions& actions) : m_actions(actions) {}
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample*) override
    {
        zeqtest::reentry::ActOnce(probe, [&] { m_actions.Act(); });
        return ZEQ_S_OK;
    }
    Probe probe;

private:
    EngineActions& m_actions;
};

// A desktop engine's picture, captured on the test's thread by the
// framework's frame control.
void RunDesktopOwner(Action action)
{
    zeqtest::ProcessDefaultsGuard restore;
    // The pictures come from the library's sample allocator.
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    EngineActions actions{action};
    ActingOwner owner(actions);
    actions.engine.store(zeq::ZeqCreateScreenCaptureEngine(&owner));
    ASSERT_NE(actions.engine.load(), nullptr);
    auto manual = zeqtest::DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
    auto capture = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(capture, nullptr);
    manual(1);
    ASSERT_EQ(actions.engine.load()->SelectSharedDisplay(1ul), ZEQ_S_OK);
    for (int i = 0; i < kMostFrames && !owner.probe.acted.load(); ++i) {
        zeq::IShareCaptureEngine* const capturer = zeqtest::LiveCapturer();
        if (!capturer)
            break;
        uint8_t whole = 1;
        (void)capturer->SetOption(3, &whole, 1);
        (void)capture(capturer, 0);
    }
    EXPECT_TRUE(owner.probe.WaitActedAndReturned());
    manual(0);
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    actions.End();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

// A picture the application pushes into an external engine.
void RunExternalOwner(Action action)
{
    zeqtest::ProcessDefaultsGuard restore;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    EngineActions actions{action};
    ActingOwner owner(actions);
    actions.engine.store(zeq::ZeqCreateScreenExternalCaptureEngine(&owner));
    ASSERT_NE(actions.engine.load(), nullptr);
    void* view = nullptr;
    ASSERT_EQ(actions.engine.load()->QueryInterface(zeq::IID_IZeqExternalInputter, &view), ZEQ_S_OK);
    auto* const inputter = static_cast<zeq::IZeqExternalInputter*>(view);
    ASSERT_EQ(actions.engine.load()->Start(), ZEQ_S_OK);
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4, 0x5a);
    zeq::_tagVideoRawFormat raw{kBgra, kWidth, kHeight, 15.0f, 77, {}};
    EXPECT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoRaw, &raw, pixels.data(), static_cast<uint32_t>(pixels.size())),
              ZEQ_S_OK);
    EXPECT_TRUE(owner.probe.WaitActedAndReturned());
    // The inputter shares the engine's count: it is the test's own
    // reference, not the application's last.
    inputter->Release();
    actions.End();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

const std::vector<Action> kOwnerActions = {Action::DropLastReference, Action::Stop, Action::Getter, Action::Setter};
constexpr const char* kOwnerMissing = "UnInit: a capture engine has no UnInit; its teardown is the last Release. "
                                      "RemoveSelf: the owner is given when the engine is made and stays for its life.";

ZEQ_REENTRY_ROW({"IZeqDkScreenCaptureEngineDeliverer", "DeliverImage", "screen-capture engine", kOwnerActions,
                 kOwnerMissing, RunDesktopOwner});
ZEQ_REENTRY_ROW({"IZeqDkScreenCaptureEngineDeliverer", "DeliverImage", "external screen-capture engine", kOwnerActions,
                 kOwnerMissing, RunExternalOwner});

// Gives the window enumerator back from inside its first window.
class DestroyingWindowCallback : public zeq::IZeqWindowCallback {
public:
    explicit DestroyingWindowCallback(zeq::IZeqWindowEnumerator* enumerator) : m_enumerator(enumerator) {}
    bool OnEnumWindow(const zeq::TavWindowInfo&) override
    {
        zeqtest::reentry::ActOnce(probe, [&] { m_enumerator.exchange(nullptr)->Destroy(); });
        return true;
    }
    // The enumerator no window gave back.
    void End()
    {
        if (zeq::IZeqWindowEnumerator* const left = m_enumerator.exchange(nullptr))
            left->Destroy();
    }
    Probe probe;

private:
    std::atomic<zeq::IZeqWindowEnumerator*> m_enumerator;
};

void RunWindowCallback(Action action)
{
    ASSERT_EQ(action, Action::DropLastReference);
    zeqtest::ProcessDefaultsGuard restore;
    // An engine loads the framework; the listing needs it.
    zeqtest::CountingShareOwner owner;
    zeq::IZeqScreenCaptureEngine* const engine = zeq::ZeqCreateScreenCaptureEngine(&owner);
    ASSERT_NE(engine, nullptr);
    auto open = zeqtest::DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
    ASSERT_NE(open, nullptr);
    ASSERT_GT(open(300, "window", zeq::TAVRect{10, 10, 210, 110}, 0xFF123456u), 0);
    zeq::IZeqWindowEnumerator* const enumerator = zeq::ZeqCreateWindowEnumerator();
    DestroyingWindowCallback callback(enumerator);
    EXPECT_TRUE(enumerator->EnumWindows(&callback, zeq::IZeqWindowEnumerator::Option_All));
    EXPECT_TRUE(callback.probe.WaitActedAndReturned());
    callback.End();
    corekit::testing::WaitSingletonThreadIdle(zeqtest::kShareCallbackThread);
    engine->Release();
}

ZEQ_REENTRY_ROW({"IZeqWindowCallback",
                 "OnEnumWindow",
                 "window enumerator",
                 {Action::DropLastReference},
                 "DropLastReference is the enumerator's Destroy: it is not reference counted. "
                 "UnInit: a window enumerator has no UnInit. Stop: a window enumerator has no Stop. "
                 "RemoveSelf: the callback is lent for one listing and is not kept. "
                 "Getter: a window enumerator has no getter. Setter: a window enumerator has no setter.",
                 RunWindowCallback});

} // namespace
