// The notifiers between the engine's threads, thread 0 (a real thread here)
// and the application's thread: what the engine raises while the
// application observes, and UnInit while the engine keeps raising.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "fakes/AudioNotifierTestSupport.h"
#include "tavaudioengine/event_testing.h"

namespace {

using corekit::testing::Thread0Mode;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::RecordingDeviceObserver;
using zeqtest::RecordingStatusObserver;

// With kRounds this makes 3 * 150 = 450 raises of each kind in the tests that compare exact
// totals.
constexpr int kEngineThreads = 3;
// Has to stay even. Rounds alternate between the two directions, so a thread raises 75 of each,
// and the expected split halves the product: 450 / 2 = 225. With 151 rounds the threads would
// raise 228 and 225, which the halving no longer matches.
constexpr int kRounds = 150;

// Runs thread 0 as a real worker, so posted events are delivered while the test goes on. Totals
// may only be read after the raising threads are joined and thread 0 is idle.
class AudioNotifierThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::testing::SetThread0Mode(Thread0Mode::Worker);
        corekit::set_external_trace_mask(2);
    }
    void TearDown() override
    {
        // Queued events are run off while the engine member still exists; only then is the worker
        // ended.
        corekit::testing::WaitThread0Idle();
        corekit::testing::SetThread0Mode(Thread0Mode::Manual); // joins the worker
    }

    template <class F>
    static void OnThreads(int count, F&& body)
    {
        // The threads hold body by reference, which holds because they are joined before this
        // returns. The index is copied, since the loop changes it while threads are starting.
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&body, t] { body(t); });
        for (auto& thread : threads)
            thread.join();
    }

    // As a member it outlives the notifiers, which are local to the test bodies, and the worker
    // that TearDown joins.
    zeqtest::StandInAudioEngine engine;
};

// Two observers stay registered throughout and must miss nothing, while the application thread
// keeps adding and removing a third one on the capture notifier.
TEST_F(AudioNotifierThreads, EngineThreadsRaiseWhileTheApplicationObserves)
{
    zeqtest::DeviceNotifier capture = zeqtest::MakeDeviceNotifier(engine.enumerator(), zeq::ZeqDeviceIn);
    zeqtest::DeviceNotifier playback = zeqtest::MakeDeviceNotifier(engine.enumerator(), zeq::ZeqDeviceOut);
    RecordingDeviceObserver captureObserver, playbackObserver, comingAndGoing;
    ASSERT_EQ(capture->AddObserver(&captureObserver), ZEQ_S_OK);
    ASSERT_EQ(playback->AddObserver(&playbackObserver), ZEQ_S_OK);
    std::atomic<bool> engineDone{false};

    std::thread application([&] {
        while (!engineDone) {
            static_cast<void>(capture->AddObserver(&comingAndGoing));
            static_cast<void>(capture->RemoveObserver(&comingAndGoing));
            // The default of direction 0 flips with the parity of what the third observer has
            // heard, so how often it changes depends on timing. The defaults of direction 1 are
            // left alone, which the exact count for the communication device below relies on.
            tavaudioengine::testing::SetDefaultDevice(0, static_cast<int>(comingAndGoing.Events().size() % 2));
        }
    });
    OnThreads(kEngineThreads, [](int t) {
        for (int i = 0; i < kRounds; ++i) {
            const TavAEdeviceID record =
                MakeDeviceRecord(i % 2, i, "Device", "Device-" + std::to_string(t) + "-" + std::to_string(i));
            tavaudioengine::testing::RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN);
            // Rounds 0, 3, 6 and so on raise the communication playback change, 50 per thread; the
            // other 100 raise the capture change.
            tavaudioengine::testing::RaiseDefaultDeviceChange(i % 3 ? TAVAE_DEFAULT_CAPTURE
                                                                    : TAVAE_DEFAULT_COMM_PLAYBACK);
            tavaudioengine::testing::RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_FIRST);
        }
    });
    // The application thread loops until this is set, so it has to come before the join. Thread 0
    // is waited for last, because both sides may have posted to it.
    engineDone = true;
    application.join();
    corekit::testing::WaitThread0Idle();

    const auto count = [](const RecordingDeviceObserver& o, uint32_t type) {
        const auto types = o.Types();
        return std::count(types.begin(), types.end(), type);
    };
    const int raisedPerDirection = kEngineThreads * kRounds / 2;
    EXPECT_EQ(count(captureObserver, 0), raisedPerDirection);
    EXPECT_EQ(count(playbackObserver, 0), kEngineThreads * kRounds - raisedPerDirection);
    EXPECT_EQ(count(captureObserver, 3), kEngineThreads * kRounds) << "route events, on the engine threads";
    EXPECT_EQ(count(playbackObserver, 3), kEngineThreads * kRounds);
    EXPECT_GE(count(captureObserver, 2), 1) << "the first default change at least";
    // 150 raises arrive here as one event: a raise that finds the same default device as before is
    // not passed on.
    EXPECT_EQ(count(playbackObserver, 9), 1) << "the communication device never changed";

    // Collects the threads that delivered the plug events; there must be a single one, and not the
    // test's own.
    std::set<std::thread::id> plugThreads;
    for (const auto& e : captureObserver.Events()) {
        if (e.uChangeType == 0)
            plugThreads.insert(e.thread);
    }
    EXPECT_EQ(plugThreads.size(), 1u) << "all on thread 0";
    EXPECT_EQ(plugThreads.count(std::this_thread::get_id()), 0u);

    // An event still queued may hold a reference, so the counts are read after thread 0 has run
    // dry. What remains is the holder's own reference.
    capture.impl()->UnInit();
    playback.impl()->UnInit();
    corekit::testing::WaitThread0Idle();
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 1u);
    EXPECT_EQ(zeqtest::RefsOf(playback.get()), 1u);
}

