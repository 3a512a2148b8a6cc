// The video-engine hook replaced by the application while the engines'
// threads use it: every reader gets a whole hook and keeps it for its call,
// and each replaced hook is destroyed once, when its last reader is done.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessDefaults.h"
#include "TortureSupport.h"
#include "ZeqKodoHook.h"
#include "fakes/RecordingHooks.h"
#include "zeq/ZeqClientApi.h"

namespace {

TEST(KodoHookThreads, ReplacedWhileAnotherThreadUsesIt)
{
    constexpr int kReplacements = 2000;
    zeqtest::ProcessDefaultsGuard restore;
    std::atomic<int> destroyed{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const std::shared_ptr<zeq::IZeqKodoHookInterface> hook = zeq::getKodoHook();
            ASSERT_TRUE(hook);
            EXPECT_EQ(hook->ReservedOperation(), ZEQ_E_NOTIMPL);
        }
    });
    zeqtest::Torture({}).Watched("ZeqSetKodoHook while the hook is read", [&] {
        for (int i = 0; i < kReplacements; ++i) {
            EXPECT_EQ(ZeqSetKodoHook(new zeqtest::RecordingKodoHook(&destroyed)), ZEQ_S_OK);
            EXPECT_EQ(ZeqSetKodoHook(nullptr), ZEQ_S_OK);
        }
    });
    done.store(true);
    reader.join();
    EXPECT_EQ(destroyed.load(), kReplacements);
}

} // namespace
