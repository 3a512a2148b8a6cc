// Timers and time values of the utility framework stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "CaseTable.h"
#include "CoreKitThreadSupport.h"
#include "corekit/time_value.h"

namespace {

using corekit::CRkTimeValue;
using corekit::CRkTimerWrapperID;
using corekit::testing::Thread0Mode;
using zeqtest::FnTimerSink;
using zeqtest::kTestThreadName;
using zeqtest::MakeEvent;

constexpr unsigned long long kStart = 5'000'000; // test clock, microseconds

struct TimeValueCase {
    const char* name;
    CRkTimeValue value;
    long long sec, usec, totalUs, totalMs;
};

class StandInTimeValue : public ::testing::TestWithParam<TimeValueCase> {};

TEST_P(StandInTimeValue, KeepsSecondsAndMicrosecondsNormalised)
{
    const TimeValueCase& c = GetParam();
    EXPECT_EQ(c.value.GetSec(), c.sec);
    EXPECT_EQ(c.value.GetUsec(), c.usec);
    EXPECT_EQ(c.value.GetTotalInUsec(), c.totalUs);
    EXPECT_EQ(c.value.GetTotalInMsec(), c.totalMs);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StandInTimeValue,
    ::testing::Values(TimeValueCase{"Zero", CRkTimeValue(), 0, 0, 0, 0},
                      TimeValueCase{"OneSecondAsDouble", CRkTimeValue(1.0), 1, 0, 1000000, 1000},
                      TimeValueCase{"MillisecondsAsMicroseconds", CRkTimeValue(0, 40 * 1000), 0, 40000, 40000, 40},
                      TimeValueCase{"MicrosecondsCarryIntoSeconds", CRkTimeValue(1, 2500000), 3, 500000, 3500000, 3500},
                      TimeValueCase{"FractionRounded", CRkTimeValue(0.0000015), 0, 2, 2, 0},
                      TimeValueCase{"ThreeSeconds", CRkTimeValue(3, 0), 3, 0, 3000000, 3000}),
    CaseName<TimeValueCase>);

class StandInTimers : public zeqtest::CoreKitThreadsFixture {
protected:
    void SetUp() override
    {
        corekit::testing::SetMockTime(kStart);
        corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
        m_thread = TakeThread();
        ASSERT_NE(m_thread, nullptr);
    }
    void TearDown() override
    {
        if (m_thread) {
            EXPECT_EQ(GiveBack(m_thread), 0);
        }
        CoreKitThreadsFixture::TearDown();
    }

    // Runs `fn` as an event of the test thread (so that what it schedules
    // belongs to that thread) and answers what it answered.
    template <class F>
    int OnTestThread(F fn)
    {
        int result = -100;
        EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([&] { result = fn(); })), 0);
        return result;
    }
    static int Run() { return corekit::testing::RunSingletonThreadQueue(kTestThreadName); }
    static void At(unsigned long long offsetUs) { corekit::testing::SetMockTime(kStart + offsetUs); }

    corekit::IRkThread* m_thread = nullptr;
};

TEST_F(StandInTimers, TicksFollowTheTestClockOncePerRun)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    EXPECT_TRUE(timer.IsScheduled());
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);

    EXPECT_EQ(Run(), 0);
    At(999999);
    EXPECT_EQ(Run(), 0) << "not due yet";
    At(1000000);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(sink.ticks.load(), 1);
    EXPECT_EQ(Run(), 0) << "once per due time";
    At(5000000);
    EXPECT_EQ(Run(), 1) << "a late tick fires once";
    EXPECT_EQ(Run(), 0) << "and does not bunch up";
    At(6000000);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(sink.ticks.load(), 3);

    EXPECT_EQ(OnTestThread([&] { return timer.Cancel(false); }), 0);
    EXPECT_FALSE(timer.IsScheduled());
    At(9000000);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(StandInTimers, CountedTimersEndByThemselves)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(0, 40000), 2); }), 0);
    for (unsigned long long t = 40000; t <= 200000; t += 40000) {
        At(t);
        Run();
    }
    EXPECT_EQ(sink.ticks.load(), 2);
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_EQ(timer.Cancel(false), 0) << "cancelling an ended timer is harmless";
}

