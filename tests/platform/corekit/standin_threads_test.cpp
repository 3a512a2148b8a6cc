// Shared threads by name and sent events of the utility framework stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreKitThreadSupport.h"

namespace {

using corekit::testing::Thread0Mode;
using zeqtest::kTestThreadName;
using zeqtest::MakeEvent;

using StandInSharedThreads = zeqtest::CoreKitThreadsFixture;

TEST_F(StandInSharedThreads, OneThreadPerNameCountedByItsUsers)
{
    corekit::IRkThread* first = TakeThread();
    corekit::IRkThread* second = TakeThread();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "one thread per name";
    EXPECT_NE(first->GetEventQueue(), nullptr);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kTestThreadName), 2);

    corekit::IRkThread* other = nullptr;
    ASSERT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread("test-other-thread", other), 0);
    EXPECT_NE(other, first);
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kTestThreadName, other), -1)
        << "not the thread of that name";
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::ResleseSingletonThread("test-other-thread", other), 0);

    EXPECT_EQ(GiveBack(first), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kTestThreadName), 1);
    EXPECT_EQ(GiveBack(second), 0);
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kTestThreadName), 0);
    EXPECT_EQ(GiveBack(first), -1) << "no user left";
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::ResleseSingletonThread("never-used", first), -1);

    corekit::IRkThread* unnamed = first;
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread("", unnamed, -1), -1);
    EXPECT_EQ(unnamed, nullptr);
}

TEST_F(StandInSharedThreads, AbsentAndQueuelessModes)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Absent);
    corekit::IRkThread* thread = reinterpret_cast<corekit::IRkThread*>(this);
    EXPECT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kTestThreadName, thread, -1), -1);
    EXPECT_EQ(thread, nullptr) << "a failed request leaves no thread";
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kTestThreadName), 0);

    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::NoQueue);
    thread = TakeThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetEventQueue(), nullptr);
    EXPECT_EQ(GiveBack(thread), 0);
}

TEST_F(StandInSharedThreads, ManualSendRunsTheQueueUpToItsEventOnTheCaller)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::vector<int> log;
    const auto caller = std::this_thread::get_id();
    bool onCaller = true;
    auto logged = [&](int n) {
        return MakeEvent([&, n] {
            log.push_back(n);
            onCaller = onCaller && std::this_thread::get_id() == caller;
        });
    };
    ASSERT_EQ(queue->PostEvent(logged(1), 128, 0), 0);
    ASSERT_EQ(queue->PostEvent(logged(2)), 0);
    EXPECT_TRUE(log.empty()) << "posted events wait for the test";
    EXPECT_EQ(queue->SendEvent(logged(3), 0), 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3})) << "in the order handed over";
    EXPECT_TRUE(onCaller);

    ASSERT_EQ(queue->PostEvent(logged(4)), 0);
    ASSERT_EQ(queue->PostEvent(logged(5)), 0);
    EXPECT_EQ(corekit::testing::PendingSingletonThreadEvents(kTestThreadName), 2);
    EXPECT_EQ(corekit::testing::RunSingletonThreadQueue(kTestThreadName), 2);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(GiveBack(thread), 0);
}

TEST_F(StandInSharedThreads, SendOnTheQueuesOwnThreadRunsAtOnce)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::vector<int> log;
    int sent = -1;
    ASSERT_EQ(queue->PostEvent(MakeEvent([&] {
        log.push_back(1);
        EXPECT_EQ(queue->PostEvent(MakeEvent([&] { log.push_back(3); })), 0);
        sent = queue->SendEvent(MakeEvent([&] { log.push_back(2); }));
    })),
              0);
    EXPECT_EQ(corekit::testing::RunSingletonThreadQueue(kTestThreadName), 2) << "the sent event was not queued";
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GiveBack(thread), 0);
}

TEST_F(StandInSharedThreads, RefusedEventsAreDisposedOfUnrun)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<int> disposed{0};
    int ran = 0;
    auto counted = [&] { return MakeEvent([&] { ++ran; }, &disposed); };

    corekit::testing::FailNextSendEvents(1);
    EXPECT_NE(queue->SendEvent(counted(), 0), 0);
    EXPECT_EQ(disposed.load(), 1);
    EXPECT_EQ(queue->SendEvent(counted(), 0), 0) << "only the next send fails";
    EXPECT_EQ(ran, 1);

    corekit::testing::FailNextSingletonThreadPosts(kTestThreadName, 1);
    EXPECT_NE(queue->PostEvent(counted()), 0);
    EXPECT_EQ(disposed.load(), 3);
    EXPECT_NE(queue->PostEvent(nullptr), 0);
    EXPECT_NE(queue->SendEvent(nullptr), 0);

    ASSERT_EQ(GiveBack(thread), 0);
    EXPECT_NE(queue->PostEvent(counted()), 0) << "a thread without users takes no work";
    EXPECT_NE(queue->SendEvent(counted()), 0);
    EXPECT_EQ(disposed.load(), 5);
    EXPECT_EQ(ran, 1);
}

