#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "corekit/testing.h"
#include "corekit/thread.h"
#include "corekit/timer.h"

namespace zeqtest {

// The shared thread the tests use, named as the library's statistics thread
// is not, so that a test of the stand-in never meets the library's users.
inline const std::string kTestThreadName = "test-shared-thread";

// An event that runs `fn` and counts its disposal in `*disposed` (when set).
template <class F>
class CountedEvent final : public corekit::IRkEvent {
public:
    CountedEvent(F fn, std::atomic<int>* disposed) : m_fn(std::move(fn)), m_disposed(disposed) {}
    ~CountedEvent() override
    {
        if (m_disposed)
            m_disposed->fetch_add(1);
    }
    int OnEventFire() override
    {
        m_fn();
        return 0;
    }

private:
    F m_fn;
    std::atomic<int>* m_disposed;
};

template <class F>
corekit::IRkEvent* MakeEvent(F fn, std::atomic<int>* disposed = nullptr)
{
    return new CountedEvent<F>(std::move(fn), disposed);
}

// A timer sink over a closure; counts its ticks once the closure ran.
class FnTimerSink final : public corekit::CRkTimerWrapperIDSink {
public:
    FnTimerSink() = default;
    explicit FnTimerSink(std::function<void(corekit::CRkTimerWrapperID*)> fn) : m_fn(std::move(fn)) {}
    void OnTimer(corekit::CRkTimerWrapperID* timer) override
    {
        if (m_fn)
            m_fn(timer);
        ticks.fetch_add(1);
    }
    std::atomic<int> ticks{0};

private:
    std::function<void(corekit::CRkTimerWrapperID*)> m_fn;
};

// Puts thread 0, the test thread, the test clock and the injected failures
// back as they were for every test.
class CoreKitThreadsFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        corekit::testing::FailNextSendEvents(0);
        corekit::testing::FailNextSchedules(0);
        corekit::testing::FailNextCancels(0);
        corekit::testing::FailNextThread0Posts(0);
        corekit::testing::FailNextSingletonThreadPosts(kTestThreadName, 0);
        corekit::testing::SetSingletonThreadMode(kTestThreadName, corekit::testing::Thread0Mode::Worker);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
        corekit::testing::ClearMockTime();
    }

    // The shared test thread, counted as one user.
    corekit::IRkThread* TakeThread()
    {
        corekit::IRkThread* thread = nullptr;
        EXPECT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kTestThreadName, thread, -1), 0);
        return thread;
    }
    static int GiveBack(corekit::IRkThread* thread)
    {
        return corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kTestThreadName, thread);
    }
};

} // namespace zeqtest