TEST_F(StandInTimers, EventsRunBeforeTheTicksAndTicksMayPostEvents)
{
    std::vector<int> log;
    FnTimerSink sink([&](CRkTimerWrapperID*) {
        log.push_back(2);
        EXPECT_EQ(m_thread->GetEventQueue()->PostEvent(MakeEvent([&] { log.push_back(3); })), 0);
    });
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    ASSERT_EQ(m_thread->GetEventQueue()->PostEvent(MakeEvent([&] { log.push_back(1); })), 0);
    At(1000000);
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(StandInTimers, TimersOfAnyOtherThreadFireOnThread0)
{
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(timer.Schedule(&sink, CRkTimeValue(3, 0), 1), 0) << "scheduled from the test's own thread";
    At(3000000);
    EXPECT_EQ(Run(), 0) << "not the shared thread's timer";
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
    EXPECT_EQ(sink.ticks.load(), 1);

    corekit::testing::SetThread0Mode(Thread0Mode::Absent);
    EXPECT_EQ(timer.Schedule(&sink, CRkTimeValue(1.0), 0), -1) << "no thread 0";
    EXPECT_FALSE(timer.IsScheduled());
}

TEST_F(StandInTimers, CancelInsideTheTickStopsTheNextOnesAndATickMayReschedule)
{
    CRkTimerWrapperID timer;
    FnTimerSink stopping([&](CRkTimerWrapperID* fired) {
        EXPECT_EQ(fired, &timer) << "the tick names its timer";
        EXPECT_EQ(fired->Cancel(false), 0);
    });
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&stopping, CRkTimeValue(1.0), 0); }), 0);
    At(1000000);
    EXPECT_EQ(Run(), 1);
    At(2000000);
    EXPECT_EQ(Run(), 0);

    FnTimerSink slower;
    FnTimerSink switching(
        [&](CRkTimerWrapperID* fired) { EXPECT_EQ(fired->Schedule(&slower, CRkTimeValue(2, 0), 0), 0); });
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&switching, CRkTimeValue(1.0), 0); }), 0);
    At(3000000);
    EXPECT_EQ(Run(), 1);
    At(4000000);
    EXPECT_EQ(Run(), 0) << "the rescheduled timer is due two seconds after its tick";
    At(5000000);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(switching.ticks.load(), 1);
    EXPECT_EQ(slower.ticks.load(), 1);
}

TEST_F(StandInTimers, ASecondScheduleReplacesTheFirst)
{
    FnTimerSink first, second;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&first, CRkTimeValue(1.0), 0); }), 0);
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&second, CRkTimeValue(1.0), 0); }), 0);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 1);
    At(1000000);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(first.ticks.load(), 0);
    EXPECT_EQ(second.ticks.load(), 1);
}

struct RefusedSchedule {
    const char* name;
    bool nullSink;
    long long intervalUs;
    int count;
};

class StandInTimerRefusals : public StandInTimers, public ::testing::WithParamInterface<RefusedSchedule> {
    void SetUp() override { StandInTimers::SetUp(); }
    void TearDown() override { StandInTimers::TearDown(); }
};

TEST_P(StandInTimerRefusals, LeaveTheTimerUnscheduled)
{
    const RefusedSchedule& c = GetParam();
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    EXPECT_EQ(OnTestThread(
                  [&] { return timer.Schedule(c.nullSink ? nullptr : &sink, CRkTimeValue(0, c.intervalUs), c.count); }),
              -1);
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, StandInTimerRefusals,
                         ::testing::Values(RefusedSchedule{"NullSink", true, 1000, 0},
                                           RefusedSchedule{"NegativeInterval", false, -1, 0},
                                           RefusedSchedule{"NegativeCount", false, 1000, -1}),
                         CaseName<RefusedSchedule>);

