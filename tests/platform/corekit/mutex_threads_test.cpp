// corekit's mutexes: the recursive one as the library uses it (recursion by
// its owner), the plain one as the stand-ins' per-packet paths use it (no
// share in the lock failures tests ask of the recursive one); for both,
// exclusion and wake-ups between threads that wait for them.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ZeqMutexGuard.h"
#include "corekit/mutex.h"
#include "corekit/testing.h"

namespace {

// Eight threads each run `hold` many times; `hold` takes the mutex and runs
// the step it is given inside. No two steps may overlap and none is lost.
template <class Hold>
void ExpectExclusiveHolds(Hold hold)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    long counter = 0; // guarded by the mutex only
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    const auto step = [&] {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        ++counter;
        inside.fetch_sub(1);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
                hold(step);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST(RecursiveMutexThreads, OwnerNestsOthersWaitAndAllAreWoken)
{
    corekit::CRkMutexThreadRecursive mutex;
    ExpectExclusiveHolds([&](const auto& step) {
        zeq::CRkMutexGuard outer(mutex);
        zeq::CRkMutexGuard nested(mutex);
        if (outer.IsLocked() && nested.IsLocked())
            step();
    });
    EXPECT_EQ(mutex.TryLock(), 0) << "free again after every hold was given back";
    EXPECT_EQ(mutex.UnLock(), 0);
}

TEST(PlainMutexThreads, ExcludesAndWakesEveryWaiter)
{
    corekit::CRkMutexPlain mutex;
    ExpectExclusiveHolds([&](const auto& step) {
        std::lock_guard<corekit::CRkMutexPlain> lock(mutex);
        step();
    });
    EXPECT_TRUE(mutex.try_lock()) << "free again after every hold was given back";
    mutex.unlock();
}

TEST(PlainMutexThreads, TryLockRefusesWhileHeld)
{
    corekit::CRkMutexPlain mutex;
    mutex.lock();
    EXPECT_FALSE(mutex.try_lock()) << "not recursive: the holder is refused too";
    bool fromOther = true;
    std::thread([&] { fromOther = mutex.try_lock(); }).join();
    EXPECT_FALSE(fromOther);
    mutex.unlock();
    std::thread([&] {
        fromOther = mutex.try_lock();
        if (fromOther)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(fromOther);
}

TEST(RecursiveMutexThreads, TryLockRefusesWhileAnotherThreadHolds)
{
    corekit::CRkMutexThreadRecursive mutex;
    ASSERT_EQ(mutex.Lock(), 0);
    ASSERT_EQ(mutex.TryLock(), 0) << "the owner nests";
    int fromOther = 0;
    std::thread([&] { fromOther = mutex.TryLock(); }).join();
    EXPECT_EQ(fromOther, -1);
    EXPECT_EQ(mutex.UnLock(), 0);
    std::thread([&] { fromOther = mutex.TryLock(); }).join();
    EXPECT_EQ(fromOther, -1) << "still held once";
    EXPECT_EQ(mutex.UnLock(), 0);
    std::thread([&] {
        fromOther = mutex.TryLock();
        if (fromOther == 0)
            mutex.UnLock();
    }).join();
    EXPECT_EQ(fromOther, 0);
}

class RecursiveMutex : public ::testing::Test {
protected:
    void TearDown() override { corekit::testing::FailNextLocks(0); }
};

TEST_F(RecursiveMutex, InjectedFailuresAreTakenOncePerLock)
{
    corekit::CRkMutexThreadRecursive mutex;
    corekit::testing::FailNextLocks(2);
    EXPECT_EQ(mutex.Lock(), -1);
    EXPECT_EQ(mutex.TryLock(), 0) << "TryLock takes no injected failure";
    EXPECT_EQ(mutex.Lock(), -1) << "nor does the owner's nesting escape one";
    EXPECT_EQ(mutex.Lock(), 0);
    EXPECT_EQ(mutex.UnLock(), 0);
    EXPECT_EQ(mutex.UnLock(), 0);
}

TEST_F(RecursiveMutex, InjectedLockFailuresAreLeftByThePlainMutex)
{
    corekit::CRkMutexPlain plain;
    corekit::CRkMutexThreadRecursive recursive;
    corekit::testing::FailNextLocks(1);
    plain.lock();
    plain.unlock();
    EXPECT_EQ(recursive.Lock(), -1) << "the plain lock took none of the failures";
    EXPECT_EQ(recursive.Lock(), 0);
    EXPECT_EQ(recursive.UnLock(), 0);
}

} // namespace
