// Camera hot-plug under load: cameras come and go on one thread, the engine
// reports them on the notifiers' threads, and other threads add and remove
// observers and drop their references on the notifier meanwhile. Run under
// ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "kodo/testing.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

// Counts its callbacks and those that came after its notifier was gone.
class GuardedObserver : public zeq::IZeqMediaDeviceObserver {
public:
    // Keeps a reference to the flag, not a copy, so the flag has to outlive the observer.
    explicit GuardedObserver(const std::atomic<bool>& released) : m_released(released) {}
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged& event) override
    {
        calls.fetch_add(1);
        if (m_released.load())
            late.fetch_add(1);
        // Copying the text reads each of its bytes during the callback, so a text that had already
        // been freed would be touched here. Lengths of 64 and more are passed over.
        if (event.pGUID && event.uLength > 0 && event.uLength < 64)
            length.fetch_add(static_cast<int>(std::string(event.pGUID, event.uLength).size()));
        return ZEQ_S_OK;
    }
    // The counters are atomic because callbacks raise them on a notifier's thread while the test
    // reads them on its own.
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
    std::atomic<int> length{0};

private:
    const std::atomic<bool>& m_released;
};

class VideoCaptureDeviceNotifierThreads : public zeqtest::ProcessDefaultsTest {};

TEST_F(VideoCaptureDeviceNotifierThreads, NoCallbackAfterTheLastReleaseWhileCamerasComeAndGo)
{
    const int liveNotifiers = kodo::testing::LiveCaptureNotifiers();
    std::atomic<bool> stop{false};
    // Plugs and unplugs one camera without pause, so that each round's notifier is created, used
    // and released amid real changes.
    std::thread plugger([&] {
        kodo::testing::CameraSpec camera = kodo::testing::DefaultCameras()[1];
        camera.uniqueName = "hot";
        while (!stop.load()) {
            static_cast<void>(kodo::testing::AddCamera(camera));
            static_cast<void>(kodo::testing::RemoveCamera("hot"));
        }
    });

    constexpr int kRounds = 20;
    int calls = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Declared before the observers, so it is destroyed after them. They refer to it.
        std::atomic<bool> released{false};
        std::vector<std::unique_ptr<GuardedObserver>> observers;
        for (int i = 0; i < 4; ++i)
            observers.push_back(std::make_unique<GuardedObserver>(released));
        zeq::IZeqMediaDeviceNotifier* notifier = nullptr;
        ASSERT_EQ(zeq::CreateVideoInputDeviceNotifier(&notifier), ZEQ_S_OK);
        // This observer is not touched by the member thread and stays added for the whole round.
        // The others come and go.
        ASSERT_EQ(notifier->AddObserver(observers[0].get()), ZEQ_S_OK);
        // The member thread's reference is taken before the thread starts, so the notifier
        // outlives its loop. Either thread may turn out to drop the last one.
        notifier->AddRef();
        std::thread member([&observers, notifier] {
            // Each step adds one of observers 1 to 3 and removes the next: step 0 adds 1 and
            // removes 2, step 1 adds 2 and removes 3, step 2 adds 3 and removes 1.
            for (int i = 0; i < 200; ++i) {
                static_cast<void>(notifier->AddObserver(observers[1 + i % 3].get()));
                static_cast<void>(notifier->RemoveObserver(observers[1 + (i + 1) % 3].get()));
            }
            notifier->Release();
        });
        // Names repeat every 3 steps and types every 4, so 12 steps cover each pairing. The length
        // 13 fits all three names.
        for (int i = 0; i < 50; ++i)
            kodo::testing::RaiseCameraNotify("kodo-camera-" + std::to_string(i % 3), 13, i % 4);
        notifier->Release();
        member.join();
        // Set only after the join, when both references are certainly gone. Set any earlier, it
        // would count callbacks that are still allowed as late.
        released.store(true);
        // A last change after the release gives a callback that should no longer happen the chance
        // to show itself before the counters are read.
        kodo::testing::RaiseCameraNotify("kodo-camera-0", 13, 1);
        kodo::testing::WaitForCameraNotifications();
        for (const auto& observer : observers) {
            EXPECT_EQ(observer->late.load(), 0) << "round " << round;
            calls += observer->calls.load();
        }
        EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), liveNotifiers) << "round " << round;
    }
    stop.store(true);
    plugger.join();
    // Without this check the test would also pass if no callback had ever been made.
    EXPECT_GT(calls, 0);
}

TEST_F(VideoCaptureDeviceNotifierThreads, SeveralNotifiersHearTheSameCamerasEachOnItsOwnThread)
{
    // Stays false throughout, because this test looks only at the number of calls and not at late
    // ones.
    std::atomic<bool> never{false};
    GuardedObserver a(never), b(never);
    zeq::IZeqMediaDeviceNotifier* first = nullptr;
    zeq::IZeqMediaDeviceNotifier* second = nullptr;
    ASSERT_EQ(zeq::CreateVideoInputDeviceNotifier(&first), ZEQ_S_OK);
    ASSERT_EQ(zeq::CreateVideoInputDeviceNotifier(&second), ZEQ_S_OK);
    ASSERT_EQ(first->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(second->AddObserver(&b), ZEQ_S_OK);
    const auto threads = kodo::testing::CameraNotifierThreads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]);
    std::vector<std::thread> pluggers;
    for (int t = 0; t < 3; ++t) {
        pluggers.emplace_back([t] {
            kodo::testing::CameraSpec camera = kodo::testing::DefaultCameras()[0];
            // Each thread has a camera name of its own, so no thread removes a camera that another
            // one added.
            camera.uniqueName = "cam" + std::to_string(t);
            for (int i = 0; i < 20; ++i) {
                static_cast<void>(kodo::testing::AddCamera(camera));
                static_cast<void>(kodo::testing::RemoveCamera(camera.uniqueName));
            }
        });
    }
    for (std::thread& plugger : pluggers)
        plugger.join();
    kodo::testing::WaitForCameraNotifications();
    // Each removal is reported; an arrival only while its camera is still
    // plugged in when the notifier looks it up.
    EXPECT_GE(a.calls.load(), 60);
    // Three threads with 20 rounds make 60 removals, the lower bound. If each of the 60 arrivals
    // is found as well, the total is 120.
    EXPECT_LE(a.calls.load(), 120);
    EXPECT_GE(b.calls.load(), 60);
    EXPECT_LE(b.calls.load(), 120);
    // Both notifiers are let go before the observers, which are locals of this test, go out of
    // scope.
    first->Release();
    second->Release();
}

} // namespace