TEST_F(StandInTimers, InjectedFailuresOfScheduleAndCancel)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    corekit::testing::FailNextSchedules(1);
    EXPECT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), -1);
    EXPECT_FALSE(timer.IsScheduled());
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);

    corekit::testing::FailNextSchedules(1);
    EXPECT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(5.0), 0); }), -1);
    EXPECT_TRUE(timer.IsScheduled()) << "a refused schedule keeps the timer as it was";

    corekit::testing::FailNextCancels(1);
    EXPECT_NE(OnTestThread([&] { return timer.Cancel(false); }), 0);
    At(1000000);
    EXPECT_EQ(Run(), 1) << "the timer runs on after a failed cancel";
    EXPECT_EQ(OnTestThread([&] { return timer.Cancel(false); }), 0);
}

TEST_F(StandInTimers, DestroyingTheHandleCancelsIt)
{
    FnTimerSink sink;
    {
        CRkTimerWrapperID timer;
        ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    }
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    At(1000000);
    EXPECT_EQ(Run(), 0);
}

TEST_F(StandInTimers, TheLastReleaseDropsTheThreadsTimers)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    ASSERT_EQ(GiveBack(m_thread), 0);
    m_thread = nullptr;
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
    At(1000000);
    m_thread = TakeThread();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(sink.ticks.load(), 0);
}

TEST_F(StandInTimers, Thread0TimersStepWithTheTestClock)
{
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(timer.Schedule(&sink, CRkTimeValue(0, 500000), 0), 0);
    At(499999);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 0);
    At(500000);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
    At(1000000);
    EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
    EXPECT_EQ(timer.Cancel(false), 0);
    EXPECT_EQ(sink.ticks.load(), 2);
}

TEST_F(StandInTimers, SentEventsRunEventsOnlyAndInlineEventsScheduleOnTheirThread)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] {
                  // Sent from the thread's own event: runs at once, and its
                  // timer still belongs to the thread.
                  int inner = -100;
                  EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(
                                MakeEvent([&] { inner = timer.Schedule(&sink, CRkTimeValue(1.0), 0); })),
                            0);
                  return inner;
              }),
              0);
    At(1000000);
    EXPECT_EQ(OnTestThread([] { return 0; }), 0);
    EXPECT_EQ(sink.ticks.load(), 0) << "a sent event does not fire the timers";
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(sink.ticks.load(), 1);
}

