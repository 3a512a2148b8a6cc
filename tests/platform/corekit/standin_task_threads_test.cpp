// corekit's task threads: a real thread of their own per owner, their two
// queue operations, their timers, their stop, and the manual test mode.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "CoreKitThreadSupport.h"
#include "Eventually.h"
#include "MediaFileCapturerSupport.h"
#include "corekit/task_thread.h"
#include "corekit/testing.h"
#include "corekit/timer.h"

namespace {

using zeqtest::MakeEvent;

class TaskThreadFixture : public zeqtest::CoreKitThreadsFixture {
protected:
    void TearDown() override
    {
        if (thread)
            thread->Destory(0);
        corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Worker);
        corekit::testing::FailNextTaskThreadCreations(0);
        corekit::testing::FailNextTaskThreadPosts(0);
        EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), m_liveBefore);
        CoreKitThreadsFixture::TearDown();
    }
    corekit::ARkThread* Make(const char* name = "test-task")
    {
        EXPECT_EQ(corekit::CreateUserTaskThread(name, &thread, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF), 0);
        return thread;
    }

    const int m_liveBefore = corekit::testing::LiveTaskThreadCount();
    corekit::ARkThread* thread = nullptr;
};

using TaskThreadThreads = TaskThreadFixture;
using StandInTaskThread = TaskThreadFixture;

TEST_F(TaskThreadThreads, EventsRunInOrderOnANamedThreadOfTheirOwn)
{
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), m_liveBefore + 1);
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    ASSERT_NE(queue, nullptr);
    std::mutex mutex;
    std::vector<std::string> seen;
    std::thread::id ranOn;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(queue->PostEvent(MakeEvent([&, i] {
                                       std::lock_guard<std::mutex> lock(mutex);
                                       seen.push_back(std::to_string(i) + "@" + zeqtest::CurrentThreadName());
                                   }),
                                   128, 0),
                  0);
    // SendEvent returns once its event ran, behind those posted before it.
    ASSERT_EQ(queue->SendEvent(MakeEvent([&] { ranOn = std::this_thread::get_id(); }), 0), 0);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"0@test-task", "1@test-task", "2@test-task"}));
}

TEST_F(TaskThreadThreads, SendEventOnItsOwnThreadRunsAtOnce)
{
    ASSERT_NE(Make(), nullptr);
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<int> inner{0};
    ASSERT_EQ(queue->SendEvent(MakeEvent([&] {
                                   EXPECT_EQ(queue->SendEvent(MakeEvent([&] { inner = 1; }), 0), 0);
                                   EXPECT_EQ(inner.load(), 1);
                               }),
                               0),
              0);
}

TEST_F(TaskThreadThreads, StopDisposesOfWhatIsQueuedUnrun)
{
    ASSERT_NE(Make(), nullptr);
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    std::atomic<int> ran{0};
    std::atomic<int> disposed{0};
    ASSERT_EQ(queue->PostEvent(MakeEvent([&] {
                                   started = true;
                                   while (!release)
                                       std::this_thread::yield();
                               }),
                               128, 0),
              0);
    ASSERT_TRUE(zeqtest::Eventually([&] { return started.load(); }));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(queue->PostEvent(MakeEvent([&] { ++ran; }, &disposed), 128, 0), 0);
    EXPECT_EQ(thread->Stop(0), 0);
    EXPECT_EQ(disposed.load(), 3);
    release = true;
    EXPECT_EQ(thread->Join(), 0);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_NE(queue->PostEvent(MakeEvent([&] { ++ran; }, &disposed), 128, 0), 0) << "a stopped thread takes nothing";
    EXPECT_NE(queue->SendEvent(MakeEvent([&] { ++ran; }, &disposed), 0), 0);
    EXPECT_EQ(disposed.load(), 5);
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(TaskThreadThreads, TimersFireOnTheThreadThatScheduledThemUntilCancelled)
{
    ASSERT_NE(Make(), nullptr);
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<int> wrongThread{0};
    zeqtest::FnTimerSink sink([&](corekit::CRkTimerWrapperID*) {
        if (zeqtest::CurrentThreadName() != "test-task")
            ++wrongThread;
    });
    corekit::CRkTimerWrapperID timer;
    ASSERT_EQ(
        queue->SendEvent(MakeEvent([&] { EXPECT_EQ(timer.Schedule(&sink, corekit::CRkTimeValue(0, 1000), 0), 0); }), 0),
        0);
    ASSERT_TRUE(zeqtest::Eventually([&] { return sink.ticks.load() >= 3; }));
    ASSERT_EQ(queue->SendEvent(MakeEvent([&] { EXPECT_EQ(timer.Cancel(false), 0); }), 0), 0);
    const int ticks = sink.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink.ticks.load(), ticks) << "no tick after Cancel returned";
    EXPECT_EQ(wrongThread.load(), 0);
}