TEST_F(StandInSharedThreads, LastReleaseRunsWhatIsQueued)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* first = TakeThread();
    corekit::IRkThread* second = TakeThread();
    std::vector<int> log;
    ASSERT_EQ(first->GetEventQueue()->PostEvent(MakeEvent([&] { log.push_back(1); })), 0);
    ASSERT_EQ(GiveBack(first), 0);
    EXPECT_TRUE(log.empty()) << "another user still holds the thread";
    ASSERT_EQ(GiveBack(second), 0);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(corekit::testing::PendingSingletonThreadEvents(kTestThreadName), 0);

    corekit::IRkThread* again = TakeThread();
    EXPECT_EQ(again, first) << "the name's thread serves its next users";
    EXPECT_EQ(again->GetEventQueue()->SendEvent(MakeEvent([&] { log.push_back(2); })), 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(GiveBack(again), 0);
}

TEST_F(StandInSharedThreads, Thread0TakesSentEventsToo)
{
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    corekit::IRkEventQueue* queue = corekit::GetThread(0)->GetEventQueue();
    std::vector<int> log;
    ASSERT_EQ(queue->PostEvent(MakeEvent([&] { log.push_back(1); })), 0);
    EXPECT_EQ(queue->SendEvent(MakeEvent([&] { log.push_back(2); })), 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

using StandInSharedThreadsThreads = zeqtest::CoreKitThreadsFixture;

TEST_F(StandInSharedThreadsThreads, SendWaitsBehindPostedEventsOnTheWorker)
{
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::mutex mutex;
    std::vector<int> log;
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    auto logged = [&](int n) {
        return MakeEvent([&, n] {
            if (std::this_thread::get_id() == caller)
                offCaller = false;
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(n);
        });
    };
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(queue->PostEvent(logged(i)), 0);
    ASSERT_EQ(queue->SendEvent(logged(50), 0), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(log.size(), 51u) << "the sent event ran, after every event posted before it";
        for (int i = 0; i <= 50; ++i)
            EXPECT_EQ(log[i], i);
    }
    EXPECT_TRUE(offCaller.load()) << "the worker runs them";
    EXPECT_TRUE(corekit::testing::SingletonThreadRunning(kTestThreadName));
    EXPECT_EQ(GiveBack(thread), 0);
}

TEST_F(StandInSharedThreadsThreads, LastReleaseDrainsTheQueueAndJoinsTheThread)
{
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<bool> gate{false};
    std::atomic<int> ran{0};
    ASSERT_EQ(queue->PostEvent(MakeEvent([&] {
        while (!gate.load())
            std::this_thread::yield();
        ++ran;
    })),
              0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(queue->PostEvent(MakeEvent([&] { ++ran; })), 0);
    std::thread opener([&] { gate = true; });
    EXPECT_EQ(GiveBack(thread), 0);
    opener.join();
    EXPECT_EQ(ran.load(), 21) << "everything queued ran before the release returned";
    EXPECT_FALSE(corekit::testing::SingletonThreadRunning(kTestThreadName));
}

TEST_F(StandInSharedThreadsThreads, SendersOnManyThreadsEachWaitForTheirOwnEvent)
{
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    constexpr int kSenders = 4;
    constexpr int kEach = 100;
    std::atomic<int> ran{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                bool done = false;
                if (queue->SendEvent(MakeEvent([&done, &ran] {
                        done = true;
                        ++ran;
                    })) != 0 ||
                    !done)
                    ++failures;
            }
        });
    }
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ran.load(), kSenders * kEach);
    EXPECT_EQ(GiveBack(thread), 0);
}

TEST_F(StandInSharedThreadsThreads, ManualSendFromAnotherThreadWaitsForTheRunner)
{
    corekit::testing::SetSingletonThreadMode(kTestThreadName, Thread0Mode::Manual);
    corekit::IRkThread* thread = TakeThread();
    corekit::IRkEventQueue* queue = thread->GetEventQueue();
    std::atomic<int> ran{0};
    std::thread sender([&] { EXPECT_EQ(queue->SendEvent(MakeEvent([&] { ++ran; })), 0); });
    while (corekit::testing::PendingSingletonThreadEvents(kTestThreadName) == 0 && ran.load() == 0)
        std::this_thread::yield();
    corekit::testing::RunSingletonThreadQueue(kTestThreadName);
    sender.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(GiveBack(thread), 0);
}

} // namespace