TEST_F(StandInTimers, ATickMayDestroyItsOwnHandle)
{
    auto* timer = new CRkTimerWrapperID();
    FnTimerSink sink([&](CRkTimerWrapperID* fired) {
        EXPECT_EQ(fired, timer);
        delete fired;
    });
    ASSERT_EQ(OnTestThread([&] { return timer->Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    At(1000000);
    EXPECT_EQ(Run(), 1);
    At(2000000);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(StandInTimers, ManyTimersFireInDueOrder)
{
    std::vector<int> log;
    FnTimerSink a([&](CRkTimerWrapperID*) { log.push_back(1); });
    FnTimerSink b([&](CRkTimerWrapperID*) { log.push_back(2); });
    FnTimerSink c([&](CRkTimerWrapperID*) { log.push_back(3); });
    CRkTimerWrapperID ta, tb, tc;
    ASSERT_EQ(OnTestThread([&] { return ta.Schedule(&a, CRkTimeValue(0, 300000), 1); }), 0);
    ASSERT_EQ(OnTestThread([&] { return tb.Schedule(&b, CRkTimeValue(0, 100000), 1); }), 0);
    ASSERT_EQ(OnTestThread([&] { return tc.Schedule(&c, CRkTimeValue(0, 200000), 1); }), 0);
    At(300000);
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
}

// Real threads: the worker of the shared thread fires the timers.
class StandInTimersThreads : public zeqtest::CoreKitThreadsFixture {
protected:
    void SetUp() override
    {
        corekit::testing::SetMockTime(kStart);
        m_thread = TakeThread();
        ASSERT_NE(m_thread, nullptr);
    }
    void TearDown() override
    {
        if (m_thread) {
            EXPECT_EQ(GiveBack(m_thread), 0);
        }
        CoreKitThreadsFixture::TearDown();
    }
    template <class F>
    int OnTestThread(F fn)
    {
        int result = -100;
        EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([&] { result = fn(); })), 0);
        return result;
    }
    static void WaitFor(const std::atomic<int>& value, int atLeast)
    {
        while (value.load() < atLeast)
            std::this_thread::yield();
    }

    corekit::IRkThread* m_thread = nullptr;
};

TEST_F(StandInTimersThreads, TicksRunOnTheThreadThatScheduledThem)
{
    std::atomic<std::thread::id> tickThread{};
    std::thread::id eventThread;
    FnTimerSink sink([&](CRkTimerWrapperID*) { tickThread = std::this_thread::get_id(); });
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] {
                  eventThread = std::this_thread::get_id();
                  return timer.Schedule(&sink, CRkTimeValue(1.0), 0);
              }),
              0);
    corekit::testing::SetMockTime(kStart + 1000000); // wakes the worker
    WaitFor(sink.ticks, 1);
    EXPECT_EQ(tickThread.load(), eventThread);
    EXPECT_NE(eventThread, std::this_thread::get_id());
    EXPECT_EQ(timer.Cancel(false), 0);
}

TEST_F(StandInTimersThreads, RealClockTicksWithoutTheTestClock)
{
    corekit::testing::ClearMockTime();
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(0, 2000), 0); }), 0);
    WaitFor(sink.ticks, 3);
    EXPECT_EQ(OnTestThread([&] { return timer.Cancel(false); }), 0);
    const int ticks = sink.ticks.load();
    EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([] {})), 0);
    EXPECT_EQ(sink.ticks.load(), ticks) << "no tick after the cancel";
}

TEST_F(StandInTimersThreads, CancelWaitsForATickRunningOnAnotherThread)
{
    std::atomic<bool> inTick{false};
    std::atomic<bool> release{false};
    std::atomic<bool> tickDone{false};
    FnTimerSink sink([&](CRkTimerWrapperID*) {
        inTick = true;
        while (!release.load())
            std::this_thread::yield();
        tickDone = true;
    });
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    corekit::testing::SetMockTime(kStart + 1000000);
    while (!inTick.load())
        std::this_thread::yield();

    std::atomic<bool> cancelled{false};
    bool tickDoneAtReturn = false;
    std::thread canceller([&] {
        EXPECT_EQ(timer.Cancel(false), 0);
        tickDoneAtReturn = tickDone.load();
        cancelled = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // lets the canceller reach its wait
    EXPECT_FALSE(cancelled.load()) << "Cancel is still waiting for the tick";
    release = true;
    canceller.join();
    EXPECT_TRUE(tickDoneAtReturn);
    corekit::testing::SetMockTime(kStart + 5000000);
    EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([] {})), 0);
    EXPECT_EQ(sink.ticks.load(), 1);
}