TEST_F(TaskThreadThreads, JoinOnItsOwnThreadFailsAndTheThreadEndsByItself)
{
    ASSERT_NE(Make(), nullptr);
    std::atomic<int> joined{1};
    ASSERT_EQ(thread->GetEventQueue()->SendEvent(MakeEvent([&] { joined = thread->Join(); }), 0), 0);
    EXPECT_EQ(joined.load(), -1);
}

TEST_F(StandInTaskThread, CreationRefusesBadArgumentsAndInjectedFailures)
{
    corekit::ARkThread* made = reinterpret_cast<corekit::ARkThread*>(1);
    EXPECT_EQ(corekit::CreateUserTaskThread(nullptr, &made), -1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(corekit::CreateUserTaskThread("", &made), -1);
    EXPECT_EQ(corekit::CreateUserTaskThread("x", nullptr), -1);
    corekit::testing::FailNextTaskThreadCreations(1);
    EXPECT_EQ(corekit::CreateUserTaskThread("x", &made), -1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(corekit::testing::LiveTaskThreadCount(), m_liveBefore);
    ASSERT_NE(Make(), nullptr);
    std::atomic<int> disposed{0};
    corekit::testing::FailNextTaskThreadPosts(1);
    EXPECT_EQ(thread->PostEvent(MakeEvent([] {}, &disposed), 128, 0), -1);
    EXPECT_EQ(disposed.load(), 1);
    corekit::testing::FailNextSendEvents(1);
    EXPECT_EQ(thread->SendEvent(MakeEvent([] {}, &disposed), 0), -1);
    EXPECT_EQ(disposed.load(), 2);
}

TEST_F(StandInTaskThread, ManualModeRunsEventsAndDueTicksOnTheTestThread)
{
    corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Manual);
    corekit::testing::SetMockTime(1'000'000);
    ASSERT_NE(Make("manual-task"), nullptr);
    std::thread::id ranOn;
    ASSERT_EQ(thread->PostEvent(MakeEvent([&] { ranOn = std::this_thread::get_id(); }), 128, 0), 0);
    EXPECT_EQ(ranOn, std::thread::id()) << "waits for the test";
    EXPECT_EQ(corekit::testing::RunTaskThreadQueue("manual-task"), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    zeqtest::FnTimerSink sink;
    corekit::CRkTimerWrapperID timer;
    // A SendEvent from the test runs at once, on the test's thread, as the
    // thread's own work: its timer belongs to the task thread.
    ASSERT_EQ(
        thread->SendEvent(MakeEvent([&] { EXPECT_EQ(timer.Schedule(&sink, corekit::CRkTimeValue(0, 33000)), 0); }), 0),
        0);
    EXPECT_EQ(corekit::testing::RunTaskThreadQueue("manual-task"), 0);
    corekit::testing::SetMockTime(1'033'000);
    EXPECT_EQ(corekit::testing::RunTaskThreadQueue("manual-task"), 1);
    corekit::testing::SetMockTime(1'066'000);
    EXPECT_EQ(corekit::testing::RunTaskThreadQueue("manual-task"), 1);
    EXPECT_EQ(sink.ticks.load(), 2);
    thread->Destory(0);
    thread = nullptr;
    EXPECT_FALSE(timer.IsScheduled()) << "the thread's timers go with it";
    corekit::testing::SetMockTime(1'200'000);
    EXPECT_EQ(corekit::testing::RunTaskThreadQueue("manual-task"), 0);
    EXPECT_EQ(sink.ticks.load(), 2);
}

TEST_F(StandInTaskThread, PriorityIsRaisedOrRefused)
{
    // The answer depends on what the system lets the process do; either way
    // it is one of the two.
    const int result = corekit::SetCurrentThreadPriority(5);
    EXPECT_TRUE(result == 0 || result == -1);
}

} // namespace
