// The utility framework's thread 0 and the audio engine's sink registration,
// as the stand-ins give them to the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "corekit/thread.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "tavaudioengine/event_testing.h"

namespace {

using corekit::testing::Thread0Mode;

// Appends its number to a log when it runs and counts its own destruction.
class LoggingEvent final : public corekit::IRkEvent {
public:
    LoggingEvent(std::vector<int>* log, int number, std::atomic<int>* destroyed, std::mutex* mutex = nullptr)
        : m_log(log), m_number(number), m_destroyed(destroyed), m_mutex(mutex)
    {}
    ~LoggingEvent() override { m_destroyed->fetch_add(1); }
    int OnEventFire() override
    {
        if (m_mutex) {
            std::lock_guard<std::mutex> lock(*m_mutex);
            m_log->push_back(m_number);
        } else {
            m_log->push_back(m_number);
        }
        if (then)
            then();
        return 0;
    }
    std::function<void()> then;

private:
    std::vector<int>* m_log;
    int m_number;
    std::atomic<int>* m_destroyed;
    std::mutex* m_mutex;
};

corekit::IRkEventQueue* Queue0()
{
    corekit::IRkThread* thread = corekit::GetThread(0);
    return thread ? thread->GetEventQueue() : nullptr;
}

TEST(StandInThread0, ManualQueueRunsOnDemandInPostingOrder)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    EXPECT_EQ(corekit::GetThread(1), nullptr) << "only thread 0 exists";
    corekit::IRkEventQueue* queue = Queue0();
    ASSERT_NE(queue, nullptr);
    std::vector<int> log;
    std::atomic<int> destroyed{0};
    auto* first = new LoggingEvent(&log, 1, &destroyed);
    first->then = [&] { EXPECT_EQ(queue->PostEvent(new LoggingEvent(&log, 4, &destroyed)), 0); };
    ASSERT_EQ(queue->PostEvent(first, 128, 0), 0);
    ASSERT_EQ(queue->PostEvent(new LoggingEvent(&log, 2, &destroyed), 128, 0), 0);
    ASSERT_EQ(queue->PostEvent(new LoggingEvent(&log, 3, &destroyed)), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 3);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 4) << "also what the events posted";
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(destroyed.load(), 4) << "each event is disposed of once it ran";
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 0);
}

TEST(StandInThread0, AbsentThreadMissingQueueAndRefusedPosts)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(Thread0Mode::Absent);
    EXPECT_EQ(corekit::GetThread(0), nullptr);
    corekit::testing::SetThread0Mode(Thread0Mode::NoQueue);
    ASSERT_NE(corekit::GetThread(0), nullptr);
    EXPECT_EQ(corekit::GetThread(0)->GetEventQueue(), nullptr);

    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    std::vector<int> log;
    std::atomic<int> destroyed{0};
    corekit::testing::FailNextThread0Posts(1);
    EXPECT_NE(Queue0()->PostEvent(new LoggingEvent(&log, 1, &destroyed)), 0);
    EXPECT_EQ(destroyed.load(), 1) << "a refused event is disposed of unrun";
    EXPECT_NE(Queue0()->PostEvent(nullptr), 0);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 0);
    EXPECT_TRUE(log.empty());
}

TEST(StandInThread0, InvokeEventsOwnTheirClosure)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    int seen = 0;
    auto work = [owned = std::move(owned), &seen] {
        seen = *owned;
        return 0;
    };
    ASSERT_EQ(Queue0()->PostEvent(new corekit::CRkInvokeEvent<decltype(work)>(std::move(work))), 0);
    EXPECT_FALSE(watch.expired());
    corekit::testing::RunThread0Queue();
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(watch.expired()) << "destroyed with the event";
}

TEST(StandInThread0Threads, WorkerRunsEveryPosterInOrderOnItsOwnThread)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(Thread0Mode::Worker);
    constexpr int kPosters = 4;
    constexpr int kEach = 200;
    std::mutex mutex;
    std::vector<int> log;
    std::atomic<int> destroyed{0};
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                auto* event = new LoggingEvent(&log, p * kEach + i, &destroyed, &mutex);
                event->then = [&] {
                    if (std::this_thread::get_id() == caller)
                        offCaller = false;
                };
                EXPECT_EQ(Queue0()->PostEvent(event), 0);
            }
        });
    }
    for (auto& t : posters)
        t.join();
    corekit::testing::WaitThread0Idle();
    EXPECT_EQ(destroyed.load(), kPosters * kEach);
    EXPECT_TRUE(offCaller.load());
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(log.size(), static_cast<size_t>(kPosters * kEach));
    std::vector<int> last(kPosters, -1);
    for (int n : log) {
        EXPECT_GT(n, last[n / kEach]) << "each poster's events in its order";
        last[n / kEach] = n;
    }
}

TEST(StandInThread0Threads, EventsWaitingInManualModeRunOnceTheWorkerStarts)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    std::mutex mutex;
    std::vector<int> log;
    std::atomic<int> destroyed{0};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Queue0()->PostEvent(new LoggingEvent(&log, i, &destroyed, &mutex)), 0);
    corekit::testing::SetThread0Mode(Thread0Mode::Worker);
    corekit::testing::WaitThread0Idle();
    corekit::testing::SetThread0Mode(Thread0Mode::Manual); // joins the worker
    EXPECT_EQ(destroyed.load(), 3);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