TEST_F(StandInTimersThreads, DestroyingTheHandleRightAfterATickStartedWaitsForIt)
{
    std::atomic<bool> inTick{false};
    std::atomic<bool> ownerAlive{true};
    std::atomic<bool> sawDeadOwner{false};
    FnTimerSink sink([&](CRkTimerWrapperID*) {
        inTick = true;
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        if (!ownerAlive.load())
            sawDeadOwner = true;
    });
    auto timer = std::make_unique<CRkTimerWrapperID>();
    ASSERT_EQ(OnTestThread([&] { return timer->Schedule(&sink, CRkTimeValue(1.0), 0); }), 0);
    corekit::testing::SetMockTime(kStart + 1000000);
    while (!inTick.load())
        std::this_thread::yield();
    timer.reset();
    ownerAlive = false;
    EXPECT_FALSE(sawDeadOwner.load());
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(StandInTimersThreads, TimersWaitingInManualModeFireOnceTheWorkerRuns)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(OnTestThread([&] { return timer.Schedule(&sink, CRkTimeValue(1.0), 1); }), 0);
    corekit::testing::SetMockTime(kStart + 1000000);
    EXPECT_EQ(sink.ticks.load(), 0);
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Worker);
    WaitFor(sink.ticks, 1);
    corekit::testing::WaitSingletonThreadIdle(kTestThreadName);
    EXPECT_FALSE(timer.IsScheduled());
}

TEST_F(StandInTimersThreads, SchedulingAndCancellingFromAnotherThreadWhileTicksRun)
{
    constexpr int kTimers = 8;
    std::vector<std::unique_ptr<FnTimerSink>> sinks;
    std::vector<std::unique_ptr<CRkTimerWrapperID>> timers;
    for (int i = 0; i < kTimers; ++i) {
        sinks.push_back(std::make_unique<FnTimerSink>());
        timers.push_back(std::make_unique<CRkTimerWrapperID>());
    }
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        unsigned long long t = kStart;
        while (!stop.load()) {
            t += 1000;
            corekit::testing::SetMockTime(t);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < kTimers; ++i) {
            ASSERT_EQ(
                OnTestThread([&, i] { return timers[i]->Schedule(sinks[i].get(), CRkTimeValue(0, 1000), 0); }), 0);
        }
        for (int i = 0; i < kTimers; ++i)
            EXPECT_EQ(timers[i]->Cancel(false), 0) << "cancelled from the test's thread";
        const int before = sinks[0]->ticks.load();
        EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([] {})), 0);
        EXPECT_EQ(sinks[0]->ticks.load(), before) << "no tick after Cancel returned";
    }
    stop = true;
    clock.join();
    EXPECT_EQ(corekit::testing::ScheduledTimerCount(), 0);
}

TEST_F(StandInTimersThreads, ThreadGivenBackFromItsOwnEventStopsWithoutWaitingForItself)
{
    corekit::IRkThread* extra = TakeThread();
    ASSERT_EQ(GiveBack(m_thread), 0);
    m_thread = nullptr;
    std::atomic<int> ran{0};
    ASSERT_EQ(extra->GetEventQueue()->PostEvent(MakeEvent([&] {
        EXPECT_EQ(extra->GetEventQueue()->PostEvent(MakeEvent([&] { ++ran; })), 0);
        EXPECT_EQ(GiveBack(extra), 0) << "the last user gives the thread back from the thread itself";
        ++ran;
    })),
              0);
    WaitFor(ran, 2); // what was queued still ran
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kTestThreadName), 0);
    m_thread = TakeThread();
    EXPECT_EQ(m_thread, extra);
    EXPECT_EQ(m_thread->GetEventQueue()->SendEvent(MakeEvent([&] { ++ran; })), 0) << "the name serves again";
    EXPECT_EQ(ran.load(), 3);
}

TEST_F(StandInTimersThreads, Thread0WorkerFiresTimersOfOtherThreads)
{
    FnTimerSink sink;
    CRkTimerWrapperID timer;
    ASSERT_EQ(timer.Schedule(&sink, CRkTimeValue(1.0), 2), 0);
    corekit::testing::SetMockTime(kStart + 1000000);
    WaitFor(sink.ticks, 1);
    corekit::testing::SetMockTime(kStart + 2000000);
    WaitFor(sink.ticks, 2);
    corekit::testing::WaitThread0Idle();
    EXPECT_FALSE(timer.IsScheduled());
}

} // namespace
