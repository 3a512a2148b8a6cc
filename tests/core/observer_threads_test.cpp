#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "ProcessDefaults.h"
#include "ThreadProgress.h"
#include "TortureSupport.h"
#include "fakes/TestNotifier.h"

namespace {

using zeqtest::CTestNotifier;
using zeqtest::RecordingObserver;
using Log = std::vector<std::pair<int, int>>;

// What an observer does from inside its callback that needs the notifier's
// observer manager.
struct CallbackCase {
    const char* name;
    std::function<void(CTestNotifier&, RecordingObserver& self, RecordingObserver& other)> act;
};

const CallbackCase kCallbackCases[] = {
    {"RemovesItself",
     [](CTestNotifier& n, RecordingObserver& self, RecordingObserver&) { (void)n.RemoveObserver(&self); }},
    {"AddsAnother",
     [](CTestNotifier& n, RecordingObserver&, RecordingObserver& other) { (void)n.AddObserver(&other); }},
    {"RaisesAgain", [](CTestNotifier& n, RecordingObserver&, RecordingObserver&) { (void)n.Raise(2); }},
};

class ObserverThreads : public zeqtest::ProcessDefaultsTest, public ::testing::WithParamInterface<CallbackCase> {};

// One thread raises an event whose observer calls back into the notifier
// while another thread shuts the notifier's group down: both return, the
// observer is told once and the group is gone.
TEST_P(ObserverThreads, CallbackIntoTheNotifierWhileItShutsDown)
{
    auto* notifier = new CTestNotifier();
    notifier->AddRef();
    ASSERT_EQ(notifier->CreateGroup(), ZEQ_S_OK);
    Log log;
    RecordingObserver a{&log, 1};
    RecordingObserver b{&log, 2};
    ASSERT_EQ(notifier->AddObserver(&a), ZEQ_S_OK);

    zeqtest::ThreadProgress inCallback;
    zeqtest::ThreadProgress dropping;
    bool acted = false;
    a.action = [&] {
        if (std::exchange(acted, true))
            return;
        inCallback.Tick();
        dropping.WaitFor(1);
        // Lets the other thread get as far into the shut-down as it can
        // before the call back; the outcome does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        GetParam().act(*notifier, a, b);
    };
    ZEQRESULT dropped = ZEQ_E_FAIL;
    zeqtest::Torture watch({});
    watch.Watched(GetParam().name, [&] {
        std::thread raiser([&] { (void)notifier->Raise(1); });
        std::thread closer([&] {
            inCallback.WaitFor(1);
            dropping.Tick();
            dropped = notifier->DropGroup();
        });
        raiser.join();
        closer.join();
    });

    EXPECT_EQ(dropped, ZEQ_S_OK);
    EXPECT_EQ(log.front(), (std::pair<int, int>{1, 1}));
    log.clear();
    EXPECT_EQ(notifier->Raise(3), ZEQ_E_FAIL) << "the group is gone";
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(notifier->AddObserver(&a), ZEQ_E_NOTFOUND);
    notifier->Release();
}

INSTANTIATE_TEST_SUITE_P(Callbacks, ObserverThreads, ::testing::ValuesIn(kCallbackCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

// An observer that counts its calls and runs `action` inside each, given the
// number of the call (1 for the first).
class CountingObserver final : public zeqtest::ITestObserver {
public:
    void OnEvent(int) override
    {
        const int call = ++calls;
        if (action)
            action(call);
    }
    std::function<void(int)> action;
    std::atomic<int> calls{0};
};

struct NotifierHolder {
    NotifierHolder()
    {
        notifier->AddRef();
        EXPECT_EQ(notifier->CreateGroup(), ZEQ_S_OK);
    }
    ~NotifierHolder()
    {
        (void)notifier->DropGroup();
        notifier->Release();
    }
    CTestNotifier* notifier = new CTestNotifier();
};

class ObserverWalkThreads : public zeqtest::ProcessDefaultsTest {};

// An observer may wait for another thread that raises an event of the same
// group: that walk is not held up by the one in progress.
TEST_F(ObserverWalkThreads, ObserverWaitsForAThreadWalkingTheSameGroup)
{
    NotifierHolder held;
    CountingObserver a;
    a.action = [&](int call) {
        if (call != 1)
            return;
        std::thread other([&] { EXPECT_EQ(held.notifier->Raise(2), ZEQ_S_OK); });
        other.join();
    };
    ASSERT_EQ(held.notifier->AddObserver(&a), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched("raise", [&] { EXPECT_EQ(held.notifier->Raise(1), ZEQ_S_OK); });
    EXPECT_EQ(a.calls.load(), 2);
}

// Two threads walk two groups in opposite orders: each observer, once both
// threads are inside a call, raises the event of the other group.
TEST_F(ObserverWalkThreads, TwoGroupsWalkedInOppositeOrders)
{
    NotifierHolder first;
    NotifierHolder second;
    CountingObserver x;
    CountingObserver y;
    zeqtest::ThreadProgress inside;
    // Once both threads are inside a first call, raises `value` on `other`.
    auto raiseOnOther = [&inside](CTestNotifier* other, int value) {
        return [&inside, other, value](int call) {
            if (call != 1)
                return;
            inside.Tick();
            inside.WaitFor(2);
            EXPECT_EQ(other->Raise(value), ZEQ_S_OK);
        };
    };
    x.action = raiseOnOther(second.notifier, 2);
    y.action = raiseOnOther(first.notifier, 1);
    ASSERT_EQ(first.notifier->AddObserver(&x), ZEQ_S_OK);
    ASSERT_EQ(second.notifier->AddObserver(&y), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched("opposite orders", [&] {
        std::thread one([&] { EXPECT_EQ(first.notifier->Raise(1), ZEQ_S_OK); });
        std::thread two([&] { EXPECT_EQ(second.notifier->Raise(2), ZEQ_S_OK); });
        one.join();
        two.join();
    });
    EXPECT_EQ(x.calls.load(), 2);
    EXPECT_EQ(y.calls.load(), 2);
}

// An observer removes itself from inside its call while another thread is
// inside a call to another observer of the group that waits for that
// removal: the removal waits neither for its own call nor for a call to
// another observer, and the removed observer is not called again.
TEST_F(ObserverWalkThreads, RemovalFromInsideACall)
{
    NotifierHolder held;
    CountingObserver a;
    CountingObserver b;
    zeqtest::ThreadProgress bInside;
    zeqtest::ThreadProgress aRemoved;
    std::atomic<bool> removing{false};
    a.action = [&](int) {
        if (!removing.load())
            return;
        EXPECT_EQ(held.notifier->RemoveObserver(&a), ZEQ_S_OK);
        aRemoved.Tick();
    };
    b.action = [&](int call) {
        if (call != 1)
            return;
        bInside.Tick();
        aRemoved.WaitFor(1);
    };
    ASSERT_EQ(held.notifier->AddObserver(&a), ZEQ_S_OK);
    ASSERT_EQ(held.notifier->AddObserver(&b), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched("remove itself", [&] {
        std::thread waiting([&] { EXPECT_EQ(held.notifier->Raise(1), ZEQ_S_OK); });
        bInside.WaitFor(1);
        removing.store(true);
        EXPECT_EQ(held.notifier->Raise(2), ZEQ_S_OK);
        waiting.join();
    });
    EXPECT_EQ(a.calls.load(), 2);
    EXPECT_EQ(held.notifier->Raise(3), ZEQ_S_OK);
    EXPECT_EQ(a.calls.load(), 2) << "removed, so not called again";
    EXPECT_EQ(b.calls.load(), 3);
}

// A removal on another thread returns only after the observer's call in
// progress has left, and the observer is not called afterwards; the same
// for the removal of the whole group.
struct RemovalCase {
    const char* name;
    std::function<ZEQRESULT(CTestNotifier&, CountingObserver&)> remove;
};

const RemovalCase kRemovalCases[] = {
    {"Observer", [](CTestNotifier& n, CountingObserver& o) { return n.RemoveObserver(&o); }},
    {"Group", [](CTestNotifier& n, CountingObserver&) { return n.DropGroup(); }},
};

class ObserverRemovalThreads : public zeqtest::ProcessDefaultsTest,
                               public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ObserverRemovalThreads, RemovalOnAnotherThreadWaitsForTheCall)
{
    NotifierHolder held;
    CountingObserver a;
    zeqtest::ThreadProgress inside;
    zeqtest::ThreadProgress removing;
    std::atomic<bool> left{false};
    a.action = [&](int) {
        inside.Tick();
        removing.WaitFor(1);
        // Gives a removal that did not wait time to return first; the
        // outcome does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left.store(true);
    };
    ASSERT_EQ(held.notifier->AddObserver(&a), ZEQ_S_OK);
    zeqtest::Torture watch({});
    watch.Watched(GetParam().name, [&] {
        std::thread raiser([&] { EXPECT_EQ(held.notifier->Raise(1), ZEQ_S_OK); });
        inside.WaitFor(1);
        removing.Tick();
        EXPECT_EQ(GetParam().remove(*held.notifier, a), ZEQ_S_OK);
        EXPECT_TRUE(left.load()) << "the removal returned while the call was in progress";
        std::thread later([&] { (void)held.notifier->Raise(2); });
        later.join();
        raiser.join();
    });
    EXPECT_EQ(a.calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Removals, ObserverRemovalThreads, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

} // namespace
