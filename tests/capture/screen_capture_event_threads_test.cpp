/*
 * Checks the engine's notifications when they arrive on a callback thread while observers change
 * or the engine is released. Notices are raised on the capturer, queued to that thread and passed
 * on by the engine as it walks its observers. The observers here live on test stacks, so a test
 * has to wait until the thread is done with them before it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Eventually.h"
#include "ScreenCaptureNotifySupport.h"
#include "TortureSupport.h"

namespace {

using zeqtest::kDisplaySize;
using zeqtest::kError;
using zeqtest::kEvent;
using zeqtest::kShareCallbackThread;
using zeqtest::kStatus;
using zeqtest::LiveCapturer;
using zeqtest::Notice;
using zeqtest::RaiseNotice;
using zeqtest::ScreenCaptureNotifyTest;

// Notifications from a real callback thread.
class ScreenCaptureEventThreads : public ScreenCaptureNotifyTest {
protected:
    // Runs queued events on a real worker, so callbacks overlap with the test's own thread.
    corekit::testing::Thread0Mode CallbackThreadMode() const override { return corekit::testing::Thread0Mode::Worker; }
};

TEST_F(ScreenCaptureEventThreads, AReleasedEngineIsNotTouchedByItsQueuedEvents)
{
    // The callback thread has no user yet: its events now wait for the test.
    corekit::testing::SetSingletonThreadMode(kShareCallbackThread, corekit::testing::Thread0Mode::Manual);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    ASSERT_EQ(RaiseNotice(capturer, Notice(kStatus, 1)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kDisplaySize, 8, 6), true), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kError, 5)), 0);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kEvent, 9, 1)), 0);
    // Another engine keeps the thread, so the events stay queued.
    zeqtest::CountingShareOwner owner;
    zeq::IZeqScreenCaptureEngine* other = zeq::ZeqCreateScreenCaptureEngine(&owner);
    ASSERT_EQ(other->SelectSharedDisplay(2ul), ZEQ_S_OK);
    // Shows that the events are still waiting; had some run already, the release below would prove
    // less.
    EXPECT_EQ(corekit::testing::PendingSingletonThreadEvents(kShareCallbackThread), 6);
    // Releases the engine while its events are queued. They have to notice that it is gone rather
    // than use a stale pointer.
    m_pEngine->Release();
    m_pEngine = nullptr;
    // The release didn't empty the queue: all six events still run, and the recorder shows that
    // none reached an observer.
    EXPECT_EQ(RunCallbacks(), 6);
    EXPECT_TRUE(m_observer.Calls().empty()) << "the released engine's events did nothing";
    other->Release();
}

TEST_F(ScreenCaptureEventThreads, EventsFireWhileObserversComeAndGo)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        // Cycles through capturer statuses 1 to 4; i = 3 is the first round to raise status 4.
        for (int i = 0; i < 200; ++i) {
            static_cast<void>(RaiseNotice(capturer, Notice(kStatus, 1 + i % 4), i % 2 == 0));
            // Odd rounds raise event 4 with the round number as data, so "event 4 data 1" below
            // comes from i = 1.
            static_cast<void>(RaiseNotice(capturer, Notice(kEvent, i % 2 ? 4 : 9, i)));
            static_cast<void>(RaiseNotice(capturer, Notice(kDisplaySize, i, i)));
        }
        done.store(true);
    });
    std::vector<zeqtest::ScreenCaptureEventRecorder> observers(4);
    while (!done.load()) {
        // Adding and removing go on while the callback thread may be walking the list, so the
        // engine has to cope with changes in the middle of a walk.
        for (auto& observer : observers)
            static_cast<void>(m_pEngine->AddObserver(&observer));
        uint64_t sequence = 0;
        static_cast<void>(m_pEngine->GetShareableContentFilterSeq(sequence));
        for (auto& observer : observers)
            static_cast<void>(m_pEngine->RemoveObserver(&observer));
    }
    // First no more notices, then an idle callback thread. Both are needed before the recorder is
    // read and before the observers on this stack are destroyed.
    raiser.join();
    corekit::testing::WaitSingletonThreadIdle(kShareCallbackThread);
    // The fixture's observer stays registered throughout, so the others coming and going must not
    // cost it an event. Status 7 is the engine's value for capturer status 4.
    EXPECT_TRUE(m_observer.Saw("status 7"));
    EXPECT_TRUE(m_observer.Saw("event 4 data 1"));
}

// Holds the engine's last reference and gives it up when told of a status.
class ReleasingObserver : public zeqtest::ScreenCaptureEventRecorder {
public:
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier* notifier, zeq::ZeqExternalCapturerStatus) override
    {
        // The exchange lets one callback take the pointer, so a second status can't release the
        // engine twice. The comparison comes before Release, after which the pointer may be dead.
        if (zeq::IZeqScreenCaptureEngine* held = m_pHeld.exchange(nullptr)) {
            EXPECT_EQ(static_cast<zeq::IZeqMediaEventNotifier*>(held), notifier);
            held->Release();
            released.store(true);
        }
        return ZEQ_S_OK;
    }
    // Stored by the test thread and taken by the callback thread.
    std::atomic<zeq::IZeqScreenCaptureEngine*> m_pHeld{nullptr};
    std::atomic<bool> released{false};
};

TEST_F(ScreenCaptureEventThreads, AnObserverMayReleaseTheEngineInsideItsCallback)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    ReleasingObserver releasing;
    zeqtest::ScreenCaptureEventRecorder after;
    ASSERT_EQ(m_pEngine->RemoveObserver(&m_observer), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddObserver(&releasing), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddObserver(&after), ZEQ_S_OK);
    // The test's reference moves to the observer without an AddRef, so the Release in the callback
    // is the last one. This has to happen before the notice is raised.
    releasing.m_pHeld.store(m_pEngine);
    m_pEngine = nullptr;
    ASSERT_EQ(RaiseNotice(capturer, Notice(kStatus, 1), true), 0);
    ASSERT_TRUE(zeqtest::Eventually([&] { return releasing.released.load(); }));
    // The engine is destroyed on the callback thread some time after the observer's release, so
    // the test has to wait for its capturer and its thread use to go.
    EXPECT_TRUE(zeqtest::Eventually([] { return zeqtest::LiveCapturers() == 0; }));
    EXPECT_TRUE(zeqtest::Eventually([] { return corekit::testing::SingletonThreadUsers(kShareCallbackThread) == 0; }));
    EXPECT_TRUE(after.Saw("status 2")) << "the engine goes once its walk is done";
}

// Told of a status, waits until the engine's release on another thread
// has returned.
class WaitingObserver : public zeqtest::ScreenCaptureEventRecorder {
public:
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier*, zeq::ZeqExternalCapturerStatus) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        told = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test thread see told and set released. The
        // predicate covers a notification that arrives early.
        changed.wait(lock, [this] { return released; });
        return ZEQ_S_OK;
    }
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are guarded by the mutex, which the test locks as well.
    bool told = false;
    bool released = false;
};

TEST_F(ScreenCaptureEventThreads, ReleasingTheEngineDoesNotWaitForItsObservers)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    WaitingObserver waiting;
    ASSERT_EQ(m_pEngine->RemoveObserver(&m_observer), ZEQ_S_OK);
    ASSERT_EQ(m_pEngine->AddObserver(&waiting), ZEQ_S_OK);
    ASSERT_EQ(RaiseNotice(capturer, Notice(kStatus, 1), true), 0);
    zeqtest::Torture({}).Watched("Release beside a waiting observer", [&] {
        {
            std::unique_lock<std::mutex> lock(waiting.mutex);
            // Makes sure the callback is inside the observer before the engine is released.
            waiting.changed.wait(lock, [&] { return waiting.told; });
        }
        // If Release waited for running observers, this would deadlock: the observer returns after
        // released is set, and that happens below.
        std::exchange(m_pEngine, nullptr)->Release();
        std::lock_guard<std::mutex> lock(waiting.mutex);
        waiting.released = true;
        waiting.changed.notify_all();
    });
    // The engine goes once the observer has returned. Waiting for that keeps the observer on this
    // stack alive long enough.
    EXPECT_TRUE(zeqtest::Eventually([] { return zeqtest::LiveCapturers() == 0; }));
}

} // namespace
