#include <gtest/gtest.h>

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
    {"RemovesItself", [](CTestNotifier& n, RecordingObserver& self, RecordingObserver&) {
         (void)n.RemoveObserver(&self);
     }},
    {"AddsAnother", [](CTestNotifier& n, RecordingObserver&, RecordingObserver& other) {
         (void)n.AddObserver(&other);
     }},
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

} // namespace