// A sink that counts what reaches it and how often it is held.
class CountingDeviceSink final : public ITAVDeviceEnumeratorSink {
public:
    uint32_t LockSink() override { return static_cast<uint32_t>(++holds); }
    uint32_t UnLockSink() override { return static_cast<uint32_t>(--holds); }
    void OnDeviceChange(const TavAEdeviceID*, TavAEDeviceChangeType type, bool) override
    {
        heldDuringCall = holds;
        changes.push_back(type);
    }
    void OnDefaultDeviceChange(TavAEDeviceType type) override { defaults.push_back(type); }
    void OnMacIOSEvent(TAV_MACIOS_EVENT event, MACIOS_RouteType) override { routes.push_back(event); }

    int holds = 0;
    int heldDuringCall = 0;
    std::vector<int> changes, defaults, routes;
};

class CountingEngineSink final : public ITavAudioEngineSink {
public:
    uint32_t LockSink() override { return static_cast<uint32_t>(++holds); }
    uint32_t UnLockSink() override { return static_cast<uint32_t>(--holds); }
    void OnError(int, const char*, int, const TavAEdeviceID*, int, int) override { ++calls; }
    void OnDeviceErrNotification(const TavAEdeviceID*, long, long, long, int) override { ++calls; }
    int32_t OnAudioEngineEvent(TAVAEEventType, const void*, unsigned int) override { return ++calls; }
    int32_t GetAudioConfigData(TAVAEEventType, void*, unsigned int&, unsigned long) override { return ++calls; }
    void PostDeviceStatusNotification(const TavAEdeviceID*, zeq::ZeqMediaEngineEventType, int, unsigned int) override
    {
        ++calls;
    }

    int holds = 0;
    int calls = 0;
};

TEST(StandInAudioSinks, DeviceSinksAreHeldOnlyWhileTheyAreCalled)
{
    CountingDeviceSink sink;
    {
        zeqtest::StandInAudioEngine engine;
        ITAVDeviceEnumerator* enumerator = engine.enumerator();
        corekit::testing::CallJournal journal;
        EXPECT_EQ(enumerator->RegisterNotification(nullptr), -1);
        EXPECT_EQ(enumerator->RegisterNotification(&sink), 0);
        EXPECT_EQ(enumerator->RegisterNotification(&sink), -1) << "already registered";
        EXPECT_EQ(tavaudioengine::testing::DeviceSinkCount(enumerator), 1);

        const TavAEdeviceID record = tavaudioengine::testing::MakeDeviceRecord(0, 1, "Mic", "Mic-1");
        EXPECT_EQ(tavaudioengine::testing::RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGOUT), 1);
        EXPECT_EQ(tavaudioengine::testing::RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_PLAYBACK), 1);
        EXPECT_EQ(tavaudioengine::testing::RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_SECOND), 1);
        EXPECT_EQ(sink.heldDuringCall, 1);
        EXPECT_EQ(sink.holds, 0);
        EXPECT_EQ(sink.changes, std::vector<int>{1});
        EXPECT_EQ(sink.defaults, std::vector<int>{101});
        EXPECT_EQ(sink.routes, std::vector<int>{2});

        EXPECT_EQ(enumerator->UnregisterNotification(&sink, 1), 0);
        EXPECT_EQ(enumerator->UnregisterNotification(&sink, 1), -1);
        EXPECT_EQ(tavaudioengine::testing::RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE), 0);
        const auto calls = journal.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "ITAVDeviceEnumerator::RegisterNotification"), calls.end());
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "ITAVDeviceEnumerator::UnregisterNotification(1)"), calls.end());
        EXPECT_EQ(enumerator->RegisterNotification(&sink), 0);
    }
    EXPECT_EQ(tavaudioengine::testing::DeviceSinkCount(), 0) << "a destroyed enumerator forgets its sinks";
}

TEST(StandInAudioSinks, EngineSinksBelongToTheirEngine)
{
    CountingEngineSink sink;
    zeqtest::StandInAudioEngine engine;
    zeqtest::StandInAudioEngine other(2);
    const uint8_t flag = 1;
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioEngineEvent(engine.engine(), TAVAE_EVENT_NOTICE, &flag, 1),
              tavaudioengine::testing::kNoEngineSink);
    EXPECT_EQ(engine.engine()->AddAudioEngineSink(nullptr), -1);
    EXPECT_EQ(engine.engine()->AddAudioEngineSink(&sink), 0);
    EXPECT_EQ(engine.engine()->AddAudioEngineSink(&sink), -1);
    EXPECT_EQ(other.engine()->RemoveAudioEngineSink(&sink), -1) << "not the other engine's";
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioEngineEvent(other.engine(), TAVAE_EVENT_NOTICE, &flag, 1),
              tavaudioengine::testing::kNoEngineSink);
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioEngineEvent(engine.engine(), TAVAE_EVENT_NOTICE, &flag, 1), 1);
    unsigned size = 0;
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioConfigRequest(
                  engine.engine(), TAVAE_EVENT_GETAUDIOCONFIGDATA, nullptr, size, 0),
              2);
    EXPECT_EQ(tavaudioengine::testing::RaiseEngineError(engine.engine(), 1, "m", 0, nullptr, -1, 0), 1);
    EXPECT_EQ(tavaudioengine::testing::RaiseDeviceErrNotification(engine.engine(), nullptr, 1, 1, 1, 0), 1);
    EXPECT_EQ(
        tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), nullptr, zeq::ZeqMediaEngineEventType(1), 0, 0), 1);
    EXPECT_EQ(sink.calls, 5);
    EXPECT_EQ(sink.holds, 0);
    EXPECT_EQ(tavaudioengine::testing::EngineSinkCount(engine.engine()), 1);
    engine.ReleaseEngine();
    EXPECT_EQ(tavaudioengine::testing::EngineSinkCount(), 0) << "a destroyed engine forgets its sinks";
}

} // namespace
