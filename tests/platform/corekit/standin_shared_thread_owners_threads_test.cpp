// A shared thread taken and given back by several owners at once, each
// posting, sending (also from the thread's own events) and running timers
// on it while the others come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CoreKitThreadSupport.h"
#include "TortureSupport.h"
#include "corekit/thread.h"
#include "corekit/timer.h"

namespace {

using zeqtest::MakeEvent;
using zeqtest::Torture;

const char* const kOwnersThread = "test-owners-thread";

// One owner's turn: takes the thread, hands it work and gives it back.
class Owner {
public:
    void Turn(uint32_t round)
    {
        // The timer handle has one user at a time.
        std::lock_guard<std::mutex> turn(m_turn);
        corekit::IRkThread* thread = nullptr;
        ASSERT_EQ(corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kOwnersThread, thread), 0);
        corekit::IRkEventQueue* queue = thread->GetEventQueue();
        ASSERT_NE(queue, nullptr);
        // A sent event that sends again from the thread itself runs that
        // one at once instead of waiting for itself.
        EXPECT_EQ(queue->SendEvent(MakeEvent([this, queue] {
                      EXPECT_EQ(queue->SendEvent(MakeEvent([this] { ++m_ran; })), 0);
                      if (!m_timer.IsScheduled()) {
                          EXPECT_EQ(m_timer.Schedule(&m_sink, corekit::CRkTimeValue(0, 1000)), 0);
                      }
                  })),
                  0);
        EXPECT_EQ(queue->PostEvent(MakeEvent([this] { ++m_ran; })), 0);
        // Cancelled from this thread while it may be firing over there.
        if (round % 2) {
            EXPECT_EQ(m_timer.Cancel(false), 0);
        }
        EXPECT_EQ(corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kOwnersThread, thread), 0);
    }
    void End()
    {
        std::lock_guard<std::mutex> turn(m_turn);
        EXPECT_EQ(m_timer.Cancel(false), 0);
    }
    [[nodiscard]] int Ran() const { return m_ran.load(); }

private:
    std::mutex m_turn;
    std::atomic<int> m_ran{0};
    zeqtest::FnTimerSink m_sink;
    corekit::CRkTimerWrapperID m_timer;
};

TEST(StandInSharedThreadOwnersThreads, OwnersComeAndGoWhileTheOthersHandItWork)
{
    auto owners = std::make_unique<Owner[]>(4);
    std::vector<zeqtest::TortureCall> calls;
    for (int i = 0; i < 4; ++i)
        calls.push_back({"owner " + std::to_string(i), [&owners, i](uint32_t round) { owners[i].Turn(round); }});
    Torture torture(calls);
    torture.Run(4);
    for (int i = 0; i < 4; ++i) {
        owners[i].End();
        EXPECT_GT(owners[i].Ran(), 0);
    }
    EXPECT_EQ(corekit::testing::SingletonThreadUsers(kOwnersThread), 0);
}

} // namespace
