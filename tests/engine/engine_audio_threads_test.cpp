#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessDefaults.h"
#include "ZeqMediaEngine.h"
#include "corekit/trace.h"
#include "trackvault/testing.h"

namespace {

using corekit::ConfigData;

// Toggle 308 changes on another thread while engines make their audio
// environment and go away: a callback either finishes before its engine's
// destruction goes on, or never starts.
TEST(EngineAudioThreads, NoToggleCallbackOutlivesItsEngine)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::set_external_trace_mask(2);
    zeqStore::testing::ResetStore();
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        bool value = false;
        while (!stop.load()) {
            zeqStore::testing::SetFeatureToggle(308, ConfigData(value));
            value = !value;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto* engine = new zeq::CZeqMediaEngine(false, 11);
        engine->AddRef();
        ASSERT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
        if (i % 2)
            engine->Uninit();
        engine->Release();
    }
    stop.store(true);
    flipper.join();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
}

// Two first audio requests at once make one environment.
TEST(EngineAudioThreads, ConcurrentFirstRequestsMakeOneEnvironment)
{
    auto* engine = new zeq::CZeqMediaEngine(false, 12);
    engine->AddRef();
    std::atomic<int> failures{0};
    auto request = [&] {
        uint8_t value = 1;
        if (engine->SetAudioEngineInfo(&value, 1, static_cast<zeq::ZeqMediaInfo_AudioEngine>(6)) != ZEQ_S_OK)
            failures.fetch_add(1);
    };
    std::thread first(request);
    std::thread second(request);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1);
    engine->Release();
}

} // namespace