TEST_F(AudioNotifierThreads, NothingIsDeliveredOnceUnInitReturned)
{
    zeqtest::DeviceNotifier capture = zeqtest::MakeDeviceNotifier(engine.enumerator(), zeq::ZeqDeviceIn);
    RecordingDeviceObserver observer;
    ASSERT_EQ(capture->AddObserver(&observer), ZEQ_S_OK);
    std::atomic<bool> stop{false};
    std::atomic<int> raised{0};
    std::vector<std::thread> engineThreads;
    for (int t = 0; t < kEngineThreads; ++t) {
        engineThreads.emplace_back([&, t] {
            const TavAEdeviceID record = MakeDeviceRecord(0, t, "Mic", "Mic-" + std::to_string(t));
            while (!stop) {
                tavaudioengine::testing::RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGOUT);
                tavaudioengine::testing::RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
                tavaudioengine::testing::RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_SECOND);
                raised.fetch_add(1);
            }
        });
    }
    // Lets UnInit run in the middle of the traffic, with callbacks in progress and events waiting
    // on thread 0.
    while (observer.Events().size() < 100)
        std::this_thread::yield();
    capture.impl()->UnInit();
    // Read directly after UnInit, without waiting for thread 0, so an event that was queued before
    // and delivered later would show as a difference at the end.
    const size_t atUnInit = observer.Events().size();
    while (raised.load() < 300)
        std::this_thread::yield();
    stop = true;
    for (auto& thread : engineThreads)
        thread.join();
    corekit::testing::WaitThread0Idle();
    EXPECT_EQ(observer.Events().size(), atUnInit);
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 1u) << "every callback and event gave its reference back";
}

TEST_F(AudioNotifierThreads, StatusNotifierBetweenEngineThreadsAndThread0)
{
    zeqtest::StatusNotifier notifier = zeqtest::MakeStatusNotifier(engine.weak());
    RecordingStatusObserver observer, comingAndGoing;
    // Set before the threads start. Its three characters are the size that a config request must
    // report back.
    observer.configAnswer = "cfg";
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);
    std::atomic<bool> engineDone{false};
    std::thread application([&] {
        while (!engineDone) {
            static_cast<void>(notifier->AddObserver(&comingAndGoing));
            static_cast<void>(notifier->RemoveObserver(&comingAndGoing));
        }
    });
    ITavAudioEngine* audioEngine = engine.engine();
    OnThreads(kEngineThreads, [audioEngine](int t) {
        const TavAEdeviceID device = MakeDeviceRecord(t % 2, t, "Device", "Device-" + std::to_string(t));
        const uint8_t flag = 1;
        for (int i = 0; i < kRounds; ++i) {
            tavaudioengine::testing::RaiseEngineError(audioEngine, 0x46014167, "x", 0, &device, -1, 1);
            tavaudioengine::testing::RaiseDeviceErrNotification(audioEngine, &device, 0x46014123, 1, 2, 3);
            tavaudioengine::testing::RaiseAudioEngineEvent(audioEngine, TAVAE_EVENT_NOTIFYCAPTUREFIRSTSPEECH, &flag, 1);
            tavaudioengine::testing::RaiseDeviceStatus(audioEngine, &device, zeq::ZeqMediaEngineEventType(40), t, i);
            // The buffer is on the raising thread's stack, so the answer has to be written before
            // the raise returns; that is why the size can be checked right here.
            char buffer[8] = {};
            unsigned size = sizeof buffer;
            tavaudioengine::testing::RaiseAudioConfigRequest(
                audioEngine, TAVAE_EVENT_GETAUDIOCONFIGDATA, buffer, size, static_cast<unsigned long>(t));
            EXPECT_EQ(size, 3u);
        }
    });
    engineDone = true;
    application.join();
    corekit::testing::WaitThread0Idle();

    // Of the five raises in a round, two end up as status, two as events and one as a request:
    // 900, 900 and 450.
    const size_t total = kEngineThreads * kRounds;
    EXPECT_EQ(observer.Status().size(), 2 * total) << "errors through both roads";
    EXPECT_EQ(observer.Events().size(), 2 * total) << "engine and device status events";
    EXPECT_EQ(observer.Requests().size(), total);

    notifier.impl()->UnInit();
    corekit::testing::WaitThread0Idle();
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 1u);
}

} // namespace
