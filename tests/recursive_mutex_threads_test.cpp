// corekit's recursive mutex as the library uses it: recursion by its owner,
// exclusion and wake-ups between threads that wait for it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZeqMutexGuard.h"
#include "corekit/mutex.h"
#include "corekit/testing.h"

namespace {

TEST(RecursiveMutexThreads, OwnerNestsOthersWaitAndAllAreWoken)
{
    corekit::CRkMutexThreadRecursive mutex;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    // Plain long on purpose: two threads inside at once could lose an increment, and the total
    // would miss 8 * 20000 = 160000.
    long counter = 0; // guarded by the mutex only
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                zeq::CRkMutexGuard outer(mutex);
                zeq::CRkMutexGuard nested(mutex);
                // A failed lock skips the round without counting it, so the total check at the end
                // fails too.
                if (!outer.IsLocked() || !nested.IsLocked())
                    continue;
                // The previous value is 0 unless another thread is between this line and the
                // fetch_sub.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
    // Runs on the main thread, which never held the mutex, so one hold left behind by a worker
    // would make this fail.
    EXPECT_EQ(mutex.TryLock(), 0) << "free again after every hold was given back";
    EXPECT_EQ(mutex.UnLock(), 0);
}

TEST(RecursiveMutexThreads, TryLockRefusesWhileAnotherThreadHolds)
{
    corekit::CRkMutexThreadRecursive mutex;
    ASSERT_EQ(mutex.Lock(), 0);
    ASSERT_EQ(mutex.TryLock(), 0) << "the owner nests";
    int fromOther = 0;
    // Joining at once orders the write to fromOther before the read below.
    std::thread([&] { fromOther = mutex.TryLock(); }).join();
    EXPECT_EQ(fromOther, -1);
    EXPECT_EQ(mutex.UnLock(), 0);
    std::thread([&] { fromOther = mutex.TryLock(); }).join();
    EXPECT_EQ(fromOther, -1) << "still held once";
    EXPECT_EQ(mutex.UnLock(), 0);
    std::thread([&] {
        fromOther = mutex.TryLock();
        // The thread that took the mutex gives it back itself, before it ends.
        if (fromOther == 0)
            mutex.UnLock();
    }).join();
    EXPECT_EQ(fromOther, 0);
}

class RecursiveMutex : public ::testing::Test {
protected:
    // Clears failures a test left unconsumed, so that they cannot reach locks taken later in the
    // process.
    void TearDown() override { corekit::testing::FailNextLocks(0); }
};

TEST_F(RecursiveMutex, InjectedFailuresAreTakenOncePerLock)
{
    corekit::CRkMutexThreadRecursive mutex;
    // Of the two failures, the first Lock takes one and the second Lock the other. TryLock and the
    // third Lock succeed, which leaves two holds for the two UnLocks.
    corekit::testing::FailNextLocks(2);
    EXPECT_EQ(mutex.Lock(), -1);
    EXPECT_EQ(mutex.TryLock(), 0) << "TryLock takes no injected failure";
    EXPECT_EQ(mutex.Lock(), -1) << "nor does the owner's nesting escape one";
    EXPECT_EQ(mutex.Lock(), 0);
    EXPECT_EQ(mutex.UnLock(), 0);
    EXPECT_EQ(mutex.UnLock(), 0);
}

} // namespace
